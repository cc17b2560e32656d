// SPDX-License-Identifier: Apache-2.0
// What the fuzz targets of the session's receive paths share: the input read as an answer cut into
// pieces, one exchange run against a peer that answers with them, and what its result must be.
//
// When the pieces arrive is up to the line and the machine, not to the input: pieces written one
// right after the other may come in one read or in several, and on a busy machine some come after
// the exchange has ended. So the result is judged by what the exchange counted, and every byte sent
// must be counted once, by the exchange or as a stray byte after it.
#pragma once

#include "link/codec.h"
#include "link/sensorsession.h"

#include <QByteArray>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numeric>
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

// One input: the first byte picks the answer's length (its low two bits) and after how many pieces
// the peer pauses before it sends the rest (the bits above them; 0: no pause), the pieces follow.
struct Input {
    int length = 0;
    std::vector<QByteArray> pieces;
    std::size_t pauseAfter = 0;
    QByteArray sent; // the pieces together
};

inline Input ReadInput(const uint8_t* data, std::size_t size, std::size_t most) {
    Input in;
    in.length = AnswerLength(data[0]);
    in.pieces = Pieces(data + 1, size - 1, most);
    in.pauseAfter = data[0] / 4u;
    in.sent = std::accumulate(in.pieces.begin(), in.pieces.end(), QByteArray());
    return in;
}

// Long enough for the session to have read what came before it on an idle machine, so that the rest
// comes behind an answer already taken or a count already reached.
constexpr int kPauseMs = 5;

// Writes the pieces as the peer answers, each its own write: those before the pause at once, the
// rest after the pause (from context's thread).
inline void SendPieces(QObject* context, const Input& in,
                       const std::function<void(const QByteArray&)>& write) {
    const std::size_t pause =
        in.pauseAfter > 0 ? std::min(in.pauseAfter, in.pieces.size()) : in.pieces.size();
    for (std::size_t i = 0; i < pause; ++i)
        write(in.pieces[i]);
    if (pause == in.pieces.size()) return;
    std::vector<QByteArray> rest(in.pieces.begin() + static_cast<std::ptrdiff_t>(pause), in.pieces.end());
    QTimer::singleShot(kPauseMs, context, [rest = std::move(rest), write] {
        for (const QByteArray& p : rest)
            write(p);
    });
}

// What the exchange counted decides its status: short, whole, too long. Its answer is the bytes
// sent first, never more than the answer's length. Every byte sent is counted once: by the exchange,
// or as a stray byte after it (strayAfter), when it came after the exchange had ended: past a short
// answer's limit, or behind an answer taken at its count, where the next request finds it.
inline bool Sound(const ExchangeResult& r, int length, const QByteArray& sent, qint64 strayAfter) {
    if (r.received + strayAfter != sent.size()) return false;
    if (r.answer != sent.left(std::min(r.received, length))) return false;
    if (r.received < length) return r.status == ExchangeStatus::NoAnswer;
    if (r.received == length) return r.status == ExchangeStatus::Complete;
    return r.status == ExchangeStatus::TooLong;
}

// A byte sent that is not counted by then was lost: no line or machine holds one back this long.
constexpr int kAllCountedMs = 5000;

// Runs one exchange on session for the input's answer (its peer answers with the input's pieces),
// waits until every byte sent has come, so that none is taken for the next input's answer, and says
// whether the result is sound.
inline bool Gathers(SensorSession& session, const Input& in, double limit) {
    const unsigned char frame[kFrameBytes] = {};
    ExchangeRequest r;
    r.frame = QByteArray(reinterpret_cast<const char*>(frame), static_cast<int>(kFrameBytes));
    r.answerBytes = in.length;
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
    QTimer lost;
    lost.setSingleShot(true);
    lost.start(kAllCountedMs);
    while (result.received + session.strayBytes() < in.sent.size() && lost.isActive())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return Sound(result, in.length, in.sent, session.strayBytes());
}

} // namespace fuzz
