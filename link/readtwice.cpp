// SPDX-License-Identifier: Apache-2.0
#include "link/readtwice.h"

namespace {

// Requests the same answer twice in a row and passes it on only if both reads agree. Each public
// function starts its second request from the callback of the first, so the session must outlive
// both; AgreedReads() then merges the two results into the one done receives. If the first read
// fails, done hears it at once and no second request is sent.
constexpr ExchangeLimits Unsettled(ExchangeLimits limits) {
    limits.unsettled = true;
    return limits;
}

ExchangeResult AgreedReads(const ExchangeResult& first, const ExchangeResult& second) {
    ExchangeResult r = second;
    r.seconds = first.seconds + second.seconds;
    // A failed second read keeps its own status, but its time already includes the first.
    if (!second.ok()) return r;
    if (second.strayBefore > 0) {
        // Stray bytes ahead of the second answer are charged to the first: 100 received and 3
        // stray are reported as TooLong with 103 received.
        r = first;
        r.status = ExchangeStatus::TooLong;
        r.received = first.received + second.strayBefore;
        r.seconds = first.seconds + second.seconds;
    } else if (second.answer != first.answer) {
        r.status = ExchangeStatus::Unsteady;
    }
    return r;
}

} // namespace

void ReadVersionTwice(SensorSession& session,
                      std::function<void(const ExchangeResult&, const std::string& version)> done) {
    static constexpr ExchangeLimits kLimits = Unsettled(kVersionLimits);
    RequestVersion(
        session,
        [&session, done = std::move(done)](const ExchangeResult& first, const std::string& version) {
            if (!first.ok()) return done(first, version);
            RequestVersion(
                session,
                [first, done](const ExchangeResult& second, const std::string&) {
                    const ExchangeResult r = AgreedReads(first, second);
                    done(r, r.ok() ? VersionText(first.answer) : std::string());
                },
                kLimits);
        },
        kLimits);
}

void ReadImageTwice(SensorSession& session, bool eeprom,
                    std::function<void(const ExchangeResult&, const ImageWords& image)> done) {
    static constexpr ExchangeLimits kLimits = Unsettled(kAnswerLimits);
    RequestImage(
        session, eeprom,
        [&session, eeprom, done = std::move(done)](const ExchangeResult& first, const ImageWords& image) {
            if (!first.ok()) return done(first, image);
            RequestImage(
                session, eeprom,
                [first, image, done](const ExchangeResult& second, const ImageWords&) {
                    const ExchangeResult r = AgreedReads(first, second);
                    // Unless the reads agree, done gets a zeroed image instead of the words of the
                    // first read.
                    done(r, r.ok() ? image : ImageWords{});
                },
                kLimits);
        },
        kLimits);
}
