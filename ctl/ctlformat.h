// SPDX-License-Identifier: Apache-2.0
// What hue3ctl prints: failures in words, data frames as text, CSV and JSON, and time stamps.
#pragma once

#include "link/imagewords.h"
#include "link/sensortransactions.h"
#include "link/sensorwords.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>

#include <string>

namespace ctl {

// What went wrong in an exchange: "no answer within 3.0 s", "answer too short: 30 of 404 bytes
// within 3.0 s", "connection closed", ...
std::string ExchangeFailure(const ExchangeResult& r, const SensorLine& address);
// Why a line could not be opened, from the open code of link/linkerrors.h.
std::string OpenFailure(int code, const SensorLine& address, int connectTimeoutMs);

// s in a column of width characters, filled with spaces after it (left-aligned) or before it
// (right-aligned); a longer s is left whole.
std::string LeftAligned(const std::string& s, std::size_t width);
std::string RightAligned(const std::string& s, std::size_t width);

// ISO 8601 with milliseconds and the offset from UTC: 2026-12-15T11:47:42.123+01:00.
std::string IsoTime(const QDateTime& t);

// A frame shows the fields of kFrameFields that have a name in that output.
// Text: a header and one line per frame in aligned columns; nameWidth 0 leaves the sensor column out.
std::string FrameTextHeader(int nameWidth);
std::string FrameTextLine(const std::string& time, const DataFrame& v, const std::string& name,
                          int nameWidth);
// CSV: a header and one row per frame; withSensor puts the sensor's name first.
std::string FrameCsvHeader(bool withSensor);
std::string FrameCsvLine(const std::string& time, const DataFrame& v, const std::string& name,
                         bool withSensor);
QJsonObject FrameJson(const std::string& time, const DataFrame& v);

QJsonArray DifferencesJson(const std::vector<WordDifference>& differences, const char* aKey,
                           const char* bKey);
// The differences of diff as aligned text: a header naming A and B, then one line per word.
std::string DifferencesText(const std::vector<WordDifference>& differences, const std::string& a,
                            const std::string& b);

QString Q(const std::string& s);

} // namespace ctl
