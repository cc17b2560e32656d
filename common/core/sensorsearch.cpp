// SPDX-License-Identifier: Apache-2.0
#include "common/core/sensorsearch.h"

#include "rte/core/comports.h"

#include <QFileInfo>
#include <QSerialPortInfo>

#include <algorithm>
#include <utility>

namespace {

// Builds an ordered target list without duplicates, then probes it one by one until a sensor
// answers or the caller cancels. Canonical() resolves links so that two names of one serial device
// compare equal; a path that cannot be resolved stays as given, since empty results would make
// different devices look the same. The index in onCheck and in found is a position in the list
// passed to SearchSensor().
std::string Canonical(const std::string& path) {
    const QString canonical = QFileInfo(QString::fromStdString(path)).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical.toStdString();
}

} // namespace

std::vector<ProbeTarget> SensorSearchTargets(int comportCount, const std::vector<std::string>& history,
                                             int tcpPort, const std::string& currentHost, int currentPort) {
    std::vector<ProbeTarget> targets;
    std::vector<std::string> seen; // canonical device paths: a link and its device are one device
    // The first entry for a device wins. The COM loop runs before the system list, so a device
    // reached as COM2 keeps that number and is not added again with 0.
    auto addSerial = [&](int comport, const std::string& device) {
        const std::string canonical = Canonical(device);
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) return;
        seen.push_back(canonical);
        ProbeTarget t;
        t.kind = ProbeTarget::Serial;
        t.comport = comport;
        t.device = device;
        targets.push_back(t);
    };
    const std::vector<std::string> devices = ComPortDevices();
    // Ports count from 1 and the vector from 0, so COM1 is devices[0]. A count above kMaxComPort
    // is cut to it.
    for (int comport = 1; comport <= std::min(comportCount, kMaxComPort); ++comport) {
        const std::string& device = devices[static_cast<std::size_t>(comport - 1)];
        if (QFileInfo::exists(QString::fromStdString(device))) addSerial(comport, device);
    }
    for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts())
        addSerial(0, info.systemLocation().toStdString());
    std::vector<std::pair<std::string, int>> addresses;
    // Host and port are compared together, so one host at two ports gives two targets. An empty
    // host is skipped, which is why the default currentHost adds nothing.
    auto addTcp = [&](const std::string& host, int port) {
        if (host.empty() ||
            std::find(addresses.begin(), addresses.end(), std::pair(host, port)) != addresses.end())
            return;
        addresses.emplace_back(host, port);
        ProbeTarget t;
        t.kind = ProbeTarget::Tcp;
        t.host = host;
        t.port = port;
        targets.push_back(t);
    };
    for (const std::string& address : history)
        addTcp(address, tcpPort);
    // Last, so the history keeps its order; with an empty history it is the one address there is.
    addTcp(currentHost, currentPort);
    return targets;
}

SearchOutcome SearchSensor(const std::vector<ProbeTarget>& targets, const SearchLimits& limits,
                           const std::function<void(std::size_t index)>& onCheck,
                           const std::function<bool()>& cancelled) {
    SearchOutcome outcome;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Looked at before onCheck, so no check is announced that will not run.
        if (cancelled()) break;
        onCheck(i);
        const ProbeTarget& t = targets[i];
        const ProbeResult r = ProbeSensor(
            t, t.kind == ProbeTarget::Serial ? limits.serialSeconds : limits.tcpSeconds, cancelled);
        if (r.answered) {
            outcome.found = static_cast<int>(i);
            outcome.version = r.version;
            return outcome;
        }
    }
    // Asked again because a cancel during the last probe ends the loop without the break.
    outcome.cancelled = cancelled();
    return outcome;
}
