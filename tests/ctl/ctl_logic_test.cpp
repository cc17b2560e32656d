// SPDX-License-Identifier: Apache-2.0
// hue3ctl's rules on their own: the sensor list, the names of the image words and the command line.
#include "ctl/ctloptions.h"
#include "ctl/sensorlist.h"
#include "link/imagewords.h"
#include "rte/core/comports.h"

#include <gtest/gtest.h>

namespace {

using namespace ctl;

// ---------------------------------------------------------------------------------------------
// The sensor list

TEST(SensorList, readsTcpAndSerialLinesAroundCommentsAndBlankLines) {
    // COM3 has to be mapped before parsing, because the parser turns the bare number in "serial 3"
    // into a device path. With this mapping, "dryer serial 3" comes out as /dev/ttyUSB7.
    SetComPortDevice(3, "/dev/ttyUSB7");
    // The text mixes what a hand-edited file may hold: CRLF and plain LF line ends, tabs and runs
    // of blanks between words, leading blanks, and the kind in either case. A '#' starts a comment
    // at the beginning of a line or after a blank, so "tag#1" stays one word.
    const SensorList list = ParseSensorList("# line 4\r\n"
                                            "\n"
                                            "  oven-1\ttcp  10.0.0.5:10001   # by the oven\r\n"
                                            "oven-2 TCP [fe80::1]:4000\n"
                                            "press serial /dev/ttyUSB0\n"
                                            "dryer serial 3\n"
                                            "tag#1 tcp 127.0.0.1:1\n"
                                            "kiln serial /dev/ttyUSB1 9600\n"
                                            "belt SERIAL 3 115200\n",
                                            "line.txt");
    // The mapping outlives the test body, and a failing ASSERT leaves the function at once.
    // Clearing it here, ahead of the first check, keeps COM3 from staying mapped for later tests.
    // The parsed list already holds the resolved path and is not affected.
    SetComPortDevice(3, "");
    ASSERT_TRUE(list.error.empty()) << list.error;
    // Nine lines less one comment and one blank line give seven sensors, in file order. This is an
    // ASSERT because the checks below index up to element 6.
    ASSERT_EQ(list.sensors.size(), 7u);
    EXPECT_EQ(list.sensors[0].name, "oven-1");
    EXPECT_EQ(list.sensors[0].address.host, "10.0.0.5");
    EXPECT_EQ(list.sensors[0].address.port, 10001);
    // The brackets separate the colons of an IPv6 address from the one before the port. They are
    // taken off the host that is connected to, but kept in the label so that it still reads as
    // HOST:PORT.
    EXPECT_EQ(list.sensors[1].address.host, "fe80::1");
    EXPECT_EQ(list.sensors[1].label, "[fe80::1]:4000");
    EXPECT_EQ(list.sensors[2].address.kind, SensorLine::Serial);
    EXPECT_EQ(list.sensors[2].address.device, "/dev/ttyUSB0");
    EXPECT_EQ(list.sensors[3].address.device, "/dev/ttyUSB7") << "COM port numbers as the programs map them";
    EXPECT_EQ(list.sensors[3].label, "COM3 (/dev/ttyUSB7)");
    EXPECT_EQ(list.sensors[4].name, "tag#1") << "a '#' inside a word is no comment";
    EXPECT_EQ(list.sensors[2].address.baud, 19200) << "the sensor's own rate unless the line names one";
    EXPECT_EQ(list.sensors[5].address, SensorLine::SerialLine("/dev/ttyUSB1", 9600));
    // The COM number and the baud rate are independent: 3 is mapped to its device as for "dryer",
    // and 115200 replaces the default rate. The label below shows the port and device without the
    // rate.
    EXPECT_EQ(list.sensors[6].address, SensorLine::SerialLine("/dev/ttyUSB7", 115200));
    EXPECT_EQ(list.sensors[6].label, "COM3 (/dev/ttyUSB7)");
}

// One refused list line. The name doubles as the test's suffix, so it must be unique in the table
// and made of letters, digits or underscores.
struct BadList {
    const char* name;
    std::string text;
    int line;
    // A fragment looked for anywhere in the message, so the wording around it may change without
    // breaking the row.
    const char* reason;
    // GoogleTest finds this friend through the argument's type and prints the short name for a
    // failing parameter. Without it the object would be shown as raw bytes.
    friend void PrintTo(const BadList& b, std::ostream* os) { *os << b.name; }
};

class SensorListRefuses : public ::testing::TestWithParam<BadList> {};

TEST_P(SensorListRefuses, namingFileLineAndReason) {
    const BadList& bad = GetParam();
    // The valid first line does two jobs: it shows that one bad line drops the good sensors too,
    // and its name "ok" is what the row "sameNameOtherCase" collides with.
    const SensorList list = ParseSensorList("ok tcp 127.0.0.1:1\n" + bad.text, "line.txt");
    EXPECT_EQ(list.exitCode, kExitUsage);
    EXPECT_TRUE(list.sensors.empty()) << "a list with a bad line is refused as a whole";
    const std::string where = "line.txt:" + std::to_string(bad.line) + ": ";
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the message begins with the file and line.
    EXPECT_EQ(list.error.rfind(where, 0), 0u) << list.error;
    EXPECT_NE(list.error.find(bad.reason), std::string::npos) << list.error;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SensorListRefuses,
    ::testing::Values(BadList{"parentFolder", "../evil tcp 127.0.0.1:2\n", 2, "\"..\""},
                      BadList{"dotDot", ".. tcp 127.0.0.1:2\n", 2, "\"..\""},
                      BadList{"slash", "a/b tcp 127.0.0.1:2\n", 2, "'/'"},
                      BadList{"absolute", "/etc/x tcp 127.0.0.1:2\n", 2, "'/'"},
                      BadList{"backslash", "a\\b tcp 127.0.0.1:2\n", 2, "'\\'"},
                      BadList{"controlCharacter", "a\x01z tcp 127.0.0.1:2\n", 2, "control character"},
                      BadList{"escape", "a\x1b[2J tcp 127.0.0.1:2\n", 2, "control character"},
                      BadList{"hidden", ".profile tcp 127.0.0.1:2\n", 2, "dot"},
                      BadList{"sameNameOtherCase", "\nOK tcp 127.0.0.1:2\n", 3, "taken by line 1"},
                      BadList{"unknownKind", "x udp 127.0.0.1:2\n", 2, "neither tcp nor serial"},
                      BadList{"noPort", "x tcp 127.0.0.1\n", 2, "HOST:PORT"},
                      BadList{"portZero", "x tcp 127.0.0.1:0\n", 2, "HOST:PORT"},
                      BadList{"portTooHigh", "x tcp 127.0.0.1:65536\n", 2, "HOST:PORT"},
                      BadList{"portOverflow", "x tcp h:99999999999999999999\n", 2, "HOST:PORT"},
                      BadList{"comPortZero", "x serial 0\n", 2, "COM port"},
                      BadList{"badBaud", "x serial /dev/ttyS0 19201\n", 2, "\"19201\" is no baud rate"},
                      BadList{"tcpWithBaud", "x tcp 127.0.0.1:2 9600\n", 2, "NAME tcp HOST:PORT"},
                      BadList{"baudAndMore", "x serial /dev/ttyS0 9600 8N1\n", 2,
                              "NAME serial DEVICE|N [BAUD]"},
                      BadList{"addressMissing", "x tcp\n", 2, "NAME tcp HOST:PORT"},
                      BadList{"extraWord", "x tcp 127.0.0.1:2 more\n", 2, "NAME tcp HOST:PORT"}),
    [](const auto& info) { return std::string(info.param.name); });

// A list of nothing but comments and blank lines is an error, not an empty success, so a command
// cannot run over no sensors and report that all went well.
TEST(SensorList, withoutSensorsIsRefused) {
    const SensorList list = ParseSensorList("# nothing yet\n\n", "line.txt");
    EXPECT_EQ(list.exitCode, kExitUsage);
    EXPECT_NE(list.error.find("line.txt"), std::string::npos);
}

// What the list says wrongly gives kExitUsage, while a list that cannot be read gives kExitFile.
// The folder "/" covers a path that exists but holds no text to read.
TEST(SensorList, thatCannotBeReadIsAFileError) {
    EXPECT_EQ(ReadSensorList("/nonexistent/line.txt").exitCode, kExitFile);
    EXPECT_EQ(ReadSensorList("/").exitCode, kExitFile);
}

// A bridge's configuration as the list: its sensor sections, read by the bridge's own rules, the
// bridge's other sections passed over whatever they hold.
TEST(BridgeSensors, areTheSensorSectionsByNameAndLine) {
    // The three sections give the address in the three accepted spellings: a tcp key, a serial key
    // with an optional rate after the device, and a line key that starts with the kind. The word
    // after "sensor" in the header becomes the sensor's name.
    const SensorList list = ParseBridgeSensors("[mqtt]\n"
                                               "host = broker\n"
                                               "client_id = anything the bridge checks\n"
                                               "[sensor left-1]\n"
                                               "tcp = 10.0.0.5:10001\n"
                                               "publish = rate\n"
                                               "rate = 2\n"
                                               "[modbus]\n"
                                               "port = 502\n"
                                               "[sensor oven]\n"
                                               "serial = /dev/ttyUSB0 9600\n"
                                               "unit = 9\n"
                                               "[sensor belt]\n"
                                               "line = tcp [fe80::1]:4000\n",
                                               "line3.ini");
    ASSERT_TRUE(list.error.empty()) << list.error;
    ASSERT_EQ(list.sensors.size(), 3u);
    EXPECT_EQ(list.sensors[0].name, "left-1");
    EXPECT_EQ(list.sensors[0].label, "10.0.0.5:10001");
    EXPECT_EQ(list.sensors[1].name, "oven");
    EXPECT_EQ(list.sensors[1].address, SensorLine::SerialLine("/dev/ttyUSB0", 9600));
    EXPECT_EQ(list.sensors[2].label, "[fe80::1]:4000");
}

TEST(BridgeSensors, areRefusedWithTheLineAsTheBridgeRefusesThem) {
    struct Case {
        std::string text;
        std::string starts; // "FILE:LINE: "
        const char* says;
    };
    const std::vector<Case> cases = {
        {"[sensor a]\ntcp = 127.0.0.1\n", "line3.ini:2: ", "HOST:PORT"},
        {"[sensor a]\npublish = rate\n", "line3.ini:1: ", "needs exactly one of"},
        {"[sensor a]\ntcp = h:1\ncolour = red\n", "line3.ini:3: ", "unknown key 'colour'"},
        {"[sensor a/b]\ntcp = h:1\n", "line3.ini:1: ", "only letters, digits"},
        {"[sensor Oven]\ntcp = h:1\n[sensor oven]\ntcp = h:2\n", "line3.ini:3: ", "taken by line 1"},
        {"[mqtt]\nhost = h\n[mqtt]\n", "line3.ini:3: ", ""},
        {"[mqtt]\nhost = h\n", "line3.ini: ", "names no sensor"},
    };
    for (const Case& c : cases) {
        const SensorList list = ParseBridgeSensors(c.text, "line3.ini");
        EXPECT_EQ(list.exitCode, kExitUsage) << c.text;
        EXPECT_TRUE(list.sensors.empty()) << c.text;
        EXPECT_EQ(list.error.rfind(c.starts, 0), 0u) << c.text << ": " << list.error;
        EXPECT_NE(list.error.find(c.says), std::string::npos) << c.text << ": " << list.error;
    }
    EXPECT_EQ(ReadBridgeSensors("/nonexistent/line3.ini").exitCode, kExitFile);
}

// ---------------------------------------------------------------------------------------------
// The image words by their meaning

TEST(ImageWords, areNamedByTheirMeaning) {
    // An image starts with 16 general words, 0 to 15, followed by six words for each row, so word
    // w of row r has the index 16 + 6 * r + w. For example 16 + 6 * 7 + 2 = 60 is the third word
    // of row 7, named CTO or siTO depending on the naming. The sixth word, w = 5, is the row's
    // group under either naming.
    const struct {
        std::size_t index;
        RowNaming naming;
        const char* name;
    } cases[] = {
        {0, RowNaming::XY, "power"},
        {6, RowNaming::XY, "maxcolno"},
        {13, RowNaming::XY, "colorgroup"},
        {15, RowNaming::XY, "frei16"},
        {16, RowNaming::XY, "row 0 X"},
        {20, RowNaming::XY, "row 0 ITO"},
        {21, RowNaming::XY, "group of row 0"},
        {16 + 6 * 7 + 2, RowNaming::XY, "row 7 CTO"},
        {16 + 6 * 7 + 5, RowNaming::XY, "group of row 7"},
        {16 + 6 * 7 + 2, RowNaming::SI, "row 7 siTO"},
        {16 + 6 * 30 + 3, RowNaming::SI, "row 30 M"},
        {16 + 6 * 30 + 5, RowNaming::SI, "group of row 30"},
        {16 + 6 * 2 + 0, RowNaming::Both, "row 2 X/s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WordName(c.index, c.naming), c.name) << "word " << c.index;
}

// The words are set out of order on purpose, row 30 first, so the expected order can come only
// from the indexes 0, 60 and 201. Both images start as zeros, which leaves exactly these three
// words different.
TEST(ImageWords, differencesComeInImageOrderWithBothValues) {
    ImageWords a{};
    ImageWords b{};
    b[16 + 6 * 30 + 5] = 2;  // group of row 30
    b[0] = 700;              // power
    a[16 + 6 * 7 + 2] = 100; // row 7 CTO
    b[16 + 6 * 7 + 2] = 120;
    const auto d = DiffImages(a, b);
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].name, "power");
    EXPECT_EQ(d[0].b, 700);
    EXPECT_EQ(d[1].name, "row 7 CTO");
    EXPECT_EQ(d[1].a, 100);
    EXPECT_EQ(d[1].b, 120);
    EXPECT_EQ(d[2].name, "group of row 30");
    EXPECT_TRUE(DiffImages(a, a).empty());
}

TEST(ImageWords, rowWordsFollowTheCalculationModeOfBothImages) {
    ImageWords xy{};
    ImageWords si{};
    // Word 10 selects the calculation mode: 0 names the row words by X and Y, 1 by s and i.
    // DiffImages reads it from the images themselves, since no naming is passed in.
    si[10] = 1; // calcmode s/i
    ImageWords si2 = si;
    si2[16] = 5;
    EXPECT_EQ(DiffImages(si, si2)[0].name, "row 0 s");
    ImageWords xy2 = xy;
    xy2[16] = 5;
    EXPECT_EQ(DiffImages(xy, xy2)[0].name, "row 0 X");
    // Now si is in mode 1 and si2 in mode 0, while word 16 still differs from before. No single
    // naming fits both images, so the row word gets the combined name "X/s". The mode word is
    // itself a difference and comes first, as 10 is below 16.
    si2[10] = 0;
    const auto mixed = DiffImages(si, si2);
    ASSERT_EQ(mixed.size(), 2u);
    EXPECT_EQ(mixed[0].name, "calcmode");
    EXPECT_EQ(mixed[1].name, "row 0 X/s");
}

// ---------------------------------------------------------------------------------------------
// The command line

TEST(CtlOptions, acceptedCommandLines) {
    // An empty error is what marks a command line as accepted. Options may stand before the
    // command, after it or between its operands, as the cases below show in turn.
    const auto get = ParseCtlOptions({"--tcp", "127.0.0.1:10001", "get", "--eeprom", "backup.dat"});
    EXPECT_TRUE(get.error.empty()) << get.error;
    EXPECT_EQ(get.command, Command::Get);
    EXPECT_TRUE(get.eeprom);
    EXPECT_EQ(get.operands, std::vector<std::string>{"backup.dat"});

    const auto frames = ParseCtlOptions({"frames", "--count", "20", "--json", "--serial", "/dev/ttyUSB0"});
    EXPECT_TRUE(frames.error.empty()) << frames.error;
    EXPECT_EQ(frames.count, 20);
    EXPECT_TRUE(frames.json);

    const auto files = ParseCtlOptions({"diff", "a.dat", "b.dat"});
    EXPECT_TRUE(files.error.empty()) << "two files need no sensor: " << files.error;
    EXPECT_FALSE(files.needsSensor());

    // After "--" nothing is read as an option, which is the way to name a file that starts with a
    // dash.
    const auto dashFile = ParseCtlOptions({"--tcp", "h:1", "send", "--", "-odd.dat"});
    EXPECT_TRUE(dashFile.error.empty()) << dashFile.error;
    EXPECT_EQ(dashFile.operands[0], "-odd.dat");

    const auto separation = ParseCtlOptions({"separation", "--margin", "25", "set.dat", "--json"});
    EXPECT_TRUE(separation.error.empty()) << "a file needs no sensor: " << separation.error;
    EXPECT_FALSE(separation.needsSensor());
    EXPECT_EQ(separation.margin, 25);
    EXPECT_EQ(ParseCtlOptions({"separation", "x.dat"}).margin, 10) << "the default margin";
    // The operand "sensor" stands for the connected sensor instead of a file, so the same command
    // that ran on a file alone now needs an address.
    EXPECT_TRUE(ParseCtlOptions({"--tcp", "h:1", "separation", "--eeprom", "sensor"}).needsSensor());

    EXPECT_TRUE(ParseCtlOptions({"--tcp", "h:1", "get", "-"}).error.empty()) << "- is standard output";
    const auto baud = ParseCtlOptions({"--serial", "2", "--baud", "9600", "version"});
    EXPECT_TRUE(baud.error.empty()) << baud.error;
    EXPECT_EQ(baud.baud, "9600");
    EXPECT_TRUE(ParseCtlOptions({"--help"}).help);
    EXPECT_TRUE(ParseCtlOptions({"--version"}).version);
}

TEST(CtlOptions, refusedCommandLinesSayWhy) {
    // Each row breaks a rule, among them: one way of naming sensors at a time, the right number of
    // operands, options only with commands that take them, and a value after each option that
    // wants one. "get -" is refused with --json, --sensors or --config, though it is accepted for
    // a single sensor. A margin must be a whole number, and -1 and 10001 are both out of range;
    // --baud goes with --serial alone.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"get", "x.dat"},
        {"--tcp", "h:1", "fetch"},
        {"--tcp", "h:1", "get"},
        {"--tcp", "h:1", "get", "a", "b"},
        {"--tcp", "h:1", "--serial", "1", "version"},
        {"--tcp", "h:1", "--sensors", "l.txt", "version"},
        {"--tcp"},
        {"--tcp", "h:1", "version", "--eeprom"},
        {"--tcp", "h:1", "get", "--count", "3", "x"},
        {"--tcp", "h:1", "frames", "--count", "0"},
        {"--tcp", "h:1", "frames", "--count", "x"},
        {"--tcp", "h:1", "frames", "--csv", "--json"},
        {"--tcp", "h:1", "--json", "get", "-"},
        {"--sensors", "l.txt", "get", "-"},
        {"diff", "sensor", "b.dat"},
        {"--tcp", "h:1", "diff", "-", "sensor"},
        {"--tcp", "h:1", "--bogus", "version"},
        {"separation", "sensor"},
        {"separation"},
        {"separation", "a.dat", "b.dat"},
        {"--sensors", "l.txt", "separation", "sensor"},
        {"--config", "b.ini", "separation", "sensor"},
        {"--config", "b.ini", "--sensors", "l.txt", "version"},
        {"--config", "b.ini", "--tcp", "h:1", "version"},
        {"--config", "b.ini", "get", "-"},
        {"separation", "--margin", "-1", "a.dat"},
        {"separation", "--margin", "10001", "a.dat"},
        {"--serial", "2", "--baud", "9601", "version"},
        {"--tcp", "h:1", "--baud", "9600", "version"},
        {"--sensors", "l.txt", "--baud", "9600", "version"},
        {"--serial", "2", "--baud"},
        {"separation", "--margin", "1.5", "a.dat"},
        {"separation", "--margin"},
        {"--tcp", "h:1", "diff", "--margin", "5", "a.dat", "sensor"},
    };
    for (const auto& args : bad) {
        std::string line;
        // The arguments are joined only to identify the row when the check fails; the parser gets
        // them as separate words.
        for (const auto& a : args)
            line += a + " ";
        EXPECT_FALSE(ParseCtlOptions(args).error.empty()) << line;
    }
}

} // namespace
