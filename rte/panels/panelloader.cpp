// SPDX-License-Identifier: Apache-2.0
// LoadPanel and the panel-level calls: forms from the resource file become windows whose controls
// are numbered as the form header says and bound to the callbacks they name.
#include "rte/controls/plaintextcells.h"
#include "rte/controls/rowlabelheader.h"
#include "rte/panels/callbackregistry.h"
#include "rte/panels/controlevents.h"
#include "rte/panels/controlmode.h"
#include "rte/panels/formwindow.h"
#include "rte/panels/panelaccess.h"
#include "rte/panels/panelregistry.h"
#include "rte/panels/uirresource.h"
#include "rte/panels/userint.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>

#include <cstdio>

using namespace hue3;

namespace {

void Report(const QString& text) {
    std::fprintf(stderr, "LoadPanel: %s\n", qPrintable(text));
}

// Binds the panel's and every control's callback by the names the form index holds, so that a name the
// registry does not know ends the load before any window is made; reports each such name.
bool BindCallbacks(PanelRecord& panel, const FormIndex& index, const QString& where) {
    bool ok = true;
    if (!index.panelCallback.isEmpty()) {
        panel.callback = FindPanelCallback(index.panelCallback);
        if (!panel.callback && !UnboundCallbacksAllowed()) {
            Report(where + ": unknown panel callback " + index.panelCallback);
            ok = false;
        }
    }
    for (std::size_t i = 0; i < panel.controls.size(); ++i) {
        ControlRecord& ctrl = panel.controls[i];
        const QString name = index.callbacks.value(static_cast<qsizetype>(i));
        if (name.isEmpty()) continue;
        ctrl.callback = FindCtrlCallback(name);
        if (!ctrl.callback && !UnboundCallbacksAllowed()) {
            Report(where + ": unknown callback " + name + " on control " + ctrl.name);
            ok = false;
        }
    }
    return ok;
}

void CollectBuddyLabels(PanelRecord& panel) {
    for (QLabel* label : panel.window->findChildren<QLabel*>()) {
        if (!label->buddy()) continue;
        for (ControlRecord& ctrl : panel.controls)
            if (ctrl.widget == label->buddy()) ctrl.buddyLabels.append(label);
    }
}

// A label with the property "valueOf" naming a slider shows that slider's value, whoever sets it:
// the user while dragging, or the program (whose writes raise no signal, so the write itself
// updates the label, see controlvalues.cpp).
void LinkSliderValueLabels(QWidget* window) {
    for (QLabel* label : window->findChildren<QLabel*>()) {
        const QString sliderName = label->property("valueOf").toString();
        if (sliderName.isEmpty()) continue;
        auto* slider = window->findChild<QAbstractSlider*>(sliderName);
        if (!slider) {
            Report(window->objectName() + ": label " + label->objectName() + " shows no slider " +
                   sliderName);
            continue;
        }
        slider->setProperty("valueLabel", QVariant::fromValue<QObject*>(label));
        label->setNum(slider->value());
        QObject::connect(slider, &QAbstractSlider::sliderMoved, label, qOverload<int>(&QLabel::setNum));
        QObject::connect(slider, &QAbstractSlider::valueChanged, label, qOverload<int>(&QLabel::setNum));
    }
}

// The panels' look paints every pixel of a bar and of a readout (square corners, a solid background):
// such a widget is marked opaque, so that a new value repaints it alone and not the box behind it
// too. A bar paints its background itself; a readout's is painted before its paint event, so it is
// marked by filling its background (which its look then paints over), not by skipping it.
void MarkOpaqueReadouts(QWidget* window) {
    if (window->styleSheet().isEmpty()) return; // a plain style's bar has round, see-through corners
    // Polished first: the style sheet's polish would take either mark back.
    for (QProgressBar* bar : window->findChildren<QProgressBar*>()) {
        bar->ensurePolished();
        bar->setAttribute(Qt::WA_OpaquePaintEvent);
    }
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->property("role").toString() != QLatin1String("display")) continue;
        label->ensurePolished();
        label->setAutoFillBackground(true);
    }
}

// The panel's window from its form, with its controls found and wired; false when the form cannot be
// made into a window (reported).
bool BuildPanelWindow(PanelRecord& record) {
    PanelRecord* parent = record.parentPanel > 0 ? FindPanel(record.parentPanel) : nullptr;
    QString error;
    QWidget* window = MakeFormWindow(record.formPath, record.formDigest, record.resourceRoot, error);
    if (!window) {
        Report(record.formPath + ": " + error);
        return false;
    }
    if (parent) window->setParent(parent->window, Qt::Window);
    record.window = window;
    for (ControlRecord& ctrl : record.controls)
        ctrl.widget = window->findChild<QWidget*>(ctrl.name);
    CollectBuddyLabels(record);
    LinkSliderValueLabels(window);
    MarkOpaqueReadouts(window);

    record.events = new ControlEventHub(record.handle, window);
    for (std::size_t i = 0; i < record.controls.size(); ++i) {
        ControlRecord& ctrl = record.controls[i];
        if (!ctrl.widget) continue;
        if (auto* table = qobject_cast<QTableWidget*>(ctrl.widget.data())) {
            RowLabelHeader::install(table);
            table->setItemDelegate(new PlainTextCells(table));
        }
        record.events->attach(static_cast<int>(i) + kFirstControlId, ctrl.widget);
        if (ctrl.widget->property("indicator").toBool()) SetIndicatorMode(ctrl, true);
    }
    return true;
}

} // namespace

// The form is found and its callbacks bound now; its window is built when the panel is first used.
int LoadPanel(int parentPanel, const char* resourceFile, int panelId) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Report("no application object (InitRuntime not called)");
        return UIE_NO_RESOURCE_FILE;
    }
    const QString file = QString::fromLocal8Bit(resourceFile ? resourceFile : "");
    QString root, error;
    if (!OpenUirResource(file, root, error)) {
        Report(error);
        return UIE_NO_RESOURCE_FILE;
    }
    const UirForm* form = FindUirForm(root, panelId);
    if (!form) {
        Report(QString("no panel with id %1 in %2").arg(panelId).arg(file));
        return UIE_NO_PANEL;
    }
    auto panel = std::make_unique<PanelRecord>();
    panel->panelId = panelId;
    panel->name = form->index.panelName;
    panel->resourceRoot = root;
    panel->formPath = form->path;
    panel->formDigest = form->digest;
    panel->parentPanel = parentPanel;
    for (const QString& name : form->index.controls) {
        ControlRecord ctrl;
        ctrl.name = name;
        panel->controls.push_back(std::move(ctrl));
    }
    if (!BindCallbacks(*panel, form->index, file + " panel " + form->index.panelName))
        return UIE_UNKNOWN_CALLBACK;
    panel->build = BuildPanelWindow;
    return AddPanel(std::move(panel));
}

int DisplayPanel(int panel) {
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    record->window->show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) // it has no stacking to change
        record->window->raise();
    record->window->activateWindow();
    return 0;
}

namespace {
// A panel whose window is not built yet is hidden, and goes, without building it.
bool NotBuiltYet(const PanelRecord* record) {
    return record && !record->window && record->build;
}
} // namespace

int HidePanel(int panel) {
    if (NotBuiltYet(FindPanelRecord(panel))) return 0;
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    record->window->hide();
    return 0;
}

int DiscardPanel(int panel) {
    if (NotBuiltYet(FindPanelRecord(panel))) {
        RemovePanel(panel);
        return 0;
    }
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    // A callback of this very panel may be running: the window goes when control is back in the loop.
    QWidget* window = record->window;
    window->hide();
    window->deleteLater();
    RemovePanel(panel);
    return 0;
}

QWidget* PanelWindow(int panel) {
    PanelRecord* record = FindPanel(panel);
    return record ? record->window.data() : nullptr;
}

QWidget* ControlWidget(int panel, int control) {
    return FindControlWidget(panel, control);
}
