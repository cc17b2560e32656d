// SPDX-License-Identifier: Apache-2.0
// The frame's JSON and its time text, written by hand for speed, held against Qt's own JSON and date
// formatting: the same text a subscriber got when the bridge built them with Qt, for the values at
// the edges.
#include "bridge/payloads.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <random>

namespace {

QByteArray QtIsoTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs).toUtf8();
}

TEST(IsoTimeTest, everyEdgeOfDaysMonthsYearsAndErasReadsAsQtWritesIt) {
    const qint64 day = 86400000;
    const qint64 cases[] = {
        0,               // the epoch
        -1,              // its last millisecond before
        -day,            // a day before, at midnight
        951782400000,    // 2000-02-29, a leap day of a year divisible by 400
        951868799999,    // its last millisecond
        4107542400000,   // 2100-03-01: 2100 has no leap day
        4107542399999,   // 2100-02-28, the last millisecond
        1704067199999,   // 2023-12-31T23:59:59.999
        1704067200000,   // 2024-01-01T00:00:00.000
        1709164800123,   // 2024-02-29T00:00:00.123
        253402300799999, // 9999-12-31T23:59:59.999, the last the text holds
        -62135596800000, // 0001-01-01
    };
    for (const qint64 ms : cases) {
        SCOPED_TRACE(ms);
        EXPECT_EQ(IsoTime(ms).toStdString(), QtIsoTime(ms).toStdString());
    }
    std::mt19937_64 random(37);
    std::uniform_int_distribution<qint64> anyTime(-62135596800000, 253402300799999);
    for (int k = 0; k < 20000; ++k) {
        const qint64 ms = anyTime(random);
        ASSERT_EQ(IsoTime(ms).toStdString(), QtIsoTime(ms).toStdString()) << ms;
    }
}

TEST(FramePayloadTest, isTheJsonQtWouldWriteWithEveryValueInPlace) {
    struct Case {
        const char* name;
        uint16_t fill;
        quint64 seq;
        bool si;
    };
    const Case cases[] = {
        {"zeros", 0, 0, false},
        {"largest words", 65535, 1, true},
        {"mixed, long run", 0, (quint64{1} << 40) + 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FrameValues v;
        uint16_t next = c.fill;
        for (const FrameField& f : kFrameFields)
            if (f.mqttKey) v.*f.value = c.fill ? c.fill : next += 4099; // each field its own value
        const qint64 ms = 1709164800123;
        const QByteArray payload = FramePayload(ms, c.seq, v, c.si);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << payload.toStdString();
        const QJsonObject o = doc.object();
        // Byte for byte what Qt writes of the same members: keys, order, numbers and strings.
        EXPECT_EQ(payload, QJsonDocument(o).toJson(QJsonDocument::Compact));
        int members = 3;
        for (const FrameField& f : kFrameFields) {
            if (!f.mqttKey) continue;
            ++members;
            EXPECT_EQ(o[f.mqttKey].toInteger(), v.*f.value) << f.mqttKey;
        }
        EXPECT_EQ(o.size(), members);
        EXPECT_EQ(o["seq"].toInteger(), static_cast<qint64>(c.seq));
        EXPECT_EQ(o["calcmode"].toString(), c.si ? "si" : "xy");
        EXPECT_EQ(o["time"].toString().toUtf8(), QtIsoTime(ms));
        // The object other answers embed has the same members.
        EXPECT_EQ(FrameObject(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), c.seq, v, c.si), o);
        // The same frame from a QDateTime is the same text.
        EXPECT_EQ(FramePayload(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC), c.seq, v, c.si), payload);
    }
}

} // namespace
