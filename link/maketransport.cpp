#include "link/transportbackends.h"

std::unique_ptr<SensorTransport> MakeTransport(const LineSpec& line, int connectTimeoutMs, QObject* parent) {
    if (line.kind == LineSpec::Serial)
        return MakeSerialTransport(QString::fromStdString(line.device), line.baud, parent);
    return MakeTcpTransport(QString::fromStdString(line.host), line.port, connectTimeoutMs, parent);
}
