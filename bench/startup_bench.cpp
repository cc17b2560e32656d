// SPDX-License-Identifier: Apache-2.0
// The programs' start-up as a user sees it: from the fork of the real executable to its first window
// mapped and drawn on an X server of our own (Xvfb), beside a bare Qt window measured the same way in
// the same run. The programs start against the simulated sensor over TCP and with no sensor (a port
// that refuses); the runs of all of them are interleaved, so that a change in the machine's load hits
// each alike. Prints figures; ends with 1 only when a program shows no window.
//   hue3-bench-startup [RUNS]    (15 by default, after one warm-up run that is not counted)
#include "bench/firstwindow.h"

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Subject {
    std::string label;
    std::vector<std::string> argv;
    std::vector<double> mapped{}, painted{}; // ms from the fork, one a run
    int missed = 0;
};

fs::path ExecutableDir() {
    return fs::read_symlink("/proc/self/exe").parent_path();
}

// Starts argv with its output in log; the child gets the environment given on top of ours.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const fs::path& log,
            int keepFd = -1) {
    const pid_t pid = fork();
    if (pid != 0) return pid;
    for (const std::string& assignment : env)
        putenv(const_cast<char*>(assignment.c_str()));
    if (FILE* out = std::fopen(log.c_str(), "a")) {
        dup2(fileno(out), STDOUT_FILENO);
        dup2(fileno(out), STDERR_FILENO);
    }
    if (keepFd >= 0) dup2(keepFd, 3);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
}

void End(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Waits up to seconds for the first line of a file that the predicate takes, and gives it.
std::string WaitForLine(const fs::path& file, double seconds, bool (*wanted)(const std::string&)) {
    const double deadline = bench::Now() + seconds;
    while (bench::Now() < deadline) {
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            if (wanted(line)) return line;
        usleep(10000);
    }
    return {};
}

// A loopback port that is bound but not listening: a connect to it is refused at once, as with a
// sensor that is switched off behind a working network. Kept bound for the whole run.
int RefusingPort(int& fd) {
    fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return -1;
    return ntohs(address.sin_port);
}

// A copy of a program with its resource file and logo in a folder of its own, so that its address
// history stays out of the build.
bool CopyProgram(const fs::path& from, const fs::path& to, const std::vector<std::string>& files) {
    std::error_code error;
    for (const std::string& file : files) {
        fs::copy_file(from / file, to / file, fs::copy_options::overwrite_existing, error);
        if (error) {
            std::fprintf(stderr, "cannot copy %s: %s\n", (from / file).c_str(), error.message().c_str());
            return false;
        }
    }
    return true;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(at);
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (at - static_cast<double>(low));
}

void PrintRow(const Subject& subject, double bareMapped, double barePainted) {
    const double mapped = Quantile(subject.mapped, 0.5), painted = Quantile(subject.painted, 0.5);
    std::printf("%-34s %7.1f %7.1f-%-7.1f %5.2f x   %7.1f %7.1f-%-7.1f %5.2f x", subject.label.c_str(),
                mapped, Quantile(subject.mapped, 0.25), Quantile(subject.mapped, 0.75), mapped / bareMapped,
                painted, Quantile(subject.painted, 0.25), Quantile(subject.painted, 0.75),
                painted / barePainted);
    std::printf("   (%.1f to %.1f", Quantile(subject.painted, 0), Quantile(subject.painted, 1));
    if (subject.missed) std::printf(", %d runs without a window", subject.missed);
    std::printf(")\n");
}

} // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    const fs::path bin = ExecutableDir();
    char workTemplate[] = "/tmp/hue3-bench-startup.XXXXXX";
    if (!mkdtemp(workTemplate)) return 1;
    const fs::path work = workTemplate;
    const fs::path runtime = work / "runtime";
    fs::create_directory(runtime);
    chmod(runtime.c_str(), 0700);
    if (!CopyProgram(
            bin, work,
            {"Hue3-Voruv", "Hue3-Voruv V60.uir", "hue3logo.png", "Hue3CalibV60", "Hue3CalibV60.uir"}))
        return 1;

    // The X server on a free display of its own; it tells the number on a pipe.
    int displayPipe[2];
    if (pipe(displayPipe) != 0) return 1;
    const pid_t xvfb = Spawn(
        {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1600x1000x24", "-nolisten", "tcp", "-noreset"},
        {}, work / "xvfb.log", displayPipe[1]);
    close(displayPipe[1]);
    char number[16] = {};
    const ssize_t got = read(displayPipe[0], number, sizeof number - 1);
    close(displayPipe[0]);
    if (got <= 0) {
        std::fprintf(stderr, "Xvfb did not start (%s)\n", (work / "xvfb.log").c_str());
        End(xvfb);
        return 1;
    }
    const std::string display = ":" + std::string(number, std::strcspn(number, "\n"));

    const fs::path simTrace = work / "sim.log";
    const pid_t sim = Spawn({(bin / "hue3-sensor-sim").string(), "--tcp", "127.0.0.1:0"}, {}, simTrace);
    const std::string ready = WaitForLine(simTrace, 10, [](const std::string& line) {
        return line.find("listening on tcp") != std::string::npos;
    });
    const std::string simPort = ready.substr(ready.rfind(':') + 1);
    int refusingFd = -1;
    const int refusing = RefusingPort(refusingFd);
    bench::WindowWatcher watcher(display);
    if (ready.empty() || refusing < 0 || !watcher.error().empty()) {
        std::fprintf(stderr, "no bench: %s\n",
                     ready.empty()  ? "the simulated sensor did not start"
                     : refusing < 0 ? "no free loopback port"
                                    : watcher.error().c_str());
        End(sim);
        End(xvfb);
        return 1;
    }
    const std::string sensor = "127.0.0.1:" + simPort;
    const std::string nobody = "127.0.0.1:" + std::to_string(refusing);
    std::vector<Subject> subjects = {
        {"bare Qt 6 window", {(bin / "hue3-bench-bare-window").string()}},
        {"Hue3-Voruv, sensor over TCP", {(work / "Hue3-Voruv").string(), "--tcp", sensor}},
        {"Hue3-Voruv, no sensor", {(work / "Hue3-Voruv").string(), "--tcp", nobody}},
        {"Hue3CalibV60, sensor over TCP", {(work / "Hue3CalibV60").string(), "--tcp", sensor}},
        {"Hue3CalibV60, no sensor", {(work / "Hue3CalibV60").string(), "--tcp", nobody}},
    };
    const std::vector<std::string> env = {"DISPLAY=" + display, "QT_QPA_PLATFORM=xcb",
                                          "XDG_RUNTIME_DIR=" + runtime.string()};

    int failures = 0;
    for (int run = 0; run <= runs; ++run) { // run 0 warms the caches and is not counted
        for (Subject& subject : subjects) {
            watcher.drain();
            const double start = bench::Now();
            const pid_t pid = Spawn(subject.argv, env, work / "programs.log");
            const bench::FirstWindow window = watcher.waitForFirstWindow(start + 10);
            End(pid);
            if (run == 0) continue;
            if (window.painted < 0) {
                ++subject.missed;
                ++failures;
                continue;
            }
            subject.mapped.push_back((window.mapped - start) * 1000);
            subject.painted.push_back((window.painted - start) * 1000);
        }
    }
    End(sim);
    End(xvfb);
    close(refusingFd);

    std::printf("First window on Xvfb %s, ms from the fork, %d runs each, interleaved (median, quartiles, "
                "median over the bare window's)\n",
                display.c_str(), runs);
    std::printf("%-34s %-28s %-28s\n", "", "  mapped", "  first drawn");
    for (const Subject& subject : subjects)
        PrintRow(subject, Quantile(subjects[0].mapped, 0.5), Quantile(subjects[0].painted, 0.5));
    std::printf("load average %s", [] {
        static char load[64] = {};
        std::ifstream("/proc/loadavg").getline(load, sizeof load);
        return load;
    }());
    std::printf("\n");
    if (failures == 0)
        fs::remove_all(work);
    else
        std::fprintf(stderr, "programs' output kept in %s\n", work.c_str());
    return failures == 0 ? 0 : 1;
}
