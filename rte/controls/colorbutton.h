// SPDX-License-Identifier: Apache-2.0
// ColorButton: a colour patch that the user can click (or press Space on) to choose another colour
// in a colour dialog; its value is the colour as 0x00RRGGBB. A colour chosen by the user commits.
// In a form: <widget class="ColorButton"> promoted from QWidget, header rte/controls/colorbutton.h.
#pragma once

#include "rte/controls/colorpatch.h"

class ColorButton : public ColorPatch {
    Q_OBJECT

public:
    explicit ColorButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {120, 28}; }

signals:
    // The user chose a colour (not raised by a program write).
    void colorChosen();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void choose();
};
