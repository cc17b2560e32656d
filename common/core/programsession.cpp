// SPDX-License-Identifier: Apache-2.0
#include "common/core/linkstate.h"
#include "common/core/programstate.h"
#include "common/core/transport.h"
#include "link/codec.h"
#include "link/linkerrors.h"
#include "link/portholder.h"
#include "link/sensortransactions.h"
#include "rte/core/comports.h"
#include "rte/core/eventloop.h"
#include "rte/core/fileutil.h"
#include "rte/core/popups.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr int kConnectTimeoutMs = 5000;
// How long after the last frame of a parameter send a close by the server counts as cutting it off:
// the time the sensor is given to take the set.
constexpr double kSendSettleSeconds = 0.5;
// The session bounds every exchange by its own timer; this only guards against a wait that no
// callback would ever end.
constexpr int kWaitGuardMs = 60000;

void OnLineLost(SensorSession& lost);

// Serves the event loop until finished() holds (checked after each callback that may set it) or the
// guard passes. Without userInput, keys and clicks wait until it is over.
class CallbackWait {
public:
    explicit CallbackWait(bool userInput) : userInput_(userInput) {}
    void finished() {
        done_ = true;
        loop_.quit();
    }
    bool done() const { return done_; }
    bool run() {
        if (done_) return true;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, &loop_, &QEventLoop::quit);
        guard.start(kWaitGuardMs);
        loop_.exec(userInput_ ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        return done_;
    }

private:
    QEventLoop loop_;
    bool userInput_;
    bool done_ = false;
};

// The session of one kind of line.
SensorSession& SessionOf(int16_t protocol) {
    std::unique_ptr<SensorSession>& session = Program().sessions[protocol == PROTOCOL_TCPIP ? 1 : 0];
    if (!session) {
        session = std::make_unique<SensorSession>();
        SensorSession* s = session.get();
        QObject::connect(s, &SensorSession::lost, s, [s] { OnLineLost(*s); });
    }
    return *session;
}

// The session of the protocol in force: every exchange goes there, whether its line is open or not.
SensorSession& Session() {
    return SessionOf(Program().linkSettings.comprotocol);
}

// The line the session has (or last had) open; the settings may already name another one that the
// user chose on the interface panel but did not connect yet.
const SensorLine& SessionLine() {
    return Session().address();
}

// The popup of a line the session cut off because the peer flooded it.
const char* const kFloodedText = " The sensor sent data nobody asked for without end: the connection "
                                 "was closed. \n Connect again on the interface panel. ";

// The popup that says why a line went away (with a send the loss cut off).
void ShowLossPopup(const SensorSession& s, bool sendCutOff) {
    const SensorLine& line = s.address();
    if (s.flooded()) {
        MessagePopup(line.traits().popupTitle, kFloodedText);
        return;
    }
    MessagePopup(line.traits().popupTitle,
                 line.lostText() + (sendCutOff ? " \n The parameters were not all sent." : ""));
}

bool LineLost() {
    return Session().state() == SensorSession::State::Lost;
}

// The first report of a loss: the status display, and one popup that says why.
void ReportLoss(bool sendCutOff) {
    // The line never opened: its own error text stays what the user sees.
    if (!LineLost() && Program().linkTransport.ret < 0) {
        Program().linkHooks.showStatus(Program().linkTransport.szStatus);
        return;
    }
    ShowLinkClosedStatus();
    if (!LineLost() || Program().linkTransport.lossReported) return;
    Program().linkTransport.lossReported = true;
    ShowLossPopup(Session(), sendCutOff);
}

// The line went away while open: polling stops, the status says so, and one popup tells why. A loss
// in the middle of an exchange is left to the exchange's own caller first, which reports the loss
// and then what it means there (a send that did not all arrive, a frame that did not come); a loss
// the caller did not report is reported once the event loop runs again: one loss, one popup.
// A line the program is not on (a TCP connection kept while on RS-232) only says that it went.
void OnLineLost(SensorSession& lost) {
    if (&lost != &Session()) {
        ShowLossPopup(lost, false);
        return;
    }
    Program().linkHooks.stopPolling();
    if (Program().awaiting > 0) {
        ShowLinkClosedStatus();
        QTimer::singleShot(0, &lost, [] {
            if (LineLost() && !Program().linkTransport.lossReported) ReportLinkClosed();
        });
        return;
    }
    // Frames of a parameter send may still have been on their way: say that the set may not have
    // reached the sensor whole.
    ReportLoss(SessionLine().traits().lossCutsSend && Program().linkExchange.lastSendAt >= 0.0 &&
               Timer() - Program().linkExchange.lastSendAt < kSendSettleSeconds);
}

// The address text, also when the settings filled every byte of ipBuf; an IPv6 address may come
// in brackets.
std::string ServerHost() {
    std::string host(Program().linkSettings.ipBuf,
                     strnlen(Program().linkSettings.ipBuf, sizeof Program().linkSettings.ipBuf));
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    return host;
}

// Opens a line of the program on its session and waits for the outcome.
int OpenAndWait(SensorSession& s, const SensorLine& address, bool userInput) {
    CallbackWait wait(userInput);
    int code = 0;
    auto c = QObject::connect(&s, &SensorSession::opened, &s, [&](int result) {
        code = result;
        wait.finished();
    });
    s.open(address, kConnectTimeoutMs);
    const bool done = wait.run();
    QObject::disconnect(c);
    return done ? code : kTCP_TimeOutErr;
}

void TakeResult(const ExchangeResult& r) {
    LinkExchange& x = Program().linkExchange;
    x.dataSize = r.received;
    x.bytesToRead = r.missing();
    x.nBytesW =
        static_cast<int16_t>(r.status == ExchangeStatus::NotOpen || r.status == ExchangeStatus::WriteFailed ||
                                     r.status == ExchangeStatus::Busy
                                 ? std::min(r.written, -1)
                                 : r.written);
    x.tdiff = r.seconds;
    x.strayBytes = r.strayBefore;
    // Everything that arrived of the answer, never more than the buffer holds.
    const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(r.answer.size()), kLinkBufSize);
    if (n > 0) std::memcpy(Program().linkBuffers.szReadBuf, r.answer.constData(), n);
}

} // namespace

SensorSession& ProgramSession() {
    return Session();
}

void InitRS232() {
    // A polling loop must not talk to a line that is being replaced under it.
    Program().linkHooks.stopPolling();
    // The programs run the line at the sensor's own rate.
    SensorLine line = SensorLine::SerialLine({});
    int code = RS_INVALID_PORT_NUM;
    if (Program().linkSettings.comport >= 1 && Program().linkSettings.comport <= kMaxComPort) {
        line.device = ComPortDevice(Program().linkSettings.comport);
        code = OpenAndWait(SessionOf(PROTOCOL_RS232), line, false);
    } else {
        CloseSerialLine();
    }
    Program().linkTransport.ret = static_cast<int16_t>(code);
    if (code < 0) {
        std::snprintf(Program().linkTransport.szStatus, sizeof Program().linkTransport.szStatus, "%s",
                      OpenErrorText(line, code).c_str());
        Program().linkHooks.showStatus(Program().linkTransport.szStatus);
        return;
    }
    Program().linkTransport.lossReported = false;
}

void InitTCP_IP() {
    const SensorLine line = SensorLine::TcpLine(ServerHost(), Program().linkSettings.portNum);
    // The connect blocks as a call that waits for the network would: keys and clicks meanwhile
    // reach no callback (they are taken once it is over), so nothing starts on a line half made.
    Program().linkHooks.setWaitCursor(1);
    const int code = OpenAndWait(SessionOf(PROTOCOL_TCPIP), line, false);
    Program().linkHooks.setWaitCursor(0);
    Program().linkTransport.ret = static_cast<int16_t>(code);
    if (code < 0) {
        std::snprintf(Program().linkTransport.szStatus, sizeof Program().linkTransport.szStatus, "%s",
                      line.errorText(code));
        MessagePopup(line.traits().popupTitle, Program().linkTransport.szStatus);
        return;
    }
    Program().linkTransport.lossReported = false;
}

// A wait that begins while another wait's exchange still runs (GO pressed while the start-up reads
// the parameters, its wait serving the window) takes its turn after that exchange instead of failing
// as busy. Meanwhile no further input is taken, so that no third wait begins inside this one.
void AwaitIdleSession() {
    SensorSession& s = Session();
    if (!s.busy()) return;
    QEventLoop loop;
    const auto c = QObject::connect(&s, &SensorSession::exchangeEnded, &loop, &QEventLoop::quit);
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    guard.start(kWaitGuardMs);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    QObject::disconnect(c);
}

ExchangeResult AwaitExchange(const std::function<void(SensorSession::Done)>& start, bool userInput) {
    AwaitIdleSession();
    CallbackWait wait(userInput);
    ExchangeResult result;
    Program().linkExchange.tstart = Timer();
    struct Awaiting {
        // A callback may wait in its turn.
        Awaiting() { ++Program().awaiting; }
        ~Awaiting() { --Program().awaiting; }
    } awaiting;
    // The session ends every exchange by its own clock; the wait only sleeps in the event loop.
    start([&](const ExchangeResult& r) {
        result = r;
        wait.finished();
    });
    if (!wait.run()) {
        result = ExchangeResult{};
        result.status = ExchangeStatus::Cancelled;
        ProgramSession().cancel();
    }
    TakeResult(result);
    return result;
}

namespace {

// stream: the frame is the next of that stream; nullptr for a frame on its own.
void SendFrameAndAwait(int responseLength, double waitLimitSeconds, unsigned tcpWriteTimeoutMs,
                       bool serialWaitServicesEvents, FrameStream* stream) {
    if (responseLength < 0 || responseLength > static_cast<int>(kLinkBufSize)) {
        // No answer of that size fits the receive buffer: fail without sending.
        Program().linkExchange.bytesToRead = responseLength;
        return;
    }
    ExchangeRequest request;
    request.frame = QByteArray(reinterpret_cast<const char*>(Program().linkBuffers.szWriteBuf),
                               static_cast<int>(kFrameBytes));
    request.answerBytes = responseLength;
    request.limitSeconds = waitLimitSeconds;
    request.writeLimitMs = static_cast<int>(tcpWriteTimeoutMs);
    if (responseLength > 0)
        request.settleMs = AnswerSettleMs(DecodeWord(Program().linkBuffers.szWriteBuf, 1));
    AwaitExchange(
        [&](SensorSession::Done done) {
            if (stream)
                stream->next(request, std::move(done));
            else
                Session().exchange(request, std::move(done));
        },
        serialWaitServicesEvents || SessionLine().traits().waitTakesInput);
}

} // namespace

void SendAndAwait(int responseLength, double waitLimitSeconds, unsigned tcpWriteTimeoutMs,
                  bool serialWaitServicesEvents) {
    SendFrameAndAwait(responseLength, waitLimitSeconds, tcpWriteTimeoutMs, serialWaitServicesEvents, nullptr);
}

void SendAndAwaitStreamFrame(FrameStream& stream, int responseLength, double waitLimitSeconds,
                             unsigned tcpWriteTimeoutMs) {
    SendFrameAndAwait(responseLength, waitLimitSeconds, tcpWriteTimeoutMs, true, &stream);
}

bool AwaitStreamEnd(FrameStream& stream) {
    DelayWithEvents(stream.endQuietMs() / 1000.0);
    return stream.endedClean();
}

bool LinkClosed() {
    return !Session().isOpen();
}

void ShowLinkClosedStatus() {
    Program().linkHooks.showStatus("INTERFACE CLOSED");
}

void ReportLinkClosed() {
    ReportLoss(false);
}

void ReportLineLoss() {
    if (!LineLost() || Program().linkTransport.lossReported) return;
    Program().linkTransport.lossReported = true;
    ShowLossPopup(Session(), false);
}

void ShutdownLink() {
    for (int16_t protocol : {PROTOCOL_RS232, PROTOCOL_TCPIP})
        SessionOf(protocol).close();
}

void CloseSerialLine() {
    SessionOf(PROTOCOL_RS232).close();
}

HeldLine ReleaseLink() {
    HeldLine held;
    held.open = Session().isOpen();
    held.address = Session().address();
    Session().close();
    return held;
}

bool RestoreLink(const HeldLine& line) {
    if (!line.open) return true;
    const int code = OpenAndWait(Session(), line.address, false);
    Program().linkTransport.ret = static_cast<int16_t>(code);
    if (code < 0) {
        std::snprintf(Program().linkTransport.szStatus, sizeof Program().linkTransport.szStatus, "%s",
                      OpenErrorText(line.address, code).c_str());
        Program().linkHooks.showStatus(Program().linkTransport.szStatus);
        return false;
    }
    Program().linkTransport.lossReported = false;
    return true;
}
