// SPDX-License-Identifier: Apache-2.0
// Every test binary runs with one QApplication (offscreen when no platform is chosen), as the
// programs do, so panels, sockets and timers work inside the tests.
#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
