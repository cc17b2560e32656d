// SPDX-License-Identifier: Apache-2.0
// The JSON of a change report (the event on PREFIX/NAME/event and the audit trail's line) and of a
// command's result on PREFIX/NAME/result.
#pragma once

#include "bridge/changereport.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonValue>

#include <string>
#include <vector>

// One {"word", "name", "old", "new"} per word.
QJsonArray ChangesJson(const std::vector<WordDifference>& changes);
// {"time", "type" (what), "by", "result", "error" (when there is one), "changes"}
QByteArray EventPayload(const ChangeReport& report);
// {"time", "sensor", "by", "what", "result", "error" (when there is one), "changes"}
QByteArray AuditLine(const ChangeReport& report);
// {"id" (as the request gave it, null without), "ok", "error" (null when ok), "changes"}
QByteArray ResultPayload(const QJsonValue& id, bool ok, const std::string& error,
                         const std::vector<WordDifference>& changes);
