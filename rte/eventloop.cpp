#include "rte/eventloop.h"

#include <QApplication>

int InitRuntime(int& argc, char** argv) {
    if (QCoreApplication::instance()) return 0;
    // On X11 the window's picture goes to the server through the connection, not through shared
    // memory: with shared memory every repaint of a place that was just shown first waits for the
    // server to confirm it has read it (a round trip a frame for a live view), which costs the
    // program and the server more than sending the few changed pixels. A user's own choice stands.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    auto* app = new QApplication(argc, argv);
    return app ? 0 : -1;
}
