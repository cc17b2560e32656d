// SPDX-License-Identifier: Apache-2.0
// One change of a sensor's parameter set, or one write refused or failed, as every path that can
// change a sensor tells it (a command, a recipe, the engineering port, data storage, a set changed
// from outside): the outputs publish it as an event and the audit trail keeps it.
#pragma once

#include "link/imagewords.h"

#include <QDateTime>

#include <string>
#include <vector>

struct ChangeReport {
    enum class Result { Ok, Failed, Refused };

    QDateTime time = QDateTime::currentDateTimeUtc();
    std::string sensor;
    // "mqtt CLIENT", "modbus HOST", "engineering HOST:PORT", "storage" or "outside".
    std::string by;
    // What was asked: "set params", "recipe 3", "params changed", ...
    std::string what;
    std::vector<WordDifference> changes; // old -> new, by word name
    Result result = Result::Ok;
    std::string error; // why it failed or was refused
    // Someone meant to change the set (a command, a recipe, the engineering port): a stored copy of
    // the set follows it. A set that changed from outside, a restore or a refusal is not.
    bool deliberate = false;
};

const char* ResultText(ChangeReport::Result result); // "ok", "failed", "refused"
