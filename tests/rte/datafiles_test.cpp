// SPDX-License-Identifier: Apache-2.0
// Files a program ships with and files it keeps, in the build tree and in an installed tree: the
// resource files beside the executable or under share/hue3, and the configuration directory, which
// for an installed copy is the user's data directory even when bin/ could be written.
#include "rte/core/configdir.h"
#include "rte/core/datafiles.h"
#include "rte/core/fileutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class DataFilesTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    void TearDown() override { SetProjectDirOverride({}); }
    std::string at(const QString& relative) const {
        return QDir::cleanPath(root.filePath(relative)).toStdString();
    }
    void touch(const QString& relative) {
        QDir().mkpath(QFileInfo(root.filePath(relative)).path());
        QFile f(root.filePath(relative));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(DataFilesTest, buildTreeFindsFilesBesideTheProgramAndKeepsItsConfigurationThere) {
    touch("build/bin/Prog.uir");
    SetProjectDirOverride(at("build/bin"));
    EXPECT_FALSE(IsInstalledCopy());
    EXPECT_EQ(FindDataFile("Prog.uir"), at("build/bin/Prog.uir"));
    EXPECT_EQ(GetConfigDir(), at("build/bin"));
}

TEST_F(DataFilesTest, installedCopyFindsFilesUnderShareAndKeepsItsConfigurationWithTheUser) {
    touch("usr/bin/Prog");
    touch("usr/share/hue3/Prog.uir");
    touch("usr/share/hue3/logo.png");
    touch("usr/bin/logo.png"); // beside the program wins: a copy can be patched in place
    SetProjectDirOverride(at("usr/bin"));
    qputenv("XDG_DATA_HOME", root.filePath("home-data").toUtf8()); // not the real user's
    EXPECT_TRUE(IsInstalledCopy());
    EXPECT_EQ(FindDataFile("Prog.uir"), at("usr/share/hue3/Prog.uir"));
    EXPECT_EQ(FindDataFile("logo.png"), at("usr/bin/logo.png"));
    // bin/ is writable here (as for root on a real system), and still not used.
    const QString userDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_TRUE(userDir.startsWith(root.filePath("home-data"))) << userDir.toStdString();
    EXPECT_EQ(GetConfigDir(), QDir::toNativeSeparators(userDir).toStdString());
    EXPECT_TRUE(QFileInfo(userDir).isDir());
    qunsetenv("XDG_DATA_HOME");
}

TEST_F(DataFilesTest, fileFoundNowhereIsNamedBesideTheProgram) {
    touch("usr/share/hue3/Other.uir");
    SetProjectDirOverride(at("usr/bin"));
    EXPECT_EQ(FindDataFile("Missing.uir"), at("usr/bin/Missing.uir"));
}

} // namespace
