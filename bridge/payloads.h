// SPDX-License-Identifier: Apache-2.0
// The JSON the bridge publishes: one data frame, a sensor's state, its parameter set, the bridge's
// drop report (bridge/commandpayloads.h has the change events). Plain functions of their inputs, so the tests
// can read them back.
#pragma once

#include "bridge/isotime.h"
#include "link/sensortransactions.h"
#include "link/sensorwords.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>

#include <string>

// "2024-05-01T12:00:00.123Z"
QByteArray IsoTime(const QDateTime& t);

// The frame's values as published, the fields it leaves out 0: two frames with equal values publish
// the same in "change" mode.
using FrameValues = DataFrame;
FrameValues ValuesOf(const DataWords& words);
// The frame's Modbus registers of the unit's block.
void FrameRegisters(const FrameValues& v, uint16_t* block);

// The frame as an object among others (the status endpoint) and as the payload of its own, written
// straight out for speed: the same members.
QJsonObject FrameObject(const QDateTime& time, quint64 seq, const FrameValues& v, bool si);
QByteArray FramePayload(const QDateTime& time, quint64 seq, const FrameValues& v, bool si);
QByteArray FramePayload(qint64 msecsSinceEpoch, quint64 seq, const FrameValues& v, bool si);
// BRIDGE: the client id of the bridge that said it, whose retained "offline" makes the state stale.
QByteArray StatePayload(const std::string& state, const std::string& version, const QDateTime& since,
                        const std::string& bridge);
QByteArray ParamsPayload(const QDateTime& time, const ImageWords& image);
QByteArray DroppedPayload(const QDateTime& time, quint64 dropped, quint64 total);
