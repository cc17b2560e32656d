// SPDX-License-Identifier: Apache-2.0
// The index of every form in a resource file, written by the build into the resource beside the forms,
// so that a program reads each form once: when it builds that form's panel. Qt Core only.
#pragma once

#include "rte/panels/formindex.h"

#include <QByteArray>
#include <QList>

namespace hue3 {

// Its name inside the resource.
inline constexpr const char* kFormIndexListName = "forms.index";

struct IndexedForm {
    QString file; // name of the form inside the resource, e.g. PANEL.ui
    FormIndex index;
    QString digest; // FormDigest of the form's text; empty in an index written without it
};

// What names a form's text: a program that has the form built in makes its window without reading it.
QString FormDigest(const QByteArray& formText);

QByteArray FormIndexListText(const QList<IndexedForm>& forms);
// False (with the reason) when the text is not such a list.
bool ParseFormIndexList(const QByteArray& text, QList<IndexedForm>& forms, QString& error);

} // namespace hue3
