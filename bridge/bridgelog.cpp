/*
 * Stamps a message with UTC time, writes it to standard error and flushes it.
 */
#include "bridge/bridgelog.h"

#include <QDateTime>

#include <cstdio>

void BridgeLog(const std::string& line) {
    const QByteArray t = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8();
    std::fprintf(stderr, "%s hue3-bridge: %s\n", t.constData(), line.c_str());
    std::fflush(stderr);
}
