// SPDX-License-Identifier: Apache-2.0
// COM port numbers to devices: the settings file first, then the usual device of that number.
#include "rte/core/comports.h"
#include "rte/core/datafiles.h"
#include "rte/core/fileutil.h"

#include <QStandardPaths>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

std::map<int, std::string>& Overrides() {
    static std::map<int, std::string> overrides;
    return overrides;
}

std::string Trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

std::string UsualDevice(int port) {
#ifdef _WIN32
    return "COM" + std::to_string(port);
#else
    return "/dev/ttyS" + std::to_string(port - 1);
#endif
}

constexpr const char* kFileName = "comports.ini";

// The entries of one file ("N=/dev/path" lines, '#' starts a comment) that mapped has not yet.
void ReadMappedDevices(const std::string& file, std::map<int, std::string>& mapped) {
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        line = Trimmed(line.substr(0, line.find('#')));
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        try {
            std::size_t used = 0;
            const std::string number = Trimmed(line.substr(0, eq));
            const int port = std::stoi(number, &used);
            // The first entry of a number holds; numbers no port has are not kept.
            if (used == number.size() && port >= 1 && port <= kMaxComPort)
                mapped.emplace(port, Trimmed(line.substr(eq + 1)));
        } catch (const std::exception&) {
            // Not a number: the line is not an entry.
        }
    }
}

// Every file's entries, read in one go; the first file that holds a number gives its device.
std::map<int, std::string> MappedDevices() {
    std::map<int, std::string> mapped;
    for (const std::string& file : ComPortsFiles())
        ReadMappedDevices(file, mapped);
    return mapped;
}

std::string DeviceOf(int port, const std::map<int, std::string>& mapped) {
    if (const auto it = Overrides().find(port); it != Overrides().end()) return it->second;
    const auto it = mapped.find(port);
    return it == mapped.end() || it->second.empty() ? UsualDevice(port) : it->second;
}

} // namespace

std::vector<std::string> ComPortsFiles() {
    if (!IsInstalledCopy()) return {JoinPath(GetProjectDir(), kFileName)};
    std::vector<std::string> files;
    const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (!user.isEmpty()) files.push_back(JoinPath(user.toStdString(), std::string("hue3/") + kFileName));
#ifndef _WIN32
    files.push_back(std::string("/etc/hue3/") + kFileName);
#endif
    return files;
}

std::string ComPortsFilesText() {
    std::string text;
    for (const std::string& file : ComPortsFiles())
        text += (text.empty() ? "" : ", then ") + file;
    return text;
}

void SetComPortDevice(int port, const std::string& device) {
    if (device.empty())
        Overrides().erase(port);
    else
        Overrides()[port] = device;
}

std::string ComPortDevice(int port) {
    if (port < 1 || port > kMaxComPort) return {};
    return DeviceOf(port, MappedDevices());
}

std::vector<std::string> ComPortDevices() {
    const std::map<int, std::string> mapped = MappedDevices();
    std::vector<std::string> devices;
    devices.reserve(kMaxComPort);
    for (int port = 1; port <= kMaxComPort; ++port)
        devices.push_back(DeviceOf(port, mapped));
    return devices;
}
