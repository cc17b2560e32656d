// SPDX-License-Identifier: Apache-2.0
// hue3ctl against a sensor whose answers come shifted: junk before each answer pushes its last bytes
// behind the count, and they come late. Nothing shifted is printed or kept: frames are handed on only
// once the next request found the line clean, an image only when two reads agree.
#include "ctltestsupport.h"
#include "sim/simchildprocess.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <csignal>
#include <fstream>
#include <map>

namespace {

using namespace hue3::test;

// 2 junk bytes before an answer, its last 2 bytes this late: at once after the next request
// (20 ms, within the GO pause), or with the next answer (100 ms), or later than a TCP retransmit
// (200 ms).
struct LateTail {
    const char* name;
    int ms;
};

// A frame's measured values: everything but when it was read and who sent it.
std::string Values(QJsonObject frame) {
    for (const char* key : {"time", "sensor", "address"})
        frame.remove(key);
    return QJsonDocument(frame).toJson(QJsonDocument::Compact).toStdString();
}

TEST(CtlShiftedTest, framesOfASensorWhoseAnswersComeShiftedAreNeverPrinted) {
    for (const bool serial : {false, true}) {
        for (const LateTail tail : {LateTail{"20 ms", 20}, LateTail{"100 ms", 100}}) {
            SCOPED_TRACE(std::string(serial ? "serial at 19200 baud" : "tcp") + ", tail " + tail.name +
                         " late");
            // Two sensors on one target without noise, so every sound frame is alike; the second's
            // data frames come shifted.
            QTemporaryDir dir;
            const QString tty = dir.filePath("tty");
            QStringList line = {"--tcp", "127.0.0.1:0"};
            if (serial) line = QStringList{"--pty", tty, "--baud", "19200"};
            SimChildProcess sim;
            ASSERT_TRUE(sim.start(line + QStringList{"--count", "2", "--scene", "0.47,0.33,0.21", "--dwell",
                                                     "0", "--noise", "0", "--trace", "--fault-sensor", "2",
                                                     "--fault-order", "5", "--junk-before", "2",
                                                     "--late-tail", "2:" + QString::number(tail.ms)}));
            const QString list = dir.filePath("line.txt");
            std::string shiftedName;
            {
                std::ofstream out(list.toStdString());
                if (serial) {
                    out << "clean serial " << tty.toStdString() << "-1\nshifted serial " << tty.toStdString()
                        << "-2\n";
                    shiftedName = tty.toStdString() + "-2";
                } else {
                    out << "clean tcp 127.0.0.1:" << sim.ports[0]
                        << "\nshifted tcp 127.0.0.1:" << sim.ports[1] << "\n";
                    shiftedName = "127.0.0.1:" + std::to_string(sim.ports[1]);
                }
            }

            QProcess p;
            p.start(CtlPath(), {"--sensors", list, "frames", "--json"});
            ASSERT_TRUE(p.waitForStarted(5000));
            QByteArray out;
            while (out.count("\"clean\"") < 20 && p.waitForReadyRead(3000))
                out += p.readAllStandardOutput();
            ::kill(static_cast<pid_t>(p.processId()), SIGINT);
            ASSERT_TRUE(p.waitForFinished(5000));
            out += p.readAllStandardOutput();
            const std::string err = p.readAllStandardError().toStdString();

            std::map<std::string, std::vector<QJsonObject>> frames;
            for (const std::string& text : CtlResult::SplitLines(out.toStdString())) {
                const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
                if (o.contains("red")) frames[o["sensor"].toString().toStdString()].push_back(o);
            }
            ASSERT_GE(frames["clean"].size(), 20u) << err;
            const std::string sent = Values(frames["clean"].front());
            for (const auto& [sensor, list] : frames)
                for (const QJsonObject& f : list)
                    ASSERT_EQ(Values(f), sent) << sensor << ": a frame other than the simulator sent";
            // Its frames were read whole (and, before they were held, printed).
            sim.stop();
            const QByteArray asked = QByteArray::fromStdString(shiftedName + " order 5\n");
            EXPECT_GE(sim.output().count(asked), 2) << sim.output().left(400).toStdString();
        }
    }
}

struct KeptCase {
    const char* name;
    QStringList args; // after the address; "FILE" stands for a file equal to the sensor's RAM
    uint16_t order;   // the read that comes shifted
};

TEST(CtlShiftedTest, anImageWithALateTailIsNeverKeptShifted) {
    const KeptCase cases[] = {
        {"get", {"get", "OUT"}, ORDER_READ_RAM},
        {"get --eeprom", {"get", "--eeprom", "OUT"}, ORDER_READ_EEPROM},
        {"diff", {"diff", "sensor", "FILE"}, ORDER_READ_RAM},
        {"send's read-back", {"send", "FILE"}, ORDER_READ_RAM},
    };
    for (const KeptCase& c : cases) {
        for (const LateTail tail : {LateTail{"20 ms", 20}, LateTail{"200 ms", 200}}) {
            SCOPED_TRACE(std::string(c.name) + ", tail " + tail.name + " late");
            SimulatedSensor sensor;
            SimServer server{sensor};
            QStringList address;
            std::string error;
            ASSERT_TRUE(StartTcpSim(server, address, error)) << error;
            FaultPlan faults;
            faults.onlyOrder = c.order;
            faults.junkBefore = 2;
            faults.lateTailBytes = 2;
            faults.lateTailMs = tail.ms;
            server.setFaults(faults);

            QTemporaryDir dir;
            const QString out = dir.filePath("out.dat");
            const QString file = dir.filePath("ram.dat");
            WriteAll(file.toStdString(), FileText(sensor.ram()));
            QStringList args = address;
            for (const QString& a : c.args)
                args << (a == "OUT" ? out : a == "FILE" ? file : a);
            const CtlResult r = RunCtl(args);

            EXPECT_EQ(r.exitCode, 3) << "a line error, not a shifted image: " << r.err;
            ASSERT_EQ(r.errLines().size(), 1u) << r.err;
            EXPECT_NE(r.err.find("answer too long"), std::string::npos) << r.err;
            EXPECT_FALSE(QFileInfo::exists(out)) << "a shifted image was written";

            // Healed, the same command keeps the image as the sensor has it.
            server.setFaults({});
            const CtlResult healed = RunCtl(args);
            EXPECT_EQ(healed.exitCode, 0) << healed.err;
            if (c.args.contains("OUT")) {
                const ImageWords held = c.order == ORDER_READ_EEPROM ? sensor.eeprom() : sensor.ram();
                std::uint16_t words[parameterfile::kWords];
                std::copy(held.begin(), held.end(), words);
                const std::string expected = dir.filePath("expected.dat").toStdString();
                ASSERT_TRUE(parameterfile::Save(expected, words).ok);
                EXPECT_EQ(ReadAll(out.toStdString()), ReadAll(expected)) << "the image kept is the sensor's";
            }
        }
    }
}

} // namespace
