#include "rte/appendfile.h"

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

} // namespace

int AppendToFile(const std::string& path, const std::string& bytes, int mode, std::string& error) {
    QFile file(QString::fromStdString(path));
    QIODevice::OpenMode openMode = QIODevice::WriteOnly | QIODevice::Append;
    if (mode != APPEND_OR_CREATE) openMode |= QIODevice::ExistingOnly;
    if (!file.open(openMode)) {
        error = file.exists() ? file.errorString().toStdString() : "The file does not exist.";
        return -1;
    }
    const qint64 written = file.write(bytes.data(), static_cast<qint64>(bytes.size()));
    if (written != static_cast<qint64>(bytes.size()) || !file.flush()) {
        error = file.errorString().toStdString();
        return -1;
    }
    if (const int rc = SyncToDisk(file.handle()); rc != 0) {
        error = std::strerror(rc);
        return -1;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString().toStdString();
        return -1;
    }
    return 0;
}
