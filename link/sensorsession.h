// SPDX-License-Identifier: Apache-2.0
// One sensor on one line: the exchange engine. A session owns its transport (TCP or serial) and runs
// one exchange at a time without blocking its thread (several owners of one line, such as a poller and
// a client whose frames are passed on, queue theirs and take turns, one whole exchange each): the request
// goes out, the answer is gathered from the line's own signals, and a timer bounds the whole by the clock,
// never by how the bytes arrive. Many sessions share one event loop; each keeps its own limits, so a failing
// sensor never slows another.
//
// The rules of a hostile line hold for every exchange:
// - an answer is exactly the expected length or the exchange failed; nothing false is handed on;
// - bytes nobody asked for are read and dropped as they come (memory stays bounded); bytes found in
//   the line before a request are counted in the result and the log; a peer that keeps flooding the
//   line is cut off and reported once as lost;
// - an answer that is kept or sent on by itself may ask for the line to stay quiet for a while after
//   its last byte, so that bytes that come late behind it make it too long instead of shifted;
// - a line that goes away ends the running exchange at once and is reported once (lost());
//   exchanges asked for later fail at once;
// - the wait is the event loop's: no core is kept busy.
#pragma once

#include "link/sensortransport.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>

enum class ExchangeStatus {
    Complete,    // the expected bytes, nothing behind them (or, without an answer: the frame left)
    NoAnswer,    // fewer bytes than expected when the limit passed (none, or a short answer)
    TooLong,     // more bytes than expected
    Closed,      // the line went away during the exchange
    NotOpen,     // no open line to send on
    WriteFailed, // the request was refused or did not leave within its write limit
    Cancelled,   // the owner cancelled or closed the session
    Busy,        // another exchange of this session was running (and the session queues none)
    Unsteady,    // an answer read twice (to be kept) came two ways: neither is taken
};

const char* ExchangeStatusText(ExchangeStatus status); // "no answer", "answer too long", ...
constexpr int kExchangeStatusCount = static_cast<int>(ExchangeStatus::Unsteady) + 1;

struct ExchangeRequest {
    QByteArray frame;          // the request frame
    int answerBytes = 0;       // 0: no answer; the exchange ends when the frame has left
    double limitSeconds = 3.0; // for the answer, from the moment the frame was handed to the line
    int writeLimitMs = 2000;   // for the frame to leave
    // After the last byte of the answer the line must stay quiet this long (within the limit), or
    // the answer is too long. 0: taken as soon as no byte follows right behind the count (frames of
    // a stream, whose next request finds any later stray bytes).
    int settleMs = 0;
    // A frame of a back-to-back stream that its caller may hold until the next exchange has looked
    // at the line (lookedBeforeAnswer): where its answer came at the line's pace (a serial line), it
    // is taken at its count without the look right behind it, which would keep the line idle between
    // frames, and lookBehindOwed() says so.
    bool heldForNextLook = false;
};

struct ExchangeResult {
    ExchangeStatus status = ExchangeStatus::NotOpen;
    QByteArray answer;   // what arrived of the answer, never more than answerBytes
    int expected = 0;    // answerBytes of the request
    int received = 0;    // every byte that arrived for it, also beyond the answer
    int written = 0;     // request bytes that left, or a negative code of link/linkerrors.h
    int strayBefore = 0; // bytes found in the line before the request (dropped): in a stream of
                         // frames they make the frame before this one suspect
    double seconds = 0;  // from the request to the end
    bool ok() const { return status == ExchangeStatus::Complete; }
    // Bytes still missing: 0 complete, > 0 short, < 0 too many.
    int missing() const { return expected - received; }
};

class SensorSession : public QObject {
    Q_OBJECT
public:
    enum class State { Closed, Connecting, Open, Lost };
    using Done = std::function<void(const ExchangeResult&)>;

    explicit SensorSession(QObject* parent = nullptr);
    ~SensorSession() override;

    // Opens the line (closing any open one first); opened(code) follows: 0 or a negative code of
    // link/linkerrors.h. A TCP connect is bounded by connectTimeoutMs.
    void open(const SensorLine& address, int connectTimeoutMs = 5000);
    // Closes the line; a running exchange ends as Cancelled. No lost() for the owner's own close.
    void close();

    State state() const { return state_; }
    bool isOpen() const { return state_ == State::Open; }
    const SensorLine& address() const { return address_; }
    int openCode() const { return openCode_; } // of the last open

    // Who asked for an exchange, so that cancel(owner) ends only its own; the transactions ask as nullptr.
    using Owner = const void*;

    // Runs one exchange; done is called once, always from the event loop (never from inside this
    // call), with the result. While another runs it is refused as Busy, or, with queueing on, waits
    // behind those asked for before it, whoever asked; the next one starts as soon as one ends, before
    // the ended one's callback, so an owner that asks again at once goes behind the others.
    void exchange(const ExchangeRequest& request, Done done, Owner owner = nullptr);
    void setQueueing(bool on) { queueing_ = on; }
    bool busy() const { return static_cast<bool>(done_); }
    std::size_t queued() const { return queue_.size(); }
    // Ends the running exchange as Cancelled.
    void cancel();
    // Ends owner's waiting exchanges as Cancelled; the others keep their turns. Its running one runs
    // to its end: its request is on the line, and its answer would land in the next one's.
    void cancel(Owner owner);
    // The last exchange's answer was taken at its count without the look right behind it: the next
    // exchange looks at the line early instead, before its answer can begin, and sends
    // lookedBeforeAnswer. Until then that answer is not known to be sound.
    bool lookBehindOwed() const { return lookBehindOwed_; }

    // Exchanges ended so far with status, refused and cancelled ones too: what a line's health reads.
    quint64 exchangesEnded(ExchangeStatus status) const { return ended_[static_cast<int>(status)]; }
    // Bytes dropped so far: stale bytes found before a request and unasked bytes between exchanges.
    quint64 droppedBytes() const { return droppedBytes_; }
    // Bytes the line delivered since the last exchange ended, nobody asked for them (dropped); the
    // next exchange reports them with the stale ones as strayBefore.
    qint64 strayBytes() const { return stray_; }
    // The last loss was the session's own cut: the peer sent bytes nobody asked for without end.
    bool flooded() const { return flooded_; }

signals:
    void opened(int code);
    void lost();
    void stateChanged(SensorSession::State state);
    // An exchange ended (just before its callback runs): the session takes the next one.
    void exchangeEnded();
    // Early in the running exchange, before its answer could begin, the line was looked at:
    // strayBefore counts the stray bytes found before the request and in that look. A frame of a
    // stream taken just before is sound when there were none. Not sent when the look came too late.
    void lookedBeforeAnswer(int strayBefore);

private:
    void setState(State s);
    void onReadyRead();
    void onBytesWritten();
    void start(const ExchangeRequest& request, Done done);
    void startNext();
    // Every waiting exchange fails with status, each once, from the loop.
    void failWaiting(ExchangeStatus status);
    void finish(ExchangeStatus status);
    void deliverLater(ExchangeResult result, Done done);
    void settle();
    void onLookedEarly(qint64 stray);
    void takeSurplus(qint64 surplus);
    void dropUnasked(qint64 count);
    void cutOffFlood();

    // What the session drops or cuts off is logged under "hue3.link"; each session has its own
    // category object, so the link keeps no static of its own.
    QLoggingCategory log_{"hue3.link", QtInfoMsg};
    std::unique_ptr<SensorTransport> transport_;
    SensorLine address_;
    State state_ = State::Closed;
    int openCode_ = 0;
    quint64 droppedBytes_ = 0;
    std::array<quint64, kExchangeStatusCount> ended_{};
    qint64 stray_ = 0;
    int inTransportSignal_ = 0;
    // Flood watch: unasked bytes per window, and how many windows in a row were over the bound.
    QElapsedTimer floodWindow_;
    qint64 floodWindowBytes_ = 0;
    int floodedWindows_ = 0;
    bool flooded_ = false;

    // Exchanges asked for while one ran, in the order asked.
    struct Waiting {
        ExchangeRequest request;
        Done done;
        Owner owner;
    };
    bool queueing_ = false;
    std::deque<Waiting> queue_;

    // The running exchange.
    Done done_;
    ExchangeResult result_;
    QElapsedTimer clock_;
    QTimer limit_;
    QTimer settle_;
    bool frameLeft_ = false;
    int written_ = 0;
    int settleMs_ = 0;
    bool heldForNextLook_ = false;
    bool lookBehindOwed_ = false;
};
