// SPDX-License-Identifier: Apache-2.0
// A loopback TCP port whose connects take a while, as a sensor across a slow network does: its
// one-place accept queue is held full for DELAY_MS, so a client's connect lasts until its SYN is sent
// again after that; the connection is then passed on to the sensor at TARGET_PORT. The end-to-end
// tests press keys while a program's connect still runs.
//   hue3-e2e-slowconnect DELAY_MS TARGET_PORT
// Prints "listening on PORT", then "released" once the queue has room again. Serves one client.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int ConnectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(port);
    if (fd < 0 || connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) return -1;
    return fd;
}

// Passes bytes both ways until one side closes.
void Relay(int a, int b) {
    pollfd fds[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
    char buf[4096];
    for (;;) {
        if (poll(fds, 2, -1) < 0) return;
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) return;
            for (ssize_t off = 0; off < n;) {
                const ssize_t w = write(fds[1 - i].fd, buf + off, static_cast<size_t>(n - off));
                if (w <= 0) return;
                off += w;
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s DELAY_MS TARGET_PORT\n", argv[0]);
        return 2;
    }
    const int delayMs = std::atoi(argv[1]);
    const int target = std::atoi(argv[2]);

    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    // Backlog 0: one connection fills the queue, and the kernel drops the SYNs behind it.
    if (listener < 0 || bind(listener, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 ||
        listen(listener, 0) != 0 || getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        std::perror("listen");
        return 1;
    }
    const int filler = ConnectTo(ntohs(a.sin_port));
    if (filler < 0) {
        std::perror("filler");
        return 1;
    }
    std::printf("listening on %d\n", ntohs(a.sin_port));
    std::fflush(stdout);

    usleep(static_cast<useconds_t>(delayMs) * 1000);
    close(accept(listener, nullptr, nullptr));
    close(filler);
    std::printf("released\n");
    std::fflush(stdout);

    const int client = accept(listener, nullptr, nullptr);
    const int sensor = ConnectTo(target);
    if (client < 0 || sensor < 0) {
        std::perror("pass on");
        return 1;
    }
    Relay(client, sensor);
    close(client);
    close(sensor);
    return 0;
}
