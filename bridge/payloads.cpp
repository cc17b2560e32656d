// SPDX-License-Identifier: Apache-2.0
#include "bridge/payloads.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <vector>

namespace {

// Turns raw data words, sensor states and drop counts into the compact JSON the bridge publishes,
// and copies frame values into Modbus registers. The table kFrameFields drives the frame
// functions: a field with an mqttKey is published, and one whose modbusRegister is not negative
// goes into the register block. FrameObject and FramePayload produce the same members by two
// routes, so a member that does not come from the table must be added to both. The other payloads
// are built as a QJsonObject and pass through Compact.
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

// One member of the frame's JSON: its key as written ("key":) and where its value comes from.
struct FrameKey {
    enum class Kind { Time, Seq, Mode, Field };
    std::string quoted;
    Kind kind;
    // Set for Kind::Field alone; it is null for the other kinds and must not be dereferenced for
    // them.
    uint16_t DataFrame::*value = nullptr;
};

// Sorted by key, as a QJsonObject writes them: the text stays what it was when one built it.
const std::vector<FrameKey>& FrameKeys() {
    // Built on the first call and shared by the later ones, so a frame costs no sorting.
    static const std::vector<FrameKey> keys = [] {
        std::vector<std::pair<std::string, FrameKey>> named = {{"time", {{}, FrameKey::Kind::Time}},
                                                               {"seq", {{}, FrameKey::Kind::Seq}},
                                                               {"calcmode", {{}, FrameKey::Kind::Mode}}};
        for (const FrameField& f : kFrameFields)
            if (f.mqttKey) named.push_back({f.mqttKey, {{}, FrameKey::Kind::Field, f.value}});
        // Of the three fixed members calcmode comes before seq and seq before time, with the
        // table's keys falling in between by name.
        std::sort(named.begin(), named.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<FrameKey> out;
        for (auto& [name, key] : named) {
            key.quoted = "\"" + name + "\":";
            out.push_back(std::move(key));
        }
        return out;
    }();
    return keys;
}

void AppendNumber(QByteArray& out, quint64 n) {
    // The largest quint64, 18446744073709551615, has 20 digits, so to_chars cannot run out of room
    // and its error code needs no check.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, end - digits);
}

} // namespace

QByteArray IsoTime(const QDateTime& t) {
    return IsoTime(t.toMSecsSinceEpoch());
}

// Copies the published fields alone out of the decoded frame, so that a change in a field without
// an mqttKey cannot make two frames differ.
FrameValues ValuesOf(const DataWords& words) {
    const DataFrame all = DecodeFrame(words.data());
    FrameValues v;
    for (const FrameField& f : kFrameFields)
        if (f.mqttKey) v.*f.value = all.*f.value;
    return v;
}

// The block must reach up to the highest modbusRegister in the table; registers no field claims
// keep what they held.
void FrameRegisters(const FrameValues& v, uint16_t* block) {
    for (const FrameField& f : kFrameFields)
        if (f.modbusRegister >= 0) block[f.modbusRegister] = v.*f.value;
}

QJsonObject FrameObject(const QDateTime& time, quint64 seq, const FrameValues& v, bool si) {
    QJsonObject o;
    o["time"] = QString::fromUtf8(IsoTime(time));
    // QJsonValue takes 64-bit integers in signed form only.
    o["seq"] = static_cast<qint64>(seq);
    for (const FrameField& f : kFrameFields)
        if (f.mqttKey) o[f.mqttKey] = v.*f.value;
    o["calcmode"] = ModeText(si);
    return o;
}

QByteArray FramePayload(const QDateTime& time, quint64 seq, const FrameValues& v, bool si) {
    return FramePayload(time.toMSecsSinceEpoch(), seq, v, si);
}

QByteArray FramePayload(qint64 msecsSinceEpoch, quint64 seq, const FrameValues& v, bool si) {
    // Written straight out: a frame goes several thousand times a second, and a QJsonObject with a
    // document around it cost most of the bridge's time.
    QByteArray out;
    out.reserve(200);
    // The first member gets the opening brace as its separator, the later ones a comma. This needs
    // at least one key, which the fixed members of FrameKeys ensure.
    char sep = '{';
    for (const FrameKey& k : FrameKeys()) {
        out.append(sep);
        sep = ',';
        // Keys go out unescaped, so an mqttKey must not hold a quote or a backslash.
        out.append(k.quoted.data(), static_cast<qsizetype>(k.quoted.size()));
        switch (k.kind) {
        case FrameKey::Kind::Time: {
            char text[kIsoTimeChars];
            WriteIsoTime(msecsSinceEpoch, text);
            out.append('"').append(text, kIsoTimeChars).append('"');
            break;
        }
        case FrameKey::Kind::Seq:
            AppendNumber(out, seq);
            break;
        case FrameKey::Kind::Mode:
            out.append('"').append(ModeText(si)).append('"');
            break;
        case FrameKey::Kind::Field:
            AppendNumber(out, v.*k.value);
            break;
        }
    }
    out.append('}');
    return out;
}

QByteArray StatePayload(const std::string& state, const std::string& version, const QDateTime& since,
                        const std::string& bridge) {
    QJsonObject o;
    o["bridge"] = QString::fromStdString(bridge);
    o["state"] = QString::fromStdString(state);
    // An unknown version is written as null, so the member is present either way.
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
        // The keys follow the mode of this same image, so a reader must look at mode before it
        // looks for a row's words.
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
