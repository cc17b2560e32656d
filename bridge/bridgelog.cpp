// SPDX-License-Identifier: Apache-2.0
#include "bridge/bridgelog.h"

#include <QDateTime>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace {

// systemd names the journal's stream as "DEVICE:INODE" in JOURNAL_STREAM. A child that inherited the
// variable but writes elsewhere (a terminal, a pipe) must not get the prefixes: compare with stderr.
bool StderrIsJournal() {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (!stream) return false;
    unsigned long long dev = 0, ino = 0;
    if (std::sscanf(stream, "%llu:%llu", &dev, &ino) != 2) return false;
    struct stat st {};
    if (fstat(2, &st) != 0) return false;
    return st.st_dev == static_cast<dev_t>(dev) && st.st_ino == static_cast<ino_t>(ino);
}

bool Journal() {
    static const bool journal = StderrIsJournal();
    return journal;
}

} // namespace

std::string JournalPrefix(LogPriority priority) {
    return Journal() ? "<" + std::to_string(static_cast<int>(priority)) + ">" : std::string();
}

void BridgeLog(const std::string& line, LogPriority priority) {
    if (Journal()) {
        std::fprintf(stderr, "<%d>%s\n", static_cast<int>(priority), line.c_str());
    } else {
        const QByteArray t = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
        std::fprintf(stderr, "%s hue3-bridge: %s\n", t.constData(), line.c_str());
    }
    std::fflush(stderr);
}
