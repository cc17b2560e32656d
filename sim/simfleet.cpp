// SPDX-License-Identifier: Apache-2.0
#include "sim/simfleet.h"

#include <filesystem>

// Only the last path component changes, so dots in directory names do no harm: "/run.d/tty"
// becomes "/run.d/tty-2". A name that merely starts with a dot has no extension, so ".eeprom"
// becomes ".eeprom-2".
std::string NumberedPath(const std::string& path, int k, int count) {
    if (count <= 1 || path.empty()) return path;
    const std::filesystem::path p(path);
    std::filesystem::path numbered = p.parent_path() / p.stem();
    // += appends to the file name itself, where / would start a new path component.
    numbered += "-" + std::to_string(k);
    numbered += p.extension();
    return numbered.string();
}

SimServerOptions SensorServerOptions(const SimServerOptions& first, int k, int count) {
    SimServerOptions o = first;
    if (o.tcpPort != 0) o.tcpPort = static_cast<uint16_t>(o.tcpPort + k - 1);
    o.ptyPath = NumberedPath(first.ptyPath, k, count);
    return o;
}

SimFleet::SimFleet(SimLoop::Where where) : loop_(where) {}

SimFleet::~SimFleet() {
    stop();
}

// Without allOrNone this can return true with error filled: some sensor failed while another
// serves.
bool SimFleet::start(const SimFleetOptions& options, std::string& error) {
    stop();
    error.clear();
    if (options.count < 1 || options.count > kMaxSensors) {
        error = "the number of sensors must be 1 to " + std::to_string(kMaxSensors);
        return false;
    }
    // The sum is an int and cannot wrap: port 65535 with two sensors gives 65536 and is refused
    // before any sensor is made.
    if (options.server.tcp && options.server.tcpPort != 0 &&
        options.server.tcpPort + options.count - 1 > 65535) {
        error = "ports " + std::to_string(options.server.tcpPort) + " to " +
                std::to_string(options.server.tcpPort + options.count - 1) + " pass 65535";
        return false;
    }
    for (int k = 1; k <= options.count; ++k) {
        auto sensor = std::make_unique<SimulatedSensor>(NumberedPath(options.eepromFile, k, options.count),
                                                        options.versionText);
        SceneSettings scene = options.scene;
        // Each its own place in the turn and its own noise, so no two show the same frame at once.
        scene.firstTarget += static_cast<std::size_t>(k - 1);
        scene.noiseSeed += static_cast<uint32_t>(k - 1);
        sensor->setScene(std::move(scene));
        auto server = std::make_unique<SimServer>(*sensor, &loop_);
        if (options.faultSensor == 0 || options.faultSensor == k) server->setFaults(options.faults);
        const SimServerOptions transport = SensorServerOptions(options.server, k, options.count);
        // Stored before the start is tried, so that index k - 1 means sensor k in all four vectors
        // even when a sensor fails. An empty failures_ entry stands for a serving one.
        sensors_.push_back(std::move(sensor));
        servers_.push_back(std::move(server));
        transports_.push_back(transport);
        std::string reason;
        failures_.emplace_back();
        if (servers_.back()->start(transport, reason)) continue;
        failures_.back() = options.count > 1 ? "sensor " + std::to_string(k) + ": " + reason : reason;
        if (error.empty()) error = failures_.back();
        if (options.allOrNone) {
            // This clears failures_ too; the reason survives in error alone.
            stop();
            return false;
        }
    }
    // One serving sensor is enough here, since with allOrNone a failure has already returned.
    for (const std::string& f : failures_)
        if (f.empty()) return true;
    stop();
    return false;
}

void SimFleet::stop() {
    failures_.clear();
    // Servers go before the sensors they hold references to.
    servers_.clear();
    sensors_.clear();
    transports_.clear();
}

std::string SimFleet::address(int k) const {
    const SimServerOptions& t = transports_.at(static_cast<std::size_t>(k - 1));
    const SimServer& server = *servers_.at(static_cast<std::size_t>(k - 1));
    std::string where;
    // The port is asked of the server, because an option of 0 does not tell which free port was
    // taken.
    if (t.tcp) where = "tcp " + t.tcpHost + ":" + std::to_string(server.tcpPort());
    if (!t.ptyPath.empty()) {
        if (!where.empty()) where += " and ";
        where += "pty " + t.ptyPath + " (" + server.ptyDevice() + ", " +
                 (t.baud > 0 ? std::to_string(t.baud) + " baud" : std::string("unpaced")) + ")";
    }
    return where;
}

std::string SimFleet::name(int k) const {
    const SimServerOptions& t = transports_.at(static_cast<std::size_t>(k - 1));
    if (!t.tcp) return t.ptyPath;
    return t.tcpHost + ":" + std::to_string(servers_.at(static_cast<std::size_t>(k - 1))->tcpPort());
}
