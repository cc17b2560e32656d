// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/formwindow.h"

#include "rte/controls/colorbutton.h"
#include "rte/controls/colorpatch.h"
#include "rte/controls/graphcontrol.h"
#include "rte/controls/ledcontrol.h"
#include "rte/controls/levelbar.h"
#include "rte/controls/readoutlabel.h"
#include "rte/controls/stripchartcontrol.h"
#include "rte/panels/compiledforms.h"
#include "rte/panels/formclasses.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUiLoader>

namespace hue3 {

namespace {

// Creates our own controls by the class names the forms give them; everything else as Qt does.
class PanelUiLoader final : public QUiLoader {
public:
    QWidget* createWidget(const QString& formClass, QWidget* parent, const QString& name) override {
        QString className = formClass;
        for (const FormClassSubstitute& substitute : kFormClassSubstitutes)
            if (formClass == QLatin1String(substitute.formClass)) className = substitute.ourClass;
        QWidget* widget = nullptr;
        if (className == QLatin1String("GraphControl"))
            widget = new GraphControl(parent);
        else if (className == QLatin1String("StripChartControl"))
            widget = new StripChartControl(parent);
        else if (className == QLatin1String("LedControl"))
            widget = new LedControl(parent);
        else if (className == QLatin1String("ColorButton"))
            widget = new ColorButton(parent);
        else if (className == QLatin1String("ColorPatch"))
            widget = new ColorPatch(parent);
        else if (className == QLatin1String("ReadoutLabel"))
            widget = new ReadoutLabel(parent);
        else if (className == QLatin1String("LevelBar"))
            widget = new LevelBar(parent);
        if (!widget) return QUiLoader::createWidget(formClass, parent, name);
        widget->setObjectName(name);
        return widget;
    }
};

// One loader for every panel. Qt's loader takes in every Designer plugin on the library paths when it is
// made (on Debian that brings in Qt Quick); our forms use none (our own controls are made above), so
// it is made with no library paths.
PanelUiLoader& Loader() {
    static PanelUiLoader* loader = [] {
        const QStringList paths = QCoreApplication::libraryPaths();
        QCoreApplication::setLibraryPaths({});
        auto* made = new PanelUiLoader;
        QCoreApplication::setLibraryPaths(paths);
        return made;
    }();
    return *loader;
}

} // namespace

QWidget* MakeFormWindow(const QString& formPath, const QString& digest, const QString& resourceRoot,
                        QString& error) {
    if (const FormBuilder build = FindCompiledForm(digest)) return build();
    QFile ui(formPath);
    if (!ui.open(QIODevice::ReadOnly)) {
        error = "cannot read the form";
        return nullptr;
    }
    PanelUiLoader& loader = Loader();
    // Pictures named in a form come from the same resource.
    loader.setWorkingDirectory(QDir(resourceRoot));
    QWidget* window = loader.load(&ui, nullptr);
    if (!window) error = loader.errorString();
    return window;
}

} // namespace hue3
