// SPDX-License-Identifier: Apache-2.0
// An answer that is kept (the version text, a parameter image written to a file, compared or
// published) read twice, back to back, each time taken at its count. Junk before an answer pushes its
// last bytes behind the count; when they come late (a USB adapter's latency, a TCP retransmit of
// 200 ms or more), no quiet wait of any length tells a shifted answer from a sound one. The second
// read does: the rest of a shifted first answer is in the line before the second request or at the
// head of its answer, which then comes too long or unlike the first. The answer is kept only when the
// second read found the line clean and both came alike; the cost is one exchange (a tenth of a
// millisecond over TCP) instead of a wait after every answer.
#pragma once

#include "link/sensortransactions.h"

// done hears the failure of either read; the first as too long when stray bytes came behind it;
// Unsteady when the two differ; else the second, complete (seconds: of both).
void ReadVersionTwice(SensorSession& session,
                      std::function<void(const ExchangeResult&, const std::string& version)> done);
void ReadImageTwice(SensorSession& session, bool eeprom,
                    std::function<void(const ExchangeResult&, const ImageWords& image)> done);
