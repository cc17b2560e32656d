// SPDX-License-Identifier: Apache-2.0
// What the plant asks of one sensor's parameter set (read it, write a new one), carried out on the
// sensor's own session one command at a time while its polling pauses. Up to kWaiting more wait their
// turn; beyond that a command is refused as busy, and a command to a sensor that is not online fails
// at once with the sensor's state.
//
// A write reads the set, builds the target from it, sends it (RAM, and EEPROM when storing), reads it
// back after the sensor's pause and compares, as hue3ctl send does: a word the sensor did not take is
// an error naming it. Whether the EEPROM may be written is for the caller's path to decide. Every
// write, refused, failed or done, is reported once through reported(), the one way a change reaches
// the outputs and the audit trail.
#pragma once

#include "bridge/changereport.h"
#include "link/sensortransactions.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class SensorLink;

// What kind of failure an outcome is, for a path that answers with a code (a Modbus register).
enum class CommandFailure { None, NotOnline, Busy, Refused, Exchange, NotTaken };

struct CommandOutcome {
    bool ok = false;
    std::string error;
    CommandFailure failure = CommandFailure::None;
    ImageWords before{};                 // as read first (a read: the set the link held before it)
    ImageWords after{};                  // as read back (a read: the set read)
    std::vector<WordDifference> changes; // before -> after
};
using CommandDone = std::function<void(const CommandOutcome&)>;

// Who asks what of the sensor.
struct CommandRequest {
    std::string by;         // "mqtt CLIENT", "modbus HOST", "storage", ...
    std::string what;       // "set params", "recipe 3", ...
    bool store = false;     // the EEPROM too
    bool deliberate = true; // see ChangeReport::deliberate
};

// Builds the set to write from the set read; false with the reason refuses the command before
// anything is sent.
using SetEdit = std::function<bool(const ImageWords& current, ImageWords& target, std::string& error)>;

class SensorCommands : public QObject {
    Q_OBJECT
public:
    static constexpr std::size_t kWaiting = 8;
    static constexpr int kAfterSendMs = 500; // the sensor takes a sent set before it answers again

    explicit SensorCommands(SensorLink& link, QObject* parent = nullptr);
    ~SensorCommands() override;

    // Reads the RAM set; the link publishes it. Not reported: nothing changed.
    void read(CommandDone done);
    // The same, but the link publishes the set only when it differs from the one it held: a check
    // that found nothing new sends nothing to the plant.
    void readForChanges(CommandDone done);
    // Reads the set, edits it, writes it and reads it back.
    void write(const CommandRequest& request, SetEdit edit, CommandDone done);
    // Writes target as it stands. The set is not read first (a recipe switch waits for no more than
    // its frames, the pause and the read-back): before is the set the link read last.
    void write(const CommandRequest& request, const ImageWords& target, CommandDone done);
    // A write refused by the caller's path before it reached the engine (bad request, access): told
    // as every other refusal is.
    void refuse(const CommandRequest& request, const std::string& error);
    // A change another path made or found (the engineering port, data storage, a set changed from
    // outside): told the same way.
    void report(const ChangeReport& report) { emit reported(report); }

    bool running() const { return running_; }
    std::size_t waiting() const { return queue_.size(); }

signals:
    void reported(const ChangeReport& report);

private:
    struct Job {
        bool write = false;
        bool publishSame = true; // a read: the link publishes the set even when nothing changed
        CommandRequest request;
        SetEdit edit; // null: target as it stands
        ImageWords target{};
        CommandDone done;
    };

    void submit(Job job);
    void next();
    // Reads the set from RAM or EEPROM for the running job; a failure ends it with what it was doing.
    void readSet(bool eeprom, const char* doing, std::function<void(const ImageWords&)> then);
    // End the running job: failed (reported as refused when it was never tried), or done.
    void fail(std::string error, CommandFailure kind);
    void succeed();
    void readFirst();
    void sendTarget();
    void readBack();
    void readBackEeprom();
    // Ends the running job; a write is reported.
    void finish(CommandOutcome outcome, ChangeReport::Result result);
    std::string failure(const std::string& step, const ExchangeResult& r) const;
    void report(const CommandRequest& request, ChangeReport::Result result, const std::string& error,
                const std::vector<WordDifference>& changes);

    SensorLink& link_;
    std::deque<Job> queue_;
    bool running_ = false;
    Job job_;
    CommandOutcome outcome_;
    ImageWords target_{};
    std::array<unsigned char, kFrameBytes> frame_{};
    quint64 generation_ = 0; // a job's answers after it ended are stale
};
