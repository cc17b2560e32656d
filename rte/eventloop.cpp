// SPDX-License-Identifier: Apache-2.0
#include "rte/eventloop.h"

#include "rte/popups/dialogs.h"

#include <QApplication>
#include <QFontDatabase>
#include <QThreadPool>

int InitRuntime(int& argc, char** argv) {
    UseDialogPopups();
    if (QCoreApplication::instance()) return 0;
    auto* app = new QApplication(argc, argv);
    // The system's font list is read when the first text is measured, and the first panel's build
    // waited for it; it is read beside that build instead (the font database is thread-safe).
    QThreadPool::globalInstance()->start([] { QFontDatabase::families(); });
    return app ? 0 : -1;
}
