// SPDX-License-Identifier: Apache-2.0
// A program run to its end as a child process, as a script would run it, and what it printed.
#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

#include <sstream>
#include <string>
#include <vector>

namespace hue3::test {

struct ProcessRun {
    int exitCode = -1; // -1: it did not start, did not end in time (it is killed then) or crashed
    std::string out;
    std::string err;
    double seconds = 0;
    std::vector<std::string> errLines() const { return SplitLines(err); }
    std::vector<std::string> outLines() const { return SplitLines(out); }

    static std::vector<std::string> SplitLines(const std::string& text) {
        std::vector<std::string> lines;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line))
            lines.push_back(line);
        return lines;
    }
};

// input goes to its standard input, which is closed after it.
inline ProcessRun RunProcess(const QString& program, const QStringList& args, const QByteArray& input = {},
                             int timeoutMs = 30000) {
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(program, args);
    ProcessRun r;
    if (!p.waitForStarted(5000)) return r;
    if (!input.isEmpty()) p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        return r;
    }
    r.seconds = clock.nsecsElapsed() / 1e9;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

} // namespace hue3::test
