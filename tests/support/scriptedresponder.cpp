// SPDX-License-Identifier: Apache-2.0
#include "tests/support/scriptedresponder.h"

#include <algorithm>

namespace hue3::test {

namespace {
// SetPopupResponder cannot tell us which responder was installed; this keeps track for nesting.
PopupResponder* g_installed = nullptr;
} // namespace

// previous_ takes the old g_installed before the body overwrites it, so nested responders form a
// chain. One installed directly through SetPopupResponder is not in g_installed and is not put
// back.
ScriptedResponder::ScriptedResponder() : previous_(g_installed) {
    g_installed = this;
    SetPopupResponder(this);
}

// Nested responders must go in reverse order of creation: an outer one destroyed first would be
// put back, already dead, by the inner one.
ScriptedResponder::~ScriptedResponder() {
    g_installed = previous_;
    SetPopupResponder(previous_);
}

std::size_t ScriptedResponder::count(PopupRecord::Kind kind) const {
    return static_cast<std::size_t>(std::count_if(popups_.begin(), popups_.end(),
                                                  [kind](const PopupRecord& p) { return p.kind == kind; }));
}

void ScriptedResponder::message(const std::string& title, const std::string& text) {
    popups_.push_back({PopupRecord::Message, title, text});
}

int ScriptedResponder::confirm(const std::string& title, const std::string& text) {
    popups_.push_back({PopupRecord::Confirm, title, text});
    // The popup is already recorded here, so an unscripted one shows in both popups_ and
    // unscripted_.
    if (confirms_.empty()) {
        ++unscripted_;
        return defaultConfirm_;
    }
    const int answer = confirms_.front();
    confirms_.pop_front();
    return answer;
}

int ScriptedResponder::selectFile(const std::string& startDir, const std::string& defaultFile,
                                  const std::string&, const std::string& title, int, std::string& path) {
    popups_.push_back({PopupRecord::SelectFile, title, startDir + "|" + defaultFile});
    if (files_.empty()) {
        ++unscripted_;
        return VAL_NO_FILE_SELECTED;
    }
    const FileAnswer answer = files_.front();
    files_.pop_front();
    // With VAL_NO_FILE_SELECTED the caller's path stays as it was, even if the queued answer
    // carries one.
    if (answer.result != VAL_NO_FILE_SELECTED) path = answer.path;
    return answer.result;
}

} // namespace hue3::test
