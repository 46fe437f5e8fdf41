#pragma once
// An advisory lock on a file for as long as the object lives: flock() on a
// descriptor of its own, plus a table of the files this process holds, so that
// a second holder in this process is refused without opening a descriptor at
// all (closing one would drop SQLite's own locks on the file).

#include <QString>

#include <memory>

namespace lark {

class FileLock
{
public:
    enum class Kind
    {
        Shared,
        Exclusive
    };

    // Takes the lock on an existing file. On failure returns null and sets
    // `error` to 2 (no such file), 3 (no such folder) or 5 (held elsewhere,
    // or no access), and `systemError` to the errno of the step that failed:
    // EWOULDBLOCK when another process holds the lock, EALREADY when this one does.
    static std::unique_ptr<FileLock> acquire(
        const QString& path, Kind kind, int& error, int* systemError = nullptr);

    // Makes a new, empty file from `pattern` (ending in "XXXXXX", as for
    // mkstemp) with `mode`, locked exclusively from the start, so that no one
    // takes it for a leftover of a killed program while it is written. On
    // failure returns null with errno in `systemError`.
    static std::unique_ptr<FileLock> createTemporary(const QString& pattern, unsigned mode, int& systemError);

    // The file's path as locked (for createTemporary, the name it was given),
    // and its descriptor, open for reading and writing when the lock is exclusive.
    const QString& path() const { return m_path; }
    int descriptor() const { return m_fd; }

    // True when this process holds a lock on the file at `path`.
    static bool heldHere(const QString& path);

    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock(int fd, unsigned long long device, unsigned long long inode, QString path);
    int m_fd;
    QString m_path;
    unsigned long long m_device;
    unsigned long long m_inode;
};

} // namespace lark
