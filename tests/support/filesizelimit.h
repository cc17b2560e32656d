// SPDX-License-Identifier: Apache-2.0
// A real limit on the size of the files this process writes (RLIMIT_FSIZE), for tests of a disk that
// fills up: a write across the limit is cut short there and the next one fails with EFBIG, as a
// write to a full disk is cut short and then fails with ENOSPC. SIGXFSZ is ignored meanwhile, so the
// failed write returns its error instead of ending the process. Both are restored at the end.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace hue3::test {

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previousHandler_)(int) = SIG_DFL;
};

} // namespace hue3::test
