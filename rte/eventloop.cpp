/*
 * Makes the one QApplication, unless an application object already exists.
 */
#include "rte/eventloop.h"

#include <QApplication>

int InitRuntime(int& argc, char** argv) {
    if (QCoreApplication::instance()) return 0;
    auto* app = new QApplication(argc, argv);
    return app ? 0 : -1;
}
