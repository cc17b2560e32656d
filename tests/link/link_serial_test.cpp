// SPDX-License-Identifier: Apache-2.0
// The sensor session over RS-232: the simulated sensor on a pseudo-terminal.
#include "link/linkerrors.h"
#include "sessiontestsupport.h"
#include "sim/simserver.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <iostream>

#include <fcntl.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace hue3::test;

class LinkSerialTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }

    // The sensor paced at baud (0: unpaced), the session's line set up at lineBaud.
    void StartSim(int baud, int lineBaud = kDefaultBaud) {
        SimServerOptions options;
        options.ptyPath = Path("ttySIM");
        options.baud = baud;
        std::string error;
        ASSERT_TRUE(server.start(options, error)) << error;
        ASSERT_EQ(OpenSession(session, SensorLine::SerialLine(options.ptyPath, lineBaud)), 0);
    }

    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    SensorSession session;
};

TEST_F(LinkSerialTest, everyOrderIsAnsweredAtLineRateAndStoresAreKept) {
    StartSim(19200);
    uint16_t image[kImageWords];
    for (std::size_t i = 0; i < kImageWords; ++i)
        image[i] = static_cast<uint16_t>(5 * i + 1);
    // Sent back to back as a parameter send does.
    unsigned char frame[kFrameBytes] = {};
    Awaiter written;
    WriteImage(session, ImageWrite{frame, image, true, {}}, [&](const ExchangeResult& last, int n) {
        EXPECT_TRUE(last.ok());
        EXPECT_EQ(n, 33);
        written.finish();
    });
    ASSERT_TRUE(written.wait(5.0));
    EXPECT_TRUE(RunExchange(session, Frame(ORDER_SET_CF, 0, nullptr, {1010, 1020, 1030}), 0).ok());

    for (uint16_t order : {7, 3, 4, 9}) {
        const ExchangeResult r = RunExchange(session, order);
        EXPECT_TRUE(r.ok()) << "order " << order << ": " << ExchangeStatusText(r.status);
        if (order == 9) {
            EXPECT_EQ(DecodeWord(reinterpret_cast<const unsigned char*>(r.answer.data()), 1), 1020);
        }
        if (order == 4) {
            for (std::size_t i = 0; i < kImageWords; ++i)
                ASSERT_EQ(DecodeWord(reinterpret_cast<const unsigned char*>(r.answer.data()), i), image[i])
                    << i;
        }
    }

    // 36 + 32 bytes of 10 bits at 19200 baud take 35.4 ms on the wire; then the line is watched a
    // moment more for bytes behind the answer.
    const ExchangeResult r = RunExchange(session, ORDER_DATA);
    EXPECT_TRUE(r.ok());
    EXPECT_GT(r.seconds, 0.0354 * 0.99);
    EXPECT_LT(r.seconds, 0.0354 * 1.3 + 0.002);
}

// The output speed the device is set to, as any other program opening it sees it.
speed_t DeviceSpeed(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    const bool ok = fd >= 0 && tcgetattr(fd, &t) == 0;
    if (fd >= 0) ::close(fd);
    return ok ? cfgetospeed(&t) : B0;
}

// A line set up at another rate than the sensor's own runs at it: the device is set to it, an answer
// is awaited by its wire time at that rate, and the watch right behind an answer lasts long enough
// at that rate to find a byte that a junk byte before it pushed there.
TEST_F(LinkSerialTest, aLineAtAnotherRateIsTimedByThatRate) {
    StartSim(9600, 9600);
    EXPECT_EQ(DeviceSpeed(server.ptyDevice()), static_cast<speed_t>(B9600));
    const ExchangeResult r = RunExchange(session, ORDER_DATA);
    EXPECT_TRUE(r.ok()) << ExchangeStatusText(r.status);
    // 36 + 32 bytes of 10 bits at 9600 baud: 70.8 ms on the wire.
    EXPECT_GT(r.seconds, 0.0708 * 0.99);
    EXPECT_LT(r.seconds, 0.0708 * 1.3 + 0.004);
    server.setFaults(FaultPlan{.junkBefore = 1});
    EXPECT_EQ(RunExchange(session, ORDER_DATA).status, ExchangeStatus::TooLong);
}

// The thread's voluntary context switches so far: each time it slept and was woken.
long ThreadSleeps() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// A process that watches the line is woken by the kernel for every byte that arrives, also while
// the driver holds the bytes back until the count is in. The answer is awaited by its time on the
// wire instead: a 32-byte frame costs the quiet time's wake-up and a short sleep for its last bytes
// and the look behind them (four where those bytes come late), not one a byte.
TEST_F(LinkSerialTest, anAnswerIsAwaitedByItsWireTimeNotByteByByte) {
    StartSim(19200);
    ASSERT_TRUE(RunExchange(session, ORDER_DATA).ok());
    constexpr int kExchanges = 5;
    const long before = ThreadSleeps();
    for (int i = 0; i < kExchanges; ++i)
        ASSERT_TRUE(RunExchange(session, ORDER_DATA).ok());
    const double perExchange = static_cast<double>(ThreadSleeps() - before) / kExchanges;
    std::cout << "[ wakes    ] " << perExchange << " a data exchange\n";
    EXPECT_LT(perExchange, 4.5) << "woken for the bytes one by one";
}

// A frame of a stream that its caller holds for the next look: where it came at the line's pace it is
// taken at its count, and the next request looks at the line early, before its answer can begin. A
// junk byte before the frame shifts it; that look finds the byte left over behind it, unless it was
// in already when the frame was read, which makes the frame too long at once. Where the line is
// faster than its rate, an answer could already be in by then: the watch right behind the frame
// stays, and finds the byte there.
TEST_F(LinkSerialTest, aFrameHeldForTheNextLookIsCheckedByTheNextRequest) {
    struct Case {
        const char* name;
        int baud;
        int junk;
        ExchangeStatus first;
        bool owed;
        std::vector<int> looked; // what the next request's early look reported
        bool orTooLongAtOnce;    // the byte behind may also have been in when the frame was read
    };
    const Case cases[] = {
        {"at the line's pace, clean", 19200, 0, ExchangeStatus::Complete, true, {0}, false},
        {"at the line's pace, one junk byte", 19200, 1, ExchangeStatus::Complete, true, {1}, true},
        {"faster than its rate, one junk byte", 0, 1, ExchangeStatus::TooLong, false, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartSim(c.baud);
        std::vector<int> looked;
        const auto watch = QObject::connect(&session, &SensorSession::lookedBeforeAnswer, &session,
                                            [&](int strayBefore) { looked.push_back(strayBefore); });
        const auto heldFrame = [&] {
            ExchangeRequest r = MakeRequest(session, Frame(ORDER_DATA).data(), 32, {3.0, 2000});
            r.heldForNextLook = true;
            Awaiter w;
            ExchangeResult result;
            session.exchange(r, [&](const ExchangeResult& x) {
                result = x;
                w.finish();
            });
            w.wait(10.0);
            return result;
        };
        ASSERT_TRUE(heldFrame().ok()) << "a clean frame first: the line's pace is known";
        server.setFaults(FaultPlan{.junkBefore = c.junk});
        const ExchangeStatus first = heldFrame().status;
        const bool tooLongAtOnce = c.orTooLongAtOnce && first == ExchangeStatus::TooLong;
        if (!tooLongAtOnce) {
            EXPECT_EQ(first, c.first);
        }
        const bool owed = c.owed && !tooLongAtOnce;
        EXPECT_EQ(session.lookBehindOwed(), owed);
        server.setFaults(FaultPlan{});
        looked.clear();
        const ExchangeResult next = RunExchange(session, ORDER_DATA);
        EXPECT_TRUE(next.ok()) << "the answer after the look is whole";
        if (owed) {
            EXPECT_EQ(looked, c.looked);
            EXPECT_EQ(next.strayBefore, c.junk);
        } else {
            EXPECT_TRUE(looked.empty());
        }
        EXPECT_FALSE(session.lookBehindOwed());
        QObject::disconnect(watch);
        session.close();
        server.stop();
    }
}

struct AnswerFault {
    const char* name;
    FaultPlan plan;
    ExchangeStatus status;
    int missing;
};

TEST_F(LinkSerialTest, anAnswerThatIsNotExactlyItsLengthFails) {
    StartSim(0);
    FaultPlan tooLong;
    tooLong.extraBytes = 1;
    FaultPlan tooShort;
    tooShort.shortBy = 1;
    for (const AnswerFault& c : {AnswerFault{"one byte too many", tooLong, ExchangeStatus::TooLong, -1},
                                 AnswerFault{"one byte short", tooShort, ExchangeStatus::NoAnswer, 1}}) {
        server.setFaults(c.plan);
        const ExchangeResult r = RunExchange(session, ORDER_DATA, 0.3);
        EXPECT_EQ(r.status, c.status) << c.name;
        EXPECT_EQ(r.missing(), c.missing) << c.name;
        EXPECT_LE(r.answer.size(), 32);
        Serve(0.05);
    }
}

TEST_F(LinkSerialTest, floodOfUnaskedBytesIsDroppedAndTheLineAnswersAgainOnceItStops) {
    StartSim(0);
    server.sendUnasked(10000);
    const ExchangeResult during = RunExchange(session, ORDER_DATA, 1.0);
    EXPECT_LE(during.answer.size(), 32) << "never more than the answer is kept";
    EXPECT_TRUE(ServeUntil([&] { return RunExchange(session, ORDER_VERSION).ok(); }, 10.0));
    EXPECT_EQ(RunExchange(session, ORDER_VERSION).answer.toStdString(),
              SimulatedSensor::DefaultVersionText());
}

TEST_F(LinkSerialTest, devicesThatCannotBeOpenedEndWithTheirCode) {
    std::ofstream(Path("plain.txt")) << "not a port\n";
    struct Case {
        std::string device;
        int code;
    };
    for (const Case& c :
         {Case{Path("gone"), RS_NO_PORT_FOUND}, Case{Path("plain.txt"), RS_CANNOT_OPEN_PORT}}) {
        SensorSession s;
        EXPECT_EQ(OpenSession(s, SerialAddress(c.device)), c.code) << c.device;
        QElapsedTimer t;
        t.start();
        const ExchangeResult r = RunExchange(s, ORDER_VERSION, 0.3);
        EXPECT_EQ(r.status, ExchangeStatus::NotOpen);
        EXPECT_EQ(r.written, RS_PORT_NOT_OPEN);
        EXPECT_LT(t.elapsed(), 50) << "nothing can answer on a port that is not open";
    }
}

TEST_F(LinkSerialTest, aDeviceThatHangsUpIsLostOnceAndEndsTheRunningExchange) {
    StartSim(19200);
    int losses = 0;
    QObject::connect(&session, &SensorSession::lost, [&] { ++losses; });
    FaultPlan f;
    f.noAnswer = true;
    server.setFaults(f);
    ExchangeRequest request;
    const auto frame = Frame(ORDER_DATA);
    request.frame = QByteArray(reinterpret_cast<const char*>(frame.data()), 36);
    request.answerBytes = 32;
    ExchangeStatus status = ExchangeStatus::Busy;
    session.exchange(request, [&](const ExchangeResult& r) { status = r.status; });
    Serve(0.1);
    QElapsedTimer t;
    t.start();
    server.hangUp();
    EXPECT_TRUE(ServeUntil([&] { return status != ExchangeStatus::Busy; }, 2.0));
    EXPECT_EQ(status, ExchangeStatus::Closed);
    EXPECT_LT(t.elapsed(), 500);
    Serve(0.2);
    EXPECT_EQ(losses, 1);
    EXPECT_FALSE(session.isOpen());
    // A dead device costs nothing while the program idles.
    const double cpu0 = ThreadCpuSeconds();
    Serve(0.5);
    EXPECT_LT(ThreadCpuSeconds() - cpu0, 0.02);
}

} // namespace
