#include "rte/eventloop.h"

#include "rte/popups/dialogs.h"

#include <QApplication>

int InitRuntime(int& argc, char** argv) {
    UseDialogPopups();
    if (QCoreApplication::instance()) return 0;
    auto* app = new QApplication(argc, argv);
    return app ? 0 : -1;
}
