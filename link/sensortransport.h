// SPDX-License-Identifier: Apache-2.0
// The two lines a sensor is reached over, behind one small interface that the session's exchange
// engine drives: bytes in and out, and the news that the line opened or went away. The transports
// know nothing of frames or answers; they never block (but for the serial line's short waits for
// the last bytes of an answer and right behind it, a few character times) and never touch a panel.
#pragma once

#include "link/sensorline.h"

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QString>

#include <memory>

class SensorTransport : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SensorTransport() override = default;

    // Starts opening; opened(code) follows from the event loop (0, or a negative code of
    // link/linkerrors.h). A transport is opened once.
    virtual void open() = 0;
    // Closes without any signal: the owner's own close is no loss.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual QIODevice& io() = 0;
    // Hands a request to the line; how many bytes it took (fewer, or negative, when it refused).
    // With an answer to follow, a line may write it out at once and send no bytesWritten for it: the
    // answer tells that it left.
    virtual qint64 writeRequest(const QByteArray& frame, bool answerFollows) {
        (void)answerFollows;
        return io().write(frame);
    }
    // Drops whatever the line delivered and nobody asked for yet (on a serial line also what the
    // driver still holds); returns how many bytes that was.
    virtual qint64 discardPending() = 0;
    // The next count worth waking for: the line may hold bytes back until that many are in, instead
    // of reporting each one (a serial line waits by the line's own timing). 1 between exchanges.
    virtual void expectBytes(int count) { (void)count; }
    // How the answer to the request just written is awaited.
    struct AnswerWait {
        int requestBytes = 0;
        int answerBytes = 0;
        // Look at the line once for stray bytes while the request is still on the wire, where no
        // answer can have begun (lookedEarly follows): the answer before it was taken at its count
        // without a look right behind it.
        bool lookEarly = false;
        // The answer is only taken when no byte follows right behind it (byteRightBehind): a line
        // that times the answer's end itself may make that look while it waits for the last bytes.
        bool lookBehind = false;
    };
    // A line that knows how long bytes take on the wire need not watch for the answer before it can
    // be nearly complete, instead of being woken for each byte. Either way the count that is due is
    // expected, as by expectBytes.
    virtual void awaitAnswer(const AnswerWait& wait) { expectBytes(wait.answerBytes); }
    // Whether the answer just counted came at the line's own pace: it was still arriving when the
    // wire time said it could first be complete. Only then does a request's wire time bound when its
    // answer can begin, and the next request can be looked at early (awaitAnswer). Where an answer
    // can come at once (TCP, a line faster than its baud rate) no.
    virtual bool answerPaced() const { return false; }
    // Takes in at once whatever the line holds back (readyRead follows from inside this call).
    virtual void readHeldBytes() {}
    // Whether a byte follows right behind a complete answer (junk before the answer pushed it there).
    // On a serial line it comes a character time after the last one counted: unless the line was
    // already looked at that long after the answer's end (awaitAnswer with lookBehind), it is watched
    // for a character time and a half, the only wait here that blocks, far shorter than a turn of
    // the event loop for a timer would take. Where bytes sent together are read together (TCP) they
    // are already in: no. What came is left for discardPending.
    virtual bool byteRightBehind() { return false; }

signals:
    void opened(int code);
    // The peer closed or reset the connection, or the device hung up, failed or was removed. Sent
    // once per opening, from the event loop, never from inside a call of the owner.
    void lost();
    void readyRead();
    void bytesWritten();
    // The early look of awaitAnswer found strayBytes in the line, or none (they are dropped). Not
    // sent when the look came too late to tell stray bytes from the answer.
    void lookedEarly(qint64 strayBytes);
};

// The transport of a line: a TCP connection whose connect is bounded by connectTimeoutMs, or a
// serial device at its baud rate, 8N1 without handshake.
std::unique_ptr<SensorTransport> MakeTransport(const SensorLine& line, int connectTimeoutMs,
                                               QObject* parent = nullptr);
