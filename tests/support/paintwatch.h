// SPDX-License-Identifier: Apache-2.0
// Watches a widget's paint events: how many came and the region of the last one.
#pragma once

#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

namespace hue3::test {

class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : widget_(w) { w->installEventFilter(this); }
    ~PaintWatch() override { widget_->removeEventFilter(this); }
    int paints = 0;
    QRegion lastRegion;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
            lastRegion = static_cast<QPaintEvent*>(event)->region();
        }
        return false;
    }

private:
    QWidget* widget_;
};

} // namespace hue3::test
