// SPDX-License-Identifier: Apache-2.0
// The real hue3ctl against the simulated sensor, over TCP and over a pseudo-terminal paced at 19200
// baud (and at 9600 with --baud): backup and restore byte for byte, a refused file sends nothing, diff, a
// line of sensors with a dead and a trickling one, frames, Ctrl-C, and one line per error with the right exit
// code.
#include "ctltestsupport.h"
#include "sim/simchildprocess.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <QRegularExpression>

#include <csignal>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace hue3::test;

// Runs hue3ctl as a child process and judges it from outside: exit code, standard output, standard
// error, the files it leaves, and what the simulator holds or has received. CtlTest owns a sensor
// with a server in front of it; StartSim must run before ctl, because it fills the address options
// that ctl puts before each command. The error cases call RunCtl with their own address instead,
// and the sensor list tests mostly start simulators in a separate process. Tests that must act or
// take times while hue3ctl still runs drive a QProcess themselves.
constexpr std::size_t kPower = 0;
constexpr std::size_t kFrei15 = 14;
// An image is 16 parameter words followed by rows of six words, so a column of a row is at 16 + 6
// * row + column. Row 7's CTO is 16 + 42 + 2 = word 60.
constexpr std::size_t kRow7Cto = 16 + 6 * 7 + 2;
// 16 + 180 + 5 = 201, the last of the 202 words; a row dropped at the end of a transfer or a
// comparison shows here.
constexpr std::size_t kGroupOfRow30 = 16 + 6 * 30 + 5;

// Gives the bytes that parameterfile::Save itself writes for the image, so that hue3ctl's backup
// is held against the program's own writer and not against the test helper FileText.
std::string SavedBySaveOf(const Image& image, const std::string& path) {
    std::uint16_t words[parameterfile::kWords];
    std::copy(image.begin(), image.end(), words);
    EXPECT_TRUE(parameterfile::Save(path, words).ok);
    return ReadAll(path);
}

// Reduces the received frames to their order words, in order of arrival, so that a whole exchange
// can be compared as one sequence.
std::vector<uint16_t> Orders(const std::vector<ReceivedFrame>& frames) {
    std::vector<uint16_t> orders;
    for (const ReceivedFrame& f : frames)
        orders.push_back(f.order);
    return orders;
}

// Pty leaves --baud out and so also checks that hue3ctl uses 19200 by itself; Pty9600 sets the
// rate at both ends.
enum class Line { Tcp, Pty, Pty9600 };

class CtlTest : public ::testing::Test {
protected:
    // Starts the server on the chosen line and derives from it the two things the tests need: the
    // options that reach it, and the label that hue3ctl must print in its errors.
    void StartSim(Line line) {
        ASSERT_TRUE(dir.isValid());
        SimServerOptions o;
        if (line == Line::Tcp) {
            o.tcp = true;
            // Port 0 lets the system pick a free port, so the real number is known only after
            // start and is read back from the server below.
            o.tcpPort = 0;
        } else {
            o.ptyPath = path("ttySIM");
            o.baud = line == Line::Pty9600 ? 9600 : 19200;
        }
        std::string error;
        ASSERT_TRUE(server.start(o, error)) << error;
        if (line == Line::Tcp) {
            label = "127.0.0.1:" + std::to_string(server.tcpPort());
            address = {"--tcp", QString::fromStdString(label)};
        } else {
            label = path("ttySIM");
            address = {"--serial", QString::fromStdString(label)};
            if (line == Line::Pty9600)
                address << "--baud"
                        << "9600";
        }
    }
    std::string path(const std::string& name) const {
        return dir.filePath(QString::fromStdString(name)).toStdString();
    }
    QString qpath(const std::string& name) const { return QString::fromStdString(path(name)); }
    // The address goes before the command's own arguments, so a test names only the command.
    // Before StartSim the address is empty and hue3ctl would get no line at all.
    CtlResult ctl(const QStringList& args, const QByteArray& input = {}) {
        return RunCtl(address + args, input);
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // server goes before the sensor it refers to, and both before the folder that holds the
    // pseudo-terminal's path.
    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    QStringList address;
    std::string label;
};

class CtlOnEachLine : public CtlTest, public ::testing::WithParamInterface<Line> {
protected:
    // Each test gets a new fixture and so a fresh sensor. A fatal failure in here keeps the test
    // body from running against a server that did not start.
    void SetUp() override { StartSim(GetParam()); }
};

// ---------------------------------------------------------------------------------------------
// get, send, diff on one sensor

TEST_P(CtlOnEachLine, getWritesWhatSaveWritesAndSendRestoresItByteForByte) {
    // A copy taken before the first command. It serves twice: as the content the backup must have,
    // and at the end as the EEPROM content that no plain send may have touched.
    const Image original = sensor.ram();
    const CtlResult backup = ctl({"get", qpath("backup.dat")});
    ASSERT_EQ(backup.exitCode, 0) << backup.err;
    EXPECT_EQ(backup.err, "");
    EXPECT_EQ(ReadAll(path("backup.dat")), SavedBySaveOf(original, path("saved.dat")));

    Image changed = original;
    // The four words lie in different parts of the image: 0 and 14 among the parameters, 60 inside
    // a row, and 201 at the very end. The send passes only if the parameter frame and the row
    // frames all arrive.
    changed[kPower] = 777;
    changed[kFrei15] = 1234;
    changed[kRow7Cto] = 123;
    changed[kGroupOfRow30] = 4;
    WriteAll(path("changed.dat"), FileText(changed));
    const CtlResult send = ctl({"send", qpath("changed.dat")});
    ASSERT_EQ(send.exitCode, 0) << send.err;
    EXPECT_EQ(sensor.ram(), changed);

    const CtlResult restore = ctl({"send", qpath("backup.dat")});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    const CtlResult again = ctl({"get", qpath("again.dat")});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    // The second backup is compared with the first as bytes, so a difference in spacing or line
    // ends would fail as much as a wrong number.
    EXPECT_EQ(ReadAll(path("again.dat")), ReadAll(path("backup.dat")));
    EXPECT_EQ(sensor.eeprom(), original) << "RAM only without --eeprom";
}

TEST_P(CtlOnEachLine, sendToEepromStoresAndComparesWithTheEeprom) {
    Image image = sensor.ram();
    image[kPower] = 640;
    WriteAll(path("set.dat"), FileText(image));
    // Forgets earlier frames, so that the sequence checked below is exactly what this one command
    // sent.
    sensor.clearReceived();
    const CtlResult r = ctl({"send", "--eeprom", qpath("set.dat")});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(sensor.eeprom(), image);
    // One parameter frame, one frame for each teach row, then the store. The store has to come
    // after all rows, since it copies what the RAM holds at that moment.
    std::vector<uint16_t> expected{ORDER_PARA};
    expected.insert(expected.end(), kTeachRows, ORDER_ROW);
    expected.push_back(ORDER_STORE);
    // The read-back is read twice: it is kept only when both reads agree.
    expected.insert(expected.end(), 2, ORDER_READ_EEPROM);
    EXPECT_EQ(Orders(sensor.received()), expected);

    const CtlResult eeprom = ctl({"get", "--eeprom", "-"});
    ASSERT_EQ(eeprom.exitCode, 0) << eeprom.err;
    EXPECT_EQ(eeprom.out, FileText(image)) << "- is standard output, nothing else on it";
}

TEST_P(CtlOnEachLine, aFileTheProgramWouldRefuseIsRefusedTheSameWayAndNothingIsSent) {
    // Each line is ten characters plus CR and LF, 12 bytes in all, so line n starts at n * 12. The
    // cases below use this to swap a single line: substr(0, 6 * 12) keeps words 0 to 5, and
    // substr(7 * 12) goes on with word 7.
    std::string good;
    for (int i = 0; i < 202; ++i)
        good += "         1\r\n";
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"wordAbove65535", good.substr(0, 6 * 12) + "     65536\r\n" + good.substr(7 * 12)},
        {"notANumber", good.substr(0, 10 * 12) + "     12abc\r\n" + good.substr(11 * 12)},
        {"201Numbers", good.substr(12)},
        {"missing", ""},
    };
    for (const auto& f : files) {
        const std::string file = path(std::string(f.name) + ".dat");
        // The last case needs a path with no file behind it, so its empty text is not written.
        if (std::string(f.name) != "missing") WriteAll(file, f.text);
        std::uint16_t words[parameterfile::kWords];
        // The program's own loader reads the same file first. Its refusal is a precondition of the
        // case, and its error text is what hue3ctl's line must contain, so the two cannot drift
        // apart in wording.
        const parameterfile::Result program = parameterfile::Load(file, words);
        ASSERT_FALSE(program.ok) << f.name;

        sensor.clearReceived();
        const CtlResult r = ctl({"send", QString::fromStdString(file)});
        EXPECT_EQ(r.exitCode, 5) << f.name;
        // The file has to be checked as a whole before the first frame; otherwise a bad word far
        // down would leave the sensor with half a set.
        EXPECT_TRUE(sensor.received().empty()) << f.name << ": " << sensor.received().size() << " frames";
        ASSERT_EQ(r.errLines().size(), 1u) << r.err;
        const std::string line = r.errLines()[0];
        // The line names the sensor even though the fault is in the file, so that in a list of
        // sensors it is clear which one was left unchanged.
        EXPECT_NE(line.find(label), std::string::npos) << line;
        EXPECT_NE(line.find(file), std::string::npos) << line;
        EXPECT_NE(line.find(program.error), std::string::npos) << line << " / " << program.error;
    }
}

TEST_P(CtlOnEachLine, diffListsEveryDifferingWordByItsMeaningInImageOrder) {
    ASSERT_EQ(ctl({"get", qpath("now.dat")}).exitCode, 0);
    const CtlResult same = ctl({"diff", qpath("now.dat"), "sensor"});
    EXPECT_EQ(same.exitCode, 0) << same.err;
    EXPECT_EQ(same.out, "") << "nothing when they agree";

    Image image = sensor.ram();
    // The sensor's values are kept before the edit, because the image then holds the new ones and
    // the output shows both.
    const uint16_t power = image[kPower];
    const uint16_t cto = image[kRow7Cto];
    // The edits are made in the order 201, 0, 60, while the output is expected as 0, 60, 201. The
    // sum is an int and is cast back to the width of a word.
    image[kGroupOfRow30] = static_cast<uint16_t>(image[kGroupOfRow30] + 3);
    image[kPower] = static_cast<uint16_t>(power + 100);
    image[kRow7Cto] = static_cast<uint16_t>(cto + 20);
    WriteAll(path("edited.dat"), FileText(image));

    const CtlResult d = ctl({"diff", "sensor", qpath("edited.dat")});
    // Exit code 1 means that the sets differ and is no error; equal sets gave 0 above.
    EXPECT_EQ(d.exitCode, 1) << d.err;
    const auto lines = d.outLines();
    // A heading and one line for each of the three changed words; the checks therefore start at
    // lines[1].
    ASSERT_EQ(lines.size(), 4u) << d.out;
    // The name is cut off by its length before the numbers are read, since names hold spaces and
    // digits themselves: in "row 7 CTO" a search for the first number would find the 7. rfind with
    // position 0 then tests that the line really begins with the name.
    auto expectLine = [](const std::string& line, const std::string& name, int a, int b) {
        std::istringstream in(line.substr(name.size()));
        int va = -1;
        int vb = -1;
        in >> va >> vb;
        EXPECT_EQ(line.rfind(name, 0), 0u) << line;
        EXPECT_EQ(va, a) << line;
        EXPECT_EQ(vb, b) << line;
    };
    expectLine(lines[1], "power", power, power + 100);
    expectLine(lines[2], "row 7 CTO", cto, cto + 20);
    // The image already holds the raised group, so taking 3 off again gives the value still in the
    // sensor.
    expectLine(lines[3], "group of row 30", image[kGroupOfRow30] - 3, image[kGroupOfRow30]);

    const CtlResult json = ctl({"--json", "diff", "sensor", qpath("edited.dat")});
    EXPECT_EQ(json.exitCode, 1);
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).object();
    const QJsonArray list = doc["differences"].toArray();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0]["name"].toString(), "power");
    EXPECT_EQ(list[1]["name"].toString(), "row 7 CTO");
    EXPECT_EQ(list[1]["word"].toInt(), static_cast<int>(kRow7Cto));
    // "b" is the second operand of the command, here the edited file, so it must be the new value.
    EXPECT_EQ(list[2]["b"].toInt(), image[kGroupOfRow30]);
    EXPECT_EQ(doc["address"].toString().toStdString(), label);
}

// Runs each test above once for each line; the lambda gives the runs readable names, such as the
// suffix pty9600.
INSTANTIATE_TEST_SUITE_P(Lines, CtlOnEachLine, ::testing::Values(Line::Tcp, Line::Pty, Line::Pty9600),
                         [](const auto& info) {
                             return info.param == Line::Tcp   ? "tcp"
                                    : info.param == Line::Pty ? "pty19200"
                                                              : "pty9600";
                         });

// ---------------------------------------------------------------------------------------------
// The read-back after send

TEST_F(CtlTest, aSensorThatDidNotKeepAWordFailsTheReadBackNamingIt) {
    StartSim(Line::Tcp);
    Image image = sensor.ram();
    image[kPower] = 600;
    WriteAll(path("set.dat"), FileText(image));
    sensor.clearReceived();

    // Started by hand and not through ctl, because the test has to step in between the last frame
    // of the send and the read-back.
    QProcess p;
    p.start(CtlPath(), address + QStringList{"send", qpath("set.dat")});
    ASSERT_TRUE(p.waitForStarted(5000));
    // Once the 32 frames are in, another client changes POWER before the read-back.
    QElapsedTimer clock;
    clock.start();
    // 32 frames are the parameter frame plus 31 rows. The wait polls every 2 ms to catch the gap
    // before the read-back, and gives up after 5 s.
    while (sensor.received().size() < 32 && clock.elapsed() < 5000)
        QThread::msleep(2);
    // Exactly 32, not at least: a 33rd frame would mean that the read-back has already begun and
    // the change below might come too late to be seen.
    ASSERT_EQ(sensor.received().size(), 32u);
    QTcpSocket other;
    other.connectToHost("127.0.0.1", server.tcpPort());
    ASSERT_TRUE(other.waitForConnected(2000));
    // Only POWER differs, 601 for 600, so the error can name one word and both of its values.
    Image changed = image;
    changed[kPower] = 601;
    unsigned char frame[kFrameBytes] = {};
    EncodeRequest(frame, ORDER_PARA, 0, changed.data(), CalibrationFactors{});
    other.write(reinterpret_cast<const char*>(frame), kFrameBytes);
    ASSERT_TRUE(other.waitForBytesWritten(2000));
    ASSERT_TRUE(p.waitForFinished(10000));

    // Exit code 4 stands for a set that was sent but read back differently, apart from 3 for a
    // line that failed.
    EXPECT_EQ(p.exitCode(), 4);
    const std::string err = p.readAllStandardError().toStdString();
    EXPECT_EQ(CtlResult::SplitLines(err).size(), 1u) << err;
    EXPECT_NE(err.find(label), std::string::npos) << err;
    EXPECT_NE(err.find("power sent 600, read back 601"), std::string::npos) << err;
}

// ---------------------------------------------------------------------------------------------
// Errors: one line naming the sensor, its address and what happened, with the exit code

struct ErrorCase {
    // Also the name of the test in the list of results, so it has to be unique and made of letters
    // and digits.
    const char* name;
    QStringList args; // "SIM" stands for the simulated sensor's address, "DIR/" for the test folder
    FaultPlan faults;
    int exitCode;
    // Part of the expected error line. It may hold the same placeholders as args, and DEAD for a
    // port where nobody listens.
    const char* says;
    // Upper limit for the whole run. The cases that wait for an answer get 4.5 s: the 3.0 s limit
    // for the answer plus the start of the process.
    double withinSeconds;
    // GoogleTest finds this by its name and prints the case's name with it instead of the raw
    // bytes of the struct.
    friend void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }
};

class CtlErrors : public CtlTest, public ::testing::WithParamInterface<ErrorCase> {
protected:
    void SetUp() override { StartSim(Line::Tcp); }
};

TEST_P(CtlErrors, areOneLineOnStandardErrorWithTheirExitCode) {
    const ErrorCase& c = GetParam();
    server.setFaults(c.faults);
    WriteAll(path("good.dat"), FileText(sensor.ram()));
    // Asked for once, so that the arguments and the expected text name the same port.
    const QString dead = QString::number(DeadPort());
    // Takes its text by value because replace changes it in place. The folder is filled in last,
    // so a temporary path that happens to contain SIM or DEAD is not replaced in turn.
    auto filled = [&](QString a) {
        return a.replace("SIM", QString::fromStdString(label))
            .replace("DEAD", dead)
            .replace("DIR/", dir.path() + "/");
    };
    QStringList args;
    for (const QString& a : c.args)
        args << filled(a);
    const std::string says = filled(c.says).toStdString();
    // RunCtl and not ctl: a case brings its own address or none, and a second one in front would
    // change what is tested.
    const CtlResult r = RunCtl(args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("hue3ctl: ", 0), 0u) << r.err;
    EXPECT_LT(r.seconds, c.withinSeconds) << r.err;
}

FaultPlan Silent() {
    FaultPlan f;
    f.noAnswer = true;
    return f;
}
FaultPlan ShortBy(int n) {
    FaultPlan f;
    f.shortBy = n;
    return f;
}
FaultPlan ClosesAfter(int n) {
    FaultPlan f;
    f.closeAfter = n;
    return f;
}

// The codes fall into three groups: 2 for a command line that cannot be used, 3 for a line or a
// sensor that fails, 5 for a file. ShortBy(4) leaves 404 - 4 = 400 bytes, the numbers its message
// must show. The last case compares two files and so needs no address.
INSTANTIATE_TEST_SUITE_P(
    Cases, CtlErrors,
    ::testing::Values(
        ErrorCase{"noCommand", {"--tcp", "SIM"}, {}, 2, "no command", 5},
        ErrorCase{"badAddress", {"--tcp", "127.0.0.1:0", "version"}, {}, 2, "--tcp", 5},
        ErrorCase{"nobodyThere",
                  {"--tcp", "127.0.0.1:DEAD", "version"},
                  {},
                  3,
                  "127.0.0.1:DEAD: cannot connect: UnableToEstablishConnection",
                  5},
        ErrorCase{"noSerialDevice",
                  {"--serial", "/nonexistent/tty", "version"},
                  {},
                  3,
                  "sensor at /nonexistent/tty: cannot open: No serial port found",
                  5},
        ErrorCase{"noAnswer",
                  {"--tcp", "SIM", "get", "DIR/x.dat"},
                  Silent(),
                  3,
                  "reading the RAM image: no answer within 3.0 s",
                  4.5},
        ErrorCase{"shortAnswer",
                  {"--tcp", "SIM", "get", "DIR/x.dat"},
                  ShortBy(4),
                  3,
                  "answer too short: 400 of 404 bytes",
                  4.5},
        // Where the loss is seen (a frame of the write, or the read-back) is up to the loopback.
        ErrorCase{"closedDuringSend",
                  {"--tcp", "SIM", "send", "DIR/good.dat"},
                  ClosesAfter(1),
                  3,
                  "sensor at SIM: ",
                  4.5},
        ErrorCase{"fileCannotBeWritten",
                  {"--tcp", "SIM", "get", "DIR/no/such/folder/x.dat"},
                  {},
                  5,
                  "DIR/no/such/folder/x.dat",
                  5},
        ErrorCase{"fileToCompareMissing",
                  {"diff", "DIR/good.dat", "DIR/missing.dat"},
                  {},
                  5,
                  "DIR/missing.dat: The file cannot be opened.",
                  5}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// A line of sensors

TEST(CtlSensorList, liveSensorsFinishAtTheirOwnSpeedBesideADeadAndATricklingOne) {
    QTemporaryDir dir;
    SimChildProcess sim;
    // Three sensors on three ports; the fault applies to the third alone, so sim.ports[2] is the
    // trickling one. The dead one is just a port without a listener.
    ASSERT_TRUE(
        sim.start({"--tcp", "127.0.0.1:0", "--count", "3", "--fault-sensor", "3", "--trickle", "100"}));
    ASSERT_EQ(sim.ports.size(), 3u);
    const int dead = DeadPort();
    const std::string list = dir.filePath("line.txt").toStdString();
    WriteAll(list, "# four sensors\n"
                   "live1 tcp 127.0.0.1:" +
                       std::to_string(sim.ports[0]) +
                       "\n"
                       "live2 tcp 127.0.0.1:" +
                       std::to_string(sim.ports[1]) +
                       "\n"
                       "slow  tcp 127.0.0.1:" +
                       std::to_string(sim.ports[2]) +
                       "\n"
                       "dead  tcp 127.0.0.1:" +
                       std::to_string(dead) + "\n");
    const QString out = dir.filePath("backup");

    // Read while it runs, because the test needs the moment at which each summary line comes and
    // not only the final output.
    QProcess p;
    QElapsedTimer clock;
    clock.start();
    p.start(CtlPath(), {"--sensors", QString::fromStdString(list), "get", out});
    ASSERT_TRUE(p.waitForStarted(5000));
    std::map<std::string, double> lineAt; // sensor name -> seconds when its summary line came
    std::map<std::string, std::string> lines;
    QByteArray pending;
    // Goes on after the process has ended until its last bytes are read; otherwise the final
    // summary line could be lost.
    while (p.state() != QProcess::NotRunning || p.bytesAvailable() > 0) {
        p.waitForReadyRead(100);
        pending += p.readAllStandardOutput();
        // A read may end in the middle of a line, so the rest stays in pending until its line end
        // arrives.
        while (pending.contains('\n')) {
            const int end = pending.indexOf('\n');
            const std::string line = pending.left(end).toStdString();
            pending.remove(0, end + 1);
            const std::string name = line.substr(0, line.find(' '));
            lineAt[name] = clock.elapsed() / 1000.0;
            lines[name] = line;
        }
        // Ends the loop if hue3ctl hangs; the check of the state right after it then fails the
        // test.
        if (clock.elapsed() > 15000) break;
    }
    ASSERT_EQ(p.state(), QProcess::NotRunning);
    const double total = clock.elapsed() / 1000.0;
    // Two sensors succeeded, yet the exit code is that of the failed ones.
    EXPECT_EQ(p.exitCode(), 3);
    ASSERT_EQ(lines.size(), 4u);

    for (const char* live : {"live1", "live2"}) {
        EXPECT_LT(lineAt[live], 1.5) << live << " waited for the others";
        EXPECT_NE(lines[live].find(" ok "), std::string::npos) << lines[live];
        const std::string file = out.toStdString() + "/" + live + ".dat";
        EXPECT_EQ(CrLfLines(file).size(), 202u) << file;
    }
    EXPECT_LT(lineAt["dead"], 1.5);
    EXPECT_NE(lines["dead"].find("failed 3"), std::string::npos) << lines["dead"];
    EXPECT_NE(lines["slow"].find("failed 3"), std::string::npos) << lines["slow"];
    // The answer limit is 3.0 s; 0.1 s is left for the inexactness of the two clocks.
    EXPECT_GT(lineAt["slow"], 2.9) << "the trickling sensor has its whole limit";
    EXPECT_LT(total, 5.0) << "and no more";
    // A failed read must leave no file, not even a partial one that could be taken for a backup.
    EXPECT_FALSE(QFileInfo::exists(out + "/slow.dat"));
    EXPECT_FALSE(QFileInfo::exists(out + "/dead.dat"));

    const auto errors = CtlResult::SplitLines(p.readAllStandardError().toStdString());
    ASSERT_EQ(errors.size(), 2u);
    for (const std::string& e : errors) {
        // The two errors may come in either order, so each line is first assigned to its sensor by
        // name and address and then checked for that sensor's reason.
        const bool slow =
            e.find("sensor slow at 127.0.0.1:" + std::to_string(sim.ports[2])) != std::string::npos;
        const bool deadOne = e.find("sensor dead at 127.0.0.1:" + std::to_string(dead)) != std::string::npos;
        EXPECT_TRUE(slow || deadOne) << e;
        EXPECT_NE(e.find(slow ? "answer too short" : "cannot connect"), std::string::npos) << e;
    }
}

TEST(CtlSensorList, jsonHoldsOneEntryPerSensorAndTheWorstExitCode) {
    QTemporaryDir dir;
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "2"}));
    const std::string list = dir.filePath("line.txt").toStdString();
    WriteAll(list, "a tcp 127.0.0.1:" + std::to_string(sim.ports[0]) +
                       "\nb tcp 127.0.0.1:" + std::to_string(sim.ports[1]) +
                       "\nc tcp 127.0.0.1:" + std::to_string(DeadPort()) + "\n");
    const CtlResult r = RunCtl({"--sensors", QString::fromStdString(list), "--json", "version"});
    EXPECT_EQ(r.exitCode, 3);
    QJsonParseError error;
    // The whole of standard output is parsed as one document, so any stray line beside the JSON
    // fails here.
    const QJsonObject doc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out;
    EXPECT_EQ(doc["command"].toString(), "version");
    EXPECT_EQ(doc["exit"].toInt(), 3);
    const QJsonArray sensors = doc["sensors"].toArray();
    ASSERT_EQ(sensors.size(), 3);
    // The entries are found by their place in the list file, a then b then c, whichever sensor
    // finishes first.
    EXPECT_EQ(sensors[0]["sensor"].toString(), "a");
    EXPECT_EQ(sensors[0]["version"].toString().toStdString(), "Hue3-Voruv SIM V6.0");
    EXPECT_EQ(sensors[0]["exit"].toInt(), 0);
    EXPECT_EQ(sensors[2]["exit"].toInt(), 3);
    EXPECT_TRUE(sensors[2]["error"].toString().contains("cannot connect"));
}

// One file for a line: the bridge's configuration names the sensors hue3ctl backs up, each into the
// file of its section's name.
TEST(CtlSensorList, theBridgesConfigurationIsTheListOfItsSensors) {
    QTemporaryDir dir;
    SimChildProcess sim;
    ASSERT_TRUE(sim.start({"--tcp", "127.0.0.1:0", "--count", "2"}));
    const std::string ini = dir.filePath("line3.ini").toStdString();
    // Two spellings of an address are covered, "tcp =" and "line = tcp". The sections for mqtt and
    // modbus and the keys publish and unit must be passed over without an error.
    WriteAll(ini,
             "[mqtt]\nhost = 127.0.0.1\n\n[sensor left]\ntcp = 127.0.0.1:" + std::to_string(sim.ports[0]) +
                 "\npublish = change\n\n[modbus]\nport = 502\n\n[sensor right]\nline = tcp 127.0.0.1:" +
                 std::to_string(sim.ports[1]) + "\nunit = 7\n");
    ASSERT_TRUE(QDir(dir.path()).mkpath("backup"));
    const CtlResult r = RunCtl({"--config", QString::fromStdString(ini), "get", dir.filePath("backup")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ASSERT_EQ(r.outLines().size(), 2u) << r.out;
    std::set<std::string> named; // in the order they finish
    for (const std::string& line : r.outLines())
        named.insert(line.substr(0, line.find(' ')));
    EXPECT_EQ(named, (std::set<std::string>{"left", "right"})) << r.out;
    for (const char* name : {"left", "right"})
        EXPECT_TRUE(QFileInfo(dir.filePath("backup/" + QString(name) + ".dat")).size() > 0) << name;
}

TEST(CtlSensorList, aNameThatWouldLeaveTheFolderIsRefusedBeforeAnythingIsWritten) {
    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    QStringList address; // --tcp 127.0.0.1:PORT
    std::string error;
    ASSERT_TRUE(StartTcpSim(server, address, error)) << error;
    // The output folder lies one level down, so "../escaped" would lead to line/escaped.dat, still
    // inside the temporary folder where the test can look for it.
    ASSERT_TRUE(QDir(dir.path()).mkpath("line/out"));
    const std::string list = dir.filePath("line/list.txt").toStdString();
    const std::string at = address[1].toStdString();
    // The sound entry comes first on purpose: the list has to be checked to its end before any
    // sensor is asked, or good.dat would already be there.
    WriteAll(list, "good tcp " + at + "\n../escaped tcp " + at + "\n");

    const CtlResult r = RunCtl({"--sensors", QString::fromStdString(list), "get", dir.filePath("line/out")});
    EXPECT_EQ(r.exitCode, 2);
    ASSERT_EQ(r.errLines().size(), 1u) << r.err;
    // The error points at the list file and the second line, the one with the bad name.
    EXPECT_NE(r.err.find(list + ":2: "), std::string::npos) << r.err;
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("line/escaped.dat")));
    EXPECT_TRUE(QDir(dir.filePath("line/out")).isEmpty());
    EXPECT_TRUE(sensor.received().empty());
}

// ---------------------------------------------------------------------------------------------
// frames

TEST_F(CtlTest, framesCountTwentyAsJsonAtTheGoPace) {
    StartSim(Line::Tcp);
    const CtlResult r = ctl({"frames", "--count", "20", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = r.outLines();
    // 20 frames and a closing object with the count and the exit code.
    ASSERT_EQ(lines.size(), 21u) << r.out;
    QDateTime previous;
    QDateTime first;
    for (int i = 0; i < 20; ++i) {
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(lines[i]), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << lines[i];
        const QJsonObject f = doc.object();
        for (const char* key : {"red", "green", "blue", "x_s", "y_i", "int_m", "cno", "group", "temp"})
            EXPECT_TRUE(f[key].isDouble()) << key << " in " << lines[i];
        const QString time = f["time"].toString();
        // The pattern insists on three digits of milliseconds, which the pause measured below
        // depends on.
        EXPECT_TRUE(time.contains(QRegularExpression(R"(T\d\d:\d\d:\d\d\.\d\d\d)"))) << lines[i];
        const QDateTime t = QDateTime::fromString(time, Qt::ISODateWithMs);
        ASSERT_TRUE(t.isValid()) << lines[i];
        if (i == 0) first = t;
        if (previous.isValid()) {
            EXPECT_GE(t, previous);
        }
        previous = t;
    }
    // 20 frames have 19 pauses between them, so the first and last are at least 19 * 50 = 950 ms
    // apart.
    EXPECT_GE(first.msecsTo(previous), 19 * 50) << "a 50 ms pause between two frames";
    const QJsonObject end = QJsonDocument::fromJson(QByteArray::fromStdString(lines[20])).object();
    EXPECT_EQ(end["frames"].toInt(), 20);
    EXPECT_EQ(end["exit"].toInt(), 0);
}

TEST_F(CtlTest, framesEndCleanlyOnCtrlCWithTheirCount) {
    StartSim(Line::Tcp);
    QProcess p;
    p.start(CtlPath(), address + QStringList{"frames", "--csv"});
    ASSERT_TRUE(p.waitForStarted(5000));
    QByteArray out;
    // Five line ends are the CSV heading and at least four frames, so the interrupt hits a run
    // that is well under way.
    while (out.count('\n') < 5 && p.waitForReadyRead(3000))
        out += p.readAllStandardOutput();
    ASSERT_GE(out.count('\n'), 5);
    ::kill(static_cast<pid_t>(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(3000));
    // What was printed between the last read and the end still counts, or the number of lines
    // would fall short of the reported count.
    out += p.readAllStandardOutput();
    // NormalExit shows that hue3ctl handled the signal and ended by itself; a process killed by
    // SIGINT would be reported as crashed.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
    const auto lines = CtlResult::SplitLines(out.toStdString());
    EXPECT_EQ(lines[0], "time,RED,GREEN,BLUE,X s,Y i,INT M,C-No,GROUP,TEMP");
    const std::string err = p.readAllStandardError().toStdString();
    // One line less for the heading. The equality holds only if each counted frame was also
    // written out in full before the end.
    EXPECT_EQ(err, std::to_string(lines.size() - 1) + " frames\n") << "the count, apart from the CSV";
}

} // namespace
