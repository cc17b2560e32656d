// SPDX-License-Identifier: Apache-2.0
#include "rte/core/configdir.h"

#include "rte/core/datafiles.h"
#include "rte/core/fileutil.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

std::string GetConfigDir() {
    const QString programDir = QString::fromStdString(GetProjectDir());
    // An installed copy never writes beside its executable, even when it could (run as root).
    if (!IsInstalledCopy()) {
        // Only a real write tells (permissions, read-only mounts, ACLs).
        QTemporaryFile probe(programDir + "/.writable-XXXXXX");
        if (probe.open()) return programDir.toStdString();
    }
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(userDir);
    return QDir::toNativeSeparators(userDir).toStdString();
}
