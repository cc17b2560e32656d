// SPDX-License-Identifier: Apache-2.0
#include "tests/support/qtapp.h"

#include "rte/eventloop.h"
#include "rte/panels/userint.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>

namespace hue3::test {

void EnsureQtApp() {
    // An application made elsewhere counts too: under test_main.cpp this returns here and
    // InitRuntime is not called.
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Static, because a Qt application keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "hue3-test";
    static char* argv[] = {name, nullptr};
    ASSERT_EQ(InitRuntime(argc, argv), 0);
}

void QtAppTest::SetUp() {
    ClearCallbackRegistry();
}

void QtAppTest::TearDown() {
    for (int panel : panels_)
        DiscardPanel(panel);
    panels_.clear();
    // Discarded windows go with the deferred deletes, which a plain event pass outside a loop skips.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ClearCallbackRegistry();
}

int QtAppTest::loadPanel(const char* resourceFile, int panelId, int parent) {
    const int handle = LoadPanel(parent, resourceFile, panelId);
    // Only positive handles are kept, so a failed load leaves nothing for TearDown to discard.
    if (handle > 0) panels_.push_back(handle);
    return handle;
}

} // namespace hue3::test
