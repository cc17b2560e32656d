// SPDX-License-Identifier: Apache-2.0
// The sensor's transactions on a session: the connection check, the parameter image from RAM or
// EEPROM and back, one data frame, and the calibration orders. Each runs without blocking and ends
// with one call of its callback from the event loop.
#pragma once

#include "link/codec.h"
#include "link/sensorsession.h"

#include <array>
#include <functional>
#include <string>

using ImageWords = std::array<uint16_t, kImageWords>;
using DataWords = std::array<uint16_t, kDataWords>;

// How long an exchange may take.
struct ExchangeLimits {
    double seconds; // for the answer
    int writeLimitMs;
    // The answer waits as long as the line allows a connection check (LineTraits::checkSeconds)
    // instead of seconds.
    bool lineCheck = false;
    // The answer is taken at its count, without the quiet wait of a kept answer: its reader vouches
    // for it another way (link/readtwice.h).
    bool unsettled = false;
    double answerSeconds(const SensorLine& line) const {
        return lineCheck ? line.traits().checkSeconds : seconds;
    }
};
inline constexpr ExchangeLimits kVersionLimits{0.0, 5000, true};
inline constexpr ExchangeLimits kAnswerLimits{3.0, 2000}; // image, data frame
inline constexpr ExchangeLimits kSendLimits{0.0, 2000};   // frames without an answer

// An answer that is kept or sent on by itself (the version text, the parameter image from RAM or
// EEPROM, the calibration factors) is taken only once the line stayed quiet this long after its last byte, so
// that bytes held back behind it (junk before the answer pushed them there) make it too long instead of being
// loaded one word out of place. It is longer than a USB-serial adapter holds bytes back (16 ms) and than a
// delayed acknowledgement holds back the rest of an answer sent in two TCP segments (40 ms), catches a tail
// up to 100 ms late, and leaves 50 ms for a loaded machine to be late in reading it. Frames of a stream (GO,
// the zoom view, the mean-value panel, CALCULATE) wait no longer than a byte right behind them takes (a
// character time and a half on a serial line): their next request finds later stray bytes instead. A recorder
// frame is taken the same way and watched for this long while the recorder waits anyway (link/quietlook.h)
// before it is written.
inline constexpr int kKeptAnswerSettleMs = 150;
// The settle time of the answer to order: kKeptAnswerSettleMs for kept answers, else 0.
int AnswerSettleMs(uint16_t order);

// The request for a frame of kFrameBytes awaiting answerBytes, with the limits of the session's line.
ExchangeRequest MakeRequest(const SensorSession& session, const unsigned char* frame, int answerBytes,
                            const ExchangeLimits& limits);

// The version text: up to its first zero byte, at most 48 bytes.
std::string VersionText(const QByteArray& answer);

void RequestVersion(SensorSession& session,
                    std::function<void(const ExchangeResult&, const std::string& version)> done,
                    const ExchangeLimits& limits = kVersionLimits);
void RequestImage(SensorSession& session, bool eeprom,
                  std::function<void(const ExchangeResult&, const ImageWords& image)> done,
                  const ExchangeLimits& limits = kAnswerLimits);
// order: ORDER_DATA (live) or ORDER_RECORD (the recorder's frame).
void RequestData(SensorSession& session, uint16_t order,
                 std::function<void(const ExchangeResult&, const DataWords& frame)> done,
                 const ExchangeLimits& limits = kAnswerLimits);
void RequestFactors(SensorSession& session,
                    std::function<void(const ExchangeResult&, const CalibrationFactors& factors)> done,
                    const ExchangeLimits& limits = kAnswerLimits);

// Sends the frame (kFrameBytes) as it stands; nothing is awaited but its leaving.
void SendFrameBytes(SensorSession& session, const unsigned char* frame,
                    std::function<void(const ExchangeResult&)> done);

// Writes an image into the sensor's RAM: order 1 with the parameter words, then one order-2 frame per
// teach row, and with store an order 6 that copies RAM into EEPROM. The frames are built one after
// the other in frame (kFrameBytes, kept by the caller), each leaving the bytes the previous one set
// that it does not own, as the sensor has always seen them. Stops at the first frame that did not
// leave whole; framesWritten counts those that did.
struct ImageWrite {
    unsigned char* frame = nullptr;
    const uint16_t* image = nullptr; // kImageWords
    bool store = false;
    // After each frame written: its order and row (0 for orders 1 and 6).
    std::function<void(uint16_t order, uint16_t index)> frameWritten;
};
void WriteImage(SensorSession& session, const ImageWrite& write,
                std::function<void(const ExchangeResult& last, int framesWritten)> done);
