// SPDX-License-Identifier: Apache-2.0
#include "link/sensortransactions.h"

#include <cmath>
#include <cstring>
#include <memory>

// Builds request frames, runs them on a session and turns the answers into text or words. The
// single-answer requests share one path: a plain frame is built for the order, given its limits,
// and handed to the session, whose later callback decodes the bytes. An image write is instead a
// chain in which each frame's callback sends the next. A failed exchange still reaches the
// caller's callback, so the result's status has to be checked before the decoded values are used.
int AnswerSettleMs(uint16_t order) {
    switch (order) {
    case ORDER_VERSION:
    case ORDER_READ_RAM:
    case ORDER_READ_EEPROM:
    case ORDER_GET_CF:
        return kKeptAnswerSettleMs;
    default:
        return 0;
    }
}

// The frame is copied into the request, so the caller may reuse its buffer at once, even while the
// exchange still waits in the session's queue.
ExchangeRequest MakeRequest(const SensorSession& session, const unsigned char* frame, int answerBytes,
                            const ExchangeLimits& limits) {
    ExchangeRequest r;
    r.frame = QByteArray(reinterpret_cast<const char*>(frame), static_cast<int>(kFrameBytes));
    r.answerBytes = answerBytes;
    r.limitSeconds = limits.answerSeconds(session.address());
    r.writeLimitMs = limits.writeLimitMs;
    // The order is read back from the frame's second word, so the quiet wait follows what is
    // really sent. A frame without an answer gets none.
    if (answerBytes > 0 && !limits.unsettled) r.settleMs = AnswerSettleMs(DecodeWord(frame, 1));
    return r;
}

// Without a zero byte the whole clamped text is taken; a zero in the first place gives an empty
// string.
std::string VersionText(const QByteArray& answer) {
    const int n = std::min<int>(static_cast<int>(answer.size()), static_cast<int>(kVersionBytes));
    const int end = answer.left(n).indexOf('\0');
    return answer.left(end < 0 ? n : end).toStdString();
}

namespace {

// A request frame of an order that carries no data of its own.
std::array<unsigned char, kFrameBytes> PlainFrame(uint16_t order) {
    std::array<unsigned char, kFrameBytes> frame{};
    EncodeWord(frame.data(), 0, linkConstants.sync);
    EncodeWord(frame.data(), 2, order);
    return frame;
}

template <std::size_t N> std::array<uint16_t, N> DecodeWords(const QByteArray& answer) {
    std::array<uint16_t, N> words{};
    // A short answer gives all zeros, never a partly filled array: three words need 6 bytes, so 5
    // decode to nothing. Only the size is tested, so an exchange that failed as too long can still
    // yield words.
    if (answer.size() < static_cast<int>(2 * N)) return words;
    const auto* bytes = reinterpret_cast<const unsigned char*>(answer.constData());
    for (std::size_t i = 0; i < N; ++i)
        words[i] = DecodeWord(bytes, i);
    return words;
}

void Ask(SensorSession& session, uint16_t order, const ExchangeLimits& limits,
         std::function<void(const ExchangeResult&)> done) {
    const auto frame = PlainFrame(order);
    session.exchange(MakeRequest(session, frame.data(), static_cast<int>(ResponseLength(order)), limits),
                     std::move(done));
}

} // namespace

void RequestVersion(SensorSession& session,
                    std::function<void(const ExchangeResult&, const std::string& version)> done,
                    const ExchangeLimits& limits) {
    Ask(session, ORDER_VERSION, limits, [done = std::move(done)](const ExchangeResult& r) {
        done(r, r.ok() ? VersionText(r.answer) : std::string());
    });
}

void RequestImage(SensorSession& session, bool eeprom,
                  std::function<void(const ExchangeResult&, const ImageWords& image)> done,
                  const ExchangeLimits& limits) {
    Ask(session, eeprom ? ORDER_READ_EEPROM : ORDER_READ_RAM, limits,
        [done = std::move(done)](const ExchangeResult& r) { done(r, DecodeWords<kImageWords>(r.answer)); });
}

void RequestData(SensorSession& session, uint16_t order,
                 std::function<void(const ExchangeResult&, const DataWords& frame)> done,
                 const ExchangeLimits& limits) {
    Ask(session, order, limits,
        [done = std::move(done)](const ExchangeResult& r) { done(r, DecodeWords<kDataWords>(r.answer)); });
}

void RequestFactors(SensorSession& session,
                    std::function<void(const ExchangeResult&, const CalibrationFactors& factors)> done,
                    const ExchangeLimits& limits) {
    Ask(session, ORDER_GET_CF, limits, [done = std::move(done)](const ExchangeResult& r) {
        const auto w = DecodeWords<3>(r.answer);
        done(r, CalibrationFactors{w[0], w[1], w[2]});
    });
}

void SendFrameBytes(SensorSession& session, const unsigned char* frame,
                    std::function<void(const ExchangeResult&)> done) {
    session.exchange(MakeRequest(session, frame, 0, kSendLimits), std::move(done));
}

namespace {

// One image write in progress: the frames in order, each sent once the one before has left.
struct ImageWriter : std::enable_shared_from_this<ImageWriter> {
    // Not owned: the session must outlive the write.
    SensorSession* session;
    ImageWrite write;
    std::function<void(const ExchangeResult&, int)> done;
    int next = 0; // 0: order 1; 1..31: rows; 32: store
    int written = 0;

    // With 31 rows this is 32 frames, or 33 with the store.
    int frameCount() const { return static_cast<int>(kTeachRows) + 1 + (write.store ? 1 : 0); }

    void sendNext() {
        uint16_t order = ORDER_PARA;
        uint16_t index = 0;
        if (next >= 1 && next <= static_cast<int>(kTeachRows)) {
            order = ORDER_ROW;
            // Step 1 sends row 0 and step 31 row 30; step 32 is the store, reached only when
            // frameCount() includes it.
            index = static_cast<uint16_t>(next - 1);
        } else if (next > static_cast<int>(kTeachRows)) {
            order = ORDER_STORE;
        }
        EncodeRequest(write.frame, order, index, write.image, CalibrationFactors{});
        SendFrameBytes(*session, write.frame,
                       [self = shared_from_this(), order, index](const ExchangeResult& r) {
                           if (!r.ok()) {
                               // Frames sent before the failure are not undone, and the count
                               // tells how many left.
                               self->done(r, self->written);
                               return;
                           }
                           ++self->written;
                           if (self->write.frameWritten) self->write.frameWritten(order, index);
                           if (++self->next == self->frameCount()) {
                               self->done(r, self->written);
                               return;
                           }
                           self->sendNext();
                       });
    }
};

} // namespace

void WriteImage(SensorSession& session, const ImageWrite& write,
                std::function<void(const ExchangeResult& last, int framesWritten)> done) {
    auto writer = std::make_shared<ImageWriter>();
    writer->session = &session;
    // Copies only the pointers: the frame buffer and the image must stay valid until done runs.
    writer->write = write;
    writer->done = std::move(done);
    writer->sendNext();
}
