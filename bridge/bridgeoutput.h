// SPDX-License-Identifier: Apache-2.0
// Where the bridge hands its sensors on to the plant (the broker, Modbus clients, ...): an output is
// told of each sensor's news in the order it happens, and of the bridge's start and stop. A new way out
// of the bridge is one more class behind this, with its own section of the configuration.
#pragma once

#include "bridge/bridgesensor.h"
#include "bridge/changereport.h"
#include "bridge/promtext.h"

#include <functional>
#include <string>

class BridgeOutput {
public:
    virtual ~BridgeOutput() = default;

    // Before any sensor starts: listening, connecting. False with the reason.
    virtual bool start(std::string& error) = 0;
    // The sensor's state (or version) changed.
    virtual void stateChanged(const BridgeSensor& sensor) = 0;
    // A data frame was read; sensor.seq and sensor.latest already count it.
    virtual void frame(const BridgeSensor& sensor, const DataWords& words) = 0;
    // The sensor's parameter set was read (on each connection).
    virtual void params(const BridgeSensor& sensor, const ImageWords& image) = 0;
    // An engineering client's writes changed the parameter set (params() with after came first).
    virtual void paramsChanged(const BridgeSensor& sensor, const ImageWords& before, const ImageWords& after,
                               const std::string& by) {
        (void)sensor, (void)before, (void)after, (void)by;
    }
    // A change of the sensor's set or a refused write, whoever made it (the parameter set read back
    // reached params() first).
    virtual void changeReported(const BridgeSensor& sensor, const ChangeReport& report) {
        (void)sensor, (void)report;
    }
    // The bridge stops: called before the sensors close (their "closed" states still follow).
    virtual void stopping() {}
    // After the sensors closed: done() once the output has handed on what it holds (or could not).
    virtual void stop(std::function<void()> done) { done(); }

    // For the HTTP endpoint: the output's name ("mqtt", ...), why it does not work now (empty while
    // it does: connected, listening), and its counters as metric families.
    virtual const char* name() const = 0;
    virtual std::string down() const { return {}; }
    virtual void metrics(PromText&) const {}
};
