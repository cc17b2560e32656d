// SPDX-License-Identifier: Apache-2.0
// The UTC time text of the bridge's payloads, "2024-05-01T12:00:00.123Z", written from the milliseconds
// since 1970 by plain arithmetic: every frame carries one, and formatting a QDateTime for each was a
// good part of what a frame cost.
#pragma once

#include <QByteArray>
#include <QtGlobal>

// The text's length; years 0001-9999 (Qt's calendar has no year 0).
inline constexpr int kIsoTimeChars = 24;

// Writes the kIsoTimeChars characters of msecsSinceEpoch to out (no terminating zero).
void WriteIsoTime(qint64 msecsSinceEpoch, char* out);
QByteArray IsoTime(qint64 msecsSinceEpoch);
