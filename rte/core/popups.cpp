// SPDX-License-Identifier: Apache-2.0
#include "rte/core/popups.h"

#include <cstdio>

namespace {

// Without a user interface nobody can answer: the text is kept on standard error.
class StderrResponder final : public PopupResponder {
public:
    void message(const std::string& title, const std::string& text) override {
        std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    }
    int confirm(const std::string& title, const std::string& text) override {
        // The question is printed before it is declined, so the log shows what was asked as well
        // as the fact that nobody could answer.
        message(title, text);
        return 0;
    }
    int selectFile(const std::string&, const std::string&, const std::string&, const std::string&, int,
                   std::string&) override {
        // path is left as the caller passed it, so it may be read only after the result has been
        // compared with VAL_NO_FILE_SELECTED.
        return VAL_NO_FILE_SELECTED;
    }
};

StderrResponder g_stderr;
PopupResponder* g_default = &g_stderr;
PopupResponder* g_responder = nullptr;

} // namespace

void SetPopupResponder(PopupResponder* responder) {
    g_responder = responder;
}

void SetDefaultPopupResponder(PopupResponder* responder) {
    // Null falls back to the standard error responder, which keeps g_default non-null;
    // CurrentPopupResponder dereferences it without a check.
    g_default = responder ? responder : &g_stderr;
}

PopupResponder& CurrentPopupResponder() {
    // An installed responder wins over the default, and each popup asks again, so a change takes
    // effect from the next popup on.
    return g_responder ? *g_responder : *g_default;
}
int MessagePopup(const std::string& title, const std::string& text) {
    CurrentPopupResponder().message(title, text);
    return 0;
}

int ConfirmPopup(const std::string& title, const std::string& text) {
    return CurrentPopupResponder().confirm(title, text);
}

int FileSelectPopup(const std::string& startDir, const std::string& defaultFile, const std::string& filter,
                    const std::string& title, int buttonLabel, std::string& path) {
    return CurrentPopupResponder().selectFile(startDir, defaultFile, filter, title, buttonLabel, path);
}

int ColorSelectPopup(const std::string& title, int initial, int& chosen) {
    // A responder that does not override chooseColor, such as the standard error one, ends here as
    // 0 with chosen unchanged.
    return CurrentPopupResponder().chooseColor(title, initial, chosen) ? 1 : 0;
}
