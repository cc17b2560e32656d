// SPDX-License-Identifier: Apache-2.0
#include "ctl/ctloptions.h"

#include "link/sensorline.h"
#include "rte/core/comports.h"

#include <charconv>

namespace ctl {

const char* const kCtlTitle = "hue3ctl V6.0";

namespace {

// One row ties a command's word to its enum value and to the exact number of operands Check
// demands.
struct CommandShape {
    const char* name;
    Command command;
    std::size_t operands;
};
// Parsing, checking and CommandName all read this table. Every command except None needs a row
// here, because Check uses the row it looks up without testing for null.
constexpr CommandShape kCommands[] = {
    {"version", Command::Version, 0}, {"get", Command::Get, 1},       {"send", Command::Send, 1},
    {"diff", Command::Diff, 2},       {"frames", Command::Frames, 0}, {"separation", Command::Separation, 1},
};

// The match is exact, including case. The pointer leads into the constant table, so it stays
// valid; null means the word is no command.
const CommandShape* FindCommand(const std::string& name) {
    for (const auto& c : kCommands)
        if (name == c.name) return &c;
    return nullptr;
}

// The whole text must be one decimal number. The test on ptr refuses "12x", and ec refuses a
// number too large for int. Blanks and a plus sign in front are refused too, while a minus passes,
// so callers check the range themselves. On false, value may still have changed: "12x" leaves 12
// in it.
bool Number(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// Wider than the colour plane: a larger margin only calls every pair close.
constexpr int kMaxMargin = 10000;

// Returns the first rule broken, or an empty text when the command line holds together. The order
// matters: the command is known before its row is looked up, and the number of operands is settled
// before operands[0] is read.
std::string Check(CtlOptions& o) {
    if (o.help || o.version) return {};
    // Each test counts as 0 or 1, so --tcp together with --serial gives 2. An option given with an
    // empty value counts as not given.
    const int addressing = !o.tcp.empty() + !o.serial.empty() + !o.sensors.empty() + !o.config.empty();
    if (addressing > 1) return "--tcp, --serial, --sensors and --config exclude each other";
    if (!o.baud.empty()) {
        if (o.serial.empty()) return "--baud belongs to --serial (a list names the rate on its line)";
        int baud = 0;
        // Only the validity of the rate matters here: the parsed number is dropped and the option
        // keeps its text.
        if (std::string why; !ParseBaud(o.baud, baud, why)) return "--baud: " + why;
    }
    if (o.command == Command::None) return "no command given";
    const CommandShape* shape = nullptr;
    for (const auto& c : kCommands)
        if (c.command == o.command) shape = &c;
    // The row is found by now, since None has returned above and the parser takes commands only
    // from the table.
    if (o.operands.size() != shape->operands)
        return std::string(shape->name) + " wants " + std::to_string(shape->operands) +
               (shape->operands == 1 ? " argument" : " arguments") + ", got " +
               std::to_string(o.operands.size());
    if (o.eeprom && o.command != Command::Get && o.command != Command::Send && o.command != Command::Diff &&
        o.command != Command::Separation)
        return "--eeprom belongs to get, send, diff and separation";
    // The margin's value alone cannot tell whether the user typed it, as typing the default gives
    // the same number; hence the separate flag.
    if (o.marginGiven && o.command != Command::Separation) return "--margin belongs to separation";
    if (o.command == Command::Separation && o.manySensors())
        return "separation looks at one parameter set: a file, or the sensor of --tcp or --serial";
    // The parser accepts a count only from 1 up, so a count above 0 means that --count was given.
    if ((o.count > 0 || o.csv) && o.command != Command::Frames) return "--count and --csv belong to frames";
    if (o.csv && o.json) return "--csv and --json exclude each other";
    // Comparing two files passes without an address, because needsSensor looks at the operands of
    // diff and separation.
    if (addressing == 0 && o.needsSensor())
        return "no sensor given: --tcp HOST:PORT, --serial N|DEVICE, --sensors LIST or --config BRIDGE.ini";
    // Standard output can carry only one thing and belongs to one sensor, so "-" goes neither with
    // --json nor with a list.
    if (o.command == Command::Get && o.operands[0] == "-") {
        if (o.json) return "get - writes the file to standard output, where --json would go";
        if (o.manySensors())
            return std::string("with ") + (o.config.empty() ? "--sensors" : "--config") +
                   ", get wants a folder";
    }
    if (o.command == Command::Diff) {
        for (const std::string& operand : o.operands)
            if (operand == "-") return "diff compares files or the sensor, not standard input";
    }
    return {};
}

} // namespace

// The reverse of FindCommand. None has no row and gives an empty text, never null.
const char* CommandName(Command command) {
    for (const auto& c : kCommands)
        if (c.command == command) return c.name;
    return "";
}

// Commands other than diff and separation always talk to a sensor. Those two do so only when an
// operand is the sensor word: "diff a.dat b.dat" needs none, "diff sensor b.dat" does.
bool CtlOptions::needsSensor() const {
    if (command != Command::Diff && command != Command::Separation) return true;
    for (const std::string& operand : operands)
        if (operand == kSensorOperand) return true;
    return false;
}

// One pass sorts the arguments, then Check judges the combination; a non-empty error in the result
// means the rest is not to be used. The program's own name must not be in args, since element 0 is
// already parsed. Options may stand before or after the command, and a repeated one overwrites its
// earlier value.
CtlOptions ParseCtlOptions(const std::vector<std::string>& args) {
    CtlOptions o;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        // Takes the next argument as it is, even one that begins with a dash, so "--margin -5"
        // reaches the range check. Advancing i keeps the loop from parsing the value again.
        auto valueOf = [&](std::string& into) {
            if (!hasValue) {
                o.error = arg + " wants a value";
                return;
            }
            into = args[++i];
        };
        // A lone "-" is an operand, standing for standard input or output. After "--" everything
        // is an operand, so a file name may begin with a dash.
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        if (!isOption) {
            // The first word that is no option must be the command; later ones are its operands.
            // How many it may have is left to Check.
            if (o.command != Command::None) {
                o.operands.push_back(arg);
            } else if (const CommandShape* c = FindCommand(arg)) {
                o.command = c->command;
            } else {
                o.error = "unknown command: " + arg;
            }
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--version") {
            o.version = true;
        } else if (arg == "--tcp") {
            valueOf(o.tcp);
        } else if (arg == "--serial") {
            valueOf(o.serial);
        } else if (arg == "--baud") {
            valueOf(o.baud);
        } else if (arg == "--sensors") {
            valueOf(o.sensors);
        } else if (arg == "--config") {
            valueOf(o.config);
        } else if (arg == "--eeprom") {
            o.eeprom = true;
        } else if (arg == "--json") {
            o.json = true;
        } else if (arg == "--csv") {
            o.csv = true;
        } else if (arg == "--count") {
            std::string value;
            valueOf(value);
            // An error is already set when the value is missing, and that message must not be
            // replaced by this one. "0" is a number but fails the second test.
            if (o.error.empty() && !(Number(value, o.count) && o.count > 0))
                o.error = "--count wants a number from 1 up";
        } else if (arg == "--margin") {
            std::string value;
            valueOf(value);
            o.marginGiven = true;
            if (o.error.empty() && !(Number(value, o.margin) && o.margin >= 0 && o.margin <= kMaxMargin))
                o.error = "--margin wants a number from 0 to " + std::to_string(kMaxMargin);
        } else {
            o.error = "unknown option: " + arg;
        }
        // Stops at the first error, before Check runs, so an unknown option is reported even when
        // --help came earlier.
        if (!o.error.empty()) return o;
    }
    o.error = Check(o);
    return o;
}

// The ranges, defaults and command forms are typed out here by hand, so a change to the table, the
// parser or Check needs the same change in this text. Only the places of comports.ini are filled
// in at run time.
std::string CtlUsage() {
    return "Usage: hue3ctl (--tcp HOST:PORT | --serial N|DEVICE [--baud N] | --sensors LIST | --config "
           "BRIDGE.ini)\n"
           "               [--json] COMMAND ...\n"
           "\n"
           "The command line for one Hue3 colour sensor or a line of them: back up, restore, compare,\n"
           "watch and analyse.\n"
           "\n"
           "Where the sensors are:\n"
           "  --tcp HOST:PORT      over TCP/IP (also [IPv6]:PORT)\n"
           "  --serial N           over RS-232 on COM port N (1-255): \"comports.ini\" maps N to a\n"
           "                       device, else /dev/ttyS<N-1>; read from\n"
           "                       " +
           ComPortsFilesText() +
           "\n"
           "  --serial DEVICE      over RS-232 on that device\n"
           "  --baud N             the serial line's rate: 1200 to 115200, 19200 unless given\n"
           "  --sensors LIST       every sensor of a list file, all at once, one summary line each;\n"
           "                       a line is \"NAME tcp HOST:PORT\" or \"NAME serial DEVICE|N [BAUD]\",\n"
           "                       '#' starts a comment; NAME is also the sensor's file name (NAME.dat)\n"
           "  --config BRIDGE.ini  the sensors of a hue3-bridge configuration, as a list: the names and\n"
           "                       lines of its [sensor NAME] sections (one file for a line of sensors)\n"
           "\n"
           "Commands:\n"
           "  version                   the sensor's version text\n"
           "  get [--eeprom] FILE       the parameter set from RAM (or EEPROM) into a parameter file;\n"
           "                            - is standard output; with a list FILE is a folder that\n"
           "                            gets NAME.dat for each sensor\n"
           "  send [--eeprom] FILE      a parameter file into RAM (and the EEPROM), then read back and\n"
           "                            compared; - is standard input; with a list a folder gives\n"
           "                            each sensor its NAME.dat\n"
           "  diff [--eeprom] A B       the words in which A and B differ, each a parameter file or the\n"
           "                            word \"sensor\" (its RAM, or EEPROM)\n"
           "  frames [--count N] [--csv]  data frames at the GO pace (50 ms pause) until N frames or\n"
           "                            Ctrl-C: time, RED, GREEN, BLUE, X/s, Y/i, INT/M, C-No, GROUP, TEMP\n"
           "  separation [--eeprom] [--margin N] FILE|sensor\n"
           "                            every pair of active teach rows (0 to MAXCOL-No. - 1) of a\n"
           "                            parameter file or the sensor's set: distance on the colour plane,\n"
           "                            margin (distance - both CTO; negative: the circles overlap),\n"
           "                            whether the INT bands overlap, and the verdict: AT RISK (circles\n"
           "                            and bands overlap), CLOSE (bands overlap, margin under N,\n"
           "                            default 10), OK\n"
           "\n"
           "Options:\n"
           "  --json               one JSON document (frames: one JSON object a line)\n"
           "  --help               show this text\n"
           "  --version            show the program version\n"
           "\n"
           "Exit codes (with a list the worst of all sensors):\n"
           "  0  success\n"
           "  1  diff found differences; separation found a pair AT RISK\n"
           "  2  a wrong command line or sensor list\n"
           "  3  no sensor, or a line error (no answer, a short answer, the line closed)\n"
           "  4  the read-back after send differs from what was sent\n"
           "  5  a file that cannot be read or written, or standard output that takes no more\n";
}

} // namespace ctl
