// SPDX-License-Identifier: Apache-2.0
#include "link/sensorconfig.h"

#include <charconv>

namespace {

// Turns the keys of one sensor section into a SensorConfig. SensorSectionHandler checks the name
// and returns a Section; key() then takes one key and value per call, and end() checks what must
// hold between keys. Only a successful end() appends to the caller's vector, so a refused section
// leaves no half-filled entry there. Errors travel as false, or nullptr, with the text in reason.
constexpr double kMinRate = 0.001;
constexpr double kMinInterval = 0.1, kMaxInterval = 86400;

// A whole number or a decimal from LOW to HIGH.
bool ParseNumber(const std::string& value, double low, double high, double& out) {
    double v = 0;
    const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    // The parse must use up the whole text, so "5x" is refused. The test is written !(v >= low)
    // because from_chars accepts "nan", and a NaN would pass v < low unnoticed; infinity falls to
    // v > high. On failure out keeps its value.
    if (ec != std::errc() || ptr != value.data() + value.size() || !(v >= low) || v > high) return false;
    out = v;
    return true;
}

bool ValidName(const std::string& name) {
    // The loop below would let an empty name through.
    if (name.empty()) return false;
    // ASCII by itself, whatever the locale says a letter is: the name goes into topics.
    for (char c : name)
        if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '-' &&
            c != '_')
            return false;
    return true;
}

class Section : public IniSection {
public:
    Section(SensorConfig config, std::vector<SensorConfig>& out) : s_(std::move(config)), out_(out) {}

    bool key(const std::string& key, const std::string& value, int line, std::string& reason) override {
        // Three outcomes: true is an address taken, false with a reason is an address key with a
        // bad value, and false with an empty reason is some other key, which goes on to the chain
        // below. Addresses are counted, not flagged, so that end() can refuse two as well as none.
        if (ParseSensorAddress(key, value, s_.address, reason)) {
            ++addresses_;
            return true;
        }
        if (!reason.empty()) return false;
        if (key == "unit") {
            if (!ParseInt(value, 1, 247, s_.unit)) return fail(reason, "unit must be 1-247");
            s_.unitLine = line;
        } else if (key == "engineering") {
            if (!ParseInt(value, 1, 65535, s_.engineeringPort))
                return fail(reason, "engineering must be a port, 1-65535");
            s_.engineeringLine = line;
        } else if (key == "publish") {
            if (value == "every")
                s_.publish = SensorConfig::Publish::Every;
            else if (value == "change")
                s_.publish = SensorConfig::Publish::Change;
            else if (value == "rate")
                s_.publish = SensorConfig::Publish::Rate;
            else
                return fail(reason, "publish must be every, change or rate");
        } else if (key == "rate") {
            // The pause between two frames is a timer's milliseconds: 1000 s at most.
            if (!ParseNumber(value, kMinRate, 1000, s_.rate))
                return fail(reason, "rate must be a number of frames per second from 0.001 to 1000");
            // Kept for end(), both to know that the key was given and to point the message at it.
            rateLine_ = line;
        } else if (key == "max_interval") {
            if (!ParseNumber(value, kMinInterval, kMaxInterval, s_.maxInterval))
                return fail(reason, "max_interval must be a number of seconds from 0.1 to 86400");
            intervalLine_ = line;
        } else if (key == "offline") {
            if (value == "values")
                s_.offline = SensorConfig::Offline::Values;
            else if (value == "exception")
                s_.offline = SensorConfig::Offline::Exception;
            else
                return fail(reason, "offline must be values or exception");
        } else if (key == "storage") {
            if (value == "off")
                s_.storage = SensorConfig::Storage::Off;
            else if (value == "upload")
                s_.storage = SensorConfig::Storage::Upload;
            else if (value == "download")
                s_.storage = SensorConfig::Storage::Download;
            else if (value == "both")
                s_.storage = SensorConfig::Storage::Both;
            else
                return fail(reason, "storage must be off, upload, download or both");
            s_.storageLine = line;
        } else if (key == "reread") {
            if (!ParseInt(value, 0, 86400, s_.reread))
                return fail(reason, "reread must be a number of seconds from 0 (never) to 86400");
        } else {
            return fail(reason, "unknown key '" + key + "' in [sensor " + s_.name + "]");
        }
        return true;
    }

    bool end(int& line, std::string& reason) override {
        // Messages point at the section's start unless one key is to blame; those branches set
        // line to that key's own.
        line = s_.line;
        if (addresses_ != 1)
            return fail(reason, "sensor " + s_.name +
                                    " needs exactly one of tcp = HOST:PORT, serial = DEVICE [BAUD] or line = "
                                    "tcp HOST:PORT|serial DEVICE [BAUD]");
        // Checked here and not in key(), because keys may come in any order: rate = 5 may stand
        // above publish = rate.
        const bool rate = s_.publish == SensorConfig::Publish::Rate;
        if (rate && !rateLine_) return fail(reason, "sensor " + s_.name + ": publish = rate needs rate = N");
        if (rateLine_ && !rate) {
            line = rateLine_;
            return fail(reason, "rate is only for publish = rate");
        }
        // The default maxInterval of 10 cannot show whether the key was written, so the stored
        // line number decides.
        if (intervalLine_ && s_.publish != SensorConfig::Publish::Change) {
            line = intervalLine_;
            return fail(reason, "max_interval is only for publish = change");
        }
        out_.push_back(s_);
        return true;
    }

private:
    static bool fail(std::string& reason, std::string why) {
        reason = std::move(why);
        return false;
    }

    SensorConfig s_;
    // The caller's vector, by reference: it must outlive this handler.
    std::vector<SensorConfig>& out_;
    int addresses_ = 0;
    // 0 means the key was not given, so this relies on real line numbers being nonzero.
    int rateLine_ = 0;
    int intervalLine_ = 0;
};

} // namespace

// Clears reason for a foreign key, as callers tell "not mine" from "wrong value" by it. Otherwise
// the full text form is rebuilt for the one parser: key "tcp" with value "plc:502" becomes "tcp
// plc:502", while the value of "line" is passed as it is.
bool ParseSensorAddress(const std::string& key, const std::string& value, SensorLine& address,
                        std::string& reason) {
    if (key != "tcp" && key != "serial" && key != "line") {
        reason.clear();
        return false;
    }
    // "tcp = HOST:PORT" and "serial = DEVICE [BAUD]" name the line by their key.
    return ParseSensorLine(key == "line" ? value : key + " " + value, address, reason);
}

bool IsSensorHeader(const std::string& header) {
    // The size test comes first so that header[6], the character behind the six of "sensor",
    // exists. "sensor" alone and "sensors x" are both refused.
    return header.rfind("sensor", 0) == 0 && header.size() > 6 && (header[6] == ' ' || header[6] == '\t');
}

// Expects a header that IsSensorHeader accepted: substr(6) throws on one shorter than six
// characters.
std::unique_ptr<IniSection> SensorSectionHandler(const std::string& header, int line,
                                                 std::vector<SensorConfig>& out, std::string& reason) {
    SensorConfig s;
    s.name = header.substr(6);
    // "sensor  boiler" gives "boiler". With nothing but blanks find_first_not_of returns npos,
    // erase empties the name, and ValidName refuses it.
    s.name.erase(0, s.name.find_first_not_of(" \t"));
    if (!ValidName(s.name)) {
        reason = "sensor name '" + s.name + "': only letters, digits, '-' and '_'";
        return nullptr;
    }
    s.line = line;
    return std::make_unique<Section>(std::move(s), out);
}
