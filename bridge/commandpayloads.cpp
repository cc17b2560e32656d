// SPDX-License-Identifier: Apache-2.0
#include "bridge/commandpayloads.h"

#include "bridge/payloads.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Turns change reports and command results into compact JSON. ReportJson builds the fields that
// the event and the audit line share, and each of the two adds the rest: the event carries what as
// "type" and leaves the sensor out, while the audit line has both "sensor" and "what".
QString Text(const std::string& s) {
    return QString::fromStdString(s);
}

QJsonObject ReportJson(const ChangeReport& r) {
    QJsonObject o;
    o["time"] = QString::fromUtf8(IsoTime(r.time));
    o["by"] = Text(r.by);
    o["result"] = ResultText(r.result);
    if (!r.error.empty()) o["error"] = Text(r.error);
    o["changes"] = ChangesJson(r.changes);
    return o;
}

QByteArray Compact(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

QJsonArray ChangesJson(const std::vector<WordDifference>& changes) {
    QJsonArray a;
    for (const WordDifference& d : changes) {
        QJsonObject c;
        c["word"] = static_cast<int>(d.index);
        c["name"] = Text(d.name);
        c["old"] = d.a;
        c["new"] = d.b;
        a.append(c);
    }
    return a;
}

QByteArray EventPayload(const ChangeReport& report) {
    QJsonObject o = ReportJson(report);
    o["type"] = Text(report.what);
    return Compact(o);
}

QByteArray AuditLine(const ChangeReport& report) {
    QJsonObject o = ReportJson(report);
    o["sensor"] = Text(report.sensor);
    o["what"] = Text(report.what);
    return Compact(o);
}

QByteArray ResultPayload(const QJsonValue& id, bool ok, const std::string& error,
                         const std::vector<WordDifference>& changes) {
    QJsonObject o;
    // Assigning an undefined value would remove the key from the object, so a missing id is turned
    // into null to keep "id" present.
    o["id"] = id.isUndefined() ? QJsonValue() : id;
    o["ok"] = ok;
    // With ok set, any text in error is ignored and null goes out.
    o["error"] = ok ? QJsonValue() : QJsonValue(Text(error));
    o["changes"] = ChangesJson(changes);
    return Compact(o);
}
