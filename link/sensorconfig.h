// SPDX-License-Identifier: Apache-2.0
// A [sensor NAME] section: where the sensor is reached, how its frames are published, its Modbus unit,
// its engineering port.
#pragma once

#include "link/inireader.h"
#include "link/sensorsession.h"

#include <memory>
#include <string>
#include <vector>

struct SensorConfig {
    std::string name; // letters, digits, '-', '_'
    SensorLine address;
    enum class Publish { Every, Change, Rate } publish = Publish::Every;
    double rate = 0; // frames per second at most, with Publish::Rate
    // With Publish::Change: a frame at least this often (seconds) even when nothing changed, so that a
    // late subscriber learns the values.
    double maxInterval = 10;
    // What the bridge's Modbus unit answers while the sensor is not online: its registers as they are
    // (the state register tells), or exception 0x0B (the gateway's target did not answer).
    enum class Offline { Values, Exception } offline = Offline::Values;
    // Data storage: the set kept in NAME.dat of the storage folder. Upload stores the sensor's set (when
    // none is stored, and after every deliberate change), download gives the stored set back to a
    // sensor whose set differs at connection (a replaced or reset one); both does both.
    enum class Storage { Off, Upload, Download, Both } storage = Storage::Off;
    int storageLine = 0;
    // The set read again this often (seconds; 0 never), to see changes made past the bridge.
    int reread = 60;
    int line = 0;            // where the section starts, for messages
    int unit = 0;            // Modbus unit id: the position in the file unless unit = N says otherwise
    int unitLine = 0;        // of unit = N; 0 when the unit is the position
    int engineeringPort = 0; // engineering = PORT; 0: none
    int engineeringLine = 0;
};

// The address keys: "tcp = HOST:PORT" (or [IPv6]:PORT), "serial = DEVICE [BAUD]" and the line in full,
// "line = tcp HOST:PORT" or "line = serial DEVICE [BAUD]". False when key is none of them (reason
// empty) or its value is wrong (with the reason).
bool ParseSensorAddress(const std::string& key, const std::string& value, SensorLine& address,
                        std::string& reason);

// The handler of the section whose header named "sensor NAME", or nullptr with the reason when the name
// is no sensor's. At its end the section checks what must go together and adds the sensor to out.
std::unique_ptr<IniSection> SensorSectionHandler(const std::string& header, int line,
                                                 std::vector<SensorConfig>& out, std::string& reason);
// Whether a header's name is a sensor's section ("sensor" and a blank before the name).
bool IsSensorHeader(const std::string& header);
