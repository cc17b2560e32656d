// SPDX-License-Identifier: Apache-2.0
// The shipped example configuration works line by line: it is good as it is, and every commented
// setting is good once its '#' is removed (with the settings that go with it: the lines right beside
// it, and the header of a section that is commented too), as hue3-bridge --check-config reads it. An
// explanation never shares a setting's line, where it would become part of the value.
#include "bridgetestsupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <set>

namespace {

using namespace hue3::bridgetest;

QStringList ExampleLines() {
    QFile f(HUE3_SOURCE_DIR "/packaging/hue3-bridge.example.ini");
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split('\n');
}

// Code and output of hue3-bridge --check-config on the lines, written as line3.ini into dir.
std::pair<int, QString> Check(const QTemporaryDir& dir, const QStringList& lines) {
    const QString ini = dir.filePath("line3.ini");
    WriteFile(ini, lines.join('\n').toUtf8());
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QCoreApplication::applicationDirPath() + "/hue3-bridge", {"--config", ini, "--check-config"});
    if (!p.waitForFinished(10000)) return {-1, "did not end"};
    return {p.exitCode(), QString::fromUtf8(p.readAll())};
}

TEST(BridgeExampleTest, everyCommentedSettingWorksOnceItsHashIsRemoved) {
    QTemporaryDir dir;
    // The files the example names, beside it as they would lie beside it in /etc/hue3.
    for (const char* f : {"ca.pem", "bridge.pem", "bridge.key"})
        WriteFile(dir.filePath(f), "-----\n");
    WriteFile(dir.filePath("mqtt.password"), "s3cret\n");
    QFile::setPermissions(dir.filePath("mqtt.password"), QFile::ReadOwner | QFile::WriteOwner);
    QDir(dir.path()).mkdir("recipes");
    QDir(dir.path()).mkdir("sets");

    const QStringList lines = ExampleLines();
    const auto [code, out] = Check(dir, lines);
    ASSERT_EQ(code, 0) << out.toStdString();

    const QRegularExpression setting(R"(^# ?(\[[^\]]+\]|[a-z_]+ = \S.*)$)");
    const QRegularExpression header(R"(^(# ?)?\[[^\]]+\]$)");
    std::set<QString> uncommented; // the keys and headers tried
    for (int first = 0; first < lines.size(); ++first) {
        if (!setting.match(lines[first]).hasMatch() ||
            (first > 0 && setting.match(lines[first - 1]).hasMatch()))
            continue;
        QStringList changed = lines;
        QString tried;
        auto uncomment = [&](int i) {
            changed[i] = setting.match(lines[i]).captured(1);
            uncommented.insert(changed[i].section(' ', 0, 0));
            tried += "\n  " + changed[i];
        };
        for (int i = first; i < lines.size() && setting.match(lines[i]).hasMatch(); ++i)
            uncomment(i);
        // A setting of a commented section needs the section.
        int above = first - 1;
        while (above >= 0 && !header.match(lines[above]).hasMatch())
            --above;
        if (!header.match(lines[first]).hasMatch() && above >= 0 && lines[above].startsWith('#'))
            uncomment(above);
        const auto [c, o] = Check(dir, changed);
        EXPECT_EQ(c, 0) << "uncommented:" << tried.toStdString() << "\n" << o.toStdString();
    }
    for (const char* key : {"client_id",
                            "tls_ca",
                            "tls_cert",
                            "tls_key",
                            "username",
                            "password_file",
                            "[modbus]",
                            "[sparkplug]",
                            "group",
                            "node",
                            "json",
                            "listen",
                            "port",
                            "max_clients",
                            "[http]",
                            "unit",
                            "[sensor",
                            "serial",
                            "[access]",
                            "mqtt",
                            "modbus",
                            "store",
                            "modbus_write_from",
                            "[recipes]",
                            "folder",
                            "[audit]",
                            "file",
                            "[storage]",
                            "storage",
                            "reread"})
        EXPECT_TRUE(uncommented.count(key)) << key << " was not among the commented settings";
}

} // namespace
