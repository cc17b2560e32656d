// SPDX-License-Identifier: Apache-2.0
// A panel form made into a window, with our own controls where the form names them. Internal to the
// layer.
#pragma once

#include <QString>

class QWidget;

namespace hue3 {

// A new top-level window with every widget of the form: made by the code the build wrote for the form
// when the program has a form of this digest built in, read from the form otherwise (pictures it
// names from resourceRoot). nullptr (with the reason) when the form cannot be read.
QWidget* MakeFormWindow(const QString& formPath, const QString& digest, const QString& resourceRoot,
                        QString& error);

} // namespace hue3
