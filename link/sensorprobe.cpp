/*
 * Asks one target, over a serial device or TCP, for its version and reports either the text or a
 * reason for failure. ProbeSensor turns the limit into a deadline and picks the opener for the
 * target's kind. The opener owns the device, hands it to Converse once it is open, and closes it
 * afterwards. Waiting goes through WaitFor with conditions that also check for cancellation.
 */
#include "link/sensorprobe.h"

#include "link/codec.h"
#include "rte/core/fileutil.h"
#include "rte/eventloop.h"

#include <QSerialPort>
#include <QTcpSocket>

#include <algorithm>

std::string ProbeTarget::label() const {
    if (kind == Tcp) return host + ":" + std::to_string(port);
    if (comport > 0) return "COM" + std::to_string(comport) + " (" + device + ")";
    return device;
}

namespace {

// The version request: sync and order; the payload words do not matter to this order.
QByteArray VersionRequest() {
    unsigned char frame[kFrameBytes] = {};
    EncodeWord(frame, 0, linkConstants.sync);
    EncodeWord(frame, 2, ORDER_VERSION);
    return QByteArray(reinterpret_cast<const char*>(frame), static_cast<int>(kFrameBytes));
}

// Sends the request on an open device and takes the answer; the caller closes the device.
ProbeResult Converse(QIODevice& io, double deadline, const std::function<bool()>& cancelled) {
    ProbeResult result;
    io.write(VersionRequest());
    QByteArray answer;
    auto gather = [&] {
        answer += io.readAll();
        // Reaching the count or passing it ends the wait; the exact length is judged afterwards,
        // so surplus bytes make the probe fail rather than being cut off.
        return cancelled() || answer.size() >= static_cast<int>(kVersionBytes);
    };
    // A deadline already passed gives a negative remainder, which is raised to zero.
    WaitFor(gather, std::max(0.0, deadline - Timer()), 0.02);
    // Takes in bytes that came after the last look, so they count towards the length check too.
    answer += io.readAll();
    if (cancelled()) {
        result.failure = "cancelled";
    } else if (answer.size() < static_cast<int>(kVersionBytes)) {
        result.failure = answer.isEmpty() ? "no answer" : "answer too short";
    } else if (answer.size() > static_cast<int>(kVersionBytes)) {
        result.failure = "answer too long";
    } else {
        result.answered = true;
        // The version ends at the first NUL, or fills the whole answer if there is none: 'A', 'B',
        // 0, 0 gives "AB".
        const QByteArray text = answer.left(answer.indexOf('\0') < 0 ? answer.size() : answer.indexOf('\0'));
        result.version = text.toStdString();
    }
    return result;
}

ProbeResult ProbeSerial(const ProbeTarget& target, double deadline, const std::function<bool()>& cancelled) {
    QSerialPort port(QString::fromStdString(target.device));
    port.setBaudRate(19200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite))
        return {false, {}, "cannot open: " + port.errorString().toStdString()};
    port.clear(); // nothing stale in either queue
    ProbeResult result = Converse(port, deadline, cancelled);
    port.close();
    return result;
}

ProbeResult ProbeTcp(const ProbeTarget& target, double deadline, const std::function<bool()>& cancelled) {
    QTcpSocket socket;
    bool failed = false;
    QObject::connect(&socket, &QAbstractSocket::errorOccurred, [&failed] { failed = true; });
    socket.connectToHost(QString::fromStdString(target.host), static_cast<quint16>(target.port));
    // An error ends the wait early, so a refused connection does not use up the whole limit.
    WaitFor([&] { return cancelled() || failed || socket.state() == QAbstractSocket::ConnectedState; },
            std::max(0.0, deadline - Timer()), 0.02);
    ProbeResult result;
    if (cancelled())
        result.failure = "cancelled";
    else if (socket.state() != QAbstractSocket::ConnectedState)
        result.failure = failed ? socket.errorString().toStdString() : "no connection within the time limit";
    else
        result = Converse(socket, deadline, cancelled);
    socket.abort();
    return result;
}

} // namespace

ProbeResult ProbeSensor(const ProbeTarget& target, double limitSeconds,
                        const std::function<bool()>& cancelled) {
    // One deadline covers connecting and answering together: with a limit of 3 s, a connection
    // that takes 2 s leaves 1 s for the answer.
    const double deadline = Timer() + limitSeconds;
    return target.kind == ProbeTarget::Serial ? ProbeSerial(target, deadline, cancelled)
                                              : ProbeTcp(target, deadline, cancelled);
}
