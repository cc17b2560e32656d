// SPDX-License-Identifier: Apache-2.0
#include "bridge/changereport.h"

// Gives each result its fixed word; a value outside the enum leaves the switch and reads "failed".
const char* ResultText(ChangeReport::Result result) {
    switch (result) {
    case ChangeReport::Result::Ok:
        return "ok";
    case ChangeReport::Result::Failed:
        return "failed";
    case ChangeReport::Result::Refused:
        return "refused";
    }
    return "failed";
}
