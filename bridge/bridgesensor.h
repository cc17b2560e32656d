// SPDX-License-Identifier: Apache-2.0
// One sensor of the bridge: its link (polling, state, version), its commands, and what its frames left
// behind, for every output to read.
#pragma once

#include "bridge/payloads.h"
#include "bridge/sensorcommands.h"
#include "bridge/sensorlink.h"

#include <QElapsedTimer>

#include <cstddef>
#include <memory>
#include <optional>

struct BridgeSensor {
    std::size_t index = 0; // in the configuration's order
    std::unique_ptr<SensorLink> link;
    std::unique_ptr<SensorCommands> commands; // on link
    quint64 seq = 0;                          // frames read so far
    std::optional<FrameValues> latest;        // of the last frame
    QElapsedTimer sinceFrame;
    QDateTime paramsAt; // when the parameter set was last read; null before
};
