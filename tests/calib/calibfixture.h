// SPDX-License-Identifier: Apache-2.0
// The calibration tool started in-process against a simulated sensor on loopback TCP, its panels
// headless, popups answered by a script. Tests press the tool's buttons the way a user does and read
// back the panel, the sensor's state and the frames it received.
#pragma once

#include "calib/calibshell.h"
#include "calib/calibstate.h"
#include "calib_uir.h"
#include "common/core/commandline.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "sim/simserver.h"
#include "tests/support/qtapp.h"
#include "tests/support/scriptedresponder.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CalibTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hue3::test::EnsureQtApp(); }

    void SetUp() override {
        ClearCallbackRegistry();
        SetProjectDirOverride(dir.path().toStdString());
        std::string error;
        ASSERT_TRUE(server.start(serverOptions(), error)) << error;
        sensor.setScene(WhiteTarget());
        beforeStart();
        if (HasFatalFailure()) return;
        ASSERT_EQ(calib::StartCalib(ResourceFile(), startOptions()), 0);
        sensor.clearReceived();
    }

    void TearDown() override {
        stopper.reset();
        Program().transactionState.poll = 0;
        calib::ShutdownCalib();
        server.stop();
        SetProjectDirOverride("");
        ClearCallbackRegistry();
    }

    virtual SimServerOptions serverOptions() {
        SimServerOptions options;
        options.tcp = true;
        options.tcpPort = 0;
        return options;
    }
    // Runs once the sensor serves, before the tool starts.
    virtual void beforeStart() {}
    virtual ProgramOptions startOptions() {
        ProgramOptions o;
        o.tcpHost = "127.0.0.1";
        o.tcpPort = std::to_string(server.tcpPort());
        return o;
    }

    // A steady white target: what the sensor looks at while it is calibrated.
    static SceneSettings WhiteTarget() {
        SceneSettings scene;
        scene.targets = {{0.9, 0.9, 0.9}};
        scene.dwellSeconds = 0.0;
        return scene;
    }

    static std::string ResourceFile() {
        return (QCoreApplication::applicationDirPath() + "/" + calib::kCalibResourceFile).toStdString();
    }

    // --- acting as a user --------------------------------------------------------------------
    int panel() const { return calib::calibPanels.panel; }
    QWidget* widget(int control) {
        QWidget* w = ControlWidget(panel(), control);
        EXPECT_NE(w, nullptr) << "control " << control;
        return w;
    }
    void press(int control) { static_cast<QAbstractButton*>(widget(control))->click(); }
    void enter(int control, int value) { static_cast<QSpinBox*>(widget(control))->setValue(value); }
    // Presses STOP soon after the sensor has answered this many data frames since the test began, so that
    // a sequence ending in polling returns.
    void stopAfterDataFrames(int frames) {
        stopper = std::make_unique<QTimer>();
        QObject::connect(stopper.get(), &QTimer::timeout, [this, frames] {
            if (count(ORDER_DATA) >= frames) {
                stopper->stop();
                press(PANEL_BUTTONSTOP);
            }
        });
        stopper->start(2);
    }

    // --- reading back ------------------------------------------------------------------------
    int value(int control) {
        int v = 0;
        GetCtrlVal(panel(), control, v);
        return v;
    }
    std::string text(int control) {
        std::string t;
        GetCtrlVal(panel(), control, t);
        return t;
    }
    int attribute(int control, CtrlAttribute attr) {
        int v = 0;
        GetCtrlAttribute(panel(), control, attr, v);
        return v;
    }
    std::vector<int> factorBoxes() { return {value(PANEL_CFR), value(PANEL_CFG), value(PANEL_CFB)}; }
    std::vector<uint16_t> receivedOrders() const {
        std::vector<uint16_t> orders;
        for (const auto& f : sensor.received())
            orders.push_back(f.order);
        return orders;
    }
    int count(uint16_t order) const {
        const auto orders = receivedOrders();
        return static_cast<int>(std::count(orders.begin(), orders.end(), order));
    }
    std::vector<ReceivedFrame> framesOf(uint16_t order) const {
        std::vector<ReceivedFrame> frames;
        for (const auto& f : sensor.received())
            if (f.order == order) frames.push_back(f);
        return frames;
    }
    static uint16_t PayloadWord(const ReceivedFrame& f, int i) { return DecodeWord(f.bytes.data(), 2 + i); }

    // --- the sensor's side -------------------------------------------------------------------
    // Puts factors into the sensor as an order-8 frame would.
    void setSensorFactors(uint16_t r, uint16_t g, uint16_t b) {
        FrameReader::Frame f{};
        EncodeWord(f.data(), 0, linkConstants.sync);
        EncodeWord(f.data(), 2, ORDER_SET_CF);
        EncodeWord(f.data(), 4, r);
        EncodeWord(f.data(), 6, g);
        EncodeWord(f.data(), 8, b);
        sensor.handle(f);
        sensor.clearReceived();
    }

    // The program's state, fresh for every test; made current before the program starts.
    ProgramState program;
    CurrentProgram current{program};
    QTemporaryDir dir;
    std::string eepromFile = dir.filePath("eeprom.txt").toStdString();
    SimulatedSensor sensor{eepromFile};
    SimServer server{sensor};
    hue3::test::ScriptedResponder popups;
    std::unique_ptr<QTimer> stopper;
};
