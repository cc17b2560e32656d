// SPDX-License-Identifier: Apache-2.0
#include "bridge/isotime.h"

namespace {

constexpr qint64 kMsPerDay = 86400000;

// Rounds toward minus infinity: a time before 1970 still falls on the day it belongs to.
qint64 FloorDiv(qint64 a, qint64 b) {
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

void Digits(char* out, int value, int count) {
    for (int k = count - 1; k >= 0; --k, value /= 10)
        out[k] = static_cast<char>('0' + value % 10);
}

} // namespace

void WriteIsoTime(qint64 msecsSinceEpoch, char* out) {
    const qint64 days = FloorDiv(msecsSinceEpoch, kMsPerDay);
    const int msOfDay = static_cast<int>(msecsSinceEpoch - days * kMsPerDay);
    // The civil date of a day count, in eras of 400 years that start on 1 March (so that the leap
    // day is the last of its year).
    const qint64 z = days + 719468;
    const qint64 era = FloorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
    Digits(out, year, 4);
    out[4] = '-';
    Digits(out + 5, month, 2);
    out[7] = '-';
    Digits(out + 8, day, 2);
    out[10] = 'T';
    Digits(out + 11, msOfDay / 3600000, 2);
    out[13] = ':';
    Digits(out + 14, msOfDay / 60000 % 60, 2);
    out[16] = ':';
    Digits(out + 17, msOfDay / 1000 % 60, 2);
    out[19] = '.';
    Digits(out + 20, msOfDay % 1000, 3);
    out[23] = 'Z';
}

QByteArray IsoTime(qint64 msecsSinceEpoch) {
    QByteArray text(kIsoTimeChars, Qt::Uninitialized);
    WriteIsoTime(msecsSinceEpoch, text.data());
    return text;
}
