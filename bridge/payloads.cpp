/*
 * Builds compact UTF-8 JSON from plain values and keeps no state between calls. Each payload
 * function fills a QJsonObject, puts its time through IsoTime and serialises it with Compact.
 * QJsonObject keeps its keys sorted, so the order of the assignments does not show in the
 * published text.
 */
#include "bridge/payloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Indexed by image word: calcmode is entry 10 and has to match kCalcmodeWord. A moved entry would
// publish a value under the wrong name.
const char* const kParamNames[16] = {"power",    "pmode",      "average", "evalmode", "hold",     "intlim",
                                     "maxcolno", "outmode",    "trigger", "exteach",  "calcmode", "dynwinlo",
                                     "dynwinhi", "colorgroup", "frei15",  "frei16"};
const char* const kRowNamesXy[5] = {"x", "y", "cto", "int", "ito"};
const char* const kRowNamesSi[5] = {"s", "i", "sito", "m", "mto"};

QByteArray Compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray IsoTime(const QDateTime& t) {
    // Converting to UTC first gives the Z suffix: 14:00:00.123 at +02:00 comes out as
    // 12:00:00.123Z.
    return t.toUTC().toString(Qt::ISODateWithMs).toUtf8();
}

FrameValues ValuesOf(const DataWords& w) {
    // Filled by position in the order FrameValues declares, so group (word 11) comes before temp
    // (word 10).
    return {w[kWordRed], w[kWordGreen], w[kWordBlue],  w[kWordX],   w[kWordY],
            w[kWordInt], w[kWordCno],   w[kWordGroup], w[kWordTemp]};
}

QByteArray FramePayload(const QDateTime& time, quint64 seq, const FrameValues& v, bool si) {
    QJsonObject o;
    o["time"] = QString::fromUtf8(IsoTime(time));
    // QJsonValue has no quint64 constructor, hence the signed cast.
    o["seq"] = static_cast<qint64>(seq);
    o["red"] = v.red;
    o["green"] = v.green;
    o["blue"] = v.blue;
    o["x"] = v.x;
    o["y"] = v.y;
    o["int"] = v.intensity;
    o["cno"] = v.cno;
    o["group"] = v.group;
    o["temp"] = v.temp;
    o["calcmode"] = si ? "si" : "xy";
    return Compact(o);
}

QByteArray StatePayload(const std::string& state, const std::string& version, const QDateTime& since) {
    QJsonObject o;
    o["state"] = QString::fromStdString(state);
    // An empty version becomes JSON null, so the key is present either way.
    o["version"] = version.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(version));
    o["since"] = QString::fromUtf8(IsoTime(since));
    return Compact(o);
}

QByteArray ParamsPayload(const QDateTime& time, const ImageWords& image) {
    QJsonObject o;
    o["time"] = QString::fromUtf8(IsoTime(time));
    for (std::size_t i = 0; i < 16; ++i)
        o[kParamNames[i]] = image[i];
    const bool si = image[kCalcmodeWord] != 0;
    o["mode"] = si ? "si" : "xy";
    const char* const* names = si ? kRowNamesSi : kRowNamesXy;
    QJsonArray rows;
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        QJsonObject row;
        row["row"] = static_cast<int>(r);
        // Row r has its kRowWords named values from base on and its group right behind them;
        // kRowWords must not exceed the five names.
        const std::size_t base = kFirstRowWord + r * kImageRowWords;
        for (std::size_t k = 0; k < kRowWords; ++k)
            row[names[k]] = image[base + k];
        row["group"] = image[base + kRowWords];
        rows.append(row);
    }
    o["rows"] = rows;
    return Compact(o);
}

QByteArray DroppedPayload(const QDateTime& time, quint64 dropped, quint64 total) {
    QJsonObject o;
    o["time"] = QString::fromUtf8(IsoTime(time));
    o["dropped"] = static_cast<qint64>(dropped);
    o["total"] = static_cast<qint64>(total);
    return Compact(o);
}
