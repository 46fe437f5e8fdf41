/*
 * Replaces a file as a whole: the new bytes go to a locked temporary file in the target's folder,
 * are synced, and then take the target's name by a rename. WholeFile offers this as a device used
 * in the order open(), writes, commit(), while code with its own writer calls temporaryBeside()
 * and putInPlace() directly. A FileState taken earlier travels inside a Replacing and is compared
 * with one taken just before the rename. The lock on a temporary file tells a later sweep whether
 * it is still in use.
 */
#include "runtime/wholefile.h"

#include "runtime/errorstate.h"
#include "runtime/filelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace lark {

namespace {

    QByteArray native(const QString& path)
    {
        return QFile::encodeName(path);
    }

    void syncFolderOf(const QString& path)
    {
        // A rename is lasting after a power cut only once the folder holding the name is synced
        // too. Failure is ignored, as the file is already in place by then.
        const int fd
            = ::open(native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    // rename() that refuses an existing target, atomically: renameat2 where
    // the file system has it, else a hard link (which refuses an existing name)
    // and the removal of the temporary name. EEXIST when a file is in the way.
    int renameNoReplace(const QByteArray& from, const QByteArray& to)
    {
#ifdef SYS_renameat2
        if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE)
            == 0)
            return 0;
        // These three errors mean the call or its flag is not supported here, so the next method
        // is tried. Any other error, EEXIST among them, is the final answer.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            return errno;
#endif
        if (::link(from.constData(), to.constData()) == 0) {
            ::unlink(from.constData());
            return 0;
        }
        if (errno == EEXIST)
            return EEXIST;
        // A file system without hard links (FAT, some network shares): the
        // check and the rename are two steps there.
        struct stat info
        {
        };
        // lstat rather than stat, so that a symbolic link pointing nowhere also counts as a name
        // in the way.
        if (::lstat(to.constData(), &info) == 0)
            return EEXIST;
        return ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    }

    // The temporary files of `target`: ".NAME." and six letters or digits,
    // and their journals.
    QRegularExpression temporaryPattern(const QString& target)
    {
        // The name is escaped so that its dots match only dots: for "cards.csv" this takes
        // ".cards.csv.a1B2c3" and ".cards.csv.a1B2c3-journal", but not ".cards.csv.backup".
        return QRegularExpression(QStringLiteral("^\\.")
            + QRegularExpression::escape(QFileInfo(target).fileName())
            + QStringLiteral("\\.[A-Za-z0-9]{6}(-journal)?$"));
    }

} // namespace

FileState FileState::of(const QString& path)
{
    FileState state;
    struct stat info
    {
    };
    // A failed stat of whatever kind, not just a missing file, gives the state with `exists`
    // false.
    if (::stat(native(path).constData(), &info) != 0)
        return state;
    state.exists = true;
    state.device = info.st_dev;
    state.inode = info.st_ino;
    state.size = info.st_size;
    // Seconds and nanoseconds in one number, so that two saves within the same second still differ
    // where the file system records it: 2 s and 5 ns give 2000000005.
    state.modifiedNs = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    state.mode = info.st_mode & 07777;
    state.group = info.st_gid;
    return state;
}

bool FileState::sameFileAs(const FileState& other) const
{
    // Inode numbers are unique only within one device, so both must match. Two states that found
    // no file are not the same file.
    return exists && other.exists && device == other.device && inode == other.inode;
}

bool FileState::unchangedSince(const FileState& earlier) const
{
    return sameFileAs(earlier) && size == earlier.size && modifiedNs == earlier.modifiedNs;
}

Replacing Replacing::nothing()
{
    return Replacing(Kind::Nothing, {});
}

Replacing Replacing::anything()
{
    return Replacing(Kind::Anything, {});
}

Replacing Replacing::only(const FileState& seen)
{
    return seen.exists ? Replacing(Kind::Only, seen) : nothing();
}

int whyUnreadable(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(native.constData(), &info) != 0)
        return errno;
    // Asked before access(), which would succeed on a readable folder.
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (::access(native.constData(), R_OK) != 0)
        return errno;
    return 0;
}

unsigned newFileMode()
{
    // The umask is read from /proc first because umask() can only tell the old value by setting a
    // new one, which for a moment affects files created by other threads. With a mask of 022 the
    // result is 0666 & ~022 = 0644.
    unsigned mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    bool found = false;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                mask = line.mid(6).trimmed().toUInt(&found, 8);
                break;
            }
        }
    }
    if (!found) {
        const mode_t old = ::umask(022);
        ::umask(old);
        mask = old;
    }
    return 0666 & ~mask;
}

std::unique_ptr<FileLock> temporaryBeside(
    const QString& target, const FileState& replaced, const QString& what)
{
    const QFileInfo info(target);
    const QString pattern
        = info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".XXXXXX");
    int systemError = 0;
    auto temporary
        = FileLock::createTemporary(pattern, replaced.exists ? replaced.mode : newFileMode(), systemError);
    if (!temporary) {
        // The folder is what refused: missing, read-only, full.
        setFileError(systemError == EEXIST ? EACCES : systemError, FileUse::Write, what, target);
        return nullptr;
    }
    // The user id -1 leaves the owner alone. When the group cannot be set, the mode given at
    // creation stands.
    if (replaced.exists) {
        // Only a group the owner belongs to can be set; otherwise the folder's stays.
        if (::fchown(temporary->descriptor(), static_cast<uid_t>(-1), replaced.group) == 0)
            ::fchmod(temporary->descriptor(), replaced.mode); // chown may clear set-group-ID
    }
    clearError();
    return temporary;
}

bool putInPlace(FileLock& temporary, const QString& target, const Replacing& replacing, const QString& what,
    bool catalogue)
{
    const QByteArray from = native(temporary.path());
    const QByteArray to = native(QFileInfo(target).absoluteFilePath());
    // The data must be on disk before the rename; otherwise a crash could leave the target's name
    // on an incomplete file.
    if (::fsync(temporary.descriptor()) != 0) {
        setFileError(errno, FileUse::Write, what, target);
        return false;
    }
    // Looked at after the sync, which can take long, to keep the time between this check and the
    // rename short.
    const FileState now = FileState::of(target);
    // A file seen with 100 bytes and now holding 120 is refused. One that has vanished since is no
    // obstacle, and the rename below then refuses any newcomer.
    if (replacing.m_kind == Replacing::Kind::Only && now.exists && !now.unchangedSince(replacing.m_seen)) {
        setFileInTheWay(what, target);
        return false;
    }
    if (replacing.m_kind == Replacing::Kind::Nothing && now.exists) {
        setFileInTheWay(what, target);
        return false;
    }
    if (catalogue) {
        // Left by the old file (or by none): SQLite would replay them into this one.
        for (const char* suffix : { "-journal", "-wal", "-shm" })
            ::unlink((to + suffix).constData());
    }
    int failure = 0;
    // A plain rename overwrites, so it is used where replacing was allowed above. Where no file
    // was found, the refusing rename catches one created since the check.
    if (replacing.m_kind == Replacing::Kind::Anything || now.exists)
        failure = ::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
    else
        failure = renameNoReplace(from, to);
    if (failure == EEXIST) {
        setFileInTheWay(what, target);
        return false;
    }
    if (failure != 0) {
        setFileError(failure, FileUse::Write, what, target);
        return false;
    }
    syncFolderOf(target);
    clearError();
    return true;
}

bool holdReplaced(const QString& target, const QString& what, std::unique_ptr<FileLock>& held)
{
    int error = Err::None;
    int systemError = 0;
    held = FileLock::acquire(target, FileLock::Kind::Exclusive, error, &systemError);
    if (!held && (systemError == EALREADY || systemError == EWOULDBLOCK)) {
        setFileError(systemError, FileUse::Write, what, target);
        return false;
    }
    return true;
}

// ---- WholeFile ------------------------------------------------------------------

namespace {
    constexpr qsizetype kHeldBytes = 1 << 16; // written out in pieces of this size
}

WholeFile::WholeFile(const QString& target, const QString& what, const Replacing& replacing)
    : m_target(QFileInfo(target).absoluteFilePath())
    , m_what(what)
    , m_replacing(replacing)
{
}

WholeFile::~WholeFile()
{
    cancel();
}

bool WholeFile::open(OpenMode mode)
{
    // ReadWrite contains the ReadOnly bit, so it is refused along with plain reading.
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly)) {
        setFileError(EINVAL, FileUse::Write, m_what, m_target);
        return false;
    }
    m_systemError = 0;
    // Found out here rather than at the rename, after all the data has been written.
    if (QFileInfo(m_target).isDir()) {
        setFileError(EISDIR, FileUse::Write, m_what, m_target);
        return false;
    }
    if (!holdReplaced(m_target, m_what, m_replaced))
        return false;
    removeStaleTemporaries(m_target);
    m_temporary = temporaryBeside(m_target, FileState::of(m_target), m_what);
    if (!m_temporary) {
        setErrorString(lastError().reason);
        m_replaced.reset();
        return false;
    }
    m_held.reserve(kHeldBytes);
    QIODevice::open(mode | Unbuffered);
    clearError();
    return true;
}

void WholeFile::failWith(int systemError)
{
    // The first failure is the one kept, since later ones tend to be its consequences. Zero means
    // no failure in this field, so an unknown error becomes EIO.
    if (m_systemError == 0) {
        m_systemError = systemError != 0 ? systemError : EIO;
        setErrorString(QString::fromLocal8Bit(std::strerror(m_systemError)));
    }
}

bool WholeFile::writeOut()
{
    const char* data = m_held.constData();
    qsizetype left = m_held.size();
    // write() may take part of the data: of 100 bytes it may accept 60, and the next round offers
    // the other 40. An interrupted call is simply repeated.
    while (left > 0 && m_systemError == 0) {
        const ssize_t written = ::write(m_temporary->descriptor(), data, static_cast<size_t>(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            failWith(written < 0 ? errno : ENOSPC);
            break;
        }
        data += written;
        left -= written;
    }
    m_held.clear();
    return m_systemError == 0;
}

qint64 WholeFile::writeData(const char* data, qint64 length)
{
    if (m_systemError != 0 || !m_temporary)
        return -1;
    // What is held goes out first, which keeps the bytes in order. With 60000 held and 10000
    // coming, 70000 exceeds 65536, so the 60000 are written and the 10000 held.
    if (m_held.size() + length > kHeldBytes && !writeOut())
        return -1;
    if (length >= kHeldBytes) {
        // A large block is written straight from the caller's memory without a copy. `m_held` must
        // not keep pointing there after this call, hence the fresh array below.
        m_held = QByteArray::fromRawData(data, static_cast<qsizetype>(length));
        const bool written = writeOut();
        m_held = QByteArray();
        m_held.reserve(kHeldBytes);
        return written ? length : -1;
    }
    m_held.append(data, static_cast<qsizetype>(length));
    return length;
}

bool WholeFile::commit()
{
    // Reached when the file was never opened, or was already committed or cancelled. An earlier
    // write error is still reported, as cancel() does not reset it.
    if (!m_temporary) {
        setFileError(m_systemError != 0 ? m_systemError : EBADF, FileUse::Write, m_what, m_target);
        return false;
    }
    if (!writeOut()) {
        setFileError(m_systemError, FileUse::Write, m_what, m_target);
        cancel();
        return false;
    }
    if (!putInPlace(*m_temporary, m_target, m_replacing, m_what, false)) {
        const KeptError kept;
        cancel();
        return false;
    }
    // With no temporary file left, the cancel() run by the destructor has nothing to remove.
    m_temporary.reset();
    m_replaced.reset();
    QIODevice::close();
    clearError();
    return true;
}

void WholeFile::cancel()
{
    // The name is removed while the lock is still held. Calling this again, or after a commit,
    // does nothing harmful, since each step checks or tolerates an empty state.
    if (m_temporary) {
        removeTemporary(m_temporary->path());
        m_temporary.reset();
    }
    m_replaced.reset();
    m_held.clear();
    if (isOpen())
        QIODevice::close();
}

void removeStaleTemporaries(const QString& target)
{
    const QFileInfo info(target);
    const QDir folder = info.absoluteDir();
    const QRegularExpression pattern = temporaryPattern(target);
    // The wildcard is only a coarse filter, and the pattern decides. Hidden files must be asked
    // for, as the names start with a dot.
    const QStringList names = folder.entryList({ QLatin1Char('.') + info.fileName() + QStringLiteral(".*") },
        QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QString path = folder.filePath(name);
        if (name.endsWith(QStringLiteral("-journal"))) {
            // A journal goes with its temporary file; one whose file is gone is nobody's.
            if (!QFileInfo::exists(path.chopped(8)))
                QFile::remove(path);
            continue;
        }
        int error = 0;
        int systemError = 0;
        const auto lock = FileLock::acquire(path, FileLock::Kind::Exclusive, error, &systemError);
        if (!lock)
            continue; // being written, or not ours to remove
        // Between opening the path and getting the lock, its writer may have renamed or removed
        // the file. Only if the locked file is still the one at this path may the path be deleted.
        struct stat locked
        {
        };
        struct stat there
        {
        };
        if (::fstat(lock->descriptor(), &locked) != 0 || ::stat(native(path).constData(), &there) != 0
            || locked.st_ino != there.st_ino || locked.st_dev != there.st_dev)
            continue;
        ::unlink(native(path + QStringLiteral("-journal")).constData());
        ::unlink(native(path).constData());
    }
}

void removeTemporary(const QString& temporary)
{
    if (temporary.isEmpty())
        return;
    ::unlink(native(temporary + QStringLiteral("-journal")).constData());
    ::unlink(native(temporary).constData());
}

} // namespace lark
