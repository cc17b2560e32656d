// SPDX-License-Identifier: Apache-2.0
// What the operator program's benchmarks share: clocks, the simulated sensor as a child process, and
// the program started in this process (panels offscreen unless a display is set) against it.
#pragma once

#include "common/core/commandline.h"
#include "common/core/programstate.h"
#include "rte/core/popups.h"

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

namespace bench {

double Now();        // seconds, monotonic
double CpuSeconds(); // user + system time of this process
long RssKilobytes();

// Popups must not block a run: each one is printed, and makes the run count as failed.
class CountingResponder : public PopupResponder {
public:
    int count = 0;
    void message(const std::string& title, const std::string& text) override;
    int confirm(const std::string& title, const std::string& text) override;
    int selectFile(const std::string& startDir, const std::string& defaultFile, const std::string& filter,
                   const std::string& title, int buttonLabel, std::string& path) override;
};
extern CountingResponder popups;

// The operator program's run-time in this process, set up as its shell sets it up: panels offscreen
// unless a display is set, each figure printed as soon as it is measured, the program's state made
// current, popups answered by responder (none: the caller sets its own), and a project folder of the
// run's own, all undone when it goes. Made first thing in main(); ok() is false when the run-time did
// not start.
class ProgramRun {
public:
    ProgramRun(int& argc, char** argv, PopupResponder* responder = &popups);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;
    bool ok() const { return ok_; }
    const QTemporaryDir& dir() const { return dir_; }

private:
    bool ok_;
    ProgramState state_;
    CurrentProgram current_{state_};
    QTemporaryDir dir_;
};

// hue3-sensor-sim as a child process; ended on SIGTERM when the object goes.
class SimProcess {
public:
    bool start(const QStringList& args);
    std::string port() const { return port_; }
    // With --trace among the arguments: the requests of an order the sensor has received so far.
    int requestsSeen(int order);
    ~SimProcess();

private:
    QByteArray trace_;
    int seen_[32] = {};
    QProcess process_;
    std::string port_;
};

// The program as it starts: panels, first connection, the sensor's parameters read.
bool StartProgram(const ProgramOptions& options);
// The simulated sensor on a free loopback port and the program connected to it.
bool StartOnTcp(SimProcess& sim, const QStringList& simArgs = {});
void StopProgram();
void Press(int control);

} // namespace bench
