// SPDX-License-Identifier: Apache-2.0
// One sensor as the bridge sees it: its own session, connected, asked for its version and parameter
// set, then polled at the GO pace. A sensor that stops answering is closed and tried again after a
// pause that grows up to 30 s; the others in the same loop never wait for it.
#pragma once

#include "bridge/bridgeconfig.h"
#include "bridge/engineeringrelay.h"
#include "link/sensorpoller.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <string>

class SensorLink : public QObject {
    Q_OBJECT
public:
    static constexpr int kPollPauseMs = 50; // the operator program's GO pace
    static constexpr int kFirstRetryMs = 500;
    static constexpr int kMaxRetryMs = 30000;
    // Every state() there is, for readers that list them all.
    static constexpr const char* kStates[] = {"connecting", "online", "engineering", "no answer", "closed"};

    explicit SensorLink(const SensorConfig& config, QObject* parent = nullptr);

    void start();
    // Stops polling and closes the line; state() becomes "closed".
    void stop();

    const SensorConfig& config() const { return config_; }
    // "connecting" (before the first success only), "online", "engineering" (online, with an
    // engineering client), "no answer" or "closed" (from the first failure of an outage until the
    // sensor is online again, whatever the retries meet).
    const std::string& state() const { return state_; }
    const std::string& version() const { return version_; }
    const QDateTime& since() const { return since_; }
    bool si() const { return si_; }
    // The parameter set as last read (on connecting, after an engineering client's writes).
    const ImageWords& image() const { return image_; }

    // An engineering client's request (see EngineeringRelay::relay).
    void relay(const QByteArray& frame, const std::string& by, SensorSession::Owner owner,
               SensorSession::Done done);
    // Ends owner's requests that still wait for their turn.
    void cancelRelay(SensorSession::Owner owner) { session_.cancel(owner); }
    // An engineering client connected (true) or left.
    void setEngineering(bool on);
    // Tries again after a failure, so far.
    quint64 reconnects() const { return reconnects_; }
    const SensorSession& session() const { return session_; }

    // Online (or in engineering): the session answers.
    bool online() const { return online_; }
    // For the commands (bridge/sensorcommands.h), which run on the sensor's own session.
    SensorSession& session() { return session_; }
    // A command runs: no polling until it is over.
    void holdForCommand(bool on);
    // A command read the set (or wrote it and read it back): the link's set, published.
    void commandImage(const ImageWords& image);

signals:
    void stateChanged();
    void paramsRead(const ImageWords& image);
    // An engineering client's writes, read back, changed the parameter set.
    void paramsChanged(const ImageWords& before, const ImageWords& after, const std::string& by);
    void frame(const DataWords& words);

private:
    void connectNow();
    void onOpened(int code);
    void fail(const std::string& state, const std::string& why);
    void setState(const std::string& state, const std::string& why = {});
    void takeImage(const ImageWords& image);
    void pollUnlessHeld();

    SensorConfig config_;
    SensorSession session_;
    SensorPoller poller_;
    EngineeringRelay relay_;
    QTimer retry_;
    int retryMs_ = 0;
    quint64 attempt_ = 0; // answers of an abandoned attempt are stale
    bool stopped_ = true;
    std::string state_ = "connecting";
    std::string version_;
    QDateTime since_ = QDateTime::currentDateTimeUtc();
    bool si_ = false;
    bool online_ = false;
    bool engineering_ = false;
    bool commandHeld_ = false;
    ImageWords image_{};
    bool hasImage_ = false;
    std::string changedBy_; // an engineering client wrote, nothing read back yet
    quint64 reconnects_ = 0;
};
