// SPDX-License-Identifier: Apache-2.0
#include "rte/core/appendfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// 0, or the errno of a failed sync. A file that cannot be synchronised at all (a device, a pipe)
// counts as written once the operating system has taken the bytes.
int SyncToDisk(int fd) {
#ifdef _WIN32
    return _commit(fd) == 0 ? 0 : errno;
#else
    if (fsync(fd) == 0) return 0;
    return errno == EINVAL ? 0 : errno;
#endif
}

bool OpenForAppend(QFile& file, int mode, std::string& error) {
    // Unbuffered: every byte is handed to the system by the write itself, so that nothing left in a
    // buffer can follow a failed write into the file when it is closed.
    QIODevice::OpenMode openMode = QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered;
    if (mode != APPEND_OR_CREATE) openMode |= QIODevice::ExistingOnly;
    if (file.open(openMode)) return true;
    // The system's reason (a full disk, a read-only file system), unless the file is simply gone.
    error = mode != APPEND_OR_CREATE && !file.exists() ? "The file does not exist."
                                                       : file.errorString().toStdString();
    return false;
}

// A failed append takes back what part of it reached the file: the file ends with its last whole
// line, as before. (A device such as /dev/full cannot be cut and has nothing to take back.)
void TakeBack(QFile& file, qint64 size) {
    if (file.size() > size) file.resize(size);
}

bool Sync(QFile& file, std::string& error) {
    const int rc = SyncToDisk(file.handle());
    if (rc != 0) error = std::strerror(rc);
    return rc == 0;
}

int Close(QFile& file, std::string& error) {
    file.close();
    if (file.error() == QFileDevice::NoError) return 0;
    error = file.errorString().toStdString();
    return -1;
}

} // namespace

int AppendToFile(const std::string& path, const std::string& bytes, int mode, std::string& error, int sync) {
    QFile file(QString::fromStdString(path));
    if (!OpenForAppend(file, mode, error)) return -1;
    const qint64 before = file.size();
    // A write cut short (the disk filling up) reports no error; the write of the rest then fails
    // with the system's reason.
    for (qint64 done = 0; done < static_cast<qint64>(bytes.size());) {
        const qint64 written = file.write(bytes.data() + done, static_cast<qint64>(bytes.size()) - done);
        if (written <= 0) {
            error = file.errorString().toStdString();
            TakeBack(file, before);
            return -1;
        }
        done += written;
    }
    if (sync == APPEND_AND_SYNC && !Sync(file, error)) {
        TakeBack(file, before);
        return -1;
    }
    return Close(file, error);
}

int SyncFileToDisk(const std::string& path, std::string& error) {
    QFile file(QString::fromStdString(path));
    if (!OpenForAppend(file, APPEND_EXISTING_ONLY, error) || !Sync(file, error)) return -1;
    return Close(file, error);
}
