// SPDX-License-Identifier: Apache-2.0
// What hue3-bridge reads from outside, through the real executable: a configuration or password file
// that is no plain file is refused at once by name, and --check-config refuses what the start refuses,
// with the same FILE:LINE and reason, so that a check before a start (ExecStartPre) is worth its word.
#include "bridgetestsupport.h"
#include "tests/support/processrun.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace hue3::bridgetest;

using BridgeRun = hue3::test::ProcessRun;

BridgeRun RunBridge(const QStringList& args, int timeoutMs = 10000) {
    return hue3::test::RunProcess(QCoreApplication::applicationDirPath() + "/hue3-bridge", args, {},
                                  timeoutMs);
}

// Both the check and the start end at once with code 2 and one line that starts with prefix and says
// what is wrong.
void ExpectRefusedByBoth(const std::string& config, const std::string& prefix, const std::string& says,
                         const std::string& what) {
    const QString file = QString::fromStdString(config);
    const BridgeRun check = RunBridge({"--config", file, "--check-config"});
    const BridgeRun start = RunBridge({"--config", file});
    for (const BridgeRun* r : {&check, &start}) {
        const char* mode = r == &check ? "check" : "start";
        EXPECT_EQ(r->exitCode, 2) << what << " (" << mode << "): " << r->err;
        EXPECT_EQ(r->err.rfind("hue3-bridge: " + prefix, 0), 0u) << what << " (" << mode << "): " << r->err;
        EXPECT_NE(r->err.find(says), std::string::npos) << what << " (" << mode << "): " << r->err;
        EXPECT_EQ(std::count(r->err.begin(), r->err.end(), '\n'), 1)
            << what << " (" << mode << "): " << r->err;
        EXPECT_LT(r->seconds, 5) << what << " (" << mode << ")";
    }
}

class BridgeInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_EQ(mkfifo(path("pipe").c_str(), 0600), 0);
        ASSERT_TRUE(QDir(dir.path()).mkpath("folder"));
        chmod(path("folder").c_str(), 0700);
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    QTemporaryDir dir;
};

// A device without end, a pipe nobody writes, a folder, a file far too long: none is read.
TEST_F(BridgeInputTest, aConfigurationThatIsNoPlainFileIsRefusedAtOnceNamingIt) {
    WriteFile(dir.filePath("long.ini"), QByteArray(2 << 20, '#'));
    const struct {
        std::string file;
        const char* says;
    } cases[] = {
        {"/dev/zero", "not a plain file"},     {path("pipe"), "not a plain file"},
        {path("folder"), "not a plain file"},  {path("long.ini"), "2097152 bytes, longer than"},
        {path("missing.ini"), "no such file"},
    };
    for (const auto& c : cases)
        ExpectRefusedByBoth(c.file, c.file + ": ", c.says, c.file);
}

TEST_F(BridgeInputTest, aPasswordFileThatIsNoPlainFileIsRefusedAtItsLine) {
    for (const std::string& secret : {path("pipe"), path("folder"), std::string("/dev/zero")}) {
        WriteFile(dir.filePath("b.ini"),
                  QByteArray::fromStdString("[mqtt]\nusername = hue3\npassword_file = " + secret +
                                            "\n[sensor a]\ntcp = h:1\n"));
        ExpectRefusedByBoth(path("b.ini"), path("b.ini") + ":3: " + secret + ": ", "not a plain file",
                            secret);
    }
}

struct TextCase {
    const char* what;
    std::string text;
    int line;
    const char* says;
};

// What libmosquitto or the start would refuse later, or take other than written.
TEST_F(BridgeInputTest, checkRefusesWhatTheStartWouldWithItsLine) {
    using namespace std::string_literals;
    const std::string sensor = "[sensor a]\ntcp = 127.0.0.1:1\n";
    const TextCase cases[] = {
        {"NUL in the prefix", "[mqtt]\nprefix = line\0three\n"s + sensor, 2, "NUL byte"},
        {"prefix not UTF-8", "[mqtt]\nprefix = line\xff\n" + sensor, 2, "prefix is no valid UTF-8"},
        {"control character in the prefix", "[mqtt]\nprefix = line\x01three\n" + sensor, 2,
         "prefix is no valid"},
        {"client id not UTF-8", "[mqtt]\nclient_id = bridge\xc3\n" + sensor, 2,
         "client_id is no valid UTF-8"},
        {"user name not UTF-8", "[mqtt]\nusername = op\xe9rator\n" + sensor, 2, "username is no valid UTF-8"},
        {"sensor name not UTF-8", "[mqtt]\n[sensor a\xff]\ntcp = 127.0.0.1:1\n", 2, "only letters, digits"},
        {"one sensor under two headers", "[mqtt]\n" + sensor + "[sensor  a]\ntcp = 127.0.0.1:2\n", 4,
         "sensor a is also the sensor of line 2"},
        {"a rate of no frame in a lifetime", "[mqtt]\n" + sensor + "publish = rate\nrate = 1e-300\n", 5,
         "rate must be"},
    };
    for (const TextCase& c : cases) {
        WriteFile(dir.filePath("b.ini"), QByteArray::fromStdString(c.text));
        ExpectRefusedByBoth(path("b.ini"), path("b.ini") + ":" + std::to_string(c.line) + ": ", c.says,
                            c.what);
    }
}

// libmosquitto takes the password as a C string: what follows a NUL would be lost without a word.
TEST_F(BridgeInputTest, aPasswordWithANulIsRefused) {
    WriteFile(dir.filePath("secret"), QByteArray("s3c\0ret\n", 8));
    chmod(path("secret").c_str(), 0600);
    WriteFile(dir.filePath("b.ini"),
              "[mqtt]\nusername = hue3\npassword_file = secret\n[sensor a]\ntcp = h:1\n");
    ExpectRefusedByBoth(path("b.ini"), path("b.ini") + ":3: ", "the password holds a NUL byte", "password");
}

} // namespace
