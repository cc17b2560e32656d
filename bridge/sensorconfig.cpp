/*
 * Turns a sensor's INI section into a SensorConfig. IsSensorHeader recognises the header, then
 * SensorSectionHandler checks the name and returns a Section that collects the keys in its own
 * copy. Rules that span several keys wait for end(), since the keys may come in any order, and
 * only a section that passes them is appended to the caller's list. That list is held by reference
 * and must outlive the handler.
 */
#include "bridge/sensorconfig.h"

#include <charconv>

namespace {

bool ValidName(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
    return true;
}

// "HOST:PORT" or "[IPv6]:PORT".
bool ParseHostPort(const std::string& text, std::string& host, int& port) {
    // The last colon parts host from port: [::1]:502 gives ::1 and 502, while ::1:502 leaves the
    // host ::1 without brackets and is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = text.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    } else if (host.find(':') != std::string::npos) {
        return false; // an IPv6 address needs its brackets
    }
    return ParseInt(text.substr(colon + 1), 1, 65535, port);
}

class Section : public IniSection {
public:
    Section(SensorConfig config, std::vector<SensorConfig>& out) : s_(std::move(config)), out_(out) {}

    bool key(const std::string& key, const std::string& value, int line, std::string& reason) override {
        if (key == "tcp" || key == "serial") {
            // Only counted here: tcp and serial together make 2, neither makes 0, and end()
            // refuses both.
            ++addresses_;
            return ParseSensorAddress(key, value, s_.address, reason);
        }
        if (key == "unit") {
            if (!ParseInt(value, 1, 247, s_.unit)) return fail(reason, "unit must be 1-247");
            s_.unitLine = line;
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
            double r = 0;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), r);
            // from_chars stops at the first character it cannot use, so 10x is caught by the end
            // pointer. !(r > 0) also turns away nan, which r <= 0 would let through.
            if (ec != std::errc() || ptr != value.data() + value.size() || !(r > 0) || r > 1000)
                return fail(reason, "rate must be a number of frames per second above 0 (at most 1000)");
            s_.rate = r;
            // 0 means that no rate was given; otherwise end() reports this line for a rate that
            // does not belong.
            rateLine_ = line;
        } else {
            return fail(reason, "unknown key '" + key + "' in [sensor " + s_.name + "]");
        }
        return true;
    }

    bool end(int& line, std::string& reason) override {
        line = s_.line;
        if (addresses_ != 1)
            return fail(reason,
                        "sensor " + s_.name + " needs exactly one of tcp = HOST:PORT or serial = DEVICE");
        const bool rate = s_.publish == SensorConfig::Publish::Rate;
        if (rate && !rateLine_) return fail(reason, "sensor " + s_.name + ": publish = rate needs rate = N");
        if (rateLine_ && !rate) {
            line = rateLine_;
            return fail(reason, "rate is only for publish = rate");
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
    std::vector<SensorConfig>& out_;
    int addresses_ = 0;
    int rateLine_ = 0;
};

} // namespace

bool ParseSensorAddress(const std::string& key, const std::string& value, SensorAddress& address,
                        std::string& reason) {
    if (key == "tcp") {
        address.kind = SensorAddress::Tcp;
        if (!ParseHostPort(value, address.host, address.port)) {
            reason = "tcp must be HOST:PORT (or [IPv6]:PORT), port 1-65535";
            return false;
        }
        return true;
    }
    if (key == "serial") {
        address.kind = SensorAddress::Serial;
        address.device = value;
        return true;
    }
    // An empty reason tells the caller that the key is no address key; a bad value comes back with
    // a reason.
    reason.clear();
    return false;
}

bool IsSensorHeader(const std::string& header) {
    // The blank after the word is required, so neither "sensors" nor a bare "sensor" matches.
    return header.rfind("sensor", 0) == 0 && header.size() > 6 && (header[6] == ' ' || header[6] == '\t');
}

std::unique_ptr<IniSection> SensorSectionHandler(const std::string& header, int line,
                                                 std::vector<SensorConfig>& out, std::string& reason) {
    SensorConfig s;
    // Needs a header that passed IsSensorHeader, as substr(6) throws on a shorter one. With only
    // blanks after the word, find_first_not_of gives npos, erase empties the name and ValidName
    // refuses it.
    s.name = header.substr(6);
    s.name.erase(0, s.name.find_first_not_of(" \t"));
    if (!ValidName(s.name)) {
        reason = "sensor name '" + s.name + "': only letters, digits, '-' and '_'";
        return nullptr;
    }
    s.line = line;
    return std::make_unique<Section>(std::move(s), out);
}
