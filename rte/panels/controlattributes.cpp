// SPDX-License-Identifier: Apache-2.0
// SetCtrlAttribute / GetCtrlAttribute and the panel-level counterparts. A write never raises an event.
#include "rte/controls/chartbase.h"
#include "rte/controls/colorpatch.h"
#include "rte/controls/graphcontrol.h"
#include "rte/controls/levelbar.h"
#include "rte/controls/stripchartcontrol.h"
#include "rte/panels/controlmode.h"
#include "rte/panels/controlvalue.h"
#include "rte/panels/panelregistry.h"
#include "rte/panels/userint.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>

#include <functional>

using namespace hue3;

namespace hue3 {

// Switches a control between taking input and only showing a value. What the switch overwrites is
// saved in widget properties on the first call, so that call must find the widget with its hot
// settings still in place.
void SetIndicatorMode(ControlRecord& control, bool indicator) {
    QWidget* w = control.widget;
    if (!w) return;
    // ControlEventHub reads this flag to swallow mouse, wheel and key input, so it also works for
    // widgets that have no read-only state of their own below.
    control.indicator = indicator;
    // The hot focus policy is kept on the widget so that a later switch back restores it.
    if (!w->property("hotFocusPolicy").isValid())
        w->setProperty("hotFocusPolicy", static_cast<int>(w->focusPolicy()));
    // For example, a widget with StrongFocus (11) has 11 saved by the first call and gets NoFocus
    // as an indicator; a later hot call reads 11 back.
    w->setFocusPolicy(indicator ? Qt::NoFocus
                                : static_cast<Qt::FocusPolicy>(w->property("hotFocusPolicy").toInt()));
    if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setReadOnly(indicator);
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w)) {
        spin->setReadOnly(indicator);
        spin->setButtonSymbols(indicator ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    }
    if (auto* table = qobject_cast<QTableWidget*>(w)) {
        // Saved once only: a second switch to indicator would otherwise store NoEditTriggers as
        // the hot state, and the table could not be edited again.
        if (!table->property("hotEditTriggers").isValid())
            table->setProperty("hotEditTriggers", static_cast<int>(table->editTriggers()));
        table->setEditTriggers(
            indicator ? QAbstractItemView::NoEditTriggers
                      : QAbstractItemView::EditTriggers(table->property("hotEditTriggers").toInt()));
    }
    if (auto* graph = qobject_cast<GraphControl*>(w)) graph->setUserInput(!indicator);
}

} // namespace hue3

namespace {

// Charts keep a label colour of their own. Other widgets get the colour in three palette roles,
// because labels, entry fields and buttons each draw their text with a different one. setColor
// without a colour group covers all groups, so the colour also holds while the widget is disabled.
void SetTextColor(QWidget* w, int rgb) {
    if (auto* chart = qobject_cast<ChartBase*>(w)) {
        chart->setLabelColor(ColorFromRgb(rgb));
        return;
    }
    QPalette palette = w->palette();
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, ColorFromRgb(rgb));
    w->setPalette(palette);
}

void SetBackground(QWidget* w, QPalette::ColorRole role, int rgb) {
    if (rgb == VAL_TRANSPARENT) {
        // Only the filling stops; the palette keeps its last colour, and a later write of a real
        // colour to the Window role turns filling on again.
        w->setAutoFillBackground(false);
        return;
    }
    QPalette palette = w->palette();
    palette.setColor(role, ColorFromRgb(rgb));
    w->setPalette(palette);
    // A plain widget does not paint its Window colour unless filling is on, while Base and Button
    // are painted by the widgets that use them.
    if (role == QPalette::Window) w->setAutoFillBackground(true);
}

// The palette role that holds a control's background.
QPalette::ColorRole BackgroundRole(QWidget* w) {
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QTableWidget*>(w))
        return QPalette::Base;
    if (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) return QPalette::Button;
    return QPalette::Window;
}

// A chart's plot is never made transparent: VAL_TRANSPARENT becomes white there, while other
// widgets pass it on to SetBackground.
void SetTextBackground(QWidget* w, int rgb) {
    if (auto* chart = qobject_cast<ChartBase*>(w))
        chart->setPlotBackground(rgb == VAL_TRANSPARENT ? QColor(Qt::white) : ColorFromRgb(rgb));
    else
        SetBackground(w, BackgroundRole(w), rgb);
}

// Expects the outer widget, so that a combo box built around an inner control gets the border. The
// combo's whole style sheet is replaced, so repeated calls do not pile up rules.
void SetFrameColor(QWidget* w, int rgb) {
    if (auto* chart = qobject_cast<ChartBase*>(w))
        chart->setFrameColor(ColorFromRgb(rgb));
    else if (auto* patch = qobject_cast<ColorPatch*>(w))
        patch->setBorderColor(ColorFromRgb(rgb));
    else if (auto* combo = qobject_cast<QComboBox*>(w))
        combo->setStyleSheet(QString("QComboBox { border: 1px solid %1; }").arg(ColorFromRgb(rgb).name()));
    else // a decoration: its body takes the colour
        SetBackground(w, QPalette::Window, rgb);
}

// Entries of buddyLabels can be null and are skipped; nullptr means that the control has no label
// left.
QLabel* FirstBuddy(const ControlRecord& ctrl) {
    for (const auto& label : ctrl.buddyLabels)
        if (label) return label;
    return nullptr;
}

// A widget that draws its own caption takes the text itself, and only the others use their buddy
// label. LabelText tests in the same order, so a read returns what was written here; keep the two
// in step.
int SetLabelText(ControlRecord& ctrl, const QString& text) {
    QWidget* w = ctrl.widget;
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(text);
    else if (auto* chart = qobject_cast<ChartBase*>(w))
        chart->setTitle(text);
    else if (QLabel* label = FirstBuddy(ctrl))
        label->setText(text);
    else
        return UIE_BAD_ATTRIBUTE;
    return 0;
}

QString LabelText(const ControlRecord& ctrl) {
    QWidget* w = ctrl.widget;
    if (auto* button = qobject_cast<QAbstractButton*>(w)) return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
    if (auto* chart = qobject_cast<ChartBase*>(w)) return chart->title();
    if (QLabel* label = FirstBuddy(ctrl)) return label->text();
    return {};
}

// Positions are panel coordinates, whatever frame the control sits in.
QPoint PanelPosition(QWidget* w) {
    // A control at (10, 20) in a group box that sits at (100, 50) on the panel gives (110, 70).
    // pos() counts from the parent, so the parent does the mapping.
    return w->parentWidget() ? w->parentWidget()->mapTo(w->window(), w->pos()) : w->pos();
}

void MoveTo(QWidget* w, int left, int top) {
    QWidget* parent = w->parentWidget();
    // The inverse of PanelPosition: panel point (110, 70) in a group box at (100, 50) becomes (10,
    // 20) for move().
    w->move(parent ? parent->mapFrom(w->window(), QPoint(left, top)) : QPoint(left, top));
}

// Qt keeps the range valid by pulling the other bound along, so both bounds may be written in
// either order: from 0..10, minimum 20 gives 20..20, and maximum 30 then gives 20..30. The current
// value may change with the range, which is why the caller blocks signals.
int SetRange(QWidget* w, CtrlAttribute attr, int value) {
    const bool min = attr == ATTR_MIN_VALUE;
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        min ? spin->setMinimum(value) : spin->setMaximum(value);
    else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        min ? dspin->setMinimum(value) : dspin->setMaximum(value);
    else if (auto* slider = qobject_cast<QAbstractSlider*>(w))
        min ? slider->setMinimum(value) : slider->setMaximum(value);
    else if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        min ? bar->setMinimum(value) : bar->setMaximum(value);
        // The level is synchronised only after the new bound is in place.
        if (auto* level = qobject_cast<LevelBar*>(bar)) level->syncLevel();
    } else
        return UIE_BAD_ATTRIBUTE;
    return 0;
}

int GetRange(QWidget* w, CtrlAttribute attr, int& value) {
    const bool min = attr == ATTR_MIN_VALUE;
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        value = min ? spin->minimum() : spin->maximum();
    else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(w))
        value = static_cast<int>(min ? dspin->minimum() : dspin->maximum());
    else if (auto* slider = qobject_cast<QAbstractSlider*>(w))
        value = min ? slider->minimum() : slider->maximum();
    else if (auto* bar = qobject_cast<QProgressBar*>(w))
        value = min ? bar->minimum() : bar->maximum();
    else
        return UIE_BAD_ATTRIBUTE;
    return 0;
}

// Labels are separate widgets, so dimming or hiding only the control would leave its caption
// behind unchanged. The outer widget is used so that a combo box around the control follows too.
void ForControlAndLabels(ControlRecord& ctrl, const std::function<void(QWidget*)>& apply) {
    apply(OuterWidget(ctrl.widget));
    for (const auto& label : ctrl.buddyLabels)
        if (label) apply(label);
}

} // namespace

int SetCtrlAttribute(int panel, int control, CtrlAttribute attr, int value) {
    ControlRecord* ctrl = FindControl(panel, control);
    if (!ctrl) return LookupError(panel);
    QWidget* w = ctrl->widget;
    QWidget* outer = OuterWidget(w);
    // A range write can move the value: a spin box at 3 given minimum 5 jumps to 5, and
    // valueChanged would run the commit callback. The blocker lifts at whichever return is taken.
    // It covers only the control's own widget, not the outer one or the labels.
    const QSignalBlocker block(w);
    switch (attr) {
    case ATTR_DIMMED:
        ForControlAndLabels(*ctrl, [value](QWidget* x) { x->setEnabled(value == 0); });
        return 0;
    case ATTR_VISIBLE:
        ForControlAndLabels(*ctrl, [value](QWidget* x) { x->setVisible(value != 0); });
        return 0;
    case ATTR_TEXT_COLOR:
        SetTextColor(w, value);
        return 0;
    case ATTR_TEXT_BGCOLOR:
        SetTextBackground(w, value);
        return 0;
    case ATTR_FRAME_COLOR:
        SetFrameColor(outer, value);
        return 0;
    case ATTR_CTRL_MODE:
        SetIndicatorMode(*ctrl, value == VAL_INDICATOR);
        return 0;
    case ATTR_ZPLANE_POSITION:
        // Only front and back are told apart: 0 raises the control above its siblings, and other
        // values, 1 and 5 alike, put it below them.
        value == 0 ? outer->raise() : outer->lower();
        return 0;
    case ATTR_POINTS_PER_SCREEN:
        if (auto* chart = qobject_cast<StripChartControl*>(w)) {
            chart->setPointsPerScreen(value);
            return 0;
        }
        return UIE_BAD_ATTRIBUTE;
    case ATTR_LEFT:
        // The other coordinate is read back through PanelPosition, so both are in panel
        // coordinates when MoveTo converts them; a raw y() would count from the parent frame.
        MoveTo(outer, value, PanelPosition(outer).y());
        return 0;
    case ATTR_TOP:
        MoveTo(outer, PanelPosition(outer).x(), value);
        return 0;
    case ATTR_WIDTH:
        outer->resize(value, outer->height());
        return 0;
    case ATTR_HEIGHT:
        outer->resize(outer->width(), value);
        return 0;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE:
        return SetRange(w, attr, value);
    case ATTR_LABEL_COLOR:
    case ATTR_LABEL_BGCOLOR:
        // Checked first, so that a control without labels reports an error instead of a success
        // that changed nothing; after that every remaining label gets the colour.
        if (!FirstBuddy(*ctrl)) return UIE_BAD_ATTRIBUTE;
        for (const auto& label : ctrl->buddyLabels) {
            if (!label) continue;
            if (attr == ATTR_LABEL_COLOR)
                SetTextColor(label, value);
            else
                SetBackground(label, QPalette::Window, value);
        }
        return 0;
    default:
        return UIE_BAD_ATTRIBUTE;
    }
}

int SetCtrlAttribute(int panel, int control, CtrlAttribute attr, const std::string& value) {
    ControlRecord* ctrl = FindControl(panel, control);
    if (!ctrl) return LookupError(panel);
    const QString text = QString::fromStdString(value);
    // Null for controls that are not charts, which is fine for the label text; the axis names have
    // to test it.
    auto* chart = qobject_cast<ChartBase*>(ctrl->widget.data());
    switch (attr) {
    case ATTR_LABEL_TEXT:
        return SetLabelText(*ctrl, text);
    case ATTR_XNAME:
        if (!chart) return UIE_BAD_ATTRIBUTE;
        chart->setXName(text);
        return 0;
    case ATTR_YNAME:
        if (!chart) return UIE_BAD_ATTRIBUTE;
        chart->setYName(text);
        return 0;
    default:
        return UIE_BAD_ATTRIBUTE;
    }
}

int GetCtrlAttribute(int panel, int control, CtrlAttribute attr, int& value) {
    ControlRecord* ctrl = FindControl(panel, control);
    if (!ctrl) return LookupError(panel);
    QWidget* w = ctrl->widget;
    QWidget* outer = OuterWidget(w);
    switch (attr) {
    case ATTR_DIMMED:
        // isEnabled() is the effective state, so a control on a dimmed panel reads as dimmed even
        // when it was not dimmed itself.
        value = outer->isEnabled() ? 0 : 1;
        return 0;
    case ATTR_VISIBLE:
        // isHidden() is the control's own state: one that is merely on a hidden panel still reads
        // as visible, which isVisible() would deny.
        value = outer->isHidden() ? 0 : 1;
        return 0;
    case ATTR_CTRL_MODE:
        value = ctrl->indicator ? VAL_INDICATOR : VAL_HOT;
        return 0;
    case ATTR_TEXT_COLOR:
        value = RgbFromColor(w->palette().color(QPalette::WindowText));
        return 0;
    case ATTR_TEXT_BGCOLOR:
        // A chart's plot colour is set on the chart and not in its palette, so the palette would
        // give an unrelated colour.
        if (qobject_cast<ChartBase*>(w)) return UIE_BAD_ATTRIBUTE;
        value = RgbFromColor(w->palette().color(BackgroundRole(w)));
        return 0;
    case ATTR_POINTS_PER_SCREEN:
        if (auto* chart = qobject_cast<StripChartControl*>(w)) {
            value = chart->pointsPerScreen();
            return 0;
        }
        return UIE_BAD_ATTRIBUTE;
    case ATTR_LEFT:
        value = PanelPosition(outer).x();
        return 0;
    case ATTR_TOP:
        value = PanelPosition(outer).y();
        return 0;
    case ATTR_WIDTH:
        value = outer->width();
        return 0;
    case ATTR_HEIGHT:
        value = outer->height();
        return 0;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE:
        return GetRange(w, attr, value);
    default:
        return UIE_BAD_ATTRIBUTE;
    }
}

int GetCtrlAttribute(int panel, int control, CtrlAttribute attr, std::string& value) {
    ControlRecord* ctrl = FindControl(panel, control);
    if (!ctrl) return LookupError(panel);
    auto* chart = qobject_cast<ChartBase*>(ctrl->widget.data());
    switch (attr) {
    case ATTR_LABEL_TEXT:
        // A control without any caption gives an empty string and still returns 0.
        value = LabelText(*ctrl).toStdString();
        return 0;
    case ATTR_XNAME:
    case ATTR_YNAME:
        if (!chart) return UIE_BAD_ATTRIBUTE;
        value = (attr == ATTR_XNAME ? chart->xName() : chart->yName()).toStdString();
        return 0;
    default:
        return UIE_BAD_ATTRIBUTE;
    }
}

int SetPanelAttribute(int panel, CtrlAttribute attr, int value) {
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    QWidget* window = record->window;
    switch (attr) {
    case ATTR_DIMMED:
        window->setEnabled(value == 0);
        return 0;
    case ATTR_VISIBLE:
        // Hiding sends no close event, so the panel's callback does not receive EVENT_CLOSE from
        // this write.
        window->setVisible(value != 0);
        return 0;
    case ATTR_FRAME_COLOR:
    case ATTR_TEXT_BGCOLOR:
        // Both colour attributes set the same window background, so the later write wins.
        SetBackground(window, QPalette::Window, value);
        return 0;
    case ATTR_LEFT:
        // For a window, x(), y() and move() count from the outside of its frame, so the other
        // coordinate is kept exactly; width and height below leave the frame out.
        window->move(value, window->y());
        return 0;
    case ATTR_TOP:
        window->move(window->x(), value);
        return 0;
    case ATTR_WIDTH:
        window->resize(value, window->height());
        return 0;
    case ATTR_HEIGHT:
        window->resize(window->width(), value);
        return 0;
    default:
        return UIE_BAD_ATTRIBUTE;
    }
}

int SetPanelAttribute(int panel, CtrlAttribute attr, const std::string& value) {
    PanelRecord* record = FindPanel(panel);
    if (!record) return UIE_BAD_HANDLE;
    // The window title is the only text a panel has here, and the attribute is checked before
    // anything is changed.
    if (attr != ATTR_LABEL_TEXT) return UIE_BAD_ATTRIBUTE;
    record->window->setWindowTitle(QString::fromStdString(value));
    return 0;
}
