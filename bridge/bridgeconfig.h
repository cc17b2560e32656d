// The bridge's configuration: one INI file with an [mqtt] section, a [modbus] section or both, and
// one [sensor NAME] section per sensor. Our own small reader, so that a bad file is refused with its line and
// the reason.
#pragma once

#include "link/sensorsession.h"

#include <string>
#include <vector>

struct SensorConfig {
    std::string name; // letters, digits, '-', '_'
    SensorAddress address;
    enum class Publish { Every, Change, Rate } publish = Publish::Every;
    double rate = 0; // frames per second at most, with Publish::Rate
    int line = 0;    // where the section starts, for messages
    int unit = 0;    // Modbus unit id: the position in the file unless unit = N says otherwise
};

struct MqttConfig {
    std::string host = "localhost";
    int port = 1883;
    std::string clientId; // default: "hue3-bridge-" and the host name
    std::string prefix = "hue3";
    int qos = 1;
    int keepalive = 30;
    std::string tlsCa, tlsCert, tlsKey;
    std::string username;
    std::string passwordFile;
    std::string password; // read from passwordFile, never from anywhere else
    int queue = 10000;    // frames kept per sensor while the broker is away
};

struct ModbusConfig {
    std::string listen = "127.0.0.1";
    int port = 502;
    int maxClients = 8;
};

struct BridgeConfig {
    bool hasMqtt = false;
    bool hasModbus = false;
    MqttConfig mqtt;
    ModbusConfig modbus;
    std::vector<SensorConfig> sensors;
};

// Parses text as read from fileName (used in messages, and as the base of relative paths). False
// with "FILE:LINE: reason" (or "FILE: reason") in error. Reads the password file when one is named.
bool ParseBridgeConfig(const std::string& text, const std::string& fileName, BridgeConfig& out,
                       std::string& error);
bool LoadBridgeConfig(const std::string& fileName, BridgeConfig& out, std::string& error);

// The password: the first line of the file. Refused when group or others may read the file.
bool ReadPasswordFile(const std::string& fileName, std::string& password, std::string& error);
