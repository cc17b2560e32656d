// SPDX-License-Identifier: Apache-2.0
#include "bridge/sensorstorage.h"

#include "bridge/bridgelog.h"
#include "bridge/sensorcommands.h"
#include "bridge/sensorlink.h"

SensorStorage::SensorStorage(SensorLink& link, SensorCommands& commands, DataStorage storage, QObject* parent)
    : QObject(parent), link_(link), commands_(commands), storage_(std::move(storage)) {
    connect(&link_, &SensorLink::stateChanged, this, [this] {
        // The link reads the set before it says online: the set at connection is the link's now.
        const bool was = online_;
        online_ = link_.online();
        if (online_ && !was) onConnected();
    });
}

bool SensorStorage::uploads() const {
    const auto m = link_.config().storage;
    return m == SensorConfig::Storage::Upload || m == SensorConfig::Storage::Both;
}

bool SensorStorage::downloads() const {
    const auto m = link_.config().storage;
    return m == SensorConfig::Storage::Download || m == SensorConfig::Storage::Both;
}

void SensorStorage::onConnected() {
    std::string error;
    const std::optional<ImageWords> stored = storage_.load(link_.config().name, error);
    if (!error.empty()) {
        // A file that is there but unreadable is neither sent nor overwritten: someone may want it back.
        ChangeReport r;
        r.sensor = link_.config().name;
        r.by = "storage";
        r.what = "read " + storage_.path(r.sensor);
        r.result = ChangeReport::Result::Failed;
        r.error = error;
        commands_.report(r);
        return;
    }
    if (!stored) {
        if (uploads()) upload(link_.image(), "none stored");
        return;
    }
    if (*stored != link_.image() && downloads()) download(*stored);
}

void SensorStorage::upload(const ImageWords& image, const std::string& why) {
    const std::string& name = link_.config().name;
    std::string error;
    if (const std::optional<ImageWords> old = storage_.load(name, error); old && *old == image) return;
    // The sensor's set did not change: the report names no words, only where the set went and why.
    ChangeReport r;
    r.sensor = name;
    r.by = "storage";
    r.what = "upload to " + storage_.path(name) + " (" + why + ")";
    if (!storage_.save(name, image, error)) {
        r.result = ChangeReport::Result::Failed;
        r.error = error;
    }
    commands_.report(r);
}

void SensorStorage::download(const ImageWords& stored) {
    BridgeLog("sensor " + link_.config().name + ": storage: the set differs from " +
              storage_.path(link_.config().name) + ", sending it to RAM and EEPROM");
    // The one EEPROM write that needs no store permission: it puts back what the sensor held.
    CommandRequest request;
    request.by = "storage";
    request.what = "download";
    request.store = true;
    request.deliberate = false;
    // The engine reports how it went.
    commands_.write(request, stored, [](const CommandOutcome&) {});
}

void SensorStorage::changeReported(const ChangeReport& report) {
    if (report.sensor != link_.config().name || !report.deliberate || !uploads()) return;
    if (report.result != ChangeReport::Result::Ok) return;
    upload(link_.image(), "after " + report.what + " by " + report.by);
}
