// SPDX-License-Identifier: Apache-2.0
// One connection check on a port of its own, for the search: the version request, answered by
// exactly the 48 bytes of the version text within a time limit. The check opens its port, and
// closes it again before it returns, whatever happens; the link's own port is not touched.
#pragma once

#include <functional>
#include <string>

struct ProbeTarget {
    enum Kind { Serial, Tcp } kind = Tcp;
    int comport = 0;           // serial: the COM port number that reaches the device; 0 for none yet
    std::string device;        // serial: device path
    std::string host;          // TCP
    int port = 0;              // TCP
    std::string label() const; // "COM2 (/dev/ttyUSB0)", "/dev/ttyUSB0", "192.168.0.10:10001"
};

struct ProbeResult {
    bool answered = false;
    std::string version; // the sensor's version text when it answered
    std::string failure; // why not, otherwise
};

// Serves events while it waits (the panels stay alive), and gives up at once when cancelled() holds.
// limitSeconds bounds the connect and the answer together.
ProbeResult ProbeSensor(const ProbeTarget& target, double limitSeconds,
                        const std::function<bool()>& cancelled);
