// What the fuzz targets of the session's receive paths share: the input read as an answer cut into
// pieces, one exchange run against a peer that answers with them, and what its result must be.
#pragma once

#include "link/codec.h"
#include "link/sensorsession.h"

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace fuzz {

// The answer lengths of the sensor's orders; the input's first byte picks one.
inline int AnswerLength(uint8_t pick) {
    constexpr int kLengths[] = {static_cast<int>(kCalibBytes), static_cast<int>(kDataBytes),
                                static_cast<int>(kVersionBytes), static_cast<int>(kImageBytes)};
    return kLengths[pick % 4];
}

// Pieces: a length byte (0 ends the input early) and that many bytes, at most `most` bytes in all.
inline std::vector<QByteArray> Pieces(const uint8_t* data, std::size_t size, std::size_t most) {
    std::vector<QByteArray> pieces;
    std::size_t at = 0, total = 0;
    while (at < size && total < most) {
        const std::size_t n = std::min({std::size_t{data[at]}, size - at - 1, most - total});
        ++at;
        if (n == 0) break;
        pieces.emplace_back(reinterpret_cast<const char*>(data + at), static_cast<qsizetype>(n));
        total += n;
        at += n;
    }
    return pieces;
}

// Short or whole: every byte sent is counted and is the answer. Too long: refused as soon as the
// surplus shows, so the count lies past the answer and within what was sent (what came later is
// the next exchange's stray bytes), and the answer is what came first.
inline bool Sound(const ExchangeResult& r, int length, const QByteArray& sent) {
    const int n = static_cast<int>(sent.size());
    if (n <= length) return r.received == n && r.answer == sent && (n < length || r.ok());
    return r.status == ExchangeStatus::TooLong && r.received > length && r.received <= n &&
           r.answer == sent.left(length);
}

// Runs one exchange on session for an answer of length bytes (its peer answers with sent) and
// says whether its result is sound; then lets what is still on its way arrive, so that it is not
// taken for the next answer.
inline bool Gathers(SensorSession& session, int length, const QByteArray& sent, double limit) {
    const unsigned char frame[kFrameBytes] = {};
    ExchangeRequest r;
    r.frame = QByteArray(reinterpret_cast<const char*>(frame), static_cast<int>(kFrameBytes));
    r.answerBytes = length;
    r.limitSeconds = limit;
    bool done = false;
    ExchangeResult result;
    QEventLoop loop;
    session.exchange(r, [&](const ExchangeResult& x) {
        result = x;
        done = true;
        loop.quit();
    });
    if (!done) loop.exec();
    const bool sound = Sound(result, length, sent);
    QTimer::singleShot(sound && result.received == sent.size() ? 0 : 50, &loop, &QEventLoop::quit);
    loop.exec();
    return sound;
}

} // namespace fuzz
