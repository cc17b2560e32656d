// SPDX-License-Identifier: Apache-2.0
// The operator program with its recorder panel open, against the simulated sensor: helpers to choose
// a record file, set up and start a recording, and read the record file back line by line.
#pragma once

#include "tests/scope/voruvfixture.h"

#include "scope/recorder/recorder.h"
#include "scope/recorder/recordergraph.h"
#include "tests/support/filebytes.h"

#include <QWidget>

#include <string>
#include <vector>

class RecorderTest : public VoruvTest {
protected:
    void beforeStart() override {
        // What the program starts with.
        recorder = RecorderState{};
        recorderGraph = RecorderGraphState{};
        frameVars = FrameVars{};
    }
    void SetUp() override {
        VoruvTest::SetUp();
        press(PANEL_BUTTONOPENRECORDER);
    }
    void TearDown() override {
        shell.recorderRun = 0;
        VoruvTest::TearDown();
    }

    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    // SELECT FILE answered with result and path.
    void selectFile(int result, const std::string& file) {
        popups.queueFile(result, file);
        press(RECP_BUTTONSELRECFILE, panels.recp);
    }
    void setRecording(int interval, int values) {
        enter(RECP_EDITINTERVAL, interval, panels.recp);
        enter(RECP_EDITRECVAL, values, panels.recp);
    }
    // START RECORD, answering Yes to "Are you sure..."; returns when the recording has ended.
    void startRecord() {
        popups.queueConfirm(1);
        press(RECP_BUTTONSTARTRECORD, panels.recp);
    }
    void chooseMode(int mode) { choose(RECP_SELECTDATAREC, mode, panels.recp); }

    int recp(int control) { return value(control, panels.recp); }
    bool visible(int panel, int control) { return widget(panel, control)->isVisibleTo(PanelWindow(panel)); }
    bool panelShown(int panel) { return PanelWindow(panel)->isVisible(); }

    static std::vector<std::string> lines(const std::string& file) { return hue3::test::CrLfLines(file); }
    // The TAB-separated fields of a line.
    static std::vector<std::string> fields(const std::string& line) {
        std::vector<std::string> result;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            result.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) return result;
            start = tab + 1;
        }
    }
    int recordRequests() const {
        int n = 0;
        for (uint16_t order : receivedOrders())
            n += order == ORDER_RECORD;
        return n;
    }
    std::vector<std::string> messageTexts() const {
        std::vector<std::string> texts;
        for (const auto& p : popups.popups())
            if (p.kind == hue3::test::PopupRecord::Message) texts.push_back(p.title + "|" + p.text);
        return texts;
    }

    static constexpr const char* kHeader = "DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tTEMP\t";
    static constexpr const char* kFileSaved = "INFO!|File has been saved!";
};
