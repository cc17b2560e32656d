// SPDX-License-Identifier: Apache-2.0
// Writing a file whole: the new contents reach the file only complete, nothing beside it is touched
// or left behind, and what cannot be replaced (a folder, a pipe, a missing folder, a full disk) is
// refused with the user's file named and the old contents kept.
#include "rte/core/fileutil.h"
#include "tests/support/filebytes.h"
#include "tests/support/filesizelimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <sys/stat.h>

namespace {

using hue3::test::ReadAll;
using hue3::test::WriteAll;

class ReplaceFileTest : public ::testing::Test {
protected:
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }
    QStringList entries() const {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

// The names that the old way of writing (PATH.tmp beside it) destroyed: the input of an export named
// like the temporary file of its output, and any unrelated file of that name.
TEST_F(ReplaceFileTest, neighboursNamedLikeATemporaryFileAreNeverTouched) {
    for (const char* neighbour : {"OUT.csv.tmp", "OUT.csv~", ".OUT.csv.tmp"}) {
        WriteAll(path(neighbour), "record lines that must survive\r\n");
        WriteAll(path("OUT.csv"), "old");
        ASSERT_EQ(ReplaceFile(path("OUT.csv"), "new contents"), "") << neighbour;
        EXPECT_EQ(ReadAll(path("OUT.csv")), "new contents");
        EXPECT_EQ(ReadAll(path(neighbour)), "record lines that must survive\r\n") << neighbour;
        EXPECT_EQ(entries().size(), 2) << "nothing is left behind: " << entries().join(' ').toStdString();
        QFile::remove(QString::fromStdString(path(neighbour)));
    }
}

// A link is followed: the file it names gets the contents and the link stays a link.
TEST_F(ReplaceFileTest, aLinkKeepsPointingAtItsFileWhichGetsTheContents) {
    WriteAll(path("real.dat"), "old");
    ASSERT_TRUE(
        QFile::link(QString::fromStdString(path("real.dat")), QString::fromStdString(path("link.dat"))));
    ASSERT_EQ(ReplaceFile(path("link.dat"), "new"), "");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path("link.dat"))).isSymLink());
    EXPECT_EQ(ReadAll(path("real.dat")), "new");
    EXPECT_EQ(entries().size(), 2);
}

struct Refusal {
    const char* name;
    const char* target;
    const char* says; // part of the error
};

class ReplaceFileRefusalTest : public ReplaceFileTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ReplaceFileRefusalTest, namesTheFileKeepsWhatWasThereAndLeavesNothing) {
    const Refusal& r = GetParam();
    const std::string name = r.name;
    const std::string target = path(r.target);
    std::optional<hue3::test::FileSizeLimit> full;
    if (name == "pipe") {
        ASSERT_EQ(mkfifo(target.c_str(), 0600), 0);
    }
    if (name == "folder") {
        ASSERT_TRUE(QDir(dir.path()).mkdir(r.target));
    }
    if (name == "diskFull" || name == "linkToPipe") WriteAll(target, "previous");
    if (name == "linkToPipe") {
        ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
        QFile::remove(QString::fromStdString(target));
        ASSERT_TRUE(QFile::link(QString::fromStdString(path("fifo")), QString::fromStdString(target)));
    }
    const QStringList before = entries();
    if (name == "diskFull") full.emplace(100);

    const std::string error = ReplaceFile(target, std::string(5000, 'x'));
    full.reset();

    EXPECT_NE(error.find(target), std::string::npos) << error;
    EXPECT_NE(error.find(r.says), std::string::npos) << error;
    EXPECT_EQ(error.find(".tmp"), std::string::npos)
        << "the temporary file is not the user's business: " << error;
    EXPECT_EQ(entries(), before) << "nothing is left behind and nothing replaced";
    if (name == "diskFull") {
        EXPECT_EQ(ReadAll(target), "previous");
    }
    if (name == "pipe") {
        struct stat st {};
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, ReplaceFileRefusalTest,
                         ::testing::Values(Refusal{"pipe", "out.csv", "not a plain file"},
                                           Refusal{"linkToPipe", "out.csv", "not a plain file"},
                                           Refusal{"folder", "out.csv", "not a plain file"},
                                           Refusal{"noSuchFolder", "gone/out.csv", "cannot be written"},
                                           Refusal{"diskFull", "out.csv", "Writing failed"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading a small file: its size decides before a byte is read; a pipe or a folder is no file.
TEST_F(ReplaceFileTest, smallFilesAreReadWholeAndLargerOnesNotAtAll) {
    WriteAll(path("fits"), std::string(260, 'a'));
    WriteAll(path("over"), std::string(261, 'a'));
    ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
    const struct {
        const char* name;
        int result;
        long long size;
    } cases[] = {{"fits", 0, 260}, {"over", -2, 261}, {"pipe", -1, 0}, {"missing", -1, 0}};
    for (const auto& c : cases) {
        std::string text = "unread";
        long long size = -1;
        EXPECT_EQ(ReadSmallFile(path(c.name), 260, text, size), c.result) << c.name;
        EXPECT_EQ(size, c.size) << c.name;
        if (c.result == 0) {
            EXPECT_EQ(text, std::string(260, 'a'));
        }
    }
}

} // namespace
