// SPDX-License-Identifier: Apache-2.0
// The operator program started in-process against a simulated sensor on loopback TCP, its panels
// headless, popups answered by a script. Tests act on controls the way a user does and read back
// controls, files and the frames the sensor received.
#pragma once

#include "common/core/commandline.h"
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transactions.h"
#include "link/codec.h"
#include "rte/controls/combobox.h"
#include "rte/core/fileutil.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/userint.h"
#include "scope/shell.h"
#include "scope/voruvstate.h"
#include "sim/simserver.h"
#include "tests/support/qtapp.h"
#include "tests/support/scriptedresponder.h"
#include "voruv_uir.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QCoreApplication>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

// The request frame the program must send for an order, built from an image as the codec does.
inline FrameReader::Frame ExpectedFrame(uint16_t order, const uint16_t* image, int row,
                                        const FrameReader::Frame& previous) {
    FrameReader::Frame f = previous;
    EncodeWord(f.data(), 0, 0x55);
    EncodeWord(f.data(), 2, order);
    if (order == ORDER_ROW) {
        EncodeWord(f.data(), 4, static_cast<uint16_t>(row));
        for (int k = 0; k < 6; ++k)
            EncodeWord(f.data(), 6 + 2 * k, image[16 + 6 * row + k]);
    } else {
        for (int i = 0; i < 16; ++i)
            EncodeWord(f.data(), 4 + 2 * i, image[i]);
    }
    return f;
}

class VoruvTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { hue3::test::EnsureQtApp(); }

    void SetUp() override {
        ClearCallbackRegistry();
        SetProjectDirOverride(dir.path().toStdString());
        std::string error;
        ASSERT_TRUE(server.start(serverOptions(), error)) << error;
        beforeStart();
        ASSERT_EQ(StartVoruv(ResourceFile(), startOptions()), 0);
        sensor.clearReceived();
    }

    void TearDown() override {
        Program().transactionState.poll = 0;
        ShutdownVoruv();
        server.stop();
        SetProjectDirOverride("");
        ClearCallbackRegistry();
    }

    // Where the simulated sensor listens: loopback TCP on a free port unless a test says otherwise.
    virtual SimServerOptions serverOptions() {
        SimServerOptions options;
        options.tcp = true;
        options.tcpPort = 0;
        return options;
    }
    // Runs before the program starts (e.g. to prepare the sensor or files).
    virtual void beforeStart() {}
    virtual ProgramOptions startOptions() {
        ProgramOptions o;
        o.tcpHost = "127.0.0.1";
        o.tcpPort = std::to_string(server.tcpPort());
        return o;
    }

    static std::string ResourceFile() {
        return (QCoreApplication::applicationDirPath() + "/" + kVoruvResourceFile).toStdString();
    }

    // --- acting as a user --------------------------------------------------------------------
    QWidget* widget(int panel, int control) {
        QWidget* w = ControlWidget(panel, control);
        EXPECT_NE(w, nullptr) << "control " << control;
        return w;
    }
    void press(int control, int panel = 0) {
        static_cast<QAbstractButton*>(widget(panel ? panel : panels.panel, control))->click();
    }
    // Chooses the ring item whose value is value, as a user picking it from the list.
    void choose(int control, int value, int panel = 0) {
        const int p = panel ? panel : panels.panel;
        auto* ring = static_cast<QComboBox*>(widget(p, control));
        SetCtrlVal(p, control, value); // selects the item without an event
        emit ring->activated(ring->currentIndex());
    }
    // Enters a number into a spin box or moves a slider, as the user does.
    void enter(int control, int value, int panel = 0) {
        QWidget* w = widget(panel ? panel : panels.panel, control);
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            spin->setValue(value);
        else if (auto* slider = qobject_cast<QAbstractSlider*>(w))
            slider->setValue(value);
        else
            ADD_FAILURE() << "control " << control << " takes no number";
    }
    void editCell(int control, int column, int row, int value, int panel = 0) {
        auto* table = static_cast<QTableWidget*>(widget(panel ? panel : panels.panel, control));
        table->setCurrentCell(row - 1, column - 1);
        table->item(row - 1, column - 1)->setText(QString::number(value));
    }
    // Runs action after ms milliseconds, from the event loop (inside a running transaction).
    void after(int ms, std::function<void()> action) { QTimer::singleShot(ms, qApp, std::move(action)); }

    // --- reading back ------------------------------------------------------------------------
    int value(int control, int panel = 0) {
        int v = 0;
        GetCtrlVal(panel ? panel : panels.panel, control, v);
        return v;
    }
    std::string text(int control, int panel = 0) {
        std::string t;
        GetCtrlVal(panel ? panel : panels.panel, control, t);
        return t;
    }
    int attribute(int control, CtrlAttribute attr, int panel = 0) {
        int v = 0;
        GetCtrlAttribute(panel ? panel : panels.panel, control, attr, v);
        return v;
    }
    int cell(int control, int column, int row, int panel = 0) {
        int v = 0;
        GetTableCellVal(panel ? panel : panels.panel, control, column, row, v);
        return v;
    }
    std::vector<uint16_t> receivedOrders() const {
        std::vector<uint16_t> orders;
        for (const auto& f : sensor.received())
            orders.push_back(f.order);
        return orders;
    }

    // --- the sensor's side -------------------------------------------------------------------
    // Puts words 0-15 into the sensor's RAM as an order-1 frame would.
    void setSensorWords(const ImageWords& image) {
        FrameReader::Frame f{};
        EncodeWord(f.data(), 0, linkConstants.sync);
        EncodeWord(f.data(), 2, ORDER_PARA);
        for (int i = 0; i < 16; ++i)
            EncodeWord(f.data(), 4 + 2 * i, image[i]);
        sensor.handle(f);
    }

    // The program's state, fresh for every test; made current before the program starts.
    ProgramState program;
    CurrentProgram current{program};
    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    hue3::test::ScriptedResponder popups;
};

// The program against one steady target without noise, which the sensor's shipped rows do not hold.
// A timer set as a safety net to end a loop is dropped when the test ends, so it cannot fire into
// the next test.
class SteadySceneTest : public VoruvTest {
protected:
    void beforeStart() override {
        frameVars = FrameVars{};
        SceneSettings scene;
        scene.targets = {{0.25, 0.55, 0.30}};
        scene.dwellSeconds = 0;
        scene.noise = 0;
        sensor.setScene(scene);
    }
    void TearDown() override {
        guard.reset();
        VoruvTest::TearDown();
    }
    void unlessDoneAfter(int ms, std::function<void()> action) {
        QTimer::singleShot(ms, guard.get(), std::move(action));
    }
    std::unique_ptr<QObject> guard = std::make_unique<QObject>();
};
