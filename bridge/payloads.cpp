// SPDX-License-Identifier: Apache-2.0
#include "bridge/payloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const char* ModeText(bool si) {
    return si ? "si" : "xy";
}

// A row word's key: its name in lower case.
QString RowKey(CalcMode mode, std::size_t k) {
    return QString::fromLatin1(RowWordName(mode, k)).toLower();
}

QByteArray Compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray IsoTime(const QDateTime& t) {
    return t.toUTC().toString(Qt::ISODateWithMs).toUtf8();
}

FrameValues ValuesOf(const DataWords& words) {
    const DataFrame all = DecodeFrame(words.data());
    FrameValues v;
    for (const FrameField& f : kFrameFields)
        if (f.mqttKey) v.*f.value = all.*f.value;
    return v;
}

void FrameRegisters(const FrameValues& v, uint16_t* block) {
    for (const FrameField& f : kFrameFields)
        if (f.modbusRegister >= 0) block[f.modbusRegister] = v.*f.value;
}

QJsonObject FrameObject(const QDateTime& time, quint64 seq, const FrameValues& v, bool si) {
    QJsonObject o;
    o["time"] = QString::fromUtf8(IsoTime(time));
    o["seq"] = static_cast<qint64>(seq);
    for (const FrameField& f : kFrameFields)
        if (f.mqttKey) o[f.mqttKey] = v.*f.value;
    o["calcmode"] = ModeText(si);
    return o;
}

QByteArray FramePayload(const QDateTime& time, quint64 seq, const FrameValues& v, bool si) {
    return Compact(FrameObject(time, seq, v, si));
}

QByteArray StatePayload(const std::string& state, const std::string& version, const QDateTime& since,
                        const std::string& bridge) {
    QJsonObject o;
    o["bridge"] = QString::fromStdString(bridge);
    o["state"] = QString::fromStdString(state);
    o["version"] = version.empty() ? QJsonValue() : QJsonValue(QString::fromStdString(version));
    o["since"] = QString::fromUtf8(IsoTime(since));
    return Compact(o);
}

QByteArray ParamsPayload(const QDateTime& time, const ImageWords& image) {
    QJsonObject o;
    o["time"] = QString::fromUtf8(IsoTime(time));
    for (const ParameterWord& p : kParameterTable)
        o[p.name] = image[p.word];
    const ImageView view(image.data());
    o["mode"] = ModeText(view.mode() == CalcMode::SI);
    QJsonArray rows;
    for (std::size_t r = 0; r < kTeachRows; ++r) {
        QJsonObject row;
        row["row"] = static_cast<int>(r);
        for (std::size_t k = 0; k < kRowWords; ++k)
            row[RowKey(view.mode(), k)] = view.row(r)[k];
        row["group"] = view.group(r);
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
