// SPDX-License-Identifier: Apache-2.0
#include "bridge/sensorlink.h"

#include "bridge/bridgelog.h"
#include "bridge/payloads.h"
#include "link/readtwice.h"
#include "link/sensorwords.h"

#include <QPointer>

// Wires the parts so that a lost line or a failed exchange ends in fail(), which plans the next
// try. session_ is declared before poller_ and relay_, so it exists when they are given it.
SensorLink::SensorLink(const SensorConfig& config, QObject* parent)
    : QObject(parent), config_(config), session_(this), poller_(session_, kPollPauseMs, this),
      relay_(session_, this) {
    // Others may share the line with the poller (a client whose frames are passed on): their exchanges
    // take turns with its frames.
    session_.setQueueing(true);
    // Fires once per failure, so an active timer means that a try is already pending; fail()
    // relies on this.
    retry_.setSingleShot(true);
    connect(&retry_, &QTimer::timeout, this, [this] {
        ++reconnects_;
        connectNow();
    });
    connect(&session_, &SensorSession::opened, this, &SensorLink::onOpened);
    connect(&session_, &SensorSession::lost, this, [this] { fail("closed", "the line went away"); });
    connect(&poller_, &SensorPoller::frame, this, &SensorLink::frame);
    connect(&relay_, &EngineeringRelay::frame, this, &SensorLink::frame);
    connect(&relay_, &EngineeringRelay::holdChanged, this, [this](bool holding) {
        if (holding)
            poller_.stop();
        else
            pollUnlessHeld();
    });
    connect(&relay_, &EngineeringRelay::wrote, this, [this](const std::string& by) { changedBy_ = by; });
    connect(&relay_, &EngineeringRelay::readBack, this, &SensorLink::takeImage);
    connect(&relay_, &EngineeringRelay::failed, this, [this](const ExchangeResult& r) {
        fail(r.status == ExchangeStatus::Closed ? "closed" : "no answer",
             std::string("engineering client's request: ") + ExchangeStatusText(r.status));
    });
    connect(&poller_, &SensorPoller::failed, this, [this](const ExchangeResult& r) {
        fail(r.status == ExchangeStatus::Closed || r.status == ExchangeStatus::NotOpen ? "closed"
                                                                                       : "no answer",
             std::string("data frame: ") + ExchangeStatusText(r.status));
    });
}

void SensorLink::start() {
    stopped_ = false;
    BridgeLog("sensor " + config_.name + " (" + config_.address.label() + "): connecting");
    connectNow();
}

// stopped_ goes first: fail() and onOpened then return early, so nothing met while closing can
// plan a retry. The new attempt number makes answers still under way stale.
void SensorLink::stop() {
    stopped_ = true;
    ++attempt_;
    online_ = false;
    retry_.stop();
    poller_.stop();
    relay_.reset();
    session_.close();
    setState("closed", "stopped");
}

void SensorLink::connectNow() {
    if (stopped_) return;
    ++attempt_;
    session_.open(config_.address, 5000);
}

// Works in a fixed order: version, parameter set, then online and polling. A failure at any step
// goes to fail() and ends the attempt.
void SensorLink::onOpened(int code) {
    if (stopped_) return;
    if (code != 0) {
        const bool timeout = code == config_.address.traits().openTimeoutCode;
        fail(timeout ? "no answer" : "closed",
             std::string("cannot open the line: ") + config_.address.errorText(code));
        return;
    }
    // Copied into the callbacks: fail(), stop() and connectNow() each raise attempt_, so an answer
    // to an older attempt is dropped. self is tested first, because the link, and attempt_ with
    // it, may be gone by then.
    const quint64 attempt = attempt_;
    ReadVersionTwice(session_, [this, self = QPointer<SensorLink>(this),
                                attempt](const ExchangeResult& r, const std::string& version) {
        if (!self || attempt != attempt_) return;
        if (!r.ok()) {
            fail(r.status == ExchangeStatus::Closed ? "closed" : "no answer",
                 std::string("version: ") + ExchangeStatusText(r.status));
            return;
        }
        version_ = version;
        while (!version_.empty() && version_.back() == ' ')
            version_.pop_back();
        ReadImageTwice(session_, false,
                       [this, self, attempt](const ExchangeResult& r2, const ImageWords& image) {
                           if (!self || attempt != attempt_) return;
                           if (!r2.ok()) {
                               fail(r2.status == ExchangeStatus::Closed ? "closed" : "no answer",
                                    std::string("parameter set: ") + ExchangeStatusText(r2.status));
                               return;
                           }
                           // Taken before the state changes, so that listeners of stateChanged
                           // find the new image, and online() already true.
                           takeImage(image);
                           // Reset only after both reads succeeded: a sensor whose line opens but
                           // which does not answer keeps its growing pause.
                           retryMs_ = 0;
                           online_ = true;
                           setState(engineering_ ? "engineering" : "online");
                           pollUnlessHeld();
                       });
    });
}

void SensorLink::fail(const std::string& state, const std::string& why) {
    if (stopped_ || retry_.isActive()) return; // one failure per attempt (lost() and the exchange)
    ++attempt_;
    online_ = false;
    poller_.stop();
    relay_.reset();
    session_.close();
    // From 500 ms the pause doubles to 1000, 2000, 4000, 8000 and 16000; the next, 32000, is cut
    // to 30000. 0 means no failure since the last success.
    retryMs_ = retryMs_ ? std::min(retryMs_ * 2, kMaxRetryMs) : kFirstRetryMs;
    // An outage keeps the state and the time of its first failure until the sensor is back: a PLC
    // reading the state and a subscriber of the retained one see the outage, not each retry.
    if (state_ == "online" || state_ == "connecting")
        setState(state, why + "; next try in " + std::to_string(retryMs_) + " ms");
    retry_.start(retryMs_);
}

// An unchanged state returns early, so since_ keeps the time the state began, and neither the log
// line nor stateChanged is repeated.
void SensorLink::setState(const std::string& state, const std::string& why) {
    if (state == state_) return;
    state_ = state;
    since_ = QDateTime::currentDateTimeUtc();
    std::string line = "sensor " + config_.name + " (" + config_.address.label() + "): " + state;
    const bool up = state == "online" || state == "engineering";
    if (up) line += " (" + version_ + ")";
    if (!why.empty() && !up) line += " (" + why + ")";
    // A sensor lost is worth a look; one stopped on purpose, back online or in engineering is news only.
    const bool lost = !up && state != "connecting" && why != "stopped";
    BridgeLog(line, lost ? LogPriority::Warning : LogPriority::Info);
    emit stateChanged();
}

void SensorLink::relay(const QByteArray& frame, const std::string& by, SensorSession::Owner owner,
                       SensorSession::Done done) {
    relay_.relay(frame, by, owner, std::move(done));
}

// While offline only the flag is kept; onOpened reads it when the sensor comes online.
void SensorLink::setEngineering(bool on) {
    engineering_ = on;
    if (online_) setState(on ? "engineering" : "online");
}

// The end of either hold comes through here, so finishing a command does not restart polling while
// the relay still holds the line, nor the reverse.
void SensorLink::pollUnlessHeld() {
    if (online_ && !relay_.holding() && !commandHeld_) poller_.start();
}

void SensorLink::holdForCommand(bool on) {
    commandHeld_ = on;
    if (on)
        poller_.stop();
    else
        pollUnlessHeld();
}

// Leaves changedBy_ alone, so a later takeImage compares against this set and the command's own
// change is not put down to the engineering client.
void SensorLink::commandImage(const ImageWords& image) {
    // An engineering client's writes still to be read back keep their own comparison: only the set
    // is taken, not who changed it.
    image_ = image;
    hasImage_ = true;
    si_ = ImageView(image.data()).mode() == CalcMode::SI;
    emit paramsRead(image);
}

// Emits paramsRead for every set, but paramsChanged only if an earlier set exists, a client's
// write is pending and the words differ.
void SensorLink::takeImage(const ImageWords& image) {
    const ImageWords before = image_;
    const bool compare = hasImage_ && !changedBy_.empty();
    image_ = image;
    hasImage_ = true;
    si_ = ImageView(image.data()).mode() == CalcMode::SI;
    emit paramsRead(image);
    if (!compare) return;
    // Clears the name even when the sets are equal, so a later read is not put down to a write
    // already accounted for.
    const std::string by = std::exchange(changedBy_, {});
    if (before != image) emit paramsChanged(before, image, by);
}
