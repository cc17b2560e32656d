// SPDX-License-Identifier: Apache-2.0
// hue3-panel2png: renders one panel of a resource file to a PNG, headless.
//   hue3-panel2png <resource.uir> <PANELNAME or panelId> <out.png> [width height]
// Callbacks are not needed: the panel is only looked at.
#include "rte/eventloop.h"
#include "rte/panels/uirresource.h"
#include "rte/panels/userint.h"

#include <QByteArray>
#include <QFileInfo>
#include <QString>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: hue3-panel2png <resource.uir> <PANELNAME or panelId> <out.png> [width height]\n");
    return 2;
}

int Fail(const QString& text, int code) {
    std::fprintf(stderr, "hue3-panel2png: %s\n", qPrintable(text));
    return code;
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc != 4 && argc != 6) return Usage();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (InitRuntime(argc, argv) != 0) return Fail("cannot start the user interface", 1);

    // Relative to where the tool is called from, not to the tool's own directory.
    const QString resource = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString panelArg = QString::fromLocal8Bit(argv[2]);
    QString root, error;
    if (!hue3::OpenUirResource(resource, root, error)) return Fail(error, 3);

    bool isNumber = false;
    int panelId = panelArg.toInt(&isNumber);
    if (!isNumber) {
        const hue3::UirForm* form = hue3::FindUirForm(root, panelArg);
        if (!form) return Fail("no panel " + panelArg + " in " + resource, 4);
        panelId = form->index.panelId;
    }

    AllowUnboundCallbacks(1);
    const int panel = LoadPanel(0, resource.toLocal8Bit().constData(), panelId);
    if (panel < 0) return Fail("cannot load panel " + panelArg + " from " + resource, 4);
    if (argc == 6) {
        const int width = std::atoi(argv[4]);
        const int height = std::atoi(argv[5]);
        if (width <= 0 || height <= 0) return Usage();
        SetPanelAttribute(panel, ATTR_WIDTH, width);
        SetPanelAttribute(panel, ATTR_HEIGHT, height);
    }
    DisplayPanel(panel);
    ProcessSystemEvents();
    if (SavePanelImage(panel, argv[3]) != 0) return Fail(QString("cannot write ") + argv[3], 5);
    return 0;
}
