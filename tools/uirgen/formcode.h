// SPDX-License-Identifier: Apache-2.0
// The forms as the build turns them into code: each form rewritten for uic, and the table that
// registers a builder for each under the digest of its text.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace hue3::uirgen {

struct FormToCompile {
    QString path;      // the form (.ui)
    QString panelName; // its top-level objectName
    QString digest;    // FormDigest of its text
};

using WriteFile = bool (*)(const QString& path, const QByteArray& text);

// The form's text for uic: our own controls where the form names the Qt classes they stand for, and
// a class name of its own, so that two programs' forms of one panel name can be linked together.
// Gives the top-level widget's class; empty (with the reason) when the text is not a form.
QByteArray FormForUic(const QByteArray& form, const QString& className, QString& topClass, QString& error);

// Writes <dir>/<form's file name> for each form and <dir>/forms.cpp, which includes uic's
// <form's base name>_form.h for each; name (an identifier) sets this list's classes apart.
bool WriteCompiledForms(const QString& dir, const QString& name, const QList<FormToCompile>& forms,
                        WriteFile write);

} // namespace hue3::uirgen
