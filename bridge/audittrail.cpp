// SPDX-License-Identifier: Apache-2.0
#include "bridge/audittrail.h"

#include "bridge/bridgelog.h"
#include "bridge/commandpayloads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// Appends each change report as one line to a file descriptor that this object owns from open()
// until its destruction. Without a successful open() the descriptor stays -1 and write() does
// nothing. A line counts as kept only when it was written whole and synced; otherwise it goes to
// the log as a warning.
AuditTrail::~AuditTrail() {
    if (fd_ >= 0) ::close(fd_);
}

bool AuditTrail::open(const std::string& path, std::string& error) {
    path_ = path;
    fd_ = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0640);
    if (fd_ < 0) {
        error = "audit file " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

void AuditTrail::write(const ChangeReport& report) {
    const QByteArray line = AuditLine(report) + '\n';
    if (fd_ < 0) return;
    // One write of the whole line: with O_APPEND it lands after whatever is there, in one piece.
    const ssize_t n = ::write(fd_, line.constData(), static_cast<size_t>(line.size()));
    // Saved at once, before a later call can overwrite errno.
    const int writeErrno = errno;
    if (n == line.size() && ::fsync(fd_) == 0) return;
    // Three causes: the write failed, it stopped short (say 120 of 200 bytes, which sets no
    // errno), or it was whole and fsync failed, whose errno is then still current.
    const std::string why = n < 0              ? std::strerror(writeErrno)
                            : n != line.size() ? "written in part (disk full?)"
                                               : std::strerror(errno);
    BridgeLog("audit file " + path_ + ": " + why + "; the line not kept: " + line.trimmed().toStdString(),
              LogPriority::Warning);
}
