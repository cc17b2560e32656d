// SPDX-License-Identifier: Apache-2.0
// hue3-bridge's log in the journal: when standard error is the stream JOURNAL_STREAM names (its device
// and inode), every line starts with its syslog priority, so that journalctl -p warning shows the lost
// sensors and the refusals; a JOURNAL_STREAM inherited by a bridge writing elsewhere changes nothing.
#include "bridgetestsupport.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <sys/stat.h>

namespace {

using namespace hue3::bridgetest;

// The bridge with its standard error in a file; journal: JOURNAL_STREAM names that file, else another.
QStringList RunWithStderrInFile(const QTemporaryDir& dir, const QString& config, bool journal, bool refused) {
    const QString err = dir.filePath("stderr"), other = dir.filePath("other");
    WriteFile(err, {});
    WriteFile(other, {});
    struct stat st {};
    ::stat(QFile::encodeName(journal ? err : other).constData(), &st);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("JOURNAL_STREAM", QString("%1:%2").arg(st.st_dev).arg(st.st_ino));
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(err, QIODevice::Append);
    p.start(QCoreApplication::applicationDirPath() + "/hue3-bridge", {"--config", config});
    if (!p.waitForStarted(5000)) return {};
    if (!refused) {
        // Up, then the sensor nobody answers for is lost, then the end.
        WaitUntil(
            [&] {
                QFile f(err);
                return f.open(QIODevice::ReadOnly) && f.readAll().contains("closed");
            },
            10);
        p.terminate();
    }
    p.waitForFinished(10000);
    QFile f(err);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

TEST(BridgeJournalTest, linesCarryTheirPriorityOnlyWhenStderrIsTheJournal) {
    QTemporaryDir dir;
    const QString good = dir.filePath("line3.ini"), bad = dir.filePath("bad.ini");
    // A sensor on a port where nobody listens: its line goes away at once.
    WriteFile(good, "[modbus]\nlisten = 127.0.0.1\nport = " + QByteArray::number(FreePort()) + "\n" +
                        SensorSection("a", FreePort()));
    WriteFile(bad, "[modbus]\nport = 0\n");
    const QRegularExpression timed(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z hue3-bridge: )");
    struct Case {
        QString config;
        bool journal, refused;
        std::vector<std::pair<QString, QString>> expected; // prefix, then a text of the line
    };
    const std::vector<Case> cases = {
        {good, true, false, {{"<6>", "started"}, {"<4>", "sensor a"}, {"<6>", "stopped"}}},
        {bad, true, true, {{"<3>hue3-bridge: ", "port"}}},
        {good, false, false, {}},
        {bad, false, true, {}},
    };
    for (const Case& c : cases) {
        const QStringList lines = RunWithStderrInFile(dir, c.config, c.journal, c.refused);
        const std::string what = c.config.toStdString() + (c.journal ? " in the journal" : " elsewhere");
        ASSERT_FALSE(lines.isEmpty()) << what;
        for (const QString& line : lines) {
            if (c.journal)
                EXPECT_TRUE(QRegularExpression("^<[346]>").match(line).hasMatch())
                    << what << ": " << line.toStdString();
            else
                EXPECT_TRUE(line.startsWith("hue3-bridge: ") || timed.match(line).hasMatch())
                    << what << ": " << line.toStdString();
        }
        for (const auto& [prefix, text] : c.expected)
            EXPECT_TRUE(
                std::any_of(lines.begin(), lines.end(),
                            [&](const QString& l) { return l.startsWith(prefix) && l.contains(text); }))
                << what << ": no " << prefix.toStdString() << " line with " << text.toStdString() << " in\n"
                << lines.join('\n').toStdString();
    }
}

} // namespace
