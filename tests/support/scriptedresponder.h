// SPDX-License-Identifier: Apache-2.0
// A popup responder for tests: answers confirmations and file dialogs from queues filled by the test,
// and records every popup (kind, title, text) in the order it came.
#pragma once

#include "rte/core/popups.h"

#include <deque>
#include <string>
#include <vector>

namespace hue3::test {

struct PopupRecord {
    enum Kind { Message, Confirm, SelectFile } kind;
    std::string title;
    std::string text; // message and confirm text; for a file dialog its start directory and file
};

class ScriptedResponder : public PopupResponder {
public:
    struct FileAnswer {
        int result = VAL_NO_FILE_SELECTED;
        std::string path;
    };

    // Installs itself for its lifetime and puts the previous responder back afterwards.
    ScriptedResponder();
    ~ScriptedResponder() override;
    ScriptedResponder(const ScriptedResponder&) = delete;
    ScriptedResponder& operator=(const ScriptedResponder&) = delete;

    void queueConfirm(int answer) { confirms_.push_back(answer); }
    void queueFile(int result, const std::string& path = {}) { files_.push_back({result, path}); }
    // Answers once the queues are empty (No, and no file chosen, unless set otherwise).
    void setDefaultConfirm(int answer) { defaultConfirm_ = answer; }

    const std::vector<PopupRecord>& popups() const { return popups_; }
    std::size_t count(PopupRecord::Kind kind) const;
    const PopupRecord* last() const { return popups_.empty() ? nullptr : &popups_.back(); }
    // Popups that found no scripted answer and got the default one.
    int unscripted() const { return unscripted_; }
    void clear() { popups_.clear(); }

    void message(const std::string& title, const std::string& text) override;
    int confirm(const std::string& title, const std::string& text) override;
    int selectFile(const std::string& startDir, const std::string& defaultFile, const std::string& filter,
                   const std::string& title, int buttonLabel, std::string& path) override;

private:
    PopupResponder* previous_;
    std::deque<int> confirms_;
    std::deque<FileAnswer> files_;
    int defaultConfirm_ = 0;
    int unscripted_ = 0;
    std::vector<PopupRecord> popups_;
};

} // namespace hue3::test
