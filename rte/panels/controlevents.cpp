// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/controlevents.h"

#include "rte/controls/colorbutton.h"
#include "rte/controls/graphcontrol.h"
#include "rte/panels/callbackregistry.h"
#include "rte/panels/panelregistry.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>

namespace hue3 {

void DispatchCtrlEvent(int panel, int control, int event) {
    const ControlRecord* ctrl = FindControl(panel, control);
    if (ctrl && ctrl->callback) ctrl->callback(panel, control, event);
}

void DispatchPanelEvent(int panel, int event) {
    const PanelRecord* record = FindPanel(panel);
    if (!record) return;
    if (record->callback)
        record->callback(panel, event);
    else if (event == EVENT_CLOSE)
        record->window->hide(); // a panel nobody listens to just goes away
}

ControlEventHub::ControlEventHub(int panel, QWidget* window)
    : QObject(window), panel_(panel), window_(window) {
    window->installEventFilter(this);
}

void ControlEventHub::attach(int control, QWidget* widget) {
    connectUserSignals(control, widget);
    bindShortcut(control, widget);
    watch(control, widget);
}

void ControlEventHub::watch(int control, QWidget* widget) {
    QList<QWidget*> parts{widget};
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (child->window() == widget->window()) parts.append(child); // not a drop-down list window
    for (QWidget* part : parts) {
        // An inner part of a nested control belongs to the innermost control, whichever of the two
        // was attached first: a part is taken from a control that encloses this one, not from one
        // inside it.
        if (part != widget && controlOf_.contains(part) && !enclosesWidget(controlOf_.value(part), widget))
            continue;
        if (!controlOf_.contains(part)) {
            part->installEventFilter(this);
            connect(part, &QObject::destroyed, this, [this, part] { controlOf_.remove(part); });
        }
        controlOf_.insert(part, control);
    }
}

void ControlEventHub::connectUserSignals(int control, QWidget* widget) {
    const int panel = panel_;
    auto commit = [panel, control] { DispatchCtrlEvent(panel, control, EVENT_COMMIT); };

    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        // clicked() comes only from the user (mouse, key, shortcut), never from setChecked().
        connect(button, &QAbstractButton::clicked, this, [panel, control, button] {
            if (button->isCheckable()) DispatchCtrlEvent(panel, control, EVENT_VAL_CHANGED);
            DispatchCtrlEvent(panel, control, EVENT_COMMIT);
        });
    } else if (auto* spin = qobject_cast<QSpinBox*>(widget)) {
        spin->setKeyboardTracking(false); // a value is committed when entered, not per keystroke
        connect(spin, &QSpinBox::valueChanged, this, commit);
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(widget)) {
        dspin->setKeyboardTracking(false);
        connect(dspin, &QDoubleSpinBox::valueChanged, this, commit);
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        slider->setTracking(false); // committed on release, not while dragging
        connect(slider, &QAbstractSlider::valueChanged, this, commit);
    } else if (auto* ring = qobject_cast<QComboBox*>(widget)) {
        connect(ring, &QComboBox::activated, this, commit);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        connect(edit, &QLineEdit::editingFinished, this, [edit, commit] {
            if (!edit->isModified()) return;
            edit->setModified(false);
            commit();
        });
    } else if (auto* table = qobject_cast<QTableWidget*>(widget)) {
        connect(table, &QTableWidget::itemChanged, this, commit);
        // The program's own moves block the table's signals; this one is the user's.
        connect(table, &QTableWidget::currentCellChanged, this,
                [panel, control] { DispatchCtrlEvent(panel, control, EVENT_VAL_CHANGED); });
    } else if (auto* colour = qobject_cast<ColorButton*>(widget)) {
        connect(colour, &ColorButton::colorChosen, this, commit);
    } else if (auto* graph = qobject_cast<GraphControl*>(widget)) {
        connect(graph, &GraphControl::cursorMoved, this,
                [panel, control] { DispatchCtrlEvent(panel, control, EVENT_VAL_CHANGED); });
    }
}

void ControlEventHub::bindShortcut(int control, QWidget* widget) {
    auto* button = qobject_cast<QAbstractButton*>(widget);
    if (!button || button->shortcut().isEmpty()) return;
    // The panel's keys work whichever of the program's windows has the focus, as long as the button
    // is visible and not dimmed (a shortcut on a hidden or disabled widget does not match). The
    // button's own window-wide binding is dropped so the key is not claimed twice.
    const QKeySequence keys = button->shortcut();
    button->setShortcut(QKeySequence());
    button->setProperty("shortcutKeys", keys);
    auto* shortcut = new QShortcut(keys, button);
    shortcut->setContext(Qt::ApplicationShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, control, button] {
        if (button->isEnabled() && button->isVisible() && !isIndicator(control)) button->click();
    });
}

bool ControlEventHub::enclosesWidget(int control, const QWidget* widget) const {
    const ControlRecord* ctrl = FindControl(panel_, control);
    return ctrl && ctrl->widget && ctrl->widget->isAncestorOf(widget);
}

bool ControlEventHub::isIndicator(int control) const {
    const ControlRecord* ctrl = FindControl(panel_, control);
    return ctrl && ctrl->indicator;
}

bool ControlEventHub::mouseEvent(int control, QMouseEvent* event) {
    // An ignored press travels on to the parent widgets, some of which are watched too: report each
    // press once, to the innermost control.
    // A release ends the press, so a later press at the same address is never taken for it.
    static const QEvent* lastPress = nullptr;
    static quint64 lastTimestamp = 0;
    const bool press =
        event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    if (!press) lastPress = nullptr;
    if (press && !(event == lastPress && event->timestamp() == lastTimestamp)) {
        lastPress = event;
        lastTimestamp = event->timestamp();
        if (event->button() == Qt::RightButton)
            DispatchCtrlEvent(panel_, control, EVENT_RIGHT_CLICK);
        else if (event->button() == Qt::LeftButton)
            DispatchCtrlEvent(panel_, control, EVENT_LEFT_CLICK);
    }
    // The right button only asks for help; an indicator takes no input at all.
    if (event->button() == Qt::RightButton || (event->buttons() & Qt::RightButton)) return true;
    return isIndicator(control);
}

bool ControlEventHub::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_) {
        if (event->type() != QEvent::Close) return false;
        // The close box only asks: the panel callback decides (hide, quit, ...). The layer itself
        // never closes a panel window; it hides or deletes it.
        event->ignore();
        DispatchPanelEvent(panel_, EVENT_CLOSE);
        return true;
    }
    const auto it = controlOf_.constFind(watched);
    if (it == controlOf_.constEnd()) return false;
    const int control = it.value();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
        return mouseEvent(control, static_cast<QMouseEvent*>(event));
    case QEvent::ContextMenu:
        return true; // a right click shows the control's help, not a menu
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        return isIndicator(control);
    default:
        return false;
    }
}

} // namespace hue3
