// SPDX-License-Identifier: Apache-2.0
// Records the events the panel callbacks receive, in order.
#pragma once

#include "rte/panels/userint.h"

#include <vector>

namespace hue3::test {

struct Event {
    int panel, control, event;
    bool operator==(const Event&) const = default;
};

inline std::vector<Event>& Events() {
    static std::vector<Event> events;
    return events;
}

inline int RecordCtrl(int panel, int control, int event) {
    Events().push_back({panel, control, event});
    return 0;
}

inline int RecordPanel(int panel, int event) {
    Events().push_back({panel, 0, event});
    return 0;
}

// Every callback name the test forms use, bound to the recorder.
inline void RegisterRecorders() {
    Events().clear();
    for (const char* name : {"CBF_Generic", "CBF_Button", "CBF_Toggle", "CBF_Second", "CBF_Numeric",
                             "CBF_Ring", "CBF_String", "CBF_Table", "CBF_Graph"})
        RegisterCtrlCallback(name, RecordCtrl);
    RegisterPanelCallback("CBF_Panel", RecordPanel);
}

// Only the events of one control.
inline std::vector<int> EventsOf(int control) {
    std::vector<int> codes;
    for (const Event& e : Events())
        if (e.control == control) codes.push_back(e.event);
    return codes;
}

} // namespace hue3::test
