// SPDX-License-Identifier: Apache-2.0
#include "sim/simoptions.h"

#include "sim/simfleet.h"

#include <charconv>
#include <sstream>

namespace {

// The whole text must be the number: for "12x" from_chars stops at the x, short of end, and the
// result is false although value already holds 12. Empty text, a leading blank and a leading plus
// sign fail as well.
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
    // A colon calls for a second number: "3:" hands an empty text to ParseCount and fails instead
    // of keeping the default.
    return ParseCount(text.substr(0, colon), first) && ParseCount(text.substr(colon + 1), second);
}

bool ParseTcp(const std::string& text, SimServerOptions& server) {
    // The last colon parts host from port, so a host with colons of its own stays whole:
    // "::1:5000" gives "::1" and 5000.
    const auto colon = text.rfind(':');
    std::string portText = text;
    if (colon != std::string::npos) {
        // With ":5000" the colon is at 0 and the host keeps the value it had.
        if (colon > 0) server.tcpHost = text.substr(0, colon);
        portText = text.substr(colon + 1);
    }
    // Wider than the port field, so that 70000 is refused here and not cut down to 4464 by the
    // cast. Being unsigned, it also makes from_chars refuse a minus sign.
    unsigned port = 0;
    if (!ParseNumber(portText, port) || port > 65535) return false;
    server.tcpPort = static_cast<uint16_t>(port);
    server.tcp = true;
    return true;
}

bool ParseScene(const std::string& text, std::vector<ColourTarget>& targets) {
    std::istringstream in(text);
    std::string item;
    // A semicolon at the very end yields no further item, so "1,1,1;" is one target; an empty item
    // between two semicolons is read and fails below.
    while (std::getline(in, item, ';')) {
        ColourTarget t;
        char c1 = 0, c2 = 0;
        std::istringstream values(item);
        // Blanks around the numbers pass, but after the third number nothing else may follow:
        // "1,1,1,1" fails at its last comma.
        if (!(values >> t.red >> c1 >> t.green >> c2 >> t.blue) || c1 != ',' || c2 != ',' ||
            !(values >> std::ws).eof())
            return false;
        for (double v : {t.red, t.green, t.blue})
            if (v < 0.0 || v > 1.0) return false;
        targets.push_back(t);
    }
    // Empty text never enters the loop and is refused here.
    return !targets.empty();
}

} // namespace

// The defaults named here are plain text and must be kept in step by hand, such as the 50 and 100
// ms that ParseSimCommandLine sets for --split and --late-tail.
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
           "Many sensors:\n"
           "  --count N               simulate N sensors (1-256, default 1), each with its own RAM, EEPROM\n"
           "                          and model, served by one thread. Sensor K (1 to N) listens on\n"
           "                          PORT+K-1 (on a free port of its own with port 0), links PATH-K to\n"
           "                          its pseudo-terminal and keeps its EEPROM in FILE with -K put before\n"
           "                          the extension (sim.eeprom -> sim-2.eeprom). Sensor K starts K-1\n"
           "                          targets further on in the scene, with noise of its own, so that\n"
           "                          neighbours show different colours at the same instant (with --dwell 0\n"
           "                          each stays on its own target). The ready line lists every sensor:\n"
           "                          \"listening on N sensors: ADDRESS; ADDRESS; ...\"\n"
           "                          A sensor that cannot start (its port taken) is named on stderr and\n"
           "                          left out of the ready line; the others serve. When none can start,\n"
           "                          the simulator ends with the reason.\n"
           "  --all-or-none           end instead when any one sensor cannot start\n"
           "  --fault-sensor K        let the faults below hit sensor K only (default: every sensor)\n"
           "Faults:\n"
           "  --no-answer             answer nothing\n"
           "  --short N               drop the last N bytes of every answer\n"
           "  --extra N               add N bytes to every answer\n"
           "  --split K[:MS]          send every answer in K pieces, MS ms apart (default 50)\n"
           "  --trickle MS            send every answer one byte at a time, MS ms apart\n"
           "  --junk-before N         send N junk bytes right before every answer\n"
           "  --late-tail N[:MS]      hold the last N bytes of every answer back MS ms (default 100)\n"
           "  --delay MS              wait MS ms before every answer\n"
           "  --close-after K         close a TCP connection after K requests; the serial line goes silent\n"
           "  --close-at ORDER[:N]    close a TCP connection when the Nth frame of ORDER comes (default 1),\n"
           "                          before the sensor takes it; the serial line goes silent\n"
           "  --hang-up               with --close-after or --close-at: reset the TCP connection, hang up\n"
           "                          the serial line\n"
           "  --unasked N[:MS]        send N unasked bytes MS ms after every answer (default 10)\n"
           "  --flood                 TCP: from 50 ms after the first answer send unasked bytes without end\n"
           "  --fault-order ORDER     let the answer faults hit only this order\n"
           "  --trace                 print \"order N\" for every request frame received; with several\n"
           "                          sensors \"NAME order N\", NAME the sensor's HOST:PORT or PATH-K\n"
           "  --help                  show this text\n"
           "Without --tcp and --pty it listens on 127.0.0.1:10001. It ends on SIGINT or SIGTERM.\n";
}

// Takes the arguments from left to right, flags first and then options with a value, and checks
// what depends on several options after the loop. It stops at the first error with false; out then
// keeps what was set up to that point, so it is of use only after true. A repeated value option
// replaces the earlier value.
bool ParseSimCommandLine(const std::vector<std::string>& args, SimCommandLine& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& opt = args[i];
        if (opt == "--help" || opt == "-h") {
            // Parsing goes on, so a bad option behind --help still makes the call fail.
            out.help = true;
            continue;
        }
        if (opt == "--no-answer") {
            out.faults.noAnswer = true;
            continue;
        }
        if (opt == "--flood") {
            out.faults.flood = true;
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
        if (opt == "--all-or-none") {
            out.allOrNone = true;
            continue;
        }
        // Has to be dealt with ahead of the value check, or it would swallow the argument after
        // it.
        if (opt == "--keep-going") continue; // what --count does anyway; scripts of older builds pass it
        // From here on an option takes the next argument, so a new flag without a value belongs
        // above this line.
        if (i + 1 >= args.size()) {
            error = opt.rfind("--", 0) == 0 ? opt + " needs a value" : "unknown argument " + opt;
            return false;
        }
        // The value is taken as it stands, even with leading dashes: "--pty --trace" makes
        // "--trace" the link path and turns no tracing on.
        const std::string& value = args[++i];
        bool ok = true;
        FaultPlan& f = out.faults;
        if (opt == "--tcp") {
            ok = ParseTcp(value, out.server);
        } else if (opt == "--pty") {
            out.server.ptyPath = value;
            ok = !value.empty();
        } else if (opt == "--baud") {
            // An explicit 0 is refused; the unpaced line is had by leaving the option out.
            ok = ParseNumber(value, out.server.baud) && out.server.baud > 0;
        } else if (opt == "--eeprom") {
            out.eepromFile = value;
        } else if (opt == "--version-text") {
            out.versionText = value;
        } else if (opt == "--scene") {
            // A fresh list each time, so a second --scene replaces the first and does not add to
            // it.
            std::vector<ColourTarget> targets;
            ok = ParseScene(value, targets);
            out.sceneTargets = targets;
        } else if (opt == "--dwell" || opt == "--noise") {
            double v = 0.0;
            // The comparison is false for "nan" too, which from_chars would accept.
            ok = ParseNumber(value, v) && v >= 0.0;
            (opt == "--dwell" ? out.dwellSeconds : out.noise) = v;
        } else if (opt == "--short") {
            ok = ParseCount(value, f.shortBy);
        } else if (opt == "--extra") {
            ok = ParseCount(value, f.extraBytes);
        } else if (opt == "--split") {
            // Set before parsing, so the pause falls back to 50 when the value names none, even if
            // an earlier --split gave another: "2:20" followed by "3" means 3 pieces, 50 ms apart.
            f.segmentPauseMs = 50;
            ok = ParseCountPair(value, f.segments, f.segmentPauseMs) && f.segments >= 1;
        } else if (opt == "--trickle") {
            ok = ParseCount(value, f.trickleMs);
        } else if (opt == "--junk-before") {
            ok = ParseCount(value, f.junkBefore);
        } else if (opt == "--late-tail") {
            f.lateTailMs = 100;
            ok = ParseCountPair(value, f.lateTailBytes, f.lateTailMs);
        } else if (opt == "--delay") {
            ok = ParseCount(value, f.delayMs);
        } else if (opt == "--close-after") {
            ok = ParseCount(value, f.closeAfter);
        } else if (opt == "--close-at") {
            // Order 0 is refused because SimSession reads a closeAtOrder of 0 as no such fault.
            ok = ParseCountPair(value, f.closeAtOrder, f.closeAtCount) && f.closeAtOrder > 0 &&
                 f.closeAtCount >= 1;
        } else if (opt == "--unasked") {
            ok = ParseCountPair(value, f.unaskedBytes, f.unaskedDelayMs);
        } else if (opt == "--count") {
            ok = ParseNumber(value, out.count) && out.count >= 1 && out.count <= kMaxSensors;
        } else if (opt == "--fault-sensor") {
            // Only the lower bound can be tested here, since --count may still follow.
            ok = ParseNumber(value, out.faultSensor) && out.faultSensor >= 1;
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
    // Decided after the loop, when it is known that neither transport was asked for; --pty alone
    // leaves TCP off.
    if (!out.server.tcp && out.server.ptyPath.empty()) out.server.tcp = true;
    if (out.faultSensor > out.count) {
        error = "--fault-sensor " + std::to_string(out.faultSensor) + " names no sensor; there are " +
                std::to_string(out.count);
        return false;
    }
    // From port 65500, 36 sensors end exactly at 65535 and pass, while 37 reach 65536 and are
    // refused. Port 0 is exempt because each sensor then gets a free port. SimFleet::start() tests
    // the same limit, but here the message can name the option.
    const int lastPort = out.server.tcpPort + out.count - 1;
    if (out.server.tcp && out.server.tcpPort != 0 && lastPort > 65535) {
        error = "--count " + std::to_string(out.count) + " from port " + std::to_string(out.server.tcpPort) +
                " passes port 65535";
        return false;
    }
    return true;
}
