// SPDX-License-Identifier: Apache-2.0
// The two transports behind MakeTransport; nobody else makes one.
#pragma once

#include "link/sensortransport.h"

std::unique_ptr<SensorTransport> MakeTcpTransport(const QString& host, int port, int connectTimeoutMs,
                                                  QObject* parent);
std::unique_ptr<SensorTransport> MakeSerialTransport(const QString& device, int baud, QObject* parent);
