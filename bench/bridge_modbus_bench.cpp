// SPDX-License-Identifier: Apache-2.0
// hue3-bridge's Modbus server beside a plain libmodbus server (modbus_receive and modbus_reply on a
// mapping, as libmodbus's own examples serve) in the same run with the same client, e.g.
// build/bin/hue3-bench-bridge-modbus [SECONDS [SENSORS]] (5 s per figure; the bridge polls 64 simulated
// sensors all the while): requests answered per second from 1 and from 8 clients reading 14 input
// registers as fast as they are answered, and the CPU of each server. The plain server is this
// executable again, started with --plain-server PORT.
#include "../tests/bridge/modbustestsupport.h"
#include "sim/simchildprocess.h"

#include <sys/select.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

using namespace hue3::bridgetest;

namespace {

// Loads two Modbus servers with the same client threads and compares answers per second and
// processor time, each server's CPU being read from outside by its process id. main() brings up
// the simulator, the bridge and this executable again as the plain server, waits until both ports
// listen and a sensor is online, then calls Measure for one server after the other. PlainServer is
// a single-threaded select loop that shares one libmodbus context among its connections and does
// not return. A failed request or a rate of zero makes the exit code 1; the speeds themselves do
// not.
[[noreturn]] void PlainServer(int port) {
    modbus_t* ctx = modbus_new_tcp("127.0.0.1", port);
    modbus_mapping_t* mapping = modbus_mapping_new(0, 0, 0, kRegisters);
    const int server = modbus_tcp_listen(ctx, 16);
    if (server < 0) std::exit(1);
    fd_set all;
    FD_ZERO(&all);
    FD_SET(server, &all);
    int top = server;
    uint8_t request[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        // select() overwrites the set it is given, so it gets a copy and all keeps the full list.
        fd_set ready = all;
        if (::select(top + 1, &ready, nullptr, nullptr, nullptr) < 0) continue;
        for (int fd = 0; fd <= top; ++fd) {
            if (!FD_ISSET(fd, &ready)) continue;
            if (fd == server) {
                const int client = ::accept(server, nullptr, nullptr);
                if (client < 0) continue;
                FD_SET(client, &all);
                // The loop may now reach the new client in this same pass, but its bit in ready is
                // clear, so it is served after the next select().
                top = std::max(top, client);
                continue;
            }
            // The context holds one socket at a time; both the receive and the reply below go to
            // the one set here.
            modbus_set_socket(ctx, fd);
            const int n = modbus_receive(ctx, request);
            // A result of 0 means a request to ignore: no reply, and the connection stays. A
            // negative one is an error or a closed connection.
            if (n > 0) {
                modbus_reply(ctx, request, n, mapping);
            } else if (n < 0) {
                ::close(fd);
                // Left in the set, a closed descriptor would make select() fail at once each time
                // and the loop spin.
                FD_CLR(fd, &all);
            }
        }
    }
}

struct Figure {
    double perSecond = 0;
    double cpu = 0; // share of one core
    int failures = 0;
};

// CLIENTS reading 14 input registers of unit 1 back to back for SECONDS.
Figure Measure(int port, qint64 pid, int clients, double seconds) {
    std::atomic<bool> stop{false};
    std::atomic<long> answered{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < clients; ++i)
        threads.emplace_back([&] {
            Client c(port);
            // A client that cannot connect counts as one failure and ends its thread; the others
            // go on.
            if (!c.connect()) return void(++failures);
            while (!stop) {
                Block b{};
                if (c.read(1, b) == 0)
                    answered.fetch_add(1, std::memory_order_relaxed);
                else
                    ++failures;
            }
        });
    Sleep(0.3); // every client connected and going
    // Answers from the warm-up are left out by taking a difference; failures count over the
    // threads' whole life.
    const long before = answered;
    const double cpu0 = ProcessCpuSeconds(pid);
    QElapsedTimer clock;
    clock.start();
    Sleep(seconds);
    const long after = answered;
    const double cpu1 = ProcessCpuSeconds(pid);
    // The measured time is the divisor, as the sleep can overrun: 50000 answers in 5002 ms are
    // 9996 a second.
    const double elapsed = clock.elapsed() / 1000.0;
    // Each thread ends after its current request. The join is needed before returning, since the
    // threads use these locals by reference, and it makes the failure count final.
    stop = true;
    for (auto& t : threads)
        t.join();
    return {(after - before) / elapsed, (cpu1 - cpu0) / elapsed, failures};
}

} // namespace

int main(int argc, char** argv) {
    // Comes before anything else is set up, so the child started below is only a server.
    if (argc == 3 && std::string(argv[1]) == "--plain-server") PlainServer(std::atoi(argv[2]));
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
    const int sensors = argc > 2 ? std::atoi(argv[2]) : 64;

    SimChildProcess sim;
    if (!sim.start({"--tcp", "127.0.0.1:0", "--count", QString::number(sensors)}))
        return std::puts("hue3-sensor-sim did not start"), 1;
    const int bridgePort = FreePort();
    // Room for the eight clients of the largest figure and for the probe, which stays connected
    // throughout.
    QByteArray ini = ModbusSection(bridgePort, "max_clients = 16\n");
    for (int k = 0; k < sensors; ++k)
        ini += SensorSection("s" + QByteArray::number(k + 1), sim.ports[k]);
    BridgeProcess bridge;
    if (!bridge.start(ini) || !WaitListening(bridgePort)) return std::puts("hue3-bridge did not start"), 1;

    // Chosen once the bridge is listening, so its port is already taken and cannot be handed out
    // again.
    const int plainPort = FreePort();
    QProcess plain;
    plain.start(QCoreApplication::applicationFilePath(), {"--plain-server", QString::number(plainPort)});
    if (!plain.waitForStarted(5000) || !WaitListening(plainPort))
        return std::puts("the plain libmodbus server did not start"), 1;
    Client probe(bridgePort);
    probe.connect();
    if (!WaitUntil(
            [&] {
                Block b{};
                // Unit number sensors is the highest one, 64 by default; its state stands for all
                // of them.
                return probe.read(sensors, b) == 0 && b[kState] == 1;
            },
            20))
        return std::puts("the sensors did not come online"), 1;

    const double cpu0 = ProcessCpuSeconds(bridge.pid());
    Sleep(seconds);
    // Polling alone, for the printout. It is not subtracted later, so the bridge's CPU figures
    // include it.
    const double polling = (ProcessCpuSeconds(bridge.pid()) - cpu0) / seconds;
    std::printf("%d sensors polled by the bridge (%.1f %% CPU without clients), %.0f s per figure, 14 input "
                "registers per request\n",
                sensors, 100 * polling, seconds);
    bool good = true;
    for (int clients : {1, 8}) {
        const Figure p = Measure(plainPort, plain.processId(), clients, seconds);
        const Figure b = Measure(bridgePort, bridge.pid(), clients, seconds);
        // The time per request is CPU share over rate: 0.6 of a core at 20000 requests/s is 30 us.
        std::printf("%d client%s: plain libmodbus %.0f requests/s at %.1f %% CPU (%.1f us each), bridge %.0f "
                    "requests/s at %.1f %% CPU (%.1f us each): %.2f of the requests, %.2f of the CPU; "
                    "failures %d and %d\n",
                    clients, clients == 1 ? "" : "s", p.perSecond, 100 * p.cpu, 1e6 * p.cpu / p.perSecond,
                    b.perSecond, 100 * b.cpu, 1e6 * b.cpu / b.perSecond, b.perSecond / p.perSecond,
                    b.cpu / p.cpu, p.failures, b.failures);
        good = good && p.perSecond > 0 && b.perSecond > 0 && p.failures == 0 && b.failures == 0;
    }
    // The plain server's loop has no way out, so it is killed.
    plain.kill();
    plain.waitForFinished(5000);
    bridge.terminate();
    return good ? 0 : 1;
}
