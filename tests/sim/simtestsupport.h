// SPDX-License-Identifier: Apache-2.0
// Building request frames for the simulated sensor in tests, and plain clients of its transports.
#pragma once

#include "../link/requestframes.h"
#include "link/codec.h"
#include "link/framereader.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

inline uint16_t AnswerWord(const std::vector<uint8_t>& answer, std::size_t i) {
    return DecodeWord(answer.data(), i);
}

// A plain client that counts what comes back within a time.
class RawTcpClient {
public:
    explicit RawTcpClient(uint16_t port) {
        socket.connectToHost("127.0.0.1", port);
        socket.waitForConnected(2000);
    }
    void send(const FrameReader::Frame& f) {
        socket.write(reinterpret_cast<const char*>(f.data()), static_cast<qint64>(f.size()));
        socket.waitForBytesWritten(1000);
    }
    // Reads until want bytes came or the time passed; also reads on for settleMs to catch extras.
    QByteArray receive(int want, int timeoutMs, int settleMs = 50) {
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < want && clock.elapsed() < timeoutMs) {
            if (socket.bytesAvailable() == 0)
                socket.waitForReadyRead(static_cast<int>(timeoutMs - clock.elapsed()));
            got += socket.readAll();
        }
        while (socket.waitForReadyRead(settleMs))
            got += socket.readAll();
        return got + socket.readAll();
    }
    QTcpSocket socket;
};

// The PC side of the line: the device opened raw, as a serial port would be.
inline int OpenLine(const std::string& path) {
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY);
    termios t{};
    tcgetattr(fd, &t);
    cfmakeraw(&t);
    tcsetattr(fd, TCSANOW, &t);
    return fd;
}

inline int ReadFor(int fd, int want, int timeoutMs) {
    int got = 0;
    uint8_t buf[1024];
    pollfd p{fd, POLLIN, 0};
    while (got < want && poll(&p, 1, timeoutMs) > 0)
        got += static_cast<int>(read(fd, buf, sizeof buf));
    return got;
}

// A port P such that P, P+1, ... P+count-1 are free now.
inline uint16_t FreePortRange(int count) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer first;
        if (!first.listen(QHostAddress::LocalHost, 0)) continue;
        const int base = first.serverPort();
        if (base + count - 1 > 65535) continue;
        std::vector<std::unique_ptr<QTcpServer>> rest;
        bool free = true;
        for (int k = 1; k < count && free; ++k) {
            rest.push_back(std::make_unique<QTcpServer>());
            free = rest.back()->listen(QHostAddress::LocalHost, static_cast<quint16>(base + k));
        }
        if (free) return static_cast<uint16_t>(base);
    }
    return 0;
}

inline bool CanListen(uint16_t port) {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port);
}
