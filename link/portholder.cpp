// SPDX-License-Identifier: Apache-2.0
#include "link/portholder.h"

#include <filesystem>
#include <fstream>

#ifdef __linux__
#include <unistd.h>
#endif

std::string SerialPortHolder(const std::string& device) {
#ifdef __linux__
    // Linux shows every process's open files as links under /proc/PID/fd; only the processes that
    // we may look into are seen.
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path target = fs::canonical(device, ec);
    if (ec) return {};
    const std::string self = std::to_string(::getpid());
    for (const fs::directory_entry& proc : fs::directory_iterator("/proc", ec)) {
        const std::string pid = proc.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) continue;
        // A pseudo-terminal's far end (it has /dev/ptmx open, as a simulated sensor does) is the
        // other end of the line, not a program on it.
        bool holds = false;
        bool farEnd = false;
        std::error_code fdError;
        for (const fs::directory_entry& fd : fs::directory_iterator(proc.path() / "fd", fdError)) {
            std::error_code linkError;
            const fs::path open = fs::read_symlink(fd.path(), linkError);
            if (linkError) continue;
            holds = holds || open == target;
            farEnd = farEnd || open == "/dev/ptmx" || open == "/dev/pts/ptmx";
        }
        if (!holds || farEnd) continue;
        std::ifstream comm(proc.path() / "comm");
        std::string name;
        std::getline(comm, name);
        return (name.empty() ? std::string("a process") : name) + ", PID " + pid;
    }
#else
    (void)device;
#endif
    return {};
}

std::string OpenErrorText(const SensorLine& line, int code) {
    const std::string text = line.errorText(code);
    if (code == 0 || code != line.traits().inUseCode) return text;
    const std::string holder = SerialPortHolder(line.device);
    return holder.empty() ? text : text + " (in use by " + holder + ")";
}
