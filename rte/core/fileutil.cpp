#include "rte/core/fileutil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
std::string g_projectDirOverride;
}

int ArrayToFile(const std::string& path, const std::vector<long long>& values) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return -1;
    for (long long v : values)
        out << v << "\r\n";
    out.close();
    return out ? 0 : -1;
}

int FileToArray(const std::string& path, std::vector<long long>& values, std::size_t maxCount) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    values.clear();
    std::string line;
    while (values.size() < maxCount && std::getline(in, line)) {
        long long v = 0;
        const int kind = NumberOnLine(line, v);
        if (kind < 0) return -2;
        if (kind == 1) values.push_back(v);
    }
    return 0;
}

std::string ReplaceFile(const std::string& path, const std::string& contents) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return "The file cannot be written: " + temp;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            return "Writing failed: " + temp;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return "The file cannot be replaced: " + path;
    }
    return {};
}

int NumberOnLine(const std::string& line, long long& value) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos) return 0;
    const auto last = line.find_last_not_of(" \t\r");
    const char* begin = line.data() + first;
    const char* end = line.data() + last + 1;
    long long v = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, v);
    if (ec != std::errc() || ptr != end) return -1;
    value = v;
    return 1;
}

int GetFileInfo(const std::string& path, long long& size) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists() || !info.isFile()) {
        size = 0;
        return 0;
    }
    size = info.size();
    return 1;
}

std::string GetProjectDir() {
    if (!g_projectDirOverride.empty()) return g_projectDirOverride;
    if (QCoreApplication::instance())
        return QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toStdString();
    return QDir::currentPath().toStdString();
}

void SetProjectDirOverride(const std::string& dir) {
    g_projectDirOverride = dir;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    const char sep = QDir::separator().toLatin1();
    if (dir.back() == sep || dir.back() == '/') return dir + name;
    return dir + sep + name;
}

double Timer() {
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e9;
}

std::string DateStr() {
    return QDate::currentDate().toString("MM-dd-yyyy").toStdString();
}

std::string TimeStr() {
    return QTime::currentTime().toString("HH:mm:ss").toStdString();
}

void Sleep(int milliseconds) {
    if (milliseconds > 0) QThread::msleep(static_cast<unsigned long>(milliseconds));
}
