// SPDX-License-Identifier: Apache-2.0
// The yardstick of the start-up bench: a bare Qt window, started and shown as the programs are.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("bare window");
    window.resize(640, 480);
    window.show();
    return app.exec();
}
