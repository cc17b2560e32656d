// SPDX-License-Identifier: Apache-2.0
// How many pixels differ between two pictures of the same size (-1 when the sizes differ).
#pragma once

#include <QImage>

namespace hue3::test {

inline int DifferingPixels(const QImage& a, const QImage& b) {
    const QImage one = a.convertToFormat(QImage::Format_RGB32);
    const QImage two = b.convertToFormat(QImage::Format_RGB32);
    if (one.size() != two.size()) return -1;
    int differing = 0;
    for (int y = 0; y < one.height(); ++y)
        for (int x = 0; x < one.width(); ++x)
            differing += one.pixel(x, y) != two.pixel(x, y);
    return differing;
}

} // namespace hue3::test
