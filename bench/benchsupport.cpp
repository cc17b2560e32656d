// SPDX-License-Identifier: Apache-2.0
#include "bench/benchsupport.h"

#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "scope/shell.h"
#include "scope/voruvstate.h"
#include "voruv_uir.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>

namespace bench {

// Runs the operator program inside the bench process against a simulated sensor in a child
// process. StartOnTcp starts the simulator, takes the port from its first output line and passes
// it to StartProgram, which judges the start by the popup count and the panel's status text. The
// shared popups object carries that count, so it has to be the installed responder for a popup to
// fail a start. A ProgramRun comes before all of this, and StopProgram ends the program while the
// simulator is still there.
CountingResponder popups;

namespace {
bool StartRuntime(int& argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Qt picks its platform when the application object is made, so this has to precede
    // InitRuntime; a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return InitRuntime(argc, argv) == 0;
}
} // namespace

// ok_ is the first member declared, so the run-time starts before the state, the current program
// and the folder are built.
ProgramRun::ProgramRun(int& argc, char** argv, PopupResponder* responder) : ok_(StartRuntime(argc, argv)) {
    if (responder) SetPopupResponder(responder);
    SetProjectDirOverride(dir_.path().toStdString());
}

ProgramRun::~ProgramRun() {
    // The body runs before the members are destroyed, so the override is gone before dir_ deletes
    // its folder.
    SetProjectDirOverride("");
    SetPopupResponder(nullptr);
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Seconds and microseconds are summed apart: 1 s 700000 us and 0 s 600000 us give 1 + 1.3 =
    // 2.3.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

long RssKilobytes() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

void CountingResponder::message(const std::string& title, const std::string& text) {
    ++count;
    std::fprintf(stderr, "  popup \"%s\": %s\n", title.c_str(), text.c_str());
}

int CountingResponder::confirm(const std::string& title, const std::string& text) {
    message(title, text);
    return 0;
}

int CountingResponder::selectFile(const std::string&, const std::string&, const std::string&,
                                  const std::string& title, int, std::string&) {
    message(title, "(file dialog)");
    return VAL_NO_FILE_SELECTED;
}

bool SimProcess::start(const QStringList& args) {
    process_.setProgram(QCoreApplication::applicationDirPath() + "/hue3-sensor-sim");
    process_.setArguments(args);
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    if (!process_.waitForStarted(5000) || !process_.waitForReadyRead(5000)) return false;
    const QString line = QString::fromUtf8(process_.readLine()).trimmed();
    if (!line.startsWith("hue3-sensor-sim listening on")) return false;
    const QString tcp = line.section("tcp 127.0.0.1:", 1).section(' ', 0, 0);
    port_ = tcp.toStdString();
    return true;
}

int SimProcess::requestsSeen(int order) {
    trace_ += process_.readAllStandardOutput();
    int end = 0;
    for (int nl = trace_.indexOf('\n'); nl >= 0; nl = trace_.indexOf('\n', end)) {
        const QByteArray line = trace_.mid(end, nl - end).trimmed();
        end = nl + 1;
        bool ok = false;
        // Other lines leave ok false and are skipped, as are orders outside seen_.
        const int n = line.startsWith("order ") ? line.mid(6).toInt(&ok) : -1;
        if (ok && n >= 0 && n < 32) ++seen_[n];
    }
    // An unfinished last line stays for the next call: "order 3\nord" counts one request of order
    // 3 and keeps "ord".
    trace_.remove(0, end);
    return order >= 0 && order < 32 ? seen_[order] : 0;
}

SimProcess::~SimProcess() {
    // Without a running child the process id is 0, and kill() on 0 would signal this process's own
    // group.
    if (process_.state() == QProcess::NotRunning) return;
    ::kill(static_cast<pid_t>(process_.processId()), SIGTERM);
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(1000);
}

namespace {
std::string ResourceFile() {
    return (QCoreApplication::applicationDirPath() + "/" + kVoruvResourceFile).toStdString();
}
} // namespace

bool StartProgram(const ProgramOptions& options) {
    ClearCallbackRegistry();
    // Popups of an earlier start must not fail this one.
    popups.count = 0;
    if (StartVoruv(ResourceFile(), options) != 0) {
        std::fprintf(stderr, "benchmark: cannot load %s\n", ResourceFile().c_str());
        return false;
    }
    std::string status;
    GetCtrlVal(panels.panel, PANEL_STATUS, status);
    if (popups.count > 0 || status == "TIMEOUT" || status.empty()) {
        std::fprintf(stderr, "benchmark: no connection to the sensor (status \"%s\")\n", status.c_str());
        return false;
    }
    return true;
}

bool StartOnTcp(SimProcess& sim, const QStringList& simArgs) {
    if (!sim.start(QStringList{"--tcp", "127.0.0.1:0"} + simArgs)) return false;
    ProgramOptions options;
    options.tcpHost = "127.0.0.1";
    options.tcpPort = sim.port();
    return StartProgram(options);
}

void StopProgram() {
    Program().transactionState.poll = 0;
    ShutdownVoruv();
    ClearCallbackRegistry();
}

void Press(int control) {
    // click() runs the connected handlers before it returns. The cast is unchecked, so control
    // must name a button.
    static_cast<QAbstractButton*>(ControlWidget(panels.panel, control))->click();
}

} // namespace bench
