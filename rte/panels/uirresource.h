// SPDX-License-Identifier: Apache-2.0
// The program's resource file: a binary Qt resource holding the panel forms and their pictures,
// registered once per file under a root of its own. Internal to the layer (and the panel renderer).
#pragma once

#include "rte/panels/formindex.h"

#include <QList>
#include <QString>

namespace hue3 {

struct UirForm {
    QString path; // ":/<root>/<PANEL>.ui"
    FormIndex index;
    QString digest; // of the form's text, from the packed index; empty when not known
};

// A relative name is taken from the program directory. Registers the file on first use and gives
// its resource root (":/..."); returns false (with the reason) when the file is missing or unreadable.
bool OpenUirResource(const QString& fileName, QString& root, QString& error);

// The forms in a registered resource, read once.
const QList<UirForm>& UirForms(const QString& root);
const UirForm* FindUirForm(const QString& root, int panelId);
const UirForm* FindUirForm(const QString& root, const QString& panelName);

} // namespace hue3
