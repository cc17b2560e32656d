// SPDX-License-Identifier: Apache-2.0
#include "rte/core/datafiles.h"

#include "rte/core/fileutil.h"

#include <QDir>
#include <QFileInfo>

#ifndef HUE3_DATA_DIR_FROM_BIN
#define HUE3_DATA_DIR_FROM_BIN "../share/hue3"
#endif

std::string InstalledDataDir(const std::string& programDir) {
    // cleanPath resolves ".." in the text alone: with the default, /opt/x/bin gives
    // /opt/x/share/hue3, whether or not it exists.
    return QDir::cleanPath(QString::fromStdString(programDir) + "/" + HUE3_DATA_DIR_FROM_BIN).toStdString();
}

bool IsInstalledCopy() {
    return QFileInfo(QString::fromStdString(InstalledDataDir(GetProjectDir()))).isDir();
}

std::string FindDataFile(const std::string& name) {
    const std::string beside = JoinPath(GetProjectDir(), name);
    // isFile is false for a folder of that name, so the search then moves on to the installed
    // directory.
    if (QFileInfo(QString::fromStdString(beside)).isFile()) return beside;
    const std::string installed = JoinPath(InstalledDataDir(GetProjectDir()), name);
    if (QFileInfo(QString::fromStdString(installed)).isFile()) return installed;
    return beside;
}
