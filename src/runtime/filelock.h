#pragma once
// An advisory lock on a file for as long as the object lives: flock() on a
// descriptor of its own, plus a table of the files this process holds, so that
// a second holder in this process is refused without opening a descriptor at
// all (closing one would drop SQLite's own locks on the file).

#include <QString>

#include <memory>

namespace lark {

class FileLock {
public:
    enum class Kind { Shared, Exclusive };

    // Takes the lock on an existing file. On failure returns null and sets
    // `error` to 2 (no such file), 3 (no such folder) or 5 (held elsewhere,
    // or no access).
    static std::unique_ptr<FileLock> acquire(const QString& path, Kind kind, int& error);

    // True when this process holds a lock on the file at `path`.
    static bool heldHere(const QString& path);

    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    FileLock(int fd, unsigned long long device, unsigned long long inode);
    int m_fd;
    unsigned long long m_device;
    unsigned long long m_inode;
};

} // namespace lark
