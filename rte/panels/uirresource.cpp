// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/uirresource.h"

#include "rte/core/datafiles.h"
#include "rte/core/fileutil.h"
#include "rte/panels/formindexlist.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QResource>

namespace hue3 {

namespace {
// Registers each resource file once and reads the forms it holds once, keeping both results for
// the rest of the run. OpenUirResource turns a file name into a resource root, and that root is
// the key under which UirForms keeps the form list. The two FindUirForm overloads search that list
// and return pointers into it.
QHash<QString, QString>& RootOfFile() {
    static QHash<QString, QString> roots; // canonical file path -> resource root
    return roots;
}
QHash<QString, QList<UirForm>>& FormsOfRoot() {
    static QHash<QString, QList<UirForm>> forms;
    return forms;
}

// The index the build packed beside the forms; false when the resource has none (or a broken one).
bool ReadPackedIndex(const QDir& dir, QList<UirForm>& forms) {
    QFile file(dir.filePath(kFormIndexListName));
    if (!file.open(QIODevice::ReadOnly)) return false;
    QList<IndexedForm> indexed;
    QString error;
    if (!ParseFormIndexList(file.readAll(), indexed, error)) return false;
    for (const IndexedForm& form : indexed)
        forms.append({dir.filePath(form.file), form.index, form.digest});
    return true;
}
} // namespace

bool OpenUirResource(const QString& fileName, QString& root, QString& error) {
    QString path = fileName;
    if (QFileInfo(path).isRelative()) path = QString::fromStdString(FindDataFile(fileName.toStdString()));
    const QFileInfo info(path);
    if (!info.isFile()) {
        error = "resource file not found: " + QDir::toNativeSeparators(path);
        return false;
    }
    // The canonical path is the key, so one file reached through a link or another spelling shares
    // a single root.
    const QString key = info.canonicalFilePath();
    if (const auto it = RootOfFile().constFind(key); it != RootOfFile().constEnd()) {
        root = it.value();
        return true;
    }
    // Entries are never removed, so the count gives an unused number: the first file is mapped at
    // /hue3uir1 and its root is ":/hue3uir1".
    const QString mapRoot = QString("/hue3uir%1").arg(RootOfFile().size() + 1);
    if (!QResource::registerResource(key, mapRoot)) {
        error = "not a readable resource file: " + QDir::toNativeSeparators(path);
        return false;
    }
    root = ":" + mapRoot;
    RootOfFile().insert(key, root);
    return true;
}

const QList<UirForm>& UirForms(const QString& root) {
    auto it = FormsOfRoot().find(root);
    if (it == FormsOfRoot().end()) {
        QList<UirForm> forms;
        const QDir dir(root);
        if (!ReadPackedIndex(dir, forms)) {
            forms.clear();
            // Without a packed index each form is read itself, in name order, and its digest stays
            // empty.
            for (const QString& name : dir.entryList({"*.ui"}, QDir::Files, QDir::Name)) {
                const QString path = dir.filePath(name);
                forms.append({path, ReadFormIndex(path), {}});
            }
        }
        // An empty list is stored too, so a root without forms is not searched again.
        it = FormsOfRoot().insert(root, forms);
    }
    return it.value();
}

const UirForm* FindUirForm(const QString& root, int panelId) {
    // Forms whose index is not ok() are passed over, and the first match wins.
    for (const UirForm& form : UirForms(root))
        if (form.index.ok() && form.index.panelId == panelId) return &form;
    return nullptr;
}

const UirForm* FindUirForm(const QString& root, const QString& panelName) {
    for (const UirForm& form : UirForms(root))
        if (form.index.ok() && form.index.panelName == panelName) return &form;
    return nullptr;
}

} // namespace hue3
