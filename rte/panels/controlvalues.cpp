// SPDX-License-Identifier: Apache-2.0
// GetCtrlVal / SetCtrlVal: one value per control, as int, double or text, whatever widget shows it.
// A program write blocks the widget's signals, so no callback hears about it.
#include "rte/controls/colorpatch.h"
#include "rte/controls/ledcontrol.h"
#include "rte/controls/levelbar.h"
#include "rte/panels/controlvalue.h"
#include "rte/panels/panelregistry.h"
#include "rte/panels/userint.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLCDNumber>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>

#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>
#include <algorithm>

#include <cmath>

using namespace hue3;

namespace {

struct Value {
    bool isText = false;
    double number = 0.0;
    bool integral = false;
    QString text;
};

int RoundToInt(double v) {
    return static_cast<int>(std::lround(v));
}

// The number a value stands for: a text counts by its leading number.
bool NumberOf(const Value& v, double& number) {
    if (!v.isText) {
        number = v.number;
        return true;
    }
    return LeadingNumber(v.text, number);
}

// A live loop writes every control at every frame: a text that is already shown is not set again,
// which would repaint the control (and, for a line edit, move its cursor).
int WriteText(QWidget* w, const QString& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        if (edit->text() != text) edit->setText(text);
        return 0;
    }
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->text() != text) label->setText(text);
        return 0;
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) {
        if (plain->toPlainText() != text) plain->setPlainText(text);
        return 0;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(w)) {
        if (rich->toPlainText() != text) rich->setPlainText(text);
        return 0;
    }
    if (auto* ring = qobject_cast<QComboBox*>(w)) {
        const int index = ring->findText(text);
        if (index < 0) return UIE_BAD_ATTRIBUTE;
        ring->setCurrentIndex(index);
        return 0;
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && !button->isCheckable()) {
        button->setText(text);
        return 0;
    }
    return UIE_BAD_ATTRIBUTE;
}

int Write(QWidget* w, const Value& v) {
    const QSignalBlocker block(w);
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QLabel*>(w) || qobject_cast<QPlainTextEdit*>(w) ||
        qobject_cast<QTextEdit*>(w))
        return WriteText(w, v.isText ? v.text : NumberText(w, v.number, v.integral));
    if (v.isText && (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractButton*>(w))) {
        auto* button = qobject_cast<QAbstractButton*>(w);
        if (!button || !button->isCheckable()) return WriteText(w, v.text);
    }
    double number = 0.0;
    if (!NumberOf(v, number)) return UIE_BAD_ATTRIBUTE;

    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->isCheckable()) button->setChecked(number != 0.0);
        return 0;
    }
    // A spin box sets its text again even for its own value: only a new value is written.
    if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        if (spin->value() != RoundToInt(number)) spin->setValue(RoundToInt(number));
        return 0;
    }
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) {
        if (spin->value() != number) spin->setValue(number);
        return 0;
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
        slider->setValue(RoundToInt(number));
        // The slider's signals are blocked for this write: its value label follows here.
        if (auto* label = qobject_cast<QLabel*>(slider->property("valueLabel").value<QObject*>()))
            label->setNum(slider->value());
        return 0;
    }
    if (auto* bar = qobject_cast<QProgressBar*>(w)) {
        // A bar ignores a value outside its range; a reading beyond full scale shows as full.
        const int value = std::clamp(RoundToInt(number), bar->minimum(), bar->maximum());
        if (auto* level = qobject_cast<LevelBar*>(bar)) {
            level->setLevel(value);
            return 0;
        }
        bar->setValue(value);
        return 0;
    }
    if (auto* ring = qobject_cast<QComboBox*>(w)) {
        const int index = RingIndexOf(ring, RoundToInt(number));
        if (index < 0) return UIE_BAD_ATTRIBUTE;
        ring->setCurrentIndex(index);
        return 0;
    }
    if (auto* led = qobject_cast<LedControl*>(w)) {
        led->setOn(number != 0.0);
        return 0;
    }
    if (auto* patch = qobject_cast<ColorPatch*>(w)) {
        patch->setRgbValue(RoundToInt(number));
        return 0;
    }
    if (auto* lcd = qobject_cast<QLCDNumber*>(w)) {
        if (lcd->value() != number) lcd->display(number);
        return 0;
    }
    return UIE_BAD_ATTRIBUTE;
}

// Reads the control's value as it is natural for the widget: a number or a text.
int Read(QWidget* w, Value& v) {
    auto number = [&v](double n, bool integral = true) {
        v.number = n;
        v.integral = integral;
        return 0;
    };
    auto text = [&v](const QString& t) {
        v.isText = true;
        v.text = t;
        return 0;
    };
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->isCheckable() ? number(button->isChecked() ? 1 : 0) : text(button->text());
    if (auto* spin = qobject_cast<QSpinBox*>(w)) return number(spin->value());
    if (auto* spin = qobject_cast<QDoubleSpinBox*>(w)) return number(spin->value(), false);
    if (auto* slider = qobject_cast<QAbstractSlider*>(w)) return number(slider->value());
    if (auto* level = qobject_cast<LevelBar*>(w)) return number(level->level());
    if (auto* bar = qobject_cast<QProgressBar*>(w)) return number(bar->value());
    if (auto* ring = qobject_cast<QComboBox*>(w)) {
        v.text = ring->currentText();
        return number(RingValueAt(ring, ring->currentIndex()));
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return text(edit->text());
    if (auto* label = qobject_cast<QLabel*>(w)) return text(label->text());
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w)) return text(plain->toPlainText());
    if (auto* rich = qobject_cast<QTextEdit*>(w)) return text(rich->toPlainText());
    if (auto* led = qobject_cast<LedControl*>(w)) return number(led->isOn() ? 1 : 0);
    if (auto* patch = qobject_cast<ColorPatch*>(w)) return number(patch->rgbValue());
    if (auto* lcd = qobject_cast<QLCDNumber*>(w)) return number(lcd->value(), false);
    return UIE_BAD_ATTRIBUTE;
}

int SetValue(int panel, int control, const Value& v) {
    QWidget* w = FindControlWidget(panel, control);
    return w ? Write(w, v) : LookupError(panel);
}

int GetValue(int panel, int control, Value& v) {
    QWidget* w = FindControlWidget(panel, control);
    return w ? Read(w, v) : LookupError(panel);
}

} // namespace

int SetCtrlVal(int panel, int control, int value) {
    return SetValue(panel, control, Value{false, static_cast<double>(value), true, {}});
}

int SetCtrlVal(int panel, int control, double value) {
    return SetValue(panel, control, Value{false, value, false, {}});
}

int SetCtrlVal(int panel, int control, const std::string& value) {
    return SetValue(panel, control, Value{true, 0.0, false, QString::fromStdString(value)});
}

int SetCtrlVal(int panel, int control, const char* value) {
    return SetCtrlVal(panel, control, std::string(value ? value : ""));
}

int GetCtrlVal(int panel, int control, int& value) {
    double number = 0.0;
    const int rc = GetCtrlVal(panel, control, number);
    if (rc == 0) value = RoundToInt(number);
    return rc;
}

int GetCtrlVal(int panel, int control, double& value) {
    Value v;
    if (const int rc = GetValue(panel, control, v); rc < 0) return rc;
    double number = 0.0;
    // A text control that holds no number reads as 0, as an empty numeric display would.
    value = NumberOf(v, number) ? number : 0.0;
    return 0;
}

int GetCtrlVal(int panel, int control, std::string& value) {
    Value v;
    if (const int rc = GetValue(panel, control, v); rc < 0) return rc;
    const QString text = v.isText || !v.text.isEmpty() ? v.text : QString::number(v.number, 'g', 10);
    value = text.toStdString();
    return 0;
}
