// SPDX-License-Identifier: Apache-2.0
// Modal popups and file dialogs. Every one goes through one replaceable responder: the real one shows
// Qt dialogs (installed with the user interface, rte/popups/dialogs.h); tests install one that answers
// from a script and records what was asked. Code below the panels reports through it without
// knowing which one answers.
#pragma once

#include <string>

enum { VAL_NO_FILE_SELECTED = 0, VAL_EXISTING_FILE_SELECTED = 1, VAL_NEW_FILE_SELECTED = 2 };
enum { VAL_LOAD_BUTTON = 0, VAL_SAVE_BUTTON = 1, VAL_OK_BUTTON = 2, VAL_SELECT_BUTTON = 3 };

class PopupResponder {
public:
    virtual ~PopupResponder() = default;
    virtual void message(const std::string& title, const std::string& text) = 0;
    // 1 for Yes, 0 for No.
    virtual int confirm(const std::string& title, const std::string& text) = 0;
    // Returns VAL_NO_FILE_SELECTED, VAL_EXISTING_FILE_SELECTED or VAL_NEW_FILE_SELECTED and sets path.
    virtual int selectFile(const std::string& startDir, const std::string& defaultFile,
                           const std::string& filter, const std::string& title, int buttonLabel,
                           std::string& path) = 0;
    // A colour dialog: true and chosen (0x00RRGGBB) when the user took a colour. Responders without
    // colours choose none.
    virtual bool chooseColor(const std::string& title, int initial, int& chosen) {
        (void)title;
        (void)initial;
        (void)chosen;
        return false;
    }
};

// Installs a responder (not owned); nullptr puts back the default one.
void SetPopupResponder(PopupResponder* responder);
// The responder that answers when none is installed (not owned): the Qt dialogs once the user
// interface runs. Without one, a message goes to standard error and every question is declined.
void SetDefaultPopupResponder(PopupResponder* responder);
PopupResponder& CurrentPopupResponder();

int MessagePopup(const std::string& title, const std::string& text);
int ConfirmPopup(const std::string& title, const std::string& text);
int FileSelectPopup(const std::string& startDir, const std::string& defaultFile, const std::string& filter,
                    const std::string& title, int buttonLabel, std::string& path);
// 1 and chosen set when the user took a colour, 0 when the dialog was cancelled.
int ColorSelectPopup(const std::string& title, int initial, int& chosen);
