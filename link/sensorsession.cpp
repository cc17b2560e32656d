// SPDX-License-Identifier: Apache-2.0
#include "link/sensorsession.h"

#include "link/linkerrors.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>

const char* ExchangeStatusText(ExchangeStatus status) {
    switch (status) {
    case ExchangeStatus::Complete:
        return "complete";
    case ExchangeStatus::NoAnswer:
        return "no answer";
    case ExchangeStatus::TooLong:
        return "answer too long";
    case ExchangeStatus::Closed:
        return "connection closed";
    case ExchangeStatus::NotOpen:
        return "not connected";
    case ExchangeStatus::WriteFailed:
        return "request not sent";
    case ExchangeStatus::Cancelled:
        return "cancelled";
    case ExchangeStatus::Busy:
        return "another exchange is running";
    case ExchangeStatus::Unsteady:
        return "two reads differ";
    }
    return "?";
}

namespace {

// A peer that sends more than this many unasked bytes a second for this many seconds in a row
// floods the line without end: the session cuts it off. A sensor never sends anything unasked;
// a burst (a reset, a line glitch) is dropped and forgotten. A serial line at its rate never comes
// near the bound.
constexpr qint64 kFloodWindowMs = 1000;
constexpr qint64 kFloodBytesPerWindow = 256 * 1024;
constexpr int kFloodWindows = 3;

// Counts the calls from the transport's own signals that are running.
struct SignalScope {
    explicit SignalScope(int& depth) : depth_(depth) { ++depth_; }
    ~SignalScope() { --depth_; }
    int& depth_;
};

} // namespace

SensorSession::SensorSession(QObject* parent) : QObject(parent) {
    limit_.setSingleShot(true);
    limit_.setTimerType(Qt::PreciseTimer);
    settle_.setSingleShot(true);
    settle_.setTimerType(Qt::PreciseTimer);
    connect(&limit_, &QTimer::timeout, this, [this] {
        if (!done_) return;
        if (transport_ && result_.expected > 0) {
            // What the line held back until a count that did not come is part of the outcome.
            const SignalScope scope(inTransportSignal_);
            transport_->readHeldBytes();
            if (!done_) return;
        }
        if (settle_.isActive()) {
            settle();
            return;
        }
        const bool frameStuck = !frameLeft_ && transport_ && transport_->io().bytesToWrite() > 0;
        if (result_.expected == 0 || frameStuck) {
            result_.written = address_.traits().writeFailedCode;
            finish(ExchangeStatus::WriteFailed);
        } else {
            finish(ExchangeStatus::NoAnswer);
        }
    });
    connect(&settle_, &QTimer::timeout, this, &SensorSession::settle);
}

SensorSession::~SensorSession() {
    // Nobody is left to hear of a running exchange.
    done_ = nullptr;
    if (transport_) transport_->close();
}

void SensorSession::setState(State s) {
    if (s == state_) return;
    state_ = s;
    emit stateChanged(s);
}

void SensorSession::open(const SensorLine& address, int connectTimeoutMs) {
    close();
    address_ = address;
    stray_ = 0;
    flooded_ = false;
    floodWindow_.invalidate();
    floodWindowBytes_ = 0;
    floodedWindows_ = 0;
    transport_ = MakeTransport(address, connectTimeoutMs);
    SensorTransport* t = transport_.get();
    connect(t, &SensorTransport::opened, this, [this, t](int code) {
        if (t != transport_.get()) return;
        const SignalScope scope(inTransportSignal_);
        openCode_ = code;
        setState(code == 0 ? State::Open : State::Closed);
        emit opened(code);
    });
    connect(t, &SensorTransport::lost, this, [this, t] {
        if (t != transport_.get()) return;
        const SignalScope scope(inTransportSignal_);
        setState(State::Lost);
        failWaiting(ExchangeStatus::Closed);
        // An answer that was complete and only waited for the line to stay quiet is complete: no
        // byte can follow it any more.
        if (done_ && settle_.isActive())
            settle();
        else if (done_)
            finish(ExchangeStatus::Closed);
        // The exchange's owner may have closed the session in its callback: that close is no loss.
        if (t != transport_.get()) return;
        emit lost();
    });
    connect(t, &SensorTransport::readyRead, this, &SensorSession::onReadyRead);
    connect(t, &SensorTransport::lookedEarly, this, &SensorSession::onLookedEarly);
    connect(t, &SensorTransport::bytesWritten, this, &SensorSession::onBytesWritten);
    setState(State::Connecting);
    t->open();
}

void SensorSession::close() {
    failWaiting(ExchangeStatus::Cancelled);
    if (done_) finish(ExchangeStatus::Cancelled);
    lookBehindOwed_ = false;
    if (transport_) {
        transport_->close();
        transport_->disconnect(this);
        // Inside one of its own signals it must outlive the call: gone once the loop has left it.
        if (inTransportSignal_ > 0)
            transport_.release()->deleteLater();
        else
            transport_.reset();
    }
    setState(State::Closed);
}

void SensorSession::cancel() {
    if (done_) finish(ExchangeStatus::Cancelled);
}

void SensorSession::cancel(Owner owner) {
    std::deque<Waiting> kept;
    for (Waiting& w : queue_) {
        if (w.owner != owner) {
            kept.push_back(std::move(w));
            continue;
        }
        ExchangeResult r;
        r.expected = w.request.answerBytes;
        r.status = ExchangeStatus::Cancelled;
        deliverLater(std::move(r), std::move(w.done));
    }
    queue_ = std::move(kept);
}

void SensorSession::failWaiting(ExchangeStatus status) {
    std::deque<Waiting> waiting = std::move(queue_);
    queue_.clear();
    for (Waiting& w : waiting) {
        ExchangeResult r;
        r.expected = w.request.answerBytes;
        r.status = status;
        deliverLater(std::move(r), std::move(w.done));
    }
}

void SensorSession::startNext() {
    // One that cannot start fails (from the loop) and the next takes its turn.
    while (!done_ && !queue_.empty()) {
        Waiting w = std::move(queue_.front());
        queue_.pop_front();
        start(w.request, std::move(w.done));
    }
}

void SensorSession::deliverLater(ExchangeResult result, Done done) {
    ++ended_[static_cast<int>(result.status)];
    QTimer::singleShot(0, this, [result = std::move(result), done = std::move(done)] { done(result); });
}

void SensorSession::exchange(const ExchangeRequest& request, Done done, Owner owner) {
    if (done_ && queueing_) {
        queue_.push_back({request, std::move(done), owner});
        return;
    }
    if (done_) {
        ExchangeResult r;
        r.expected = request.answerBytes;
        r.status = ExchangeStatus::Busy;
        deliverLater(std::move(r), std::move(done));
        return;
    }
    start(request, std::move(done));
}

void SensorSession::start(const ExchangeRequest& request, Done done) {
    ExchangeResult r;
    r.expected = request.answerBytes;
    if (!isOpen()) {
        r.status = ExchangeStatus::NotOpen;
        r.written = address_.traits().notOpenCode;
        deliverLater(std::move(r), std::move(done));
        return;
    }
    // Whatever the line delivered before this request cannot be its answer.
    const qint64 stale = transport_->discardPending();
    const qint64 stray = stray_ + stale;
    stray_ = 0;
    if (stray > 0) {
        r.strayBefore = static_cast<int>(std::min<qint64>(stray, 1 << 30));
        qCInfo(log_).noquote() << QString::fromStdString(address_.label()) << ":" << stray
                               << "stray bytes dropped before a request";
    }
    if (stale > 0) {
        dropUnasked(stale);
        if (flooded_) {
            // The flood watch cut the line off.
            r.status = ExchangeStatus::Closed;
            deliverLater(std::move(r), std::move(done));
            return;
        }
    }

    clock_.start();
    const qint64 n = transport_->writeRequest(request.frame, request.answerBytes > 0);
    if (n != request.frame.size()) {
        r.status = ExchangeStatus::WriteFailed;
        r.written = address_.traits().writeFailedCode;
        deliverLater(std::move(r), std::move(done));
        return;
    }
    result_ = r;
    result_.answer.reserve(request.answerBytes);
    done_ = std::move(done);
    frameLeft_ = false;
    written_ = static_cast<int>(n);
    settleMs_ = request.settleMs;
    heldForNextLook_ = request.heldForNextLook;
    if (request.answerBytes > 0) {
        SensorTransport::AnswerWait wait;
        wait.requestBytes = written_;
        wait.answerBytes = request.answerBytes;
        wait.lookEarly = lookBehindOwed_;
        // A settled answer is watched by the settle time, a held one by the next request's look.
        wait.lookBehind = settleMs_ == 0 && !heldForNextLook_;
        transport_->awaitAnswer(wait);
    }
    lookBehindOwed_ = false;
    limit_.start(request.answerBytes > 0 ? static_cast<int>(std::ceil(request.limitSeconds * 1000.0))
                                         : request.writeLimitMs);
}

void SensorSession::onBytesWritten() {
    const SignalScope scope(inTransportSignal_);
    if (!done_ || frameLeft_ || transport_->io().bytesToWrite() > 0) return;
    frameLeft_ = true;
    result_.written = written_;
    if (result_.expected == 0) finish(ExchangeStatus::Complete);
}

void SensorSession::onReadyRead() {
    const SignalScope scope(inTransportSignal_);
    QIODevice& io = transport_->io();
    if (!done_ || result_.expected == 0) {
        // Nobody asked for these.
        const qint64 n = io.bytesAvailable();
        io.skip(n);
        stray_ += n;
        dropUnasked(n);
        return;
    }
    const int wanted = result_.expected - static_cast<int>(result_.answer.size());
    if (wanted > 0) {
        const QByteArray got = io.read(wanted);
        result_.answer += got;
        result_.received += static_cast<int>(got.size());
        if (result_.answer.size() < result_.expected) {
            transport_->expectBytes(result_.expected - static_cast<int>(result_.answer.size()));
            return;
        }
    }
    // The count is reached: anything behind it makes the answer too long.
    const qint64 surplus = io.bytesAvailable();
    if (surplus > 0) {
        takeSurplus(surplus);
        return;
    }
    if (settle_.isActive()) return;
    if (settleMs_ > 0) {
        // Any byte now is one too many: wake for the first.
        transport_->expectBytes(1);
        settle_.start(settleMs_);
    } else if (heldForNextLook_ && transport_->answerPaced()) {
        // The next exchange looks for what may follow.
        lookBehindOwed_ = true;
        finish(ExchangeStatus::Complete);
    } else if (transport_->byteRightBehind()) {
        // A byte right behind the answer makes it too long, also in a stream; the rest of what came
        // with it is found before the next request.
        const qint64 behind = transport_->discardPending();
        result_.received += static_cast<int>(std::min<qint64>(behind, 1 << 20));
        droppedBytes_ += static_cast<quint64>(behind);
        finish(ExchangeStatus::TooLong);
    } else {
        finish(ExchangeStatus::Complete);
    }
}

void SensorSession::onLookedEarly(qint64 stray) {
    const SignalScope scope(inTransportSignal_);
    if (!done_ || result_.expected == 0) return;
    if (stray > 0) {
        const qint64 before = static_cast<qint64>(result_.strayBefore) + stray;
        result_.strayBefore = static_cast<int>(std::min<qint64>(before, 1 << 30));
        qCInfo(log_).noquote() << QString::fromStdString(address_.label()) << ":" << stray
                               << "stray bytes dropped before an answer";
        dropUnasked(stray);
        if (flooded_) return;
    }
    emit lookedBeforeAnswer(result_.strayBefore);
}

void SensorSession::takeSurplus(qint64 surplus) {
    QIODevice& io = transport_->io();
    result_.received += static_cast<int>(std::min<qint64>(surplus, 1 << 20));
    io.skip(surplus);
    droppedBytes_ += static_cast<quint64>(surplus);
    finish(ExchangeStatus::TooLong);
}

void SensorSession::settle() {
    settle_.stop();
    if (!done_) return;
    const qint64 surplus = transport_->io().bytesAvailable();
    if (surplus > 0) {
        takeSurplus(surplus);
        return;
    }
    finish(ExchangeStatus::Complete);
}

void SensorSession::dropUnasked(qint64 count) {
    droppedBytes_ += static_cast<quint64>(count);
    if (flooded_ || count <= 0) return;
    if (!floodWindow_.isValid()) floodWindow_.start();
    const qint64 ms = floodWindow_.elapsed();
    if (ms >= 2 * kFloodWindowMs) {
        // A quiet window passed: whatever came before was a burst.
        floodedWindows_ = 0;
        floodWindowBytes_ = 0;
        floodWindow_.start();
    } else if (ms >= kFloodWindowMs) {
        floodedWindows_ = floodWindowBytes_ >= kFloodBytesPerWindow ? floodedWindows_ + 1 : 0;
        floodWindowBytes_ = 0;
        floodWindow_.start();
    }
    floodWindowBytes_ += count;
    if (floodedWindows_ >= kFloodWindows) cutOffFlood();
}

void SensorSession::cutOffFlood() {
    flooded_ = true;
    qCInfo(log_).noquote() << QString::fromStdString(address_.label()) << ": closed after" << droppedBytes_
                           << "bytes nobody asked for";
    // Reading stops now; the owner hears of the loss from the loop, never from inside a call.
    SensorTransport* t = transport_.get();
    t->close();
    setState(State::Lost);
    failWaiting(ExchangeStatus::Closed);
    QTimer::singleShot(0, this, [this, t] {
        if (t != transport_.get() || state_ != State::Lost) return;
        const SignalScope scope(inTransportSignal_);
        if (done_) finish(ExchangeStatus::Closed);
        if (t != transport_.get()) return;
        emit lost();
    });
}

void SensorSession::finish(ExchangeStatus status) {
    limit_.stop();
    settle_.stop();
    // Between exchanges every byte is read (and dropped) as it comes.
    if (transport_ && result_.expected > 0) transport_->expectBytes(1);
    if (status == ExchangeStatus::Complete && !frameLeft_) {
        // An answer can come before the write is confirmed: the frame did leave.
        frameLeft_ = true;
        result_.written = written_;
    }
    ExchangeResult r = std::move(result_);
    Done done = std::move(done_);
    done_ = nullptr;
    result_ = ExchangeResult{};
    r.status = status;
    r.seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    ++ended_[static_cast<int>(status)];
    emit exchangeEnded();
    startNext();
    if (done) done(r);
}
