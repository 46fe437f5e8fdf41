#include "runtime/faultvfs.h"

#include <QtGlobal>
#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <sys/stat.h>

namespace lark::faults {

namespace {

    struct Counter
    {
        int seen = 0;
        int failAt = 0; // 0 = never
    };
    std::array<Counter, 3> counters;
    long long freeSpace = -1; // bytes the files may still grow by; -1 = no limit

    bool shouldFail(Op op)
    {
        Counter& c = counters[static_cast<int>(op)];
        // Refused calls are counted too. A failure is spent once it fires: with seen at 4 and
        // failAt at 5, this call fails and the next one goes through.
        ++c.seen;
        if (c.failAt != 0 && c.seen == c.failAt) {
            c.failAt = 0;
            return true;
        }
        return false;
    }

    sqlite3_vfs* base()
    {
        static sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        return vfs;
    }

    // The file as this layer sees it: ours first, the base layer's after it.
    struct File
    {
        // Has to stay the first member: SQLite holds a pointer to it, and fileOf casts that
        // pointer back to the whole File.
        sqlite3_file ours;
        sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
    };

    File* fileOf(sqlite3_file* f)
    {
        return reinterpret_cast<File*>(f);
    }
    sqlite3_file* realOf(sqlite3_file* f)
    {
        return fileOf(f)->real();
    }

    int xClose(sqlite3_file* f)
    {
        const int rc = realOf(f)->pMethods ? realOf(f)->pMethods->xClose(realOf(f)) : SQLITE_OK;
        f->pMethods = nullptr;
        return rc;
    }
    int xRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
    {
        if (shouldFail(Op::Read))
            return SQLITE_IOERR_READ;
        return realOf(f)->pMethods->xRead(realOf(f), buffer, amount, offset);
    }
    int xWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
    {
        if (shouldFail(Op::Write))
            return SQLITE_IOERR_WRITE;
        if (freeSpace >= 0) {
            // A full disk refuses what would grow a file; rewriting its pages still goes.
            sqlite3_int64 size = 0;
            if (realOf(f)->pMethods->xFileSize(realOf(f), &size) != SQLITE_OK)
                size = 0;
            const long long growth = std::max<long long>(0, offset + amount - size);
            if (growth > freeSpace)
                return SQLITE_FULL;
            const int rc = realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
            if (rc == SQLITE_OK)
                freeSpace -= growth;
            return rc;
        }
        return realOf(f)->pMethods->xWrite(realOf(f), buffer, amount, offset);
    }
    int xTruncate(sqlite3_file* f, sqlite3_int64 size)
    {
        sqlite3_int64 was = 0;
        if (freeSpace >= 0 && realOf(f)->pMethods->xFileSize(realOf(f), &was) != SQLITE_OK)
            was = size;
        const int rc = realOf(f)->pMethods->xTruncate(realOf(f), size);
        if (freeSpace >= 0 && rc == SQLITE_OK && was > size)
            freeSpace += was - size;
        return rc;
    }
    int xSync(sqlite3_file* f, int flags)
    {
        if (shouldFail(Op::Sync))
            return SQLITE_IOERR_FSYNC;
        return realOf(f)->pMethods->xSync(realOf(f), flags);
    }
    int xFileSize(sqlite3_file* f, sqlite3_int64* size)
    {
        return realOf(f)->pMethods->xFileSize(realOf(f), size);
    }
    int xLock(sqlite3_file* f, int level)
    {
        return realOf(f)->pMethods->xLock(realOf(f), level);
    }
    int xUnlock(sqlite3_file* f, int level)
    {
        return realOf(f)->pMethods->xUnlock(realOf(f), level);
    }
    int xCheckReservedLock(sqlite3_file* f, int* out)
    {
        return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
    }
    int xFileControl(sqlite3_file* f, int op, void* arg)
    {
        return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
    }
    int xSectorSize(sqlite3_file* f)
    {
        return realOf(f)->pMethods->xSectorSize(realOf(f));
    }
    int xDeviceCharacteristics(sqlite3_file* f)
    {
        return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
    }

    // Shared memory (a WAL file's index) and memory mapping go straight through,
    // where the base layer has them.
    int xShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
    {
        return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
    }
    int xShmLock(sqlite3_file* f, int offset, int n, int flags)
    {
        return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
    }
    void xShmBarrier(sqlite3_file* f)
    {
        realOf(f)->pMethods->xShmBarrier(realOf(f));
    }
    int xShmUnmap(sqlite3_file* f, int deleteFlag)
    {
        return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
    }
    int xFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
    {
        return realOf(f)->pMethods->xFetch(realOf(f), offset, amount, out);
    }
    int xUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
    {
        return realOf(f)->pMethods->xUnfetch(realOf(f), offset, page);
    }

    // One table of methods per version the base layer may give a file: a method
    // the base file lacks is missing here too, so SQLite never calls it.
    const sqlite3_io_methods methodsV1 = {
        1,
        xClose,
        xRead,
        xWrite,
        xTruncate,
        xSync,
        xFileSize,
        xLock,
        xUnlock,
        xCheckReservedLock,
        xFileControl,
        xSectorSize,
        xDeviceCharacteristics,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    // The two null entries belong to version 3. Without the shared memory methods SQLite can use a
    // WAL file only in exclusive locking mode.
    const sqlite3_io_methods methodsV2 = {
        2,
        xClose,
        xRead,
        xWrite,
        xTruncate,
        xSync,
        xFileSize,
        xLock,
        xUnlock,
        xCheckReservedLock,
        xFileControl,
        xSectorSize,
        xDeviceCharacteristics,
        xShmMap,
        xShmLock,
        xShmBarrier,
        xShmUnmap,
        nullptr,
        nullptr,
    };
    const sqlite3_io_methods methodsV3 = {
        3,
        xClose,
        xRead,
        xWrite,
        xTruncate,
        xSync,
        xFileSize,
        xLock,
        xUnlock,
        xCheckReservedLock,
        xFileControl,
        xSectorSize,
        xDeviceCharacteristics,
        xShmMap,
        xShmLock,
        xShmBarrier,
        xShmUnmap,
        xFetch,
        xUnfetch,
    };

    // The version number and the methods are both tested: a base table of version 3 with xShmMap
    // but no xFetch gets methodsV2. Null stays null, which tells SQLite that there is nothing to
    // close.
    const sqlite3_io_methods* methodsLike(const sqlite3_io_methods* real)
    {
        if (!real)
            return nullptr;
        if (real->iVersion >= 3 && real->xFetch && real->xShmMap)
            return &methodsV3;
        if (real->iVersion >= 2 && real->xShmMap)
            return &methodsV2;
        return &methodsV1;
    }

    int xOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
    {
        File* file = fileOf(f);
        std::memset(file->real(), 0, static_cast<size_t>(base()->szOsFile));
        const int rc = base()->xOpen(base(), name, file->real(), flags, outFlags);
        f->pMethods = methodsLike(file->real()->pMethods);
        return rc;
    }
    int xDelete(sqlite3_vfs*, const char* name, int syncDir)
    {
        struct stat info
        {
        };
        const bool known = freeSpace >= 0 && ::stat(name, &info) == 0;
        const int rc = base()->xDelete(base(), name, syncDir);
        if (known && rc == SQLITE_OK)
            freeSpace += info.st_size;
        return rc;
    }
    int xAccess(sqlite3_vfs*, const char* name, int flags, int* out)
    {
        return base()->xAccess(base(), name, flags, out);
    }
    int xFullPathname(sqlite3_vfs*, const char* name, int size, char* out)
    {
        return base()->xFullPathname(base(), name, size, out);
    }
    void* xDlOpen(sqlite3_vfs*, const char* name)
    {
        return base()->xDlOpen(base(), name);
    }
    void xDlError(sqlite3_vfs*, int size, char* out)
    {
        base()->xDlError(base(), size, out);
    }
    void (*xDlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
    {
        return base()->xDlSym(base(), handle, symbol);
    }
    void xDlClose(sqlite3_vfs*, void* handle)
    {
        base()->xDlClose(base(), handle);
    }
    int xRandomness(sqlite3_vfs*, int size, char* out)
    {
        return base()->xRandomness(base(), size, out);
    }
    int xSleep(sqlite3_vfs*, int micro)
    {
        return base()->xSleep(base(), micro);
    }
    int xCurrentTime(sqlite3_vfs*, double* out)
    {
        return base()->xCurrentTime(base(), out);
    }
    int xGetLastError(sqlite3_vfs*, int size, char* out)
    {
        return base()->xGetLastError(base(), size, out);
    }
    int xCurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
    {
        return base()->xCurrentTimeInt64(base(), out);
    }

    sqlite3_vfs makeLayer()
    {
        {
            sqlite3_vfs v {};
            v.iVersion = 2;
            // SQLite allocates this many bytes per file, ours and then the base layer's: 8 and 120
            // would make 128.
            v.szOsFile = static_cast<int>(sizeof(File)) + base()->szOsFile;
            v.mxPathname = base()->mxPathname;
            v.zName = "larkspur";
            v.xOpen = xOpen;
            v.xDelete = xDelete;
            v.xAccess = xAccess;
            v.xFullPathname = xFullPathname;
            v.xDlOpen = xDlOpen;
            v.xDlError = xDlError;
            v.xDlSym = xDlSym;
            v.xDlClose = xDlClose;
            v.xRandomness = xRandomness;
            v.xSleep = xSleep;
            v.xCurrentTime = xCurrentTime;
            v.xGetLastError = xGetLastError;
            v.xCurrentTimeInt64 = xCurrentTimeInt64;
            return v;
        }
    }

    sqlite3_vfs* layer()
    {
        // Static because SQLite keeps the pointer and links the struct into its own list. The 0
        // leaves the default VFS as it is, so only connections that name this layer go through it.
        static sqlite3_vfs vfs = makeLayer();
        static const bool registered = sqlite3_vfs_register(&vfs, 0) == SQLITE_OK;
        Q_UNUSED(registered);
        return &vfs;
    }

    bool& installedFlag()
    {
        static bool installed = false;
        return installed;
    }

} // namespace

const char* vfsName()
{
    // Null makes sqlite3_open_v2 use the default VFS, so the result can be handed to it as it is.
    return installedFlag() ? layer()->zName : nullptr;
}

void install(bool on)
{
    if (on)
        layer();
    // Turning it off only stops the name being given out: the layer stays registered, and files
    // already open through it are still counted and can still fail.
    installedFlag() = on;
}

bool installed()
{
    return installedFlag();
}

void failAt(Op op, int n)
{
    Counter& c = counters[static_cast<int>(op)];
    // Counted from now on: after 7 writes, n = 1 fails the eighth and n = 3 the tenth. Zero or a
    // negative n cancels a pending failure.
    c.failAt = n > 0 ? c.seen + n : 0;
}

void reset()
{
    counters = {};
    freeSpace = -1;
}

void limitFreeSpace(long long bytes)
{
    freeSpace = bytes < 0 ? -1 : bytes;
}

int count(Op op)
{
    return counters[static_cast<int>(op)].seen;
}

} // namespace lark::faults
