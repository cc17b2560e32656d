// SPDX-License-Identifier: Apache-2.0
#include "common/core/commandline.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Puts a program name in argv[0], as main would get it. The pointers lead into the strings of
// args, so args must not change once argv is filled.
ProgramOptions Parse(std::vector<std::string> args) {
    args.insert(args.begin(), "Hue3-Voruv");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    return ParseProgramOptions(static_cast<int>(argv.size()), argv.data());
}

TEST(ProgramOptions, acceptedCommandLines) {
    const auto tcp = Parse({"--tcp", "127.0.0.1:10001"});
    EXPECT_EQ(tcp.tcpHost, "127.0.0.1");
    EXPECT_EQ(tcp.tcpPort, "10001");
    EXPECT_TRUE(tcp.error.empty());

    // The brackets keep the colons of an IPv6 address apart from the one before the port, and are
    // not part of tcpHost; without them the address is rejected below.
    EXPECT_EQ(Parse({"--tcp", "[::1]:5000"}).tcpHost, "::1");
    EXPECT_EQ(Parse({"--tcp", "[::1]:5000"}).tcpPort, "5000");
    // One option fills two fields: a number goes to serialPort, a path to serialDevice.
    EXPECT_EQ(Parse({"--serial", "3"}).serialPort, 3);
    EXPECT_EQ(Parse({"--serial", "/dev/ttyUSB0"}).serialDevice, "/dev/ttyUSB0");
    EXPECT_TRUE(Parse({"--help"}).help);
    EXPECT_TRUE(Parse({"--version"}).version);
    EXPECT_TRUE(Parse({}).error.empty());
}

TEST(ProgramOptions, rejectedCommandLinesSayWhy) {
    // Covers both ends of the number ranges, and twenty-digit values that overflow even 64 bits.
    const std::vector<std::vector<std::string>> bad = {
        {"--tcp", "localhost"},
        {"--tcp", "host:99999"},
        {"--tcp", "host:99999999999999999999"},
        {"--serial", "99999999999999999999"},
        {"--tcp", ":80"},
        {"--tcp", "host:0"},
        {"--tcp", "::1:5000"},
        {"--serial", "0"},
        {"--serial", "256"},
        {"--bogus"},
        {"--tcp"},
        {"--tcp", "a:1", "--serial", "2"},
    };
    for (const auto& args : bad)
        EXPECT_FALSE(Parse(args).error.empty()) << args[0] << " " << args.size();
}

} // namespace
