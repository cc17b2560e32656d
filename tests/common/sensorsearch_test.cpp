// SPDX-License-Identifier: Apache-2.0
// The search for a sensor against the simulated sensor: on a pseudo-terminal behind a silent device,
// on a TCP address of the history behind a dead one, cancelled half-way; and no port is left open
// afterwards, whichever way the search ended.
#include "common/core/sensorsearch.h"
#include "rte/core/comports.h"
#include "rte/core/eventloop.h"
#include "rte/core/fileutil.h"
#include "sim/simserver.h"
#include "sim/simulatedsensor.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int OpenDescriptors() {
    return static_cast<int>(QDir("/proc/self/fd").entryList(QDir::Files | QDir::System).size());
}

// A pseudo-terminal nobody answers on: a device that is present and opens, but is no sensor.
class SilentDevice {
public:
    explicit SilentDevice(const std::string& linkPath) : link_(linkPath) {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) == 0) symlink(name, linkPath.c_str());
    }
    ~SilentDevice() {
        unlink(link_.c_str());
        close(master_);
        close(slave_);
    }

private:
    std::string link_;
    int master_ = -1, slave_ = -1;
};

class SensorSearchTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (int port = 1; port <= 3; ++port)
            SetComPortDevice(port, {});
    }
    std::string path(const char* name) const { return dir.filePath(name).toStdString(); }

    static ProbeTarget Serial(int comport, const std::string& device) {
        ProbeTarget t;
        t.kind = ProbeTarget::Serial;
        t.comport = comport;
        t.device = device;
        return t;
    }
    static ProbeTarget Tcp(const std::string& host, int port) {
        ProbeTarget t;
        t.host = host;
        t.port = port;
        return t;
    }
    SearchOutcome search(const std::vector<ProbeTarget>& targets, const std::function<bool()>& cancelled,
                         double limit = 1.0) {
        checked.clear();
        const double t0 = Timer();
        const SearchOutcome outcome = SearchSensor(
            targets, {limit, limit}, [this](std::size_t i) { checked.push_back(i); }, cancelled);
        seconds = Timer() - t0;
        return outcome;
    }

    QTemporaryDir dir;
    SimulatedSensor sensor;
    SimServer server{sensor};
    std::vector<std::size_t> checked;
    double seconds = 0;
};

TEST_F(SensorSearchTest, findsTheSensorOnAPseudoTerminalBehindASilentDevice) {
    SimServerOptions options;
    options.ptyPath = path("ttySIM");
    std::string error;
    ASSERT_TRUE(server.start(options, error)) << error;
    SilentDevice silent(path("ttySILENT"));
    const int before = OpenDescriptors();

    const SearchOutcome outcome =
        search({Serial(1, path("ttySILENT")), Serial(2, path("ttySIM"))}, [] { return false; });
    EXPECT_EQ(outcome.found, 1);
    EXPECT_FALSE(outcome.version.empty());
    EXPECT_EQ(checked, (std::vector<std::size_t>{0, 1}));
    EXPECT_GE(seconds, 0.9); // the silent device had its whole time limit
    EXPECT_LT(seconds, 1.9);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(SensorSearchTest, findsTheSensorOnAHistoryAddressBehindADeadOne) {
    SimServerOptions options;
    options.tcp = true;
    options.tcpPort = 0;
    std::string error;
    ASSERT_TRUE(server.start(options, error)) << error;
    // The history as the interface panel keeps it, newest first; nothing listens on 127.0.0.2.
    std::vector<ProbeTarget> targets;
    for (const ProbeTarget& t :
         SensorSearchTargets(0, {"127.0.0.2", "127.0.0.1", "127.0.0.2"}, server.tcpPort()))
        if (t.kind == ProbeTarget::Tcp) targets.push_back(t);
    ASSERT_EQ(targets.size(), 2u); // the repeated address is checked once
    EXPECT_EQ(targets[0].label(), "127.0.0.2:" + std::to_string(server.tcpPort()));
    // Qt sets up its network helpers once, at the first connect of the process: not a port left open.
    ProbeSensor(targets[0], 1.0, [] { return false; });
    const int before = OpenDescriptors();

    const SearchOutcome outcome = search(targets, [] { return false; });
    EXPECT_EQ(outcome.found, 1);
    EXPECT_FALSE(outcome.version.empty());
    EXPECT_LT(seconds, 0.9); // a refused connection does not wait out the limit
    // The simulated sensor runs in this process and closes its end once it sees the close.
    WaitFor([before] { return OpenDescriptors() == before; }, 2.0, 0.01);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(SensorSearchTest, cancelEndsTheSearchAtOnceInTheMiddleOfACheck) {
    SimServerOptions options;
    options.ptyPath = path("ttySIM");
    std::string error;
    ASSERT_TRUE(server.start(options, error)) << error;
    SilentDevice silent(path("ttySILENT"));
    const int before = OpenDescriptors();

    // Cancelled 0.3 s into the check of the silent device, long before its 5 s limit.
    double cancelAt = 0;
    const SearchOutcome outcome = search(
        {Serial(1, path("ttySILENT")), Serial(2, path("ttySIM"))},
        [&] {
            if (cancelAt == 0 && !checked.empty()) cancelAt = Timer() + 0.3;
            return cancelAt != 0 && Timer() >= cancelAt;
        },
        5.0);
    EXPECT_EQ(outcome.found, -1);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(checked, std::vector<std::size_t>{0});
    EXPECT_LT(seconds, 1.0);
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST_F(SensorSearchTest, targetsAreTheComPortsPresentThenTheHistory) {
    SilentDevice silent(path("ttySILENT"));
    SetComPortDevice(1, path("gone"));      // not present: not checked
    SetComPortDevice(2, path("ttySILENT")); // present
    SetComPortDevice(3, path("ttySILENT")); // the same device again: checked once
    const std::vector<ProbeTarget> targets = SensorSearchTargets(3, {"sensor.local", ""}, 10001);
    ASSERT_GE(targets.size(), 2u);
    EXPECT_EQ(targets.front().label(), "COM2 (" + path("ttySILENT") + ")");
    EXPECT_EQ(targets.back().label(), "sensor.local:10001");
    for (std::size_t i = 1; i + 1 < targets.size(); ++i) // the system's other serial devices between
        EXPECT_EQ(targets[i].kind, ProbeTarget::Serial);
}

} // namespace
