// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/formindexlist.h"

#include <QCryptographicHash>

namespace hue3 {

namespace {
// One line a form and one a control, fields apart by tabs (no name holds one: names are identifiers).
// A form's line ends with its digest, which an older index leaves out.
constexpr const char* kHeading = "hue3 form index 1";
} // namespace

// Taken over the raw bytes, so even a changed line ending gives another digest. The hex text holds
// no tab or newline and fits in a field.
QString FormDigest(const QByteArray& formText) {
    return QString::fromLatin1(QCryptographicHash::hash(formText, QCryptographicHash::Sha256).toHex());
}

// A control line belongs to the form line before it, and controls keep their order because their
// ids are derived from it.
QByteArray FormIndexListText(const QList<IndexedForm>& forms) {
    QByteArray text = QByteArray(kHeading) + '\n';
    for (const IndexedForm& form : forms) {
        const FormIndex& index = form.index;
        text += "form\t" + form.file.toUtf8() + '\t' + QByteArray::number(index.panelId) + '\t' +
                index.panelName.toUtf8() + '\t' + index.panelCallback.toUtf8() + '\t' +
                form.digest.toLatin1() + '\n';
        // value(i) gives an empty string where the callback list is shorter, so the line still has
        // its three fields.
        for (qsizetype i = 0; i < index.controls.size(); ++i)
            text +=
                "control\t" + index.controls[i].toUtf8() + '\t' + index.callbacks.value(i).toUtf8() + '\n';
    }
    return text;
}

// A wrong heading leaves forms untouched; a bad line further on leaves the forms read up to there,
// so the list counts only when true is returned.
bool ParseFormIndexList(const QByteArray& text, QList<IndexedForm>& forms, QString& error) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first() != kHeading) {
        error = "not a form index";
        return false;
    }
    forms.clear();
    for (qsizetype n = 1; n < lines.size(); ++n) {
        // The newline after the last line makes split return an empty piece at the end.
        if (lines[n].isEmpty()) continue;
        const QList<QByteArray> fields = lines[n].split('\t');
        bool ok = false;
        if ((fields.size() == 5 || fields.size() == 6) && fields[0] == "form") {
            IndexedForm form;
            form.file = QString::fromUtf8(fields[1]);
            // The same ok decides whether the line is accepted: a panel id that is no integer
            // fails the whole list.
            form.index.panelId = fields[2].toInt(&ok);
            form.index.hasPanelId = ok;
            form.index.panelName = QString::fromUtf8(fields[3]);
            form.index.panelCallback = QString::fromUtf8(fields[4]);
            if (fields.size() == 6) form.digest = QString::fromLatin1(fields[5]);
            forms.append(form);
        } else if (fields.size() == 3 && fields[0] == "control" && !forms.isEmpty()) {
            // An empty callback still counts as a field: "control", a name and nothing after the
            // second tab split into three.
            forms.last().index.controls.append(QString::fromUtf8(fields[1]));
            forms.last().index.callbacks.append(QString::fromUtf8(fields[2]));
            ok = true;
        }
        if (!ok) {
            error = QString("form index line %1 is not a form or a control").arg(n + 1);
            return false;
        }
    }
    return true;
}

} // namespace hue3
