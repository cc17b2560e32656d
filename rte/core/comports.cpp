// COM port numbers to devices: the settings file first, then the usual device of that number.
#include "rte/core/comports.h"
#include "rte/core/fileutil.h"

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

// The entries of "comports.ini" ("N=/dev/path" lines, '#' starts a comment), read in one go.
std::map<int, std::string> MappedDevices() {
    std::map<int, std::string> mapped;
    std::ifstream in(JoinPath(GetProjectDir(), "comports.ini"));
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
    return mapped;
}

std::string DeviceOf(int port, const std::map<int, std::string>& mapped) {
    if (const auto it = Overrides().find(port); it != Overrides().end()) return it->second;
    const auto it = mapped.find(port);
    return it == mapped.end() || it->second.empty() ? UsualDevice(port) : it->second;
}

} // namespace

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
