// SPDX-License-Identifier: Apache-2.0
// How a line is named: the one parser every program uses, its text form and its refusals.
#include "link/sensorline.h"

#include <gtest/gtest.h>

namespace {

// Each text goes through the parser, is compared with a line built directly, is written out and
// then parsed a second time. The keyword is read in either case, runs of blanks and tabs separate
// the words, and the brackets round an IPv6 host are not part of the host. The COM3 case pins the
// default rate: 19200 gives the same line as no rate at all, so the text form leaves it out.
TEST(SensorLine, readsEachFormAndWritesItBack) {
    const struct {
        const char* text;
        SensorLine named;
        const char* written; // the text form, where it differs from text
    } cases[] = {
        {"tcp 127.0.0.1:10001", SensorLine::TcpLine("127.0.0.1", 10001), nullptr},
        {"TCP sensor-3.plant:1", SensorLine::TcpLine("sensor-3.plant", 1), "tcp sensor-3.plant:1"},
        {"tcp [::1]:65535", SensorLine::TcpLine("::1", 65535), nullptr},
        {"tcp [fe80::1%eth0]:4000", SensorLine::TcpLine("fe80::1%eth0", 4000), nullptr},
        {"serial /dev/ttyUSB0", SensorLine::SerialLine("/dev/ttyUSB0"), nullptr},
        {"  serial\t/dev/ttyS1   9600 ", SensorLine::SerialLine("/dev/ttyS1", 9600),
         "serial /dev/ttyS1 9600"},
        {"serial COM3 19200", SensorLine::SerialLine("COM3"), "serial COM3"},
        {"Serial /dev/ttyACM0 115200", SensorLine::SerialLine("/dev/ttyACM0", 115200),
         "serial /dev/ttyACM0 115200"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SensorLine named;
        std::string error;
        ASSERT_TRUE(ParseSensorLine(c.text, named, error)) << error;
        EXPECT_EQ(named, c.named);
        const std::string written = named.text();
        // A null written means the input is already in its text form, so the output must equal it
        // character for character.
        EXPECT_EQ(written, c.written ? c.written : c.text);
        SensorLine again;
        ASSERT_TRUE(ParseSensorLine(written, again, error)) << error;
        EXPECT_EQ(again, named) << "the text form reads back as the same line";
    }
}

// Each reason is a fragment looked for inside the message, so wording round it may change without
// breaking a case. The twenty-digit port and baud exceed 64 bits: they must be refused as too
// large, not wrap round to a number that passes.
TEST(SensorLine, refusesBadInputSayingWhatIsWrong) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "no line given"},
        {"udp 10.0.0.1:5", "\"udp\" is neither tcp nor serial"},
        {"tcp 10.0.0.1", "\"10.0.0.1\" has no port"},
        {"tcp 10.0.0.1:", "has no port"},
        {"tcp :5", "has no host"},
        {"tcp []:5", "an IPv6 address goes in brackets"},
        {"tcp ::1:5", "an IPv6 address goes in brackets"},
        {"tcp [::1:5", "an IPv6 address goes in brackets"},
        {"tcp [[::1]]:5", "the host holds a bracket"},
        {"tcp [Z[Z]:5", "the host holds a bracket"},
        {"tcp ho]st:5", "the host holds a bracket"},
        {"tcp ho\x01st:5", "a control character"},
        {"tcp [::\x7f]:5", "a control character"},
        {"tcp host:0", "port 0 is out of range"},
        {"tcp host:65536", "port 65536 is out of range"},
        {"tcp host:99999999999999999999", "is out of range"},
        {"tcp host:5x", "the port is no number"},
        {"tcp", "tcp must be HOST:PORT"},
        {"tcp a:1 b:2", "tcp must be HOST:PORT"},
        {"serial", "serial must be DEVICE [BAUD]"},
        {"serial /dev/ttyS0 9600 8N1", "serial must be DEVICE [BAUD]"},
        {"serial /dev/ttyS0 9601", "\"9601\" is no baud rate: one of 1200, 2400"},
        {"serial /dev/ttyS0 fast", "\"fast\" is no baud rate"},
        {"serial /dev/ttyS0 99999999999999999999", "is no baud rate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The line starts out with a valid value rather than empty, so a parser that fills in the
        // host before it refuses the port would show up here.
        SensorLine named = SensorLine::TcpLine("kept", 7);
        std::string error;
        EXPECT_FALSE(ParseSensorLine(c.text, named, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(named, SensorLine::TcpLine("kept", 7)) << "a refused text leaves the line as it was";
    }
}

// A label drops the keyword and the baud rate, so the serial line at 9600 shows its device alone.
// An IPv6 host keeps its brackets, since in ::1:5 the port could not be told from the address.
TEST(SensorLine, labelsALineForDisplaysAndLogs) {
    EXPECT_EQ(SensorLine::TcpLine("10.0.0.5", 10001).label(), "10.0.0.5:10001");
    EXPECT_EQ(SensorLine::TcpLine("::1", 5).label(), "[::1]:5");
    EXPECT_EQ(SensorLine::SerialLine("/dev/ttyUSB0", 9600).label(), "/dev/ttyUSB0");
}

} // namespace
