// SPDX-License-Identifier: Apache-2.0
// Test binaries of the headless libraries run with a QCoreApplication only: they link no GUI, which
// is what shows that those libraries need none.
#include <gtest/gtest.h>

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
