// SPDX-License-Identifier: Apache-2.0
// Turns what the user does on a panel into the events its callbacks receive: commit, value changed,
// left and right clicks, the close box. Program writes raise nothing: value writes block the widgets'
// signals, and only user-driven signals are connected here. Internal to the layer.
#pragma once

#include <QHash>
#include <QObject>

class QMouseEvent;

namespace hue3 {

// Calls the control's or panel's callback, if it has one. Each call looks the control up afresh, so
// a callback that discards its panel leaves nothing dangling.
void DispatchCtrlEvent(int panel, int control, int event);
void DispatchPanelEvent(int panel, int event);

class ControlEventHub : public QObject {
    Q_OBJECT
public:
    // Lives as a child of the panel window; watches its close box.
    ControlEventHub(int panel, QWidget* window);

    // Connects the control's user signals and watches it and its inner parts for clicks.
    void attach(int control, QWidget* widget);
    // Watches an extra widget (and its parts) as part of the control, e.g. a combo box built around it.
    void watch(int control, QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void connectUserSignals(int control, QWidget* widget);
    void bindShortcut(int control, QWidget* widget);
    bool mouseEvent(int control, QMouseEvent* event);
    bool isIndicator(int control) const;
    bool enclosesWidget(int control, const QWidget* widget) const; // control's widget is an ancestor

    int panel_;
    QWidget* window_;
    QHash<const QObject*, int> controlOf_; // watched widget -> control id
};

} // namespace hue3
