#include "sim/simoptions.h"

#include <charconv>
#include <sstream>

namespace {

template <typename T> bool ParseNumber(const std::string& text, T& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

bool ParseCount(const std::string& text, int& value) {
    return ParseNumber(text, value) && value >= 0;
}

// "N" or "N:M" into two counts; the second keeps its default when absent.
bool ParseCountPair(const std::string& text, int& first, int& second) {
    const auto colon = text.find(':');
    if (colon == std::string::npos) return ParseCount(text, first);
    return ParseCount(text.substr(0, colon), first) && ParseCount(text.substr(colon + 1), second);
}

bool ParseTcp(const std::string& text, SimServerOptions& server) {
    const auto colon = text.rfind(':');
    std::string portText = text;
    if (colon != std::string::npos) {
        if (colon > 0) server.tcpHost = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    unsigned port = 0;
    if (!ParseNumber(portText, port) || port > 65535) return false;
    server.tcpPort = static_cast<uint16_t>(port);
    server.tcp = true;
    return true;
}

bool ParseScene(const std::string& text, std::vector<ColourTarget>& targets) {
    std::istringstream in(text);
    std::string item;
    while (std::getline(in, item, ';')) {
        ColourTarget t;
        char c1 = 0, c2 = 0;
        std::istringstream values(item);
        if (!(values >> t.red >> c1 >> t.green >> c2 >> t.blue) || c1 != ',' || c2 != ',' ||
            !(values >> std::ws).eof())
            return false;
        for (double v : {t.red, t.green, t.blue})
            if (v < 0.0 || v > 1.0) return false;
        targets.push_back(t);
    }
    return !targets.empty();
}

} // namespace

std::string SimUsage() {
    return "Usage: hue3-sensor-sim [options]\n"
           "A simulated Hue3 colour sensor that speaks the sensor's wire protocol.\n"
           "  --tcp [HOST:]PORT       listen on HOST (an IP address, default 127.0.0.1) and PORT (0 = any "
           "free)\n"
           "  --pty PATH              open a pseudo-terminal and make PATH a link to its device\n"
           "  --baud N                pace the pseudo-terminal at N baud, 10 bits a byte (default: unpaced)\n"
           "  --eeprom FILE           keep the EEPROM image and calibration factors in FILE across runs\n"
           "  --version-text TEXT     version text the sensor reports (48 characters, padded with blanks)\n"
           "  --scene R,G,B[;R,G,B]   reflectances (0-1) of the targets the sensor sees in turn\n"
           "  --dwell SECONDS         time on each target; 0 stays on the first (default 3)\n"
           "  --noise COUNTS          raw noise at an averaging of 64 (default 6)\n"
           "Faults:\n"
           "  --no-answer             answer nothing\n"
           "  --short N               drop the last N bytes of every answer\n"
           "  --extra N               add N bytes to every answer\n"
           "  --split K[:MS]          send every answer in K pieces, MS ms apart (default 50)\n"
           "  --trickle MS            send every answer one byte at a time, MS ms apart\n"
           "  --junk-before N         send N junk bytes right before every answer\n"
           "  --delay MS              wait MS ms before every answer\n"
           "  --close-after K         close a TCP connection after K requests; the serial line goes silent\n"
           "  --hang-up               with --close-after: reset the TCP connection, hang up the serial line\n"
           "  --unasked N[:MS]        send N unasked bytes MS ms after every answer (default 10)\n"
           "  --fault-order ORDER     let the answer faults hit only this order\n"
           "  --trace                 print \"order N\" for every request frame received\n"
           "  --help                  show this text\n"
           "Without --tcp and --pty it listens on 127.0.0.1:10001. It ends on SIGINT or SIGTERM.\n";
}

bool ParseSimCommandLine(const std::vector<std::string>& args, SimCommandLine& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& opt = args[i];
        if (opt == "--help" || opt == "-h") {
            out.help = true;
            continue;
        }
        if (opt == "--no-answer") {
            out.faults.noAnswer = true;
            continue;
        }
        if (opt == "--hang-up") {
            out.faults.hangUp = true;
            continue;
        }
        if (opt == "--trace") {
            out.trace = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = opt.rfind("--", 0) == 0 ? opt + " needs a value" : "unknown argument " + opt;
            return false;
        }
        const std::string& value = args[++i];
        bool ok = true;
        FaultPlan& f = out.faults;
        if (opt == "--tcp") {
            ok = ParseTcp(value, out.server);
        } else if (opt == "--pty") {
            out.server.ptyPath = value;
            ok = !value.empty();
        } else if (opt == "--baud") {
            ok = ParseNumber(value, out.server.baud) && out.server.baud > 0;
        } else if (opt == "--eeprom") {
            out.eepromFile = value;
        } else if (opt == "--version-text") {
            out.versionText = value;
        } else if (opt == "--scene") {
            std::vector<ColourTarget> targets;
            ok = ParseScene(value, targets);
            out.sceneTargets = targets;
        } else if (opt == "--dwell" || opt == "--noise") {
            double v = 0.0;
            ok = ParseNumber(value, v) && v >= 0.0;
            (opt == "--dwell" ? out.dwellSeconds : out.noise) = v;
        } else if (opt == "--short") {
            ok = ParseCount(value, f.shortBy);
        } else if (opt == "--extra") {
            ok = ParseCount(value, f.extraBytes);
        } else if (opt == "--split") {
            f.segmentPauseMs = 50;
            ok = ParseCountPair(value, f.segments, f.segmentPauseMs) && f.segments >= 1;
        } else if (opt == "--trickle") {
            ok = ParseCount(value, f.trickleMs);
        } else if (opt == "--junk-before") {
            ok = ParseCount(value, f.junkBefore);
        } else if (opt == "--delay") {
            ok = ParseCount(value, f.delayMs);
        } else if (opt == "--close-after") {
            ok = ParseCount(value, f.closeAfter);
        } else if (opt == "--unasked") {
            ok = ParseCountPair(value, f.unaskedBytes, f.unaskedDelayMs);
        } else if (opt == "--fault-order") {
            ok = ParseNumber(value, f.onlyOrder);
        } else {
            error = "unknown option " + opt;
            return false;
        }
        if (!ok) {
            error = "bad value for " + opt + ": " + value;
            return false;
        }
    }
    if (!out.server.tcp && out.server.ptyPath.empty()) out.server.tcp = true;
    return true;
}
