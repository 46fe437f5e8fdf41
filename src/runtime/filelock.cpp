#include "runtime/filelock.h"

#include "runtime/errorstate.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <set>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lark {

namespace {
using FileId = std::pair<unsigned long long, unsigned long long>;

// Never destroyed, like the files that may still hold locks at exit.
std::set<FileId>& heldFiles()
{
    static auto* files = new std::set<FileId>;
    return *files;
}

int errorOfErrno(int err, const QString& path)
{
    if (err == ENOENT)
        return QFileInfo(path).absoluteDir().exists() ? Err::FileNotFound : Err::PathNotFound;
    if (err == ENOTDIR)
        return Err::PathNotFound;
    return Err::AccessDenied;
}
} // namespace

std::unique_ptr<FileLock> FileLock::acquire(const QString& path, Kind kind, int& error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info {};
    if (::stat(native.constData(), &info) != 0) {
        error = errorOfErrno(errno, path);
        return nullptr;
    }
    const FileId id{info.st_dev, info.st_ino};
    if (heldFiles().count(id)) {
        error = Err::AccessDenied;
        return nullptr;
    }
    const int flags = (kind == Kind::Exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        error = errorOfErrno(errno, path);
        return nullptr;
    }
    if (::flock(fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        ::close(fd);
        error = Err::AccessDenied;
        return nullptr;
    }
    heldFiles().insert(id);
    error = Err::None;
    return std::unique_ptr<FileLock>(new FileLock(fd, info.st_dev, info.st_ino));
}

bool FileLock::heldHere(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return heldFiles().count({info.st_dev, info.st_ino}) > 0;
}

FileLock::FileLock(int fd, unsigned long long device, unsigned long long inode)
    : m_fd(fd)
    , m_device(device)
    , m_inode(inode)
{
}

FileLock::~FileLock()
{
    heldFiles().erase({m_device, m_inode});
    ::close(m_fd);
}

} // namespace lark
