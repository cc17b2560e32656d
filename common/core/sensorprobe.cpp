// SPDX-License-Identifier: Apache-2.0
#include "common/core/sensorprobe.h"

#include "link/codec.h"
#include "link/linkerrors.h"
#include "link/sensortransactions.h"
#include "rte/core/eventloop.h"
#include "rte/core/fileutil.h"

#include <algorithm>

// Runs one version request over a session that lives only for the call. The open and the request
// report through callbacks that set local flags, while WaitFor serves events until a flag, a
// cancel or the time limit ends the wait. The outcome is then turned into version text or a short
// failure message.
std::string ProbeTarget::label() const {
    if (kind == Tcp) return host + ":" + std::to_string(port);
    if (comport > 0) return "COM" + std::to_string(comport) + " (" + device + ")";
    return device;
}

namespace {

// NoAnswer covers a silent line and a partial answer, so the byte count decides: 0 gives "no
// answer", 20 of the 48 gives "answer too short".
std::string FailureOf(const ExchangeResult& r) {
    if (r.status == ExchangeStatus::NoAnswer) return r.received == 0 ? "no answer" : "answer too short";
    return ExchangeStatusText(r.status);
}

std::string OpenFailure(const ProbeTarget& target, int code) {
    if (target.kind == ProbeTarget::Serial) return std::string("cannot open: ") + RS232ErrorText(code);
    if (code == kTCP_TimeOutErr) return "no connection within the time limit";
    return TCPErrorText(code);
}

} // namespace

ProbeResult ProbeSensor(const ProbeTarget& target, double limitSeconds,
                        const std::function<bool()>& cancelled) {
    const double deadline = Timer() + limitSeconds;
    const SensorLine address = target.kind == ProbeTarget::Serial
                                   ? SensorLine::SerialLine(target.device)
                                   : SensorLine::TcpLine(target.host, target.port);
    SensorSession session;
    ProbeResult result;
    bool opened = false;
    int openCode = 0;
    // Connected before open(), so that a result reported at once is not missed.
    QObject::connect(&session, &SensorSession::opened, [&](int code) {
        opened = true;
        openCode = code;
    });
    session.open(address, static_cast<int>(limitSeconds * 1000.0));
    WaitFor([&] { return cancelled() || opened; }, std::max(0.0, deadline - Timer()), 0.02);
    if (cancelled()) {
        result.failure = "cancelled";
    } else if (!opened) {
        result.failure = OpenFailure(target, kTCP_TimeOutErr);
    } else if (openCode < 0) {
        result.failure = OpenFailure(target, openCode);
    } else {
        bool answered = false;
        ExchangeResult answer;
        // The answer gets what the connect left over: with a 5 s limit and 3 s spent connecting,
        // left is 2 s.
        const double left = std::max(0.0, deadline - Timer());
        RequestVersion(
            session,
            [&](const ExchangeResult& r, const std::string& version) {
                answered = true;
                answer = r;
                result.version = version;
            },
            ExchangeLimits{left, 2000});
        // Waits 0.1 s longer than the request's own limit, so its time-out result can still arrive
        // here.
        WaitFor([&] { return cancelled() || answered; }, left + 0.1, 0.02);
        // An answer that came in before the cancel still counts.
        if (cancelled() && !answered)
            result.failure = "cancelled";
        else if (answer.ok())
            result.answered = true;
        else
            result.failure = FailureOf(answer);
    }
    // Every path gets here, because failures are stored in result instead of returning early.
    session.close();
    return result;
}
