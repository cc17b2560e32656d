// SPDX-License-Identifier: Apache-2.0
#include "rte/panels/callbackregistry.h"

#include <map>
#include <string>

namespace {
// The map is built on first use, so a registration made while globals of other files are still
// being constructed already finds it ready.
std::map<std::string, CtrlCallbackPtr>& CtrlCallbacks() {
    static std::map<std::string, CtrlCallbackPtr> callbacks;
    return callbacks;
}
std::map<std::string, PanelCallbackPtr>& PanelCallbacks() {
    static std::map<std::string, PanelCallbackPtr> callbacks;
    return callbacks;
}
bool g_allowUnbound = false;

template <typename Map> typename Map::mapped_type Find(const Map& map, const QString& name) {
    const auto it = map.find(name.toStdString());
    // An unknown name and a name registered with a null function both come back as nullptr, so
    // callers cannot tell them apart.
    return it == map.end() ? nullptr : it->second;
}
} // namespace

void RegisterCtrlCallback(const char* name, CtrlCallbackPtr fn) {
    // Registering a name again replaces its function; a null name is ignored, since it cannot
    // become a std::string key.
    if (name) CtrlCallbacks()[name] = fn;
}

void RegisterPanelCallback(const char* name, PanelCallbackPtr fn) {
    if (name) PanelCallbacks()[name] = fn;
}

void ClearCallbackRegistry() {
    // Only the names are dropped; the setting made by AllowUnboundCallbacks stays.
    CtrlCallbacks().clear();
    PanelCallbacks().clear();
}

void AllowUnboundCallbacks(int allow) {
    g_allowUnbound = allow != 0;
}

namespace hue3 {
CtrlCallbackPtr FindCtrlCallback(const QString& name) {
    return Find(CtrlCallbacks(), name);
}
PanelCallbackPtr FindPanelCallback(const QString& name) {
    return Find(PanelCallbacks(), name);
}
bool UnboundCallbacksAllowed() {
    return g_allowUnbound;
}
} // namespace hue3
