// SPDX-License-Identifier: Apache-2.0
#include "bridge/sensorcommands.h"

#include "bridge/sensorlink.h"
#include "link/readtwice.h"

#include <QTimer>

// Runs reads and writes of one sensor's set as a chain of callbacks, one job at a time. submit
// refuses or queues a job and next starts it; a write goes through readFirst (skipped when there
// is no edit), sendTarget, readBack and, when storing, readBackEeprom. Each path ends in succeed
// or fail, both of which call finish, which reports, answers the caller and schedules next. The
// steps share job_, target_ and outcome_, so nothing may start a second job while running_ is set.
SensorCommands::SensorCommands(SensorLink& link, QObject* parent) : QObject(parent), link_(link) {}

// Gives the link back if a job is under way; callbacks of jobs that have not ended are never
// called.
SensorCommands::~SensorCommands() {
    if (running_) link_.holdForCommand(false);
}

void SensorCommands::read(CommandDone done) {
    Job job;
    job.done = std::move(done);
    submit(std::move(job));
}

void SensorCommands::readForChanges(CommandDone done) {
    Job job;
    job.publishSame = false;
    job.done = std::move(done);
    submit(std::move(job));
}

void SensorCommands::write(const CommandRequest& request, SetEdit edit, CommandDone done) {
    Job job;
    job.write = true;
    job.request = request;
    job.edit = std::move(edit);
    job.done = std::move(done);
    submit(std::move(job));
}

// Leaves edit empty, which is how next knows to send the target without reading first.
void SensorCommands::write(const CommandRequest& request, const ImageWords& target, CommandDone done) {
    Job job;
    job.write = true;
    job.request = request;
    job.target = target;
    job.done = std::move(done);
    submit(std::move(job));
}

void SensorCommands::refuse(const CommandRequest& request, const std::string& error) {
    report(request, ChangeReport::Result::Refused, error, {});
}

// A refusal calls done before submit returns, so callers must be ready for their callback at once.
// With one job running and 8 waiting, the next is refused as busy.
void SensorCommands::submit(Job job) {
    CommandOutcome refused;
    if (!link_.online()) {
        refused.error = "sensor " + link_.config().name + " is not online: " + link_.state();
        refused.failure = CommandFailure::NotOnline;
    } else if (running_ && queue_.size() >= kWaiting) {
        refused.error =
            "busy: " + std::to_string(kWaiting) + " commands wait for sensor " + link_.config().name;
        refused.failure = CommandFailure::Busy;
    }
    if (!refused.error.empty()) {
        if (job.write) report(job.request, ChangeReport::Result::Refused, refused.error, {});
        job.done(refused);
        return;
    }
    queue_.push_back(std::move(job));
    // Between two jobs running_ is still set, so a command submitted from a done callback only
    // queues here and next picks it up.
    if (!running_) next();
}

void SensorCommands::next() {
    if (queue_.empty()) {
        // The link is held across consecutive jobs and released only once the queue is empty.
        if (running_) link_.holdForCommand(false);
        running_ = false;
        return;
    }
    job_ = std::move(queue_.front());
    queue_.pop_front();
    outcome_ = {};
    if (!link_.online()) {
        // Went away while this one waited.
        if (!running_) running_ = true; // finish() releases
        return fail("sensor " + link_.config().name + " is not online: " + link_.state(),
                    CommandFailure::NotOnline);
    }
    if (!running_) link_.holdForCommand(true);
    running_ = true;
    if (job_.write && !job_.edit) {
        outcome_.before = link_.image();
        // Until the read-back, after equals before, so a write that fails on the way shows no
        // difference between them.
        outcome_.after = outcome_.before;
        target_ = job_.target;
        sendTarget();
        return;
    }
    readFirst();
}

// Takes a new generation for each step, so an answer that arrives after the job ended or moved on
// is dropped. doing is kept as a bare pointer until then and must be a string literal.
void SensorCommands::readSet(bool eeprom, const char* doing, std::function<void(const ImageWords&)> then) {
    const quint64 g = ++generation_;
    ReadImageTwice(link_.session(), eeprom,
                   [this, self = QPointer<SensorCommands>(this), g, doing,
                    then = std::move(then)](const ExchangeResult& r, const ImageWords& image) {
                       // self is tested first, since generation_ may be read only while the object
                       // exists.
                       if (!self || g != generation_) return;
                       if (!r.ok()) return fail(failure(doing, r), CommandFailure::Exchange);
                       then(image);
                   });
}

void SensorCommands::fail(std::string error, CommandFailure kind) {
    outcome_.error = std::move(error);
    outcome_.failure = kind;
    // What was never tried is refused; what went wrong on the way failed.
    const bool refused = kind == CommandFailure::Refused || kind == CommandFailure::NotOnline;
    finish(outcome_, refused ? ChangeReport::Result::Refused : ChangeReport::Result::Failed);
}

void SensorCommands::succeed() {
    outcome_.ok = true;
    finish(outcome_, ChangeReport::Result::Ok);
}

void SensorCommands::readFirst() {
    readSet(false, "reading the set", [this](const ImageWords& image) {
        outcome_.before = image;
        outcome_.after = image;
        // A plain read compares with the link's set, which is copied before commandImage hands the
        // link the new one.
        if (!job_.write) {
            // Against what the link held: a read tells a set changed past the bridge.
            outcome_.before = link_.image();
            outcome_.changes = DiffImages(outcome_.before, image);
            if (job_.publishSame || !outcome_.changes.empty()) link_.commandImage(image);
            return succeed();
        }
        // The edit starts from a full copy of the set, so it need only change the words it is
        // asked to.
        target_ = image;
        std::string error;
        if (!job_.edit(image, target_, error)) return fail(error, CommandFailure::Refused);
        sendTarget();
    });
}

void SensorCommands::sendTarget() {
    const quint64 g = ++generation_;
    ImageWrite w;
    // The write goes on after this function returns and uses these buffers by pointer, which is
    // why they are members; neither may change until the callback.
    w.frame = frame_.data();
    w.image = target_.data();
    w.store = job_.request.store;
    WriteImage(link_.session(), w,
               [this, self = QPointer<SensorCommands>(this), g](const ExchangeResult& last, int written) {
                   if (!self || g != generation_) return;
                   if (!last.ok()) {
                       const int frames = static_cast<int>(kTeachRows) + 1 + (job_.request.store ? 1 : 0);
                       return fail(failure("writing the set", last) + " after " + std::to_string(written) +
                                       " of " + std::to_string(frames) + " frames",
                                   CommandFailure::Exchange);
                   }
                   // With this as context the timer dies with the object, and the generation test
                   // drops it if the job has ended.
                   QTimer::singleShot(kAfterSendMs, this, [this, g] {
                       if (g == generation_) readBack();
                   });
               });
}

namespace {

// hue3ctl send's words for a set the sensor did not take whole.
std::string NotTaken(const char* memory, const std::vector<WordDifference>& d) {
    return std::string("the sensor did not take every word (") + memory + "): " + d.front().name + " sent " +
           std::to_string(d.front().a) + ", read back " + std::to_string(d.front().b) + " (" +
           std::to_string(d.size()) + " of " + std::to_string(kImageWords) + " words differ)";
}

} // namespace

void SensorCommands::readBack() {
    readSet(false, "reading back the set", [this](const ImageWords& image) {
        outcome_.after = image;
        outcome_.changes = DiffImages(outcome_.before, image);
        // Handed over before the comparison, so the link gets what the sensor really holds even
        // when some words were not taken.
        link_.commandImage(image);
        if (const auto d = DiffImages(target_, image); !d.empty())
            return fail(NotTaken("RAM", d), CommandFailure::NotTaken);
        if (job_.request.store) return readBackEeprom();
        succeed();
    });
}

// Only checks the stored copy: after and changes stay as the RAM read-back set them, and the link
// is not given this image.
void SensorCommands::readBackEeprom() {
    readSet(true, "reading back the EEPROM set", [this](const ImageWords& image) {
        if (const auto d = DiffImages(target_, image); !d.empty())
            return fail(NotTaken("EEPROM", d), CommandFailure::NotTaken);
        succeed();
    });
}

std::string SensorCommands::failure(const std::string& step, const ExchangeResult& r) const {
    return step + ": " + ExchangeStatusText(r.status);
}

void SensorCommands::finish(CommandOutcome outcome, ChangeReport::Result result) {
    ++generation_;
    // Moved out and cleared before done runs, so the callback can submit new commands without
    // touching the job that is ending. running_ stays set until next finds the queue empty.
    Job job = std::move(job_);
    job_ = {};
    if (job.write) report(job.request, result, outcome.error, outcome.changes);
    job.done(outcome);
    // Done from a callback of the session: the next starts from the loop, after the session ended
    // this exchange.
    QTimer::singleShot(0, this, &SensorCommands::next);
}

void SensorCommands::report(const CommandRequest& request, ChangeReport::Result result,
                            const std::string& error, const std::vector<WordDifference>& changes) {
    ChangeReport r;
    r.sensor = link_.config().name;
    r.by = request.by;
    r.what = request.what;
    r.changes = changes;
    r.result = result;
    r.error = error;
    // A write that reached the sensor changed what it holds even when it failed half way.
    r.deliberate = request.deliberate && result != ChangeReport::Result::Refused;
    emit reported(r);
}
