// SPDX-License-Identifier: Apache-2.0
// The [mqtt] section: the broker, the topics' prefix, the client's identity and TLS, and how many frames
// a sensor keeps while the broker is away.
#pragma once

#include "link/inireader.h"

#include <memory>
#include <string>

struct MqttConfig {
    std::string host = "localhost";
    int port = 1883;
    std::string clientId; // default: "hue3-bridge-HOST-NAME", NAME the configuration file's base name
    std::string prefix = "hue3";
    int qos = 1;
    int keepalive = 30;
    // 4 (MQTT 3.1.1) or 5. MQTT 5 brokers cap the messages in flight (mosquitto at 20), which a
    // line of a thousand sensors outruns; in 3.1.1 a refusal is a silent close instead of a reason.
    int protocol = 4;
    std::string tlsCa, tlsCert, tlsKey;
    std::string username;
    std::string passwordFile;
    std::string password; // read from passwordFile, never from anywhere else
    int queue = 10000;    // frames kept per sensor while the broker is away
};

// The section's handler; relative paths are configFile's. At its end it checks what goes together and
// reads the password file. The password file and the TLS key come from systemd's credentials when it
// hands over one of their file name.
std::unique_ptr<IniSection> MqttSectionHandler(MqttConfig& out, const std::string& configFile);

// Why libmosquitto would refuse text as an MQTT string (a client id, a user name, a topic), or empty:
// the start must not be the first to find out.
std::string MqttTextProblem(const std::string& what, const std::string& text);

// The password: the first line of the file. checkMode: refused when group or others may read the file
// (a file the bridge opens itself; a systemd credential is the service's alone however it looks).
bool ReadPasswordFile(const std::string& fileName, std::string& password, std::string& error,
                      bool checkMode = true);
