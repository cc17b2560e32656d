// SPDX-License-Identifier: Apache-2.0
// Eclipse Tahu's npm Sparkplug B package as the outside reader and writer of the bridge's payloads
// (tests/sparkplug, installed there by npm ci), and the rules every stream of the node must keep.
#pragma once

#include "bridgetestsupport.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QStandardPaths>

namespace hue3::bridgetest {

struct Decoded {
    std::string topic;
    QJsonObject payload;
    QString error; // the decoder's, when it could not read the payload
    QString type() const { return QString::fromStdString(topic).section('/', 2, 2); }
    QString device() const { return QString::fromStdString(topic).section('/', 4, 4); }
    qint64 seq() const { return payload["seq"].toInteger(-1); }
    QJsonArray metrics() const { return payload["metrics"].toArray(); }
    // The metric of that name, or an empty object.
    QJsonObject metric(const QString& name) const {
        for (const QJsonValue& m : metrics())
            if (m.toObject()["name"].toString() == name) return m.toObject();
        return {};
    }
};

class SparkplugTool {
public:
    static QString script() { return HUE3_SOURCE_DIR "/tests/sparkplug/sparkplug.js"; }
    // Why the decoder cannot run here, or empty.
    static QString unavailable() {
        if (QStandardPaths::findExecutable("node").isEmpty())
            return "node is not installed (apt install nodejs npm)";
        if (!QFileInfo::exists(HUE3_SOURCE_DIR "/tests/sparkplug/node_modules/sparkplug-payload"))
            return "the npm decoder is not installed (cd tests/sparkplug && npm ci)";
        return {};
    }
    static std::vector<Decoded> decode(const std::vector<Message>& messages) {
        QProcess node;
        node.start("node", {script(), "decode"});
        if (!node.waitForStarted(5000)) return {};
        for (const Message& m : messages)
            node.write(QByteArray::fromStdString(m.topic) + " " + m.payload.toHex() + "\n");
        node.closeWriteChannel();
        node.waitForFinished(60000);
        std::vector<Decoded> out;
        for (const QByteArray& line : node.readAllStandardOutput().split('\n')) {
            if (line.isEmpty()) continue;
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            out.push_back(
                {o["topic"].toString().toStdString(), o["payload"].toObject(), o["error"].toString()});
        }
        return out;
    }
    // The payload the JSON describes (the package's own form: metrics of name, type, value).
    static QByteArray encode(const QByteArray& json) {
        QProcess node;
        node.start("node", {script(), "encode", QString::fromUtf8(json)});
        node.waitForFinished(30000);
        return QByteArray::fromHex(node.readAllStandardOutput().trimmed());
    }
};

// On CI the decoder is always there (.ci/run installs it); on a developer's machine without node the
// Sparkplug tests say why they did not run.
#define HUE3_REQUIRE_SPARKPLUG_TOOL()                                                                        \
    if (const QString why = SparkplugTool::unavailable(); !why.isEmpty()) {                                  \
        if (qEnvironmentVariableIsSet("CI")) FAIL() << why.toStdString();                                    \
        GTEST_SKIP() << why.toStdString();                                                                   \
    }

// The rules of a node's stream, in arrival order: everything decodes; NBIRTH has seq 0 and every
// later message but NDEATH the seq after the one before it (0 after 255); a device's data comes only
// between its DBIRTH and its DDEATH, and every alias of it names a metric of that DBIRTH.
inline ::testing::AssertionResult KeepsTheRules(const std::vector<Decoded>& stream) {
    std::map<QString, std::map<qint64, QString>> born; // device -> alias -> name
    qint64 last = -1;
    for (std::size_t i = 0; i < stream.size(); ++i) {
        const Decoded& d = stream[i];
        const auto fail = [&] {
            return ::testing::AssertionFailure() << "message " << i << " " << d.topic << ": ";
        };
        const QString type = d.type();
        if (type == "NCMD" || type == "DCMD") continue; // the tests' own, not all of them payloads
        if (!d.error.isEmpty()) return fail() << "does not decode: " << d.error.toStdString();
        if (type == "NDEATH") continue;
        if (type == "NBIRTH") {
            if (d.seq() != 0) return fail() << "seq " << d.seq();
            born.clear();
        } else if (last < 0) {
            continue; // before the first birth this subscriber saw
        } else if (d.seq() != (last + 1) % 256) {
            return fail() << "seq " << d.seq() << " after " << last;
        }
        last = d.seq();
        if (type == "DBIRTH") {
            auto& aliases = born[d.device()];
            aliases.clear();
            for (const QJsonValue& m : d.metrics())
                aliases[m.toObject()["alias"].toInteger()] = m.toObject()["name"].toString();
        } else if (type == "DDEATH") {
            born.erase(d.device());
        } else if (type == "DDATA") {
            const auto it = born.find(d.device());
            if (it == born.end()) return fail() << "data of a device not born";
            for (const QJsonValue& m : d.metrics())
                if (!it->second.count(m.toObject()["alias"].toInteger()))
                    return fail() << "alias " << m.toObject()["alias"].toInteger()
                                  << " is none of the birth's";
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace hue3::bridgetest
