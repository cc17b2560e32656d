// SPDX-License-Identifier: Apache-2.0
#include "ctl/ctlrun.h"

#include "ctl/ctlformat.h"
#include "ctl/imagefile.h"
#include "ctl/interrupt.h"
#include "ctl/sensorlist.h"
#include "ctl/separationreport.h"
#include "link/imagewords.h"
#include "link/readtwice.h"
#include "link/sensorpoller.h"
#include "link/sensortransactions.h"
#include "rte/core/fileutil.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace ctl {

namespace {

// Serves both as the limit for open() and as the figure OpenFailure() is given for its message, so
// the two cannot drift apart.
constexpr int kConnectTimeoutMs = 5000;
// The operator program gives the sensor this long to take a set before the next command.
constexpr int kAfterSendMs = 500;
// GO's pause between two frames.
constexpr int kPollPauseMs = 50;

// How one sensor's job ended. Codes 0 and 1 are results and are shown with detail; codes above 1
// are failures and are shown with error. The printing code relies on this split by comparing
// against kExitDifferent.
struct Outcome {
    int code = kExitOk;
    std::string error;  // what happened, when code is not 0 (one line)
    std::string detail; // the summary's text on success
    QJsonObject json;   // the command's own fields
};

// One side of diff: a parameter file or the sensor.
struct Operand {
    // When set, image stays zeroed until runDiff() has read the sensor; otherwise planFor() fills
    // it from the file.
    bool sensor = false;
    std::string label; // the file's path, or "sensor"
    ImageWords image{};
};

// What a sensor's job does, with every file read before the sensor is asked anything.
struct Plan {
    std::string file; // get: where the image goes; send: where it came from
    ImageWords image{};
    // Index 0 is "a" and index 1 is "b" in the output, in the order of the command line.
    Operand operands[2];
    int code = kExitOk; // a file problem: the sensor is not contacted
    std::string error;
};

std::string MemoryName(bool eeprom) {
    return eeprom ? "EEPROM" : "RAM";
}

// False when the text did not leave whole (a full disk, a reader that went away); errno says why.
bool Print(std::FILE* to, const std::string& text) {
    // Cleared first so that WriteError() cannot pick up a value left by some earlier, unrelated
    // call.
    errno = 0;
    const bool whole = std::fwrite(text.data(), 1, text.size(), to) == text.size();
    // The flush comes first in the condition so that it runs even after a short write. Without it,
    // text could sit in the buffer and a full disk would go unnoticed until after the exit code
    // was chosen.
    return std::fflush(to) == 0 && whole;
}

// Only 1 takes the singular: "0 frames", "1 frame", "2 frames".
std::string Frames(quint64 n) {
    return std::to_string(n) + (n == 1 ? " frame" : " frames");
}

// Call it directly after a failed Print(), before anything else can change errno. The fallback
// covers a failure that left errno at 0, so the result can also serve as Runner's "output has
// failed" mark, which must not be empty.
std::string WriteError() {
    return errno ? std::strerror(errno) : "a write error";
}

// Output nobody took ends the command with one line and exit code 5, whatever else went right.
int OutputFailed(const std::string& why, const std::string& after, int worst) {
    Print(stderr, "hue3ctl: standard output cannot be written (" + why + ")" + after + "\n");
    // kExitFile is the highest exit code, so it wins over whatever the sensors returned: a worst
    // of 1 becomes 5.
    return std::max(worst, static_cast<int>(kExitFile));
}

class Runner;

// One sensor's run through the command. start() opens the session, onOpened() picks the run
// method, and that method's callbacks end in finish() or fail(). Both report to Runner::finished()
// once, guarded by done_, because a line loss, Ctrl-C, an output failure and a late callback can
// all try to end the same job. Callbacks hold a bare this, so the job must outlive its exchanges
// and its file worker; Runner keeps every job until it is itself destroyed.
class SensorJob : public QObject {
public:
    SensorJob(Runner& runner, const CtlOptions& options, SensorEntry entry, Plan plan, QThreadPool* writers)
        : runner_(runner), options_(options), entry_(std::move(entry)), plan_(std::move(plan)),
          writers_(writers) {}

    void start();
    // frames: Ctrl-C; the job ends with what it has.
    void stop();
    // send: Ctrl-C; the job ends saying how far the image got.
    void interrupt();
    // A frame's line reached the output.
    void framePrinted() { ++printed_; }

    const SensorEntry& entry() const { return entry_; }
    const Outcome& outcome() const { return outcome_; }
    bool done() const { return done_; }
    // The frames that reached the output, not those received.
    quint64 frames() const { return printed_; }
    const std::vector<WordDifference>& differences() const { return differences_; }
    const Plan& plan() const { return plan_; }
    const SeparationReport& separation() const { return separation_; }

private:
    void onOpened(int code);
    void runVersion();
    void runGet();
    void runSend();
    void readBack();
    void runDiff();
    void compare();
    void runFrames();
    void runSeparation();
    void fail(int code, const std::string& what);
    void finish();

    Runner& runner_;
    // A reference, like runner_: the options given to RunCtl() must stay alive until the run is
    // over.
    const CtlOptions& options_;
    SensorEntry entry_;
    Plan plan_;
    // Declared before poller_, which is built on it, so that the poller is destroyed first.
    SensorSession session_;
    // Runner's pool, shared by all jobs and not owned here.
    QThreadPool* writers_;
    // Null except for the frames command once the line is open. finish() uses that to tell a job
    // that polled from one that never got so far.
    std::unique_ptr<SensorPoller> poller_;
    // The buffer WriteImage() is pointed at. It is a member because the exchange goes on after
    // runSend() has returned.
    std::array<unsigned char, kFrameBytes> frame_{};
    std::vector<WordDifference> differences_;
    SeparationReport separation_;
    Outcome outcome_;
    // Set once the session has been asked to open. It stays false after a file problem, and
    // finish() then leaves the session alone.
    bool started_ = false;
    // Set once, by finish(), and never cleared. Whatever arrives afterwards must check it or go
    // through fail() or finish(), which do.
    bool done_ = false;
    quint64 printed_ = 0;
    int framesWritten_ = 0; // send: the image's frames that have left whole
};

// Runs one job per sensor in a single event loop and owns all the output. run() reads the files,
// starts the jobs and waits until remaining_ falls to 0. Jobs call back through frame() for each
// data frame and finished() at their end. Everything for standard output passes through out(),
// whose first failure is kept in outputError_ and stops all jobs; the exit code is then settled at
// the end of run().
class Runner {
public:
    Runner(const CtlOptions& options, std::vector<SensorEntry> sensors, bool list)
        : options_(options), sensors_(std::move(sensors)), list_(list) {
        for (const SensorEntry& e : sensors_) {
            nameWidth_ = std::max(nameWidth_, e.name.size());
            labelWidth_ = std::max(labelWidth_, e.label.size());
        }
        if (list_) nameWidth_ = std::max<std::size_t>(nameWidth_, 6); // the frames header's "SENSOR"
    }

    int run();
    void frame(SensorJob& job, const DataWords& words);
    void finished(const SensorJob& job);

private:
    Plan planFor(const SensorEntry& entry) const;
    std::string fileFor(const std::string& operand, const SensorEntry& entry) const;
    std::string who(const SensorEntry& entry) const;
    QJsonObject jsonOf(const SensorJob& job) const;
    std::string summaryOf(const SensorJob& job) const;
    void printSingle(const SensorJob& job);
    // Standard output: a text that does not leave whole stops every sensor; run() says it once.
    bool out(const std::string& text);
    int outputFailed(int worst);

    const CtlOptions& options_;
    std::vector<SensorEntry> sensors_;
    // True for --sensors or --config, even when the list names just one sensor. It decides the
    // layout: sensor names, summary lines and one JSON document for all.
    bool list_;
    std::size_t nameWidth_ = 0;
    std::size_t labelWidth_ = 0;
    std::vector<std::unique_ptr<SensorJob>> jobs_;
    // Jobs that have not yet reported to finished(); the loop ends when it reaches 0.
    std::size_t remaining_ = 0;
    std::string frameSummaries_;
    std::string outputError_; // why standard output took no more
    // Frame lines written for all sensors together, whereas each job counts its own.
    quint64 framesOut_ = 0;
    // Declared after jobs_ and so destroyed before them. The pool's destructor waits for running
    // workers, which hold pointers to the jobs; in the opposite order a slow file write could
    // outlive its job.
    QThreadPool writers_;
    QEventLoop loop_;
};

// ---------------------------------------------------------------------------------------------

void SensorJob::start() {
    // An unreadable file ends the job here, before the line is opened, so the sensor sees no
    // traffic. finished() is then called from within start(), before the event loop runs.
    if (plan_.code != kExitOk) {
        fail(plan_.code, plan_.error);
        return;
    }
    started_ = true;
    connect(&session_, &SensorSession::opened, this, &SensorJob::onOpened);
    connect(&session_, &SensorSession::lost, this, [this] {
        // A loss during an exchange is that exchange's to report; one in a pause is reported here.
        if (done_ || session_.busy()) return;
        std::string when;
        if (options_.command == Command::Send) when = " after the image was written, before the read-back";
        if (options_.command == Command::Frames) when = " after " + Frames(frames());
        fail(kExitLine, ExchangeStatusText(ExchangeStatus::Closed) + when);
    });
    session_.open(entry_.address, kConnectTimeoutMs);
}

void SensorJob::onOpened(int code) {
    // The job may have been stopped while the connection was still being made; it must not begin
    // an exchange after it has reported.
    if (done_) return;
    if (code != 0) {
        fail(kExitLine, OpenFailure(code, entry_.address, kConnectTimeoutMs));
        return;
    }
    switch (options_.command) {
    case Command::Version:
        runVersion();
        break;
    case Command::Get:
        runGet();
        break;
    case Command::Send:
        runSend();
        break;
    case Command::Diff:
        runDiff();
        break;
    case Command::Frames:
        runFrames();
        break;
    case Command::Separation:
        runSeparation();
        break;
    case Command::None:
        finish();
        break;
    }
}

void SensorJob::runVersion() {
    ReadVersionTwice(session_, [this](const ExchangeResult& r, const std::string& version) {
        if (!r.ok()) return fail(kExitLine, "version request: " + ExchangeFailure(r, entry_.address));
        // The sensor pads its text with blanks to 48 bytes.
        std::string text = version;
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        outcome_.detail = text;
        outcome_.json["version"] = Q(text);
        finish();
    });
}

void SensorJob::runGet() {
    const bool eeprom = options_.eeprom;
    outcome_.json["memory"] = Q(MemoryName(eeprom));
    outcome_.json["file"] = Q(plan_.file);
    ReadImageTwice(session_, eeprom, [this, eeprom](const ExchangeResult& r, const ImageWords& image) {
        if (!r.ok())
            return fail(kExitLine, "reading the " + MemoryName(eeprom) +
                                       " image: " + ExchangeFailure(r, entry_.address));
        // The file is written on a worker: a slow disk must not hold up the other sensors' exchanges,
        // which run against their time limits in this loop.
        writers_->start([this, eeprom, image, file = plan_.file] {
            // The worker touches only its captured copies. The job's own members belong to the
            // event loop's thread and have no lock.
            std::string error;
            const bool ok = SaveImageFile(file, image, error);
            // Queued onto the job's thread, since fail() and finish() change the outcome, close
            // the session and print, none of which may happen on the worker.
            QMetaObject::invokeMethod(
                this,
                [this, ok, error, eeprom] {
                    if (!ok) return fail(kExitFile, error);
                    outcome_.detail = MemoryName(eeprom) + " image written to " + plan_.file;
                    finish();
                },
                Qt::QueuedConnection);
        });
    });
}

void SensorJob::runSend() {
    const bool eeprom = options_.eeprom;
    outcome_.json["memory"] = Q(MemoryName(eeprom));
    outcome_.json["file"] = Q(plan_.file);
    // The frames WriteImage() is expected to send: one more than kTeachRows, and a further one
    // when the image is also stored in EEPROM. interrupt() works out the same total and must be
    // changed along with this.
    const int frameCount = static_cast<int>(kTeachRows) + 1 + (eeprom ? 1 : 0);
    ImageWrite write;
    // These are pointers into the job's own members, not locals, so they stay valid while the
    // frames go out.
    write.frame = frame_.data();
    write.image = plan_.image.data();
    write.store = eeprom;
    // Counted frame by frame because interrupt() needs the figure halfway, while the callback
    // below gets its total only when the writing has ended.
    write.frameWritten = [this](uint16_t, uint16_t) { ++framesWritten_; };
    WriteImage(session_, write, [this, frameCount](const ExchangeResult& last, int written) {
        // Recorded before the result is checked, so that the JSON of a failed send also says how
        // far it got.
        outcome_.json["frames_written"] = written;
        if (!last.ok())
            return fail(kExitLine, "writing the image: " + ExchangeFailure(last, entry_.address) + " after " +
                                       std::to_string(written) + " of " + std::to_string(frameCount) +
                                       " frames");
        QTimer::singleShot(kAfterSendMs, this, &SensorJob::readBack);
    });
}

void SensorJob::readBack() {
    const bool eeprom = options_.eeprom;
    ReadImageTwice(session_, eeprom, [this, eeprom](const ExchangeResult& r, const ImageWords& image) {
        if (!r.ok())
            return fail(kExitLine, "reading back the " + MemoryName(eeprom) +
                                       " image: " + ExchangeFailure(r, entry_.address));
        // The sent image is the first argument, so in each difference a is the sent word and b the
        // word read back.
        differences_ = DiffImages(plan_.image, image);
        outcome_.json["read_back"] = differences_.empty() ? "equal" : "differs";
        if (!differences_.empty()) {
            outcome_.json["differences"] = DifferencesJson(differences_, "sent", "read");
            const WordDifference& d = differences_.front();
            // The line names the first differing word in full and only counts the rest; the JSON
            // field set above lists them all.
            return fail(kExitReadBack, "the sensor did not take every word: " + d.name + " sent " +
                                           std::to_string(d.a) + ", read back " + std::to_string(d.b) + " (" +
                                           std::to_string(differences_.size()) + " of " +
                                           std::to_string(kImageWords) + " words differ)");
        }
        outcome_.detail = plan_.file + " sent to " + MemoryName(eeprom) + ", read back equal";
        finish();
    });
}

void SensorJob::runDiff() {
    const bool eeprom = options_.eeprom;
    ReadImageTwice(session_, eeprom, [this, eeprom](const ExchangeResult& r, const ImageWords& image) {
        if (!r.ok())
            return fail(kExitLine, "reading the " + MemoryName(eeprom) +
                                       " image: " + ExchangeFailure(r, entry_.address));
        // One read serves every operand that stands for the sensor; file operands keep what
        // planFor() loaded.
        for (Operand& o : plan_.operands)
            if (o.sensor) o.image = image;
        compare();
    });
}

// Expects both operand images to be filled. A difference is a result, not a failure, so the code
// is set directly and finish() is called rather than fail(), which would file the text as an
// error.
void SensorJob::compare() {
    differences_ = DiffImages(plan_.operands[0].image, plan_.operands[1].image);
    outcome_.json["a"] = Q(plan_.operands[0].label);
    outcome_.json["b"] = Q(plan_.operands[1].label);
    outcome_.json["differences"] = DifferencesJson(differences_, "a", "b");
    if (differences_.empty()) {
        outcome_.detail = "no differences";
    } else {
        outcome_.code = kExitDifferent;
        outcome_.detail = std::to_string(differences_.size()) +
                          (differences_.size() == 1 ? " difference:" : " differences:");
        for (const WordDifference& d : differences_)
            outcome_.detail += " " + d.name + " " + std::to_string(d.a) + "/" + std::to_string(d.b) + ",";
        // Removes the comma after the last item. With two words differing the text reads "2
        // differences: X 10/12, Y 3/4", each pair being a/b. The list is not empty in this branch,
        // so there is a comma to remove.
        outcome_.detail.pop_back();
    }
    finish();
}

void SensorJob::runFrames() {
    poller_ = std::make_unique<SensorPoller>(session_, kPollPauseMs);
    connect(poller_.get(), &SensorPoller::frame, this, [this](const DataWords& words) {
        runner_.frame(*this, words);
        // The frame is handed to the output before the count is checked, so with a count of 3 the
        // third line is still printed. If that output failed, the job has already been stopped and
        // this stop() returns at once.
        if (options_.count > 0 && poller_->frames() >= static_cast<quint64>(options_.count)) stop();
    });
    connect(poller_.get(), &SensorPoller::failed, this, [this](const ExchangeResult& r) {
        // The failing frame is the one after those received: after 12 good frames the message
        // speaks of data frame 13.
        fail(kExitLine, "data frame " + std::to_string(poller_->frames() + 1) + ": " +
                            ExchangeFailure(r, entry_.address));
    });
    poller_->start(ORDER_DATA);
}

void SensorJob::runSeparation() {
    const bool eeprom = options_.eeprom;
    ReadImageTwice(session_, eeprom, [this, eeprom](const ExchangeResult& r, const ImageWords& image) {
        if (!r.ok())
            return fail(kExitLine, "reading the " + MemoryName(eeprom) +
                                       " image: " + ExchangeFailure(r, entry_.address));
        separation_ = SeparationOf(image, options_.margin);
        // A pair at risk is a finding with exit code 1; the report is still printed.
        if (separation_.atRisk()) outcome_.code = kExitDifferent;
        outcome_.detail = "separation of the " + MemoryName(eeprom) + " set";
        finish();
    });
}

// Ends a send as a line error whatever the stage. With no frame written the text stops at the
// count, with some it warns of a partly written memory, and with all of them it says that only the
// read-back is missing.
void SensorJob::interrupt() {
    if (done_) return;
    const int frameCount = static_cast<int>(kTeachRows) + 1 + (options_.eeprom ? 1 : 0);
    std::string what = "interrupted after " + std::to_string(framesWritten_) + " of " +
                       std::to_string(frameCount) + " frames were written";
    if (framesWritten_ == frameCount)
        what += ", before the read-back";
    else if (framesWritten_ > 0)
        what += ": the sensor's " + MemoryName(options_.eeprom) + " holds part of " + plan_.file;
    outcome_.json["frames_written"] = framesWritten_;
    fail(kExitLine, what);
}

// Leaves the outcome's code as it is, so frames ended by Ctrl-C or by its count exits with 0.
// out() also calls this for every command when the output fails; there the exit code is raised at
// the end of run().
void SensorJob::stop() {
    if (done_) return;
    if (poller_) poller_->stop();
    finish();
}

// The first ending counts: once the job is done, a later failure changes neither its code nor its
// text.
void SensorJob::fail(int code, const std::string& what) {
    if (done_) return;
    outcome_.code = code;
    outcome_.error = what;
    finish();
}

void SensorJob::finish() {
    if (done_) return;
    // Set before the poller and the session are shut down, so that a loss signalled while closing
    // is not taken for a new failure.
    done_ = true;
    if (poller_) {
        poller_->stop();
        outcome_.json["frames"] = static_cast<qint64>(frames());
        // Counts printed frames. After a failure detail stays untouched, because the summary shows
        // error instead.
        if (outcome_.code == kExitOk) outcome_.detail = Frames(frames());
    } else if (options_.command == Command::Frames) {
        outcome_.json["frames"] = 0;
        if (outcome_.code == kExitOk) outcome_.detail = Frames(0);
    }
    if (started_) session_.close();
    // Comes last: the runner reads the finished outcome here and may end the event loop.
    runner_.finished(*this);
}

// ---------------------------------------------------------------------------------------------

std::string Runner::who(const SensorEntry& entry) const {
    return entry.name.empty() ? "sensor at " + entry.label : "sensor " + entry.name + " at " + entry.label;
}

// For a folder "sets" and a sensor named "left" the result is "sets/left.dat". The "-" operand is
// passed on as it stands, without being looked up as a folder.
std::string Runner::fileFor(const std::string& operand, const SensorEntry& entry) const {
    // With a list, a folder holds one file per sensor; a plain file is the same for all.
    if (list_ && operand != "-" && QFileInfo(Q(operand)).isDir())
        return JoinPath(operand, entry.name + ".dat");
    return operand;
}

// Runs for every sensor before the first job starts, so no sensor waits on a file in the middle of
// its exchanges. A file problem is stored in the plan and ends only that sensor's job; the others
// go on.
Plan Runner::planFor(const SensorEntry& entry) const {
    Plan plan;
    std::string error;
    switch (options_.command) {
    case Command::Get:
        // With a list the operand is always a folder, which run() has made by now, so there is no
        // check as in fileFor().
        plan.file = list_ ? JoinPath(options_.operands[0], entry.name + ".dat") : options_.operands[0];
        break;
    case Command::Send:
        plan.file = fileFor(options_.operands[0], entry);
        if (!LoadImageFile(plan.file, plan.image, error)) {
            plan.code = kExitFile;
            plan.error = error;
        }
        break;
    case Command::Diff:
        for (int k = 0; k < 2; ++k) {
            Operand& o = plan.operands[k];
            // An exact match: a file that happens to be called "sensor" has to be given with a
            // path, such as "./sensor".
            o.sensor = options_.operands[k] == kSensorOperand;
            if (o.sensor) {
                o.label = std::string(kSensorOperand) + (options_.eeprom ? " EEPROM" : " RAM");
                continue;
            }
            o.label = fileFor(options_.operands[k], entry);
            // After the first file fails the second is not read, so the error shown is that of the
            // first.
            if (plan.code == kExitOk && !LoadImageFile(o.label, o.image, error)) {
                plan.code = kExitFile;
                plan.error = error;
            }
        }
        break;
    default:
        break;
    }
    return plan;
}

// Starts from the fields the command itself stored and adds the ones common to all commands. The
// name is included only with a list, and error only when there is one.
QJsonObject Runner::jsonOf(const SensorJob& job) const {
    QJsonObject o = job.outcome().json;
    if (list_) o["sensor"] = Q(job.entry().name);
    o["address"] = Q(job.entry().label);
    o["exit"] = job.outcome().code;
    if (!job.outcome().error.empty()) o["error"] = Q(job.outcome().error);
    return o;
}

std::string Runner::summaryOf(const SensorJob& job) const {
    const Outcome& o = job.outcome();
    std::string status = "ok";
    if (o.code == kExitDifferent)
        status = "differs";
    else if (o.code != kExitOk)
        status = "failed " + std::to_string(o.code);
    // The status column is 8 wide, the length of "failed 3", so the texts after it line up. The
    // name and label widths come from the longest entry, found in the constructor.
    return LeftAligned(job.entry().name, nameWidth_) + "  " + LeftAligned(job.entry().label, labelWidth_) +
           "  " + LeftAligned(status, 8) + "  " + (o.code > kExitDifferent ? o.error : o.detail) + "\n";
}

void Runner::printSingle(const SensorJob& job) {
    const Outcome& o = job.outcome();
    // A finding (code 0 or 1) has a full report to print. A failed read has none and falls through
    // to the JSON object below, or to nothing more than the line already on standard error.
    if (options_.command == Command::Separation && o.code <= kExitDifferent) {
        out(options_.json ? SeparationJson(job.separation())
                          : SeparationText(job.separation(), "the sensor's " + MemoryName(options_.eeprom) +
                                                                 " set at " + job.entry().label));
        return;
    }
    if (options_.json) {
        // The object is printed after failures too, with exit and error in it, so a reader of the
        // JSON always has a document to parse.
        if (options_.command != Command::Frames)
            out(QJsonDocument(jsonOf(job)).toJson(QJsonDocument::Indented).toStdString());
        return;
    }
    switch (options_.command) {
    case Command::Version:
        if (o.code == kExitOk) out(o.detail + "\n");
        break;
    case Command::Diff:
        // Equal sides print nothing in text form; the exit code 0 tells it. Likewise get and send
        // are silent on success.
        if (o.code == kExitDifferent)
            out(DifferencesText(job.differences(), job.plan().operands[0].label,
                                job.plan().operands[1].label));
        break;
    case Command::Frames:
        // The count goes to standard error here so that standard output holds only CSV lines.
        if (options_.csv)
            Print(stderr, Frames(job.frames()) + "\n");
        else
            out(Frames(job.frames()) + "\n");
        break;
    default:
        break;
    }
}

// Turns a received frame into one line of the chosen format. The time is that of its arrival here,
// in local time.
void Runner::frame(SensorJob& job, const DataWords& words) {
    if (!outputError_.empty()) return;
    const std::string time = IsoTime(QDateTime::currentDateTime());
    const DataFrame v = DecodeFrame(words.data());
    std::string line;
    if (options_.json) {
        QJsonObject o = FrameJson(time, v);
        if (list_) o["sensor"] = Q(job.entry().name);
        o["address"] = Q(job.entry().label);
        line = QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString() + "\n";
    } else if (options_.csv) {
        line = FrameCsvLine(time, v, job.entry().name, list_);
    } else {
        // The same width is given to FrameTextHeader() in run(), which keeps the columns under
        // their titles; it is 0 for a single sensor.
        line = FrameTextLine(time, v, job.entry().name, list_ ? static_cast<int>(nameWidth_) : 0);
    }
    // A frame counts only once its line has left. When it has not, out() has already ended this
    // job, and its total rightly leaves this frame out.
    if (!out(line)) return;
    job.framePrinted();
    ++framesOut_;
}

bool Runner::out(const std::string& text) {
    if (!outputError_.empty()) return false;
    if (Print(stdout, text)) return true;
    // Must be set before the jobs are stopped: each stop() leads back through finished() into
    // out(), which then returns at its first line instead of writing again.
    outputError_ = WriteError();
    // Nobody takes the output any more: the sensors have nothing left to do.
    for (auto& job : jobs_)
        job->stop();
    return false;
}

int Runner::outputFailed(int worst) {
    return OutputFailed(outputError_,
                        options_.command == Command::Frames ? " after " + Frames(framesOut_) : "", worst);
}

// Reports one job's end. Failures go to standard error at once in every mode. With a list and
// JSON, commands other than frames print nothing here, since run() writes a single document for
// all sensors.
void Runner::finished(const SensorJob& job) {
    const Outcome& o = job.outcome();
    if (o.code > kExitDifferent) Print(stderr, "hue3ctl: " + who(job.entry()) + ": " + o.error + "\n");
    if (options_.command == Command::Frames && options_.json) {
        // The stream of frame objects ends with one object per sensor: its count and exit code.
        out(QJsonDocument(jsonOf(job)).toJson(QJsonDocument::Compact).toStdString() + "\n");
    } else if (!list_) {
        printSingle(job);
    } else if (options_.command == Command::Frames && !options_.json) {
        // Kept for the end, where they do not break into the lines of the frames.
        frameSummaries_ += summaryOf(job);
    } else if (!options_.json) {
        out(summaryOf(job));
    }
    // Done after the printing. If that printing fails, out() ends the remaining jobs, which come
    // through here themselves, and each takes off its own one; the last to do so quits the loop.
    if (--remaining_ == 0) loop_.quit();
}

int Runner::run() {
    if (options_.command == Command::Get && list_) {
        const std::string folder = options_.operands[0];
        // mkpath() also succeeds when the folder already exists. It comes before planFor() and
        // before any sensor is contacted, so an impossible folder costs no exchanges.
        if (!QDir().mkpath(Q(folder))) {
            Print(stderr, "hue3ctl: " + folder + ": the folder cannot be made\n");
            return kExitFile;
        }
    }
    std::unique_ptr<InterruptNotifier> interrupt;
    if (options_.command == Command::Frames) {
        // JSON has no header. If even the header cannot be written, no job has been created yet
        // and the command ends without opening a line.
        if (!options_.json && !out(options_.csv ? FrameCsvHeader(list_)
                                                : FrameTextHeader(list_ ? static_cast<int>(nameWidth_) : 0)))
            return outputFailed(kExitOk);
        interrupt = std::make_unique<InterruptNotifier>();
        QObject::connect(interrupt.get(), &InterruptNotifier::interrupted, [this] {
            for (auto& job : jobs_)
                job->stop();
        });
    } else if (options_.command == Command::Send) {
        // Stopped halfway, a sensor holds part of an image: say how far each got before the end.
        interrupt = std::make_unique<InterruptNotifier>();
        QObject::connect(interrupt.get(), &InterruptNotifier::interrupted, [this] {
            for (auto& job : jobs_)
                job->interrupt();
        });
    }
    for (const SensorEntry& entry : sensors_)
        jobs_.push_back(std::make_unique<SensorJob>(*this, options_, entry, planFor(entry), &writers_));
    // Set before the first start(): a job with an unreadable file finishes inside start() and
    // counts this down. Were it still 0, the unsigned value would wrap round and the loop would
    // never be told to quit.
    remaining_ = jobs_.size();
    for (auto& job : jobs_)
        job->start();
    // If every job has already ended inside start(), quit() was called before the loop ran and has
    // no effect on a later exec(), which would then wait forever.
    if (remaining_ > 0) loop_.exec();
    // With CSV the summaries go to standard error, for the same reason as a single sensor's count.
    if (!frameSummaries_.empty()) {
        if (options_.csv)
            Print(stderr, frameSummaries_);
        else
            out(frameSummaries_);
    }

    // With sensors ending in 0, 3 and 1 the command exits with 3.
    int worst = kExitOk;
    for (const auto& job : jobs_)
        worst = std::max(worst, job->outcome().code);
    // One document for the whole list, its sensors in the order of the list and not in the order
    // they finished. Frames is left out because it has already written its objects as a stream.
    if (list_ && options_.json && options_.command != Command::Frames) {
        QJsonArray sensors;
        for (const auto& job : jobs_)
            sensors.append(jsonOf(*job));
        const QJsonObject doc{
            {"command", Q(CommandName(options_.command))}, {"exit", worst}, {"sensors", sensors}};
        out(QJsonDocument(doc).toJson(QJsonDocument::Indented).toStdString());
    }
    return outputError_.empty() ? worst : outputFailed(worst);
}

// diff of two files: no sensor involved.
int DiffFiles(const CtlOptions& options) {
    ImageWords images[2];
    for (int k = 0; k < 2; ++k) {
        std::string error;
        if (!LoadImageFile(options.operands[k], images[k], error)) {
            Print(stderr, "hue3ctl: " + error + "\n");
            if (options.json)
                Print(stdout, QJsonDocument(QJsonObject{{"a", Q(options.operands[0])},
                                                        {"b", Q(options.operands[1])},
                                                        {"exit", kExitFile},
                                                        {"error", Q(error)}})
                                  .toJson(QJsonDocument::Indented)
                                  .toStdString());
            return kExitFile;
        }
    }
    const std::vector<WordDifference> differences = DiffImages(images[0], images[1]);
    // As with diff against a sensor, equal files print nothing in text form, whereas JSON gives an
    // empty list of differences.
    const int code = differences.empty() ? kExitOk : kExitDifferent;
    if (options.json) {
        const QJsonObject doc{{"a", Q(options.operands[0])},
                              {"b", Q(options.operands[1])},
                              {"exit", code},
                              {"differences", DifferencesJson(differences, "a", "b")}};
        if (!Print(stdout, QJsonDocument(doc).toJson(QJsonDocument::Indented).toStdString()))
            return OutputFailed(WriteError(), "", code);
    } else if (!differences.empty()) {
        if (!Print(stdout, DifferencesText(differences, options.operands[0], options.operands[1])))
            return OutputFailed(WriteError(), "", code);
    }
    return code;
}

// separation of a parameter file: no sensor involved.
int SeparationOfFile(const CtlOptions& options) {
    const std::string& file = options.operands[0];
    ImageWords image{};
    std::string error;
    if (!LoadImageFile(file, image, error)) {
        Print(stderr, "hue3ctl: " + error + "\n");
        return kExitFile;
    }
    const SeparationReport report = SeparationOf(image, options.margin);
    const int code = report.atRisk() ? kExitDifferent : kExitOk;
    if (!Print(stdout, options.json ? SeparationJson(report)
                                    : SeparationText(report, file == "-" ? "standard input" : file)))
        return OutputFailed(WriteError(), "", code);
    return code;
}

} // namespace

// Commands that need only files are settled first, without a Runner. Otherwise the sensors come
// from a list or from the one line given, and a mistake in either returns its exit code before any
// connection is tried.
int RunCtl(const CtlOptions& options) {
    if (options.command == Command::Diff && !options.needsSensor()) return DiffFiles(options);
    if (options.command == Command::Separation && !options.needsSensor()) return SeparationOfFile(options);

    std::vector<SensorEntry> sensors;
    const bool list = options.manySensors();
    if (list) {
        // When both are set, the configuration is used and the sensor list ignored.
        SensorList l =
            options.config.empty() ? ReadSensorList(options.sensors) : ReadBridgeSensors(options.config);
        if (l.exitCode != kExitOk) {
            Print(stderr, "hue3ctl: " + l.error + "\n");
            return l.exitCode;
        }
        sensors = std::move(l.sensors);
    } else {
        SensorEntry entry;
        std::string error;
        // Puts the options into the text form LineEntry() parses: --serial 3 with --baud 19200
        // becomes "serial 3 19200". A TCP address takes precedence over a serial line.
        const std::string lineText =
            options.tcp.empty() ? "serial " + options.serial + " " + options.baud : "tcp " + options.tcp;
        if (!LineEntry(lineText, entry, error)) {
            Print(stderr, std::string("hue3ctl: ") + (options.tcp.empty() ? "--serial" : "--tcp") + ": " +
                              error + "\n");
            return kExitUsage;
        }
        sensors.push_back(std::move(entry));
    }
    Runner runner(options, std::move(sensors), list);
    return runner.run();
}

} // namespace ctl
