// SPDX-License-Identifier: Apache-2.0
#include "rte/popups/dialogs.h"

#include "rte/core/popups.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// A dialog whose OK takes an existing file or a new name alike; the caller asks before it
// overwrites. Empty when cancelled.
QString AskForAnyFile(const QString& title, const QString& start, const QString& filter) {
    QFileDialog dialog(QApplication::activeWindow(), title, start, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Save mode is what lets a new name through; its accept button is then relabelled to OK.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::Accept, "OK");
    dialog.selectFile(start);
    // The empty string returned on cancel becomes VAL_NO_FILE_SELECTED in selectFile.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

// The real responder: modal Qt dialogs over the active window.
class DialogResponder final : public PopupResponder {
public:
    void message(const std::string& title, const std::string& text) override {
        // exec() runs its own event loop, so the call returns only once the box is closed. With no
        // active window the box simply has no parent.
        QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    }

    int confirm(const std::string& title, const std::string& text) override {
        QMessageBox box(QMessageBox::Question, QString::fromStdString(title), QString::fromStdString(text),
                        QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
        // Closing the box with Escape counts as No, so only a press of Yes gives 1.
        return box.exec() == QMessageBox::Yes ? 1 : 0;
    }

    int selectFile(const std::string& startDir, const std::string& defaultFile, const std::string& filter,
                   const std::string& title, int buttonLabel, std::string& path) override {
        // Folder and name travel as one path: "/data" and "run.txt" open the dialog in /data with
        // run.txt proposed.
        const QString start = QString::fromStdString(startDir) + "/" + QString::fromStdString(defaultFile);
        const QString qfilter = QString::fromStdString(filter);
        const QString qtitle = QString::fromStdString(title);
        QString chosen;
        // The button label picks the dialog: OK takes old or new names, Save asks for a target,
        // and the load and select labels share the open dialog, which accepts existing files only.
        if (buttonLabel == VAL_OK_BUTTON)
            chosen = AskForAnyFile(qtitle, start, qfilter);
        else if (buttonLabel == VAL_SAVE_BUTTON)
            chosen = QFileDialog::getSaveFileName(QApplication::activeWindow(), qtitle, start, qfilter,
                                                  nullptr, QFileDialog::DontConfirmOverwrite);
        else
            chosen = QFileDialog::getOpenFileName(QApplication::activeWindow(), qtitle, start, qfilter);
        // On cancel, path keeps what the caller had in it.
        if (chosen.isEmpty()) return VAL_NO_FILE_SELECTED;
        path = chosen.toStdString();
        // Existence is checked after the choice, which tells the caller whether writing there
        // would replace a file.
        return QFileInfo::exists(chosen) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
    }

    bool chooseColor(const std::string& title, int initial, int& chosen) override {
        // Only the low 24 bits count, so VAL_TRANSPARENT (0x1000000) starts the dialog at black.
        const QColor colour =
            QColorDialog::getColor(QColor::fromRgb(static_cast<QRgb>(initial & 0xFFFFFF)),
                                   QApplication::activeWindow(), QString::fromStdString(title));
        // A cancelled dialog yields an invalid colour, and chosen is left unchanged.
        if (!colour.isValid()) return false;
        // rgb() carries alpha in its top byte; the mask turns 0xFFFF0000 into 0xFF0000, the
        // 0x00RRGGBB form of VAL_RED.
        chosen = static_cast<int>(colour.rgb() & 0xFFFFFF);
        return true;
    }
};

// Has static lifetime because UseDialogPopups hands over just its address.
DialogResponder g_dialogs;

} // namespace

void UseDialogPopups() {
    SetDefaultPopupResponder(&g_dialogs);
}
