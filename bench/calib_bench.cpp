// SPDX-License-Identifier: Apache-2.0
// Measures the calibration tool's two polling paths over a pseudo-terminal paced at 19200 baud, each
// against the wire time of one exchange (36 bytes out, 32 back):
//   - CALCULATE CALIBRATION FACTORS: its 100 frames, against 100 x the wire time (goal: within 3 %);
//   - GO: the frame rate, against the line's limit of one frame per wire time (goal: at least 0.97);
// and the processor time the tool takes meanwhile. The tool runs in this process with its panels
// offscreen, the simulated sensor on threads of its own.
//   hue3-bench-calib [GO_FRAMES]     (default 300)
#include "bench/benchsupport.h"
#include "calib/calcfactors.h"
#include "calib/caliborders.h"
#include "calib/calibshell.h"
#include "calib/calibstate.h"
#include "calib/sequences.h"
#include "calib_uir.h"
#include "common/core/commandline.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "link/sensorline.h"
#include "rte/core/comports.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "sim/simserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kBaud = kDefaultBaud; // the sensor's own rate, as the programs run it
constexpr double kExchangeWireSeconds = (36 + 32) * 10.0 / kBaud;
constexpr int kComPort = 1;

using bench::CpuSeconds;

// Confirms every question; any other popup but the calculation's success spoils the run.
class BenchResponder : public PopupResponder {
public:
    int unexpected = 0;
    void message(const std::string& title, const std::string& text) override {
        if (title == "CALIBRATION PASSED!") return;
        ++unexpected;
        std::fprintf(stderr, "  popup \"%s\": %s\n", title.c_str(), text.c_str());
    }
    int confirm(const std::string&, const std::string&) override { return 1; }
    int selectFile(const std::string&, const std::string&, const std::string&, const std::string&, int,
                   std::string&) override {
        ++unexpected;
        return VAL_NO_FILE_SELECTED;
    }
};

void Report(const char* what, double ratio, double goal, bool atLeast) {
    const bool met = atLeast ? ratio >= goal : ratio <= goal;
    std::printf("%-48s %.4f (goal %s %.2f) %s\n", what, ratio, atLeast ? ">=" : "<=", goal,
                met ? "met" : "MISSED");
}

} // namespace

int main(int argc, char** argv) {
    const int goFrames = argc > 1 ? std::atoi(argv[1]) : 300;
    if (goFrames < 1) {
        std::fprintf(stderr, "usage: hue3-bench-calib [GO_FRAMES]\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ProgramState state; // the program's, as its shell owns it
    const CurrentProgram current(state);
    QTemporaryDir dir;
    SetProjectDirOverride(dir.path().toStdString());

    SimulatedSensor sensor;
    SceneSettings white;
    white.targets = {{0.9, 0.9, 0.9}};
    white.dwellSeconds = 0.0;
    sensor.setScene(white);
    SimServer server(sensor);
    SimServerOptions options;
    options.ptyPath = dir.filePath("sensor-tty").toStdString();
    options.baud = kBaud;
    std::string error;
    if (!server.start(options, error)) {
        std::fprintf(stderr, "hue3-bench-calib: %s\n", error.c_str());
        return 1;
    }
    SetComPortDevice(kComPort, options.ptyPath);
    BenchResponder popups;
    SetPopupResponder(&popups);
    ProgramOptions start;
    start.serialPort = kComPort;
    const std::string resource =
        (QCoreApplication::applicationDirPath() + "/" + calib::kCalibResourceFile).toStdString();
    if (calib::StartCalib(resource, start) != 0 || Program().linkExchange.bytesToRead != 0) {
        std::fprintf(stderr, "hue3-bench-calib: the tool did not start connected\n");
        return 1;
    }
    std::printf("wire time of one exchange at %d baud: %.2f ms\n", kBaud, kExchangeWireSeconds * 1000.0);

    // The calibration parameter set with the panel's POWER, as SEND POWER puts it into RAM.
    calib::SendCalibPara();
    calib::WaitBetweenSteps();

    // CALCULATE's 100 frames (the confirmation is answered at once).
    double t0 = Timer();
    double cpu0 = CpuSeconds();
    calib::CalcCF();
    const double calcSeconds = Timer() - t0;
    const double calcCpu = CpuSeconds() - cpu0;
    std::printf("CALCULATE: %d frames in %.3f s, %.1f %% of one core\n", calib::kCalcFrames, calcSeconds,
                100.0 * calcCpu / calcSeconds);
    Report("CALCULATE time / (100 x wire time)", calcSeconds / (calib::kCalcFrames * kExchangeWireSeconds),
           1.03, false);

    // GO until goFrames frames are counted by the sensor.
    sensor.clearReceived();
    QTimer stop;
    QObject::connect(&stop, &QTimer::timeout, [&] {
        if (static_cast<int>(sensor.received().size()) >= goFrames) Program().transactionState.poll = 0;
    });
    stop.start(5);
    auto* go = static_cast<QAbstractButton*>(ControlWidget(calib::calibPanels.panel, PANEL_BUTTONGO));
    t0 = Timer();
    cpu0 = CpuSeconds();
    go->click();
    const double goSeconds = Timer() - t0;
    const double goCpu = CpuSeconds() - cpu0;
    const int frames = static_cast<int>(sensor.received().size());
    const double rate = frames / goSeconds;
    std::printf("GO: %d frames in %.3f s = %.2f frames/s, %.1f %% of one core\n", frames, goSeconds, rate,
                100.0 * goCpu / goSeconds);
    Report("GO frame rate / line limit", rate * kExchangeWireSeconds, 0.97, true);

    // Where a frame's time beyond the wire goes: showing one frame and serving the events after it.
    constexpr int kShowRuns = 200;
    t0 = Timer();
    for (int k = 0; k < kShowRuns; ++k) {
        for (int w = 0; w < 10; ++w)
            Program().linkData.databuf[w] = static_cast<uint16_t>(1000 + (k * 37 + w * 11) % 2000);
        calib::CopyDatatoVars();
        calib::SetPanelData();
        ProcessSystemEvents();
    }
    std::printf("showing one frame (values, bars, drawing): %.3f ms\n", (Timer() - t0) * 1000.0 / kShowRuns);

    calib::ShutdownCalib();
    SetPopupResponder(nullptr);
    server.stop();
    return popups.unexpected == 0 ? 0 : 1;
}
