/*
 * Takes flock() locks and notes the device and inode of each locked file, so that a file is
 * recognised under any of its names. acquire() looks in that table before it opens anything,
 * createTemporary() adds the file it has just made, and the destructor removes the entry and
 * closes the descriptor, which ends the lock. The table is plain shared state, so calls from
 * several threads must not overlap.
 */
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
        // ENOENT stands for a missing file as well as a missing folder; looking for the parent
        // folder tells them apart.
        if (err == ENOENT)
            return QFileInfo(path).absoluteDir().exists() ? Err::FileNotFound : Err::PathNotFound;
        if (err == ENOTDIR)
            return Err::PathNotFound;
        return Err::AccessDenied;
    }
} // namespace

std::unique_ptr<FileLock> FileLock::acquire(const QString& path, Kind kind, int& error, int* systemError)
{
    int ignored = 0;
    // With no systemError given, the reference binds to a local, so the steps below can set it
    // without a test.
    int& failure = systemError ? *systemError : ignored;
    failure = 0;
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0) {
        failure = errno;
        error = errorOfErrno(failure, path);
        return nullptr;
    }
    const FileId id { info.st_dev, info.st_ino };
    // The kind is not looked at: even a second Shared request from this process is refused.
    if (heldFiles().count(id)) {
        failure = EALREADY;
        error = Err::AccessDenied;
        return nullptr;
    }
    if (S_ISDIR(info.st_mode)) {
        failure = EISDIR;
        error = Err::AccessDenied;
        return nullptr;
    }
    // Exclusive needs write access to the file, Shared only read access. O_CLOEXEC keeps the
    // descriptor, and the lock with it, out of programs started by exec.
    const int flags = (kind == Kind::Exclusive ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        failure = errno;
        error = errorOfErrno(failure, path);
        return nullptr;
    }
    if (::flock(fd, (kind == Kind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        // An interrupted call is reported as a held lock. errno is read before close(), which may
        // change it.
        failure = errno == EINTR ? EWOULDBLOCK : errno;
        ::close(fd);
        error = Err::AccessDenied;
        return nullptr;
    }
    heldFiles().insert(id);
    error = Err::None;
    return std::unique_ptr<FileLock>(new FileLock(fd, info.st_dev, info.st_ino, path));
}

std::unique_ptr<FileLock> FileLock::createTemporary(const QString& pattern, unsigned mode, int& systemError)
{
    // mkostemp() writes the chosen name over the X's in this buffer, so it must be a writable
    // copy.
    QByteArray name = QFile::encodeName(pattern);
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        systemError = errno;
        return nullptr;
    }
    struct stat info
    {
    };
    // No one else can know the name yet, so the lock is free.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fchmod(fd, mode & 07777) != 0 || ::fstat(fd, &info) != 0) {
        systemError = errno;
        ::unlink(name.constData());
        ::close(fd);
        return nullptr;
    }
    systemError = 0;
    heldFiles().insert({ info.st_dev, info.st_ino });
    return std::unique_ptr<FileLock>(new FileLock(fd, info.st_dev, info.st_ino, QFile::decodeName(name)));
}

bool FileLock::heldHere(const QString& path)
{
    struct stat info
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    return heldFiles().count({ info.st_dev, info.st_ino }) > 0;
}

FileLock::FileLock(int fd, unsigned long long device, unsigned long long inode, QString path)
    : m_fd(fd)
    , m_path(std::move(path))
    , m_device(device)
    , m_inode(inode)
{
}

FileLock::~FileLock()
{
    // One entry per file is enough, because acquire() refuses a second holder.
    heldFiles().erase({ m_device, m_inode });
    ::close(m_fd);
}

} // namespace lark
