// SPDX-License-Identifier: Apache-2.0
#include "bridge/mqttconfig.h"

#include "bridge/configpath.h"
#include "bridge/credentials.h"
#include "rte/core/fileutil.h"

#include <mosquitto.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

namespace {

// A password is one line; a file past this is not a password file.
constexpr std::size_t kMaxPasswordFileBytes = 4096;
// MQTT's strings carry a 16-bit length.
constexpr std::size_t kMaxMqttString = 65535;

// Why libmosquitto would refuse text as an MQTT string (a client id, a user name, a topic), or empty:
// the start must not be the first to find out.
std::string MqttStringProblem(const std::string& what, const std::string& text) {
    // libmosquitto takes these texts as C strings, which end at the first NUL, so the broker would
    // get a shortened name. Tested ahead of the UTF-8 check so that the message names the cause.
    if (text.find('\0') != std::string::npos) return what + " holds a NUL byte";
    if (text.size() > kMaxMqttString)
        return what + " is longer than MQTT's " + std::to_string(kMaxMqttString) + " bytes";
    // The length check above keeps the cast to int in range.
    if (mosquitto_validate_utf8(text.c_str(), static_cast<int>(text.size())) != MOSQ_ERR_SUCCESS)
        return what + " is no valid UTF-8 text (or holds a control character)";
    return {};
}

// Takes the section key by key. What one value can show is checked in key(); what needs two keys,
// and the reading of the password, waits for end(), since the keys may come in any order. A
// failure returns false with the reason.
class Section : public IniSection {
public:
    Section(MqttConfig& out, const std::string& configFile) : m_(out), file_(configFile) {}

    bool key(const std::string& key, const std::string& value, int line, std::string& reason) override {
        // Kept so that end() can point at the line of a key whose problem shows only there.
        lines_[key] = line;
        if (key == "host") {
            m_.host = value;
        } else if (key == "port") {
            if (!ParseInt(value, 1, 65535, m_.port)) return fail(reason, "port must be 1-65535");
        } else if (key == "client_id") {
            if (std::string why = MqttStringProblem("client_id", value); !why.empty())
                return fail(reason, why);
            m_.clientId = value;
        } else if (key == "prefix") {
            // '+' and '#' are wildcards, which MQTT bars from published topics. A slash at the end
            // would make an empty level: "hue3/" would give "hue3//NAME". Slashes inside are fine:
            // "plant/line1" gives "plant/line1/NAME".
            if (value.find_first_of("+#") != std::string::npos || value.front() == '/' || value.back() == '/')
                return fail(reason, "prefix must not hold '+' or '#' nor start or end with '/'");
            if (std::string why = MqttStringProblem("prefix", value); !why.empty()) return fail(reason, why);
            m_.prefix = value;
        } else if (key == "qos") {
            if (!ParseInt(value, 0, 1, m_.qos)) return fail(reason, "qos must be 0 or 1");
        } else if (key == "keepalive") {
            if (!ParseInt(value, 5, 65535, m_.keepalive))
                return fail(reason, "keepalive must be 5-65535 seconds");
        } else if (key == "protocol") {
            if (value != "3.1.1" && value != "5") return fail(reason, "protocol must be 3.1.1 or 5");
            // MQTT's own protocol level numbers: 3.1.1 is level 4.
            m_.protocol = value == "5" ? 5 : 4;
        } else if (key == "queue") {
            if (!ParseInt(value, 1, 10000000, m_.queue))
                return fail(reason, "queue must be 1-10000000 frames");
        } else if (key == "tls_ca" || key == "tls_cert" || key == "tls_key") {
            std::string path = ResolveBesideConfig(value, file_);
            // Only the key may be replaced by a credential; the CA and the certificate stay the
            // configured files. The swap comes before the existence check, so the configured key
            // file need not exist when the credential does.
            if (const std::string credential = CredentialFile(path); key == "tls_key" && !credential.empty())
                path = credential;
            if (!std::filesystem::is_regular_file(path)) return fail(reason, key + ": no such file " + path);
            (key == "tls_ca" ? m_.tlsCa : key == "tls_cert" ? m_.tlsCert : m_.tlsKey) = path;
        } else if (key == "username") {
            if (std::string why = MqttStringProblem("username", value); !why.empty())
                return fail(reason, why);
            m_.username = value;
        } else if (key == "password_file") {
            m_.passwordFile = ResolveBesideConfig(value, file_);
        } else {
            return fail(reason, "unknown key '" + key + "' in [mqtt]");
        }
        return true;
    }

    bool end(int& line, std::string& reason) override {
        if (m_.tlsCert.empty() != m_.tlsKey.empty()) {
            line = lines_.count("tls_cert") ? lines_["tls_cert"] : lines_["tls_key"];
            return fail(reason, "tls_cert and tls_key go together");
        }
        if (!m_.passwordFile.empty()) {
            line = lines_["password_file"];
            // MQTT 3.1.1 allows no password without a user name. A username without a password
            // file passes.
            if (m_.username.empty()) return fail(reason, "password_file needs a username");
            const std::string credential = CredentialFile(m_.passwordFile);
            // A credential that cannot be used ends the section with its error; the configured
            // file is not tried in its place.
            if (!credential.empty()) return ReadPasswordFile(credential, m_.password, reason, false);
            if (!ReadPasswordFile(m_.passwordFile, m_.password, reason)) return false;
        }
        return true;
    }

private:
    static bool fail(std::string& reason, std::string why) {
        reason = std::move(why);
        return false;
    }

    // This and the file name belong to the caller and must outlive the handler.
    MqttConfig& m_;
    const std::string& file_;
    std::map<std::string, int> lines_;
};

} // namespace

std::unique_ptr<IniSection> MqttSectionHandler(MqttConfig& out, const std::string& configFile) {
    return std::make_unique<Section>(out, configFile);
}

// On failure error says why, and password is either untouched or empty, never a refused value.
bool ReadPasswordFile(const std::string& fileName, std::string& password, std::string& error,
                      bool checkMode) {
    std::string text;
    error = ReadInputFile(fileName, kMaxPasswordFileBytes, text);
    if (!error.empty()) return false;
    struct stat st {};
    if (checkMode && stat(fileName.c_str(), &st) != 0) {
        error = fileName + ": cannot read the password file";
        return false;
    }
    // A password others can read is no secret: refuse it rather than use it.
    if (checkMode && (st.st_mode & (S_IRWXG | S_IRWXO))) {
        error = fileName + ": the password file may be read by group or others (chmod 600 it)";
        return false;
    }
    // Without a newline find gives npos and the whole text is taken. "secret\r\nnote" gives
    // "secret\r" here and "secret" after the loop; spaces stay part of the password.
    password = text.substr(0, text.find('\n'));
    // A line's end may be CR LF, or more CRs where an editor added its own: none is the password's.
    while (!password.empty() && password.back() == '\r')
        password.pop_back();
    if (password.empty()) {
        error = fileName + ": the password file is empty";
        return false;
    }
    // libmosquitto takes the password as a C string: a NUL would cut it short without a word.
    if (password.find('\0') != std::string::npos) {
        error = fileName + ": the password holds a NUL byte";
        password.clear();
        return false;
    }
    return true;
}

std::string MqttTextProblem(const std::string& what, const std::string& text) {
    return MqttStringProblem(what, text);
}
