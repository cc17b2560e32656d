// Modal popups and file dialogs. Every one goes through one replaceable responder: the real one shows
// Qt dialogs; tests install one that answers from a script and records what was asked.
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
};

// Installs a responder (not owned); nullptr puts back the Qt dialogs.
void SetPopupResponder(PopupResponder* responder);
PopupResponder& CurrentPopupResponder();

int MessagePopup(const std::string& title, const std::string& text);
int ConfirmPopup(const std::string& title, const std::string& text);
int FileSelectPopup(const std::string& startDir, const std::string& defaultFile, const std::string& filter,
                    const std::string& title, int buttonLabel, std::string& path);
