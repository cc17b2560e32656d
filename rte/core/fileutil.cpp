// SPDX-License-Identifier: Apache-2.0
#include "rte/core/fileutil.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <charconv>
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
    const QString name = QString::fromStdString(path);
    // A name that leads to a pipe, a device or a folder is not a file that can be replaced: writing
    // beside it and renaming would put a plain file in its place. A link is followed: its target is
    // replaced and the link stays.
    const QFileInfo existing(name);
    if (existing.exists() && !existing.isFile())
        return "The file cannot be written: " + path + " (not a plain file, but a folder, pipe or device).";

    // A uniquely named temporary file beside the target, renamed over it only once every byte is
    // in it: a name like PATH.tmp next to it is never touched, and a failure leaves the old file.
    QSaveFile out(name);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return "The file cannot be written: " + path + " (" + out.errorString().toStdString() + ").";
    const char* data = contents.data();
    qint64 left = static_cast<qint64>(contents.size());
    // Unbuffered, every write reports what reached the file; a short one (a full disk, a size limit)
    // is retried once more to learn why, and the save is then abandoned.
    while (left > 0) {
        const qint64 n = out.write(data, left);
        if (n <= 0) break;
        data += n;
        left -= n;
    }
    if (left > 0) {
        const std::string reason = out.errorString().toStdString();
        out.cancelWriting();
        return "Writing failed: " + path + " (" + reason + ").";
    }
    if (!out.commit())
        return "The file cannot be replaced: " + path + " (" + out.errorString().toStdString() + ").";
    return {};
}

int ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& text, long long& size) {
    if (GetFileInfo(path, size) == 0) return -1;
    if (size > static_cast<long long>(maxBytes)) return -2;
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    const int r = ReadSmallStream(in, maxBytes, text);
    // The file grew between the look and the read.
    if (r == -2) size = static_cast<long long>(text.size());
    return r;
}

int ReadSmallStream(std::istream& in, std::size_t maxBytes, std::string& text) {
    text.assign(maxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return -1;
    return text.size() > maxBytes ? -2 : 0;
}

std::string ReadInputFile(const std::string& path, std::size_t maxBytes, std::string& text) {
    const QFileInfo info(QString::fromStdString(path));
    if (!info.exists()) return path + ": no such file";
    if (!info.isFile()) return path + ": not a plain file (a folder, pipe or device)";
    long long size = 0;
    const int r = ReadSmallFile(path, maxBytes, text, size);
    if (r == -2)
        return path + ": " + std::to_string(size) + " bytes, longer than the " + std::to_string(maxBytes) +
               " this file may have";
    if (r != 0) return path + ": cannot be read";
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
