// SPDX-License-Identifier: Apache-2.0
// Helpers of the link tests: a popup responder that records instead of showing, and a program whose
// status hook is captured.
#pragma once

#include "common/core/programstate.h"
#include "rte/core/popups.h"

#include <string>
#include <vector>

struct RecordedPopup {
    std::string title;
    std::string text;
};

class RecordingResponder : public PopupResponder {
public:
    RecordingResponder() { SetPopupResponder(this); }
    ~RecordingResponder() override { SetPopupResponder(nullptr); }
    void message(const std::string& title, const std::string& text) override {
        popups.push_back({title, text});
    }
    int confirm(const std::string&, const std::string&) override { return 0; }
    int selectFile(const std::string&, const std::string&, const std::string&, const std::string&, int,
                   std::string&) override {
        return VAL_NO_FILE_SELECTED;
    }
    std::vector<RecordedPopup> popups;
};

// The texts the link put into the status display, in order.
inline std::vector<std::string>& StatusTexts() {
    static std::vector<std::string> texts;
    return texts;
}

// A fresh program with the status display captured, current for as long as it lives.
struct LinkTestProgram {
    LinkTestProgram() {
        StatusTexts().clear();
        state.linkHooks.showStatus = [](const char* text) { StatusTexts().emplace_back(text); };
    }
    ProgramState state;
    CurrentProgram current{state};
};

#include <sys/resource.h>

// CPU seconds the calling thread has used so far; a wait that spins shows up here.
inline double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}
