// SPDX-License-Identifier: Apache-2.0
#include "sim/simserver.h"

#include "sim/ptyrunner.h"
#include "sim/simloop.h"
#include "sim/tcprunner.h"

// Puts one simulated sensor on a TCP listener, a pseudo-terminal or both, with both runners served
// from the same loop. start() builds the runners, stop() destroys them, and the other calls act on
// whichever exist. The runners ask for the fault plan through a callback that locks faultsMutex_,
// so setFaults() can change it while they serve.
SimServer::SimServer(SimulatedSensor& sensor, SimLoop* loop) : sensor_(sensor), sharedLoop_(loop) {}

SimServer::~SimServer() {
    stop();
}

SimLoop& SimServer::loop() {
    if (sharedLoop_) return *sharedLoop_;
    // Created on first use and kept across stop(), so a later start() or replug() gets the same
    // loop.
    if (!ownLoop_) ownLoop_ = std::make_unique<SimLoop>();
    return *ownLoop_;
}

bool SimServer::start(const SimServerOptions& options, std::string& error) {
    stop();
    options_ = options;
    auto faults = [this] { return this->faults(); };
    if (options.tcp) {
        tcp_ = std::make_unique<TcpRunner>(sensor_, faults, loop());
        if (!tcp_->start(options.tcpHost, options.tcpPort, error)) {
            stop();
            return false;
        }
    }
    if (!options.ptyPath.empty()) {
        pty_ = std::make_unique<PtyRunner>(sensor_, faults, loop());
        if (!pty_->start(options.ptyPath, options.baud, error)) {
            // Also takes down a TCP listener started above, so a failed start leaves neither
            // transport up.
            stop();
            return false;
        }
    }
    return true;
}

void SimServer::stop() {
    tcp_.reset();
    pty_.reset();
}

uint16_t SimServer::tcpPort() const {
    return tcp_ ? tcp_->port() : 0;
}

std::string SimServer::ptyDevice() const {
    return pty_ ? pty_->device() : std::string();
}

void SimServer::setFaults(const FaultPlan& faults) {
    std::lock_guard lock(faultsMutex_);
    faults_ = faults;
}

FaultPlan SimServer::faults() const {
    std::lock_guard lock(faultsMutex_);
    return faults_;
}

void SimServer::sendUnasked(std::size_t count) {
    if (tcp_) tcp_->sendUnasked(count);
    if (pty_) pty_->sendUnasked(count);
}

void SimServer::hangUp() {
    if (tcp_) tcp_->resetConnections();
    pty_.reset();
}

bool SimServer::replug(std::string& error) {
    // options_ comes from the last start(); without a serial line there is nothing to bring back,
    // which counts as success.
    if (options_.ptyPath.empty()) return true;
    pty_ = std::make_unique<PtyRunner>(
        sensor_, [this] { return this->faults(); }, loop());
    if (pty_->start(options_.ptyPath, options_.baud, error)) return true;
    pty_.reset();
    return false;
}
