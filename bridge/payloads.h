// The JSON the bridge publishes: one data frame, a sensor's state, its parameter set, the bridge's
// drop report. Plain functions of their inputs, so the tests can read them back.
#pragma once

#include "link/sensortransactions.h"

#include <QByteArray>
#include <QDateTime>

#include <string>

// Where the words of a data frame sit.
enum DataWord : std::size_t {
    kWordRed = 0,
    kWordGreen = 1,
    kWordBlue = 2,
    kWordX = 3,   // s in the s/i mode
    kWordY = 4,   // i
    kWordInt = 5, // M
    kWordCno = 6,
    kWordTemp = 10,
    kWordGroup = 11,
};
inline constexpr std::size_t kCalcmodeWord = 10; // of the parameter image

// "2024-05-01T12:00:00.123Z"
QByteArray IsoTime(const QDateTime& t);

// The frame's values as published; two frames with equal values publish the same in "change" mode.
struct FrameValues {
    uint16_t red, green, blue, x, y, intensity, cno, group, temp;
    bool operator==(const FrameValues&) const = default;
};
FrameValues ValuesOf(const DataWords& words);

QByteArray FramePayload(const QDateTime& time, quint64 seq, const FrameValues& v, bool si);
QByteArray StatePayload(const std::string& state, const std::string& version, const QDateTime& since);
QByteArray ParamsPayload(const QDateTime& time, const ImageWords& image);
QByteArray DroppedPayload(const QDateTime& time, quint64 dropped, quint64 total);
