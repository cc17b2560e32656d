// SPDX-License-Identifier: Apache-2.0
// LedControl: an on/off light. In a form: <widget class="LedControl"> promoted from QWidget, header
// rte/controls/ledcontrol.h; properties on (bool), onColor, offColor.
#pragma once

#include <QColor>
#include <QWidget>

class LedControl : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(QColor onColor READ onColor WRITE setOnColor)
    Q_PROPERTY(QColor offColor READ offColor WRITE setOffColor)

public:
    explicit LedControl(QWidget* parent = nullptr) : QWidget(parent) {}

    bool isOn() const { return on_; }
    void setOn(bool on);
    QColor onColor() const { return onColor_; }
    void setOnColor(const QColor& color);
    QColor offColor() const { return offColor_; }
    void setOffColor(const QColor& color);
    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool on_ = false;
    QColor onColor_{0x2f, 0xc4, 0x4f};
    QColor offColor_{0x5d, 0x66, 0x70};
};
