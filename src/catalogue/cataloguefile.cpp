#include "catalogue/cataloguefile.h"

#include "catalogue/backup.h"
#include "catalogue/schema.h"
#include "catalogue/sortorder.h"
#include "runtime/cores.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "runtime/filelock.h"
#include "runtime/formats.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <unistd.h>

namespace lark {

namespace {

    constexpr int kBusyTimeoutMs = 1000;
    constexpr int kReaderPatienceMs = 60000; // a batch reader's piece, waiting for a writer to commit
    // The page cache: 32 MB, up to 256 MB for a change that touches many pages,
    // and 2 MB for a new file written in one stream.
    constexpr const char* kCacheSize = "PRAGMA cache_size=-32768;";
    // A negative cache_size counts KiB instead of pages: 262144 / 1024 = 256 MB.
    constexpr const char* kLargeChangeCacheSize = "PRAGMA cache_size=-262144;";
    constexpr const char* kStreamCacheSize = "PRAGMA cache_size=-2000;";
    // SQLite sorts a key's entries within the page cache's size, in pieces it
    // then merges: pieces that stay in the processor's caches sort fastest, so
    // the keys are built with a small page cache (a sixth faster than with 32 MB).
    constexpr const char* kKeyBuildCacheSize = "PRAGMA cache_size=-1024;";
    // Rows that next() reads per query. A file of 600 records takes batches of 256, 256 and 88,
    // and a fourth query that finds nothing ends the scan.
    constexpr int kScanBatch = 256;

    // SQLite's sorter builds a key on helper threads of its own, up to four,
    // where there are more than two cores; on two, helpers gain nothing. The
    // tests' fault layer counts its operations in order, so not under it.
    QByteArray keyBuildThreads()
    {
        const int cores = faults::installed() ? 1 : coresToRunOn();
        return "PRAGMA threads=" + QByteArray::number(cores > 2 ? std::min(cores, 4) : 0) + ";";
    }

    // Never destroyed: the shared catalogue file object may close itself at exit,
    // after this table would have gone.
    QSet<CatalogueFile*>& openFiles()
    {
        static auto* files = new QSet<CatalogueFile*>;
        return *files;
    }

    // Where an interrupted write of `path` would leave its rollback journal.
    QString journalOf(const QString& path)
    {
        return path + QStringLiteral("-journal");
    }

    // The write-ahead log and its index beside a database in WAL mode.
    QString walOf(const QString& path)
    {
        return path + QStringLiteral("-wal");
    }

    QString walIndexOf(const QString& path)
    {
        return path + QStringLiteral("-shm");
    }

    // A write-ahead log no longer than its header holds no page.
    constexpr qint64 kWalHeaderBytes = 32;

    // Whether the header of the database at `path` says it is in WAL mode: its
    // write and read versions (bytes 18 and 19) are 2. The bytes are read
    // through SQLite's own file layer, which shares its descriptors with the
    // connections of this process, so that closing this one drops no lock
    // they hold (closing a descriptor of our own would).
    bool headerSaysWal(const QString& path)
    {
        sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
        if (!vfs)
            return false;
        const QByteArray native = QFile::encodeName(QFileInfo(path).absoluteFilePath());
        sqlite3_filename name = sqlite3_create_filename(native.constData(), "", "", 0, nullptr);
        std::vector<std::max_align_t> storage(
            (size_t(vfs->szOsFile) + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t) + 1);
        auto* file = reinterpret_cast<sqlite3_file*>(storage.data());
        file->pMethods = nullptr;
        char header[20] = {};
        int flags = 0;
        int rc = vfs->xOpen(vfs, name, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &flags);
        if (rc == SQLITE_OK)
            rc = file->pMethods->xRead(file, header, int(sizeof header), 0);
        if (file->pMethods)
            file->pMethods->xClose(file);
        sqlite3_free_filename(name);
        return rc == SQLITE_OK && std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 2
            && header[19] == 2;
    }

    // A write-ahead log beside `path` that is not its own: the file is not in
    // WAL mode, so the log is another file's (copied there, or left by an
    // older file of that name). SQLite would replay it into the file all the same.
    bool strayLogBeside(const QString& path)
    {
        return QFileInfo::exists(walOf(path)) && !headerSaysWal(path);
    }

    // What the file messages call the file, in the words of the moment's language.
    QString theCatalogue()
    {
        return CatalogueText::tr("the catalogue");
    }

    // Locks an existing target before it is replaced; a missing one needs none.
    bool lockTarget(const QString& path, std::unique_ptr<FileLock>& lock)
    {
        int error = Err::None;
        int systemError = 0;
        lock = FileLock::acquire(path, FileLock::Kind::Exclusive, error, &systemError);
        // For a missing target this succeeds with `lock` left null, so callers can't take it that
        // they hold one.
        if (lock || error == Err::FileNotFound)
            return true;
        setFileError(systemError, FileUse::Write, theCatalogue(), path);
        return false;
    }

    // The handle is returned even when opening fails, because SQLite usually allocates one to
    // carry the error message. The caller must look at `rc` before using it, and must close it in
    // either case.
    sqlite3* openConnection(const QString& path, int flags, int& rc)
    {
        sqlite3* db = nullptr;
        // NOMUTEX leaves out SQLite's own locking of the connection, so two threads must not use
        // one connection at the same time.
        rc = sqlite3_open_v2(
            QFile::encodeName(path).constData(), &db, flags | SQLITE_OPEN_NOMUTEX, faults::vfsName());
        if (rc != SQLITE_OK)
            return db;
        // Extended codes hold the primary code in the low byte and the detail above it. The tests
        // for SQLITE_READONLY_ROLLBACK need the detail, while beginTransaction() masks it off.
        sqlite3_extended_result_codes(db, 1);
        // Defensive mode refuses SQL that could damage the file's own structure. The three
        // settings after it limit what SQL stored in the file's schema can do: functions not
        // marked harmless are refused there, and triggers and views are switched off.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        return db;
    }

    // Runs one or more statements separated by semicolons and stops at the first that fails.
    // Success leaves the error state as it was, so callers clear it themselves.
    bool exec(sqlite3* db, const QByteArray& sql)
    {
        const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        return rc == SQLITE_OK || reportSqliteError(db, rc);
    }

} // namespace

CatalogueFile::CatalogueFile() = default;

CatalogueFile::CatalogueFile(QString fileName)
    : name(std::move(fileName))
{
}

CatalogueFile::~CatalogueFile()
{
    close();
}

// Resolved afresh at each call, so a relative name follows the current directory until the file is
// opened; m_openPath then holds the path that was used.
QString CatalogueFile::fullName() const
{
    return QFileInfo(clip(name)).absoluteFilePath();
}

bool CatalogueFile::isOpen() const
{
    return m_db != nullptr;
}

// Sets an error only when the file is closed. An open file leaves the old error state in place,
// which is why the methods end with clearError().
bool CatalogueFile::requireOpen()
{
    if (m_db)
        return true;
    setError(Err::FileNotOpen);
    return false;
}

bool CatalogueFile::failWithDb(int rc)
{
    return reportSqliteError(m_db, rc);
}

// Each statement is compiled at its first use and kept until close(). Returns null with the error
// set if SQLite can't compile it, and the empty slot lets a later call try again.
sqlite3_stmt* CatalogueFile::prepared(Prepared which)
{
    // A reference to the slot itself, so that the prepare call below stores its result there.
    sqlite3_stmt*& statement = m_prepared[static_cast<size_t>(which)];
    if (statement) {
        // The reset ends the last run, and clearing the bindings keeps its values from leaking
        // into this one. The result of the reset is ignored because it only repeats the error of
        // the last step.
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return statement;
    }
    QByteArray sql;
    switch (which) {
    case Prepared::Insert:
        sql = insertSql();
        break;
    case Prepared::Update:
        sql = updateSql();
        break;
    case Prepared::Delete:
        sql = "DELETE FROM cards WHERE position = ?1";
        break;
    case Prepared::Get:
        sql = selectSql("WHERE position = ?1");
        break;
    case Prepared::Scan:
        sql = selectSql("WHERE position > ?1 ORDER BY position LIMIT ?2");
        break;
    case Prepared::Count:
        sql = "SELECT count(*) FROM cards";
        break;
    case Prepared::Total:
        // Total names no statement, so passing it is undefined behaviour.
        Q_UNREACHABLE();
    }
    // PERSISTENT tells SQLite that the statement will live long, so it avoids spending its small
    // pool of quick memory on it.
    const int rc = sqlite3_prepare_v3(
        m_db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) {
        failWithDb(rc);
        statement = nullptr;
    }
    return statement;
}

// An object that is already open answers true but leaves FileAlreadyOpen in the error state. The
// file stays in the mode it was first opened in, whatever `mode` asks for.
bool CatalogueFile::open(OpenMode mode)
{
    if (m_db) {
        setError(Err::FileAlreadyOpen);
        return true;
    }
    return openDatabase(fullName(), mode, false);
}

bool CatalogueFile::openDatabase(const QString& path, OpenMode mode, bool forRebuild)
{
    if (mode == OpenMode::ReadWrite) {
        m_recovery = {};
        int lockError = Err::None;
        int systemError = 0;
        m_lock = FileLock::acquire(path, FileLock::Kind::Exclusive, lockError, &systemError);
        if (!m_lock) {
            setFileError(systemError, FileUse::Write, theCatalogue(), path);
            return false;
        }
        removeStaleTemporaries(path);
        if (!settleWhatLiesBeside(path)) {
            const KeptError kept;
            close();
            return false;
        }
    } else {
        // A reader takes no lock of ours: the window denies others writing, not
        // reading. No descriptor is opened here either (closing one would drop
        // the locks SQLite holds on the file for this process).
        if (const int systemError = whyUnreadable(path); systemError != 0) {
            setFileError(systemError, FileUse::Read, theCatalogue(), path);
            return false;
        }
        if (strayLogBeside(path)) {
            setError(Err::AccessDenied);
            const QString reason = CatalogueText::tr(
                "the write-ahead log %1 beside it is not its own, as the catalogue is not in WAL mode; it "
                "will be moved to the backups folder when the catalogue is opened in the Larkspur window")
                                       .arg(QFileInfo(walOf(path)).fileName());
            setErrorDetail(CatalogueText::tr("Can't read the catalogue %1: %2")
                               .arg(QDir::toNativeSeparators(path), reason),
                reason);
            return false;
        }
    }
    return openConnectionTo(path, mode, forRebuild, false);
}

namespace {

    // Whether the journal beside `path` is hot: SQLite would roll it back into
    // the file as the file is opened for writing.
    bool hotJournalBeside(const QString& path)
    {
        if (QFileInfo(journalOf(path)).size() <= 0)
            return false;
        int rc = SQLITE_OK;
        sqlite3* probe = openConnection(path, SQLITE_OPEN_READONLY, rc);
        const bool hot = rc == SQLITE_OK
            && sqlite3_exec(probe, "PRAGMA schema_version", nullptr, nullptr, nullptr)
                == SQLITE_READONLY_ROLLBACK;
        sqlite3_close_v2(probe);
        return hot;
    }

    enum class JournalTrial
    {
        Whole, // rolled back, the copy passed the quick check and is a Larkspur catalogue
        NotWhole, // rolled back, the copy is damaged or no Larkspur catalogue
        NotTried, // no copy could be made or opened: `why` says why
    };

    QString copyInto(const QString& from, const QString& to)
    {
        QFile in(from);
        QFile out(to);
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(from, in.errorString());
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QStringLiteral("%1: %2").arg(to, out.errorString());
        while (!in.atEnd()) {
            const QByteArray block = in.read(1 << 20);
            if (block.isEmpty() && in.error() != QFileDevice::NoError)
                return QStringLiteral("%1: %2").arg(from, in.errorString());
            if (out.write(block) != block.size())
                return QStringLiteral("%1: %2").arg(to, out.errorString());
        }
        return out.flush() ? QString() : QStringLiteral("%1: %2").arg(to, out.errorString());
    }

    // Rolls the journal beside `path` back into a copy of the file (a
    // temporary file beside it, gone afterwards) and checks what comes out.
    JournalTrial tryJournalOnACopy(const QString& path, QString& why)
    {
        const KeptError kept;
        const auto copy = temporaryBeside(path, FileState::of(path), theCatalogue());
        if (!copy) {
            why = describeError();
            return JournalTrial::NotTried;
        }
        why = copyInto(path, copy->path());
        if (why.isEmpty())
            why = copyInto(journalOf(path), journalOf(copy->path()));
        JournalTrial trial = JournalTrial::NotTried;
        if (why.isEmpty()) {
            int rc = SQLITE_OK;
            sqlite3* db = openConnection(copy->path(), SQLITE_OPEN_READWRITE, rc);
            QByteArray verdict;
            qint64 applicationId = 0;
            if (rc == SQLITE_OK) {
                sqlite3_stmt* statement = nullptr;
                // The first read rolls the journal back into the copy.
                rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &statement, nullptr);
                if (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
                    verdict = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
                    rc = SQLITE_OK;
                }
                sqlite3_finalize(statement);
                if (rc == SQLITE_OK
                    && sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &statement, nullptr) == SQLITE_OK
                    && sqlite3_step(statement) == SQLITE_ROW)
                    applicationId = sqlite3_column_int64(statement, 0);
                sqlite3_finalize(statement);
            }
            const int primary = rc & 0xff;
            if (rc == SQLITE_OK)
                trial = verdict == "ok" && applicationId == kApplicationId ? JournalTrial::Whole
                                                                           : JournalTrial::NotWhole;
            else if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
                trial = JournalTrial::NotWhole;
            else
                why = QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(db))).arg(rc);
            sqlite3_close_v2(db);
        }
        removeTemporary(copy->path());
        return trial;
    }

} // namespace

// What lies beside the file that SQLite would recover it from as it opens it
// for writing: a write-ahead log, a journal. Only the file's own is
// recovered, after a backup; another file's is moved into the backups.
bool CatalogueFile::settleWhatLiesBeside(const QString& path)
{
    m_recovery = {};
    const QString folder = backupFolder();
    const QDateTime now = QDateTime::currentDateTime();
    const QString name = QFileInfo(path).fileName();
    const auto refuse = [&](const QString& reason) {
        setError(Err::AccessDenied);
        setErrorDetail(
            CatalogueText::tr("Can't open the catalogue %1: %2").arg(QDir::toNativeSeparators(path), reason),
            reason);
        return false;
    };
    const auto noFolder = [] { return CatalogueText::tr("no backup folder is set"); };

    if (QFileInfo::exists(walOf(path))) {
        const QString log = QFileInfo(walOf(path)).fileName();
        if (!headerSaysWal(path)) {
            // The name and the reason go in with one arg(), so that a "%2" in the name stays as it is.
            const auto notItsOwn = [&](const QString& why) {
                return CatalogueText::tr("the write-ahead log %1 beside it is not its own, as the catalogue "
                                         "is not in WAL mode, and it could not be moved to the backups "
                                         "folder: %2")
                    .arg(log, why);
            };
            if (folder.isEmpty())
                return refuse(notItsOwn(noFolder()));
            QStringList stray { walOf(path) };
            if (QFileInfo::exists(walIndexOf(path)))
                stray.push_back(walIndexOf(path));
            const MovedAside moved = moveAside(path, stray, folder, now);
            if (!moved.ok)
                return refuse(notItsOwn(moved.error));
            m_recovery.happened = true;
            m_recovery.setAside += moved.paths;
            m_recovery.notices.push_back((moved.paths.size() > 1
                    ? CatalogueText::tr("The write-ahead log %1 beside %2 was not its own, as %2 is not in "
                                        "WAL mode: %2 was opened as it is, and the log was moved, with its "
                                        "index, to %3.")
                    : CatalogueText::tr("The write-ahead log %1 beside %2 was not its own, as %2 is not in "
                                        "WAL mode: %2 was opened as it is, and the log was moved to %3."))
                                             .arg(log, name, QDir::toNativeSeparators(moved.paths.value(0))));
        } else if (QFileInfo(walOf(path)).size() > kWalHeaderBytes) {
            m_recovery.happened = true;
            if (folder.isEmpty()) {
                m_recovery.error = noFolder();
            } else {
                const BackupOutcome outcome
                    = backupBeforeRecovery(path, Companion::WriteAheadLog, folder, now);
                m_recovery.backup = outcome.path;
                m_recovery.error = outcome.error;
            }
            m_recovery.notices.push_back(m_recovery.backup.isEmpty()
                    ? CatalogueText::tr("%1 was recovered from its write-ahead log %2; no copy of them was "
                                        "kept: %3.")
                          .arg(name, log, m_recovery.error)
                    : CatalogueText::tr("%1 was recovered from its write-ahead log %2; the file and the log "
                                        "as they were are kept in %3.")
                          .arg(name, log, QDir::toNativeSeparators(m_recovery.backup)));
        }
    }

    if (!hotJournalBeside(path))
        return true;
    const QString journal = QFileInfo(journalOf(path)).fileName();
    QString why;
    switch (tryJournalOnACopy(path, why)) {
    case JournalTrial::NotTried:
        return refuse(CatalogueText::tr("a write to it was interrupted, and its journal %1 could not be "
                                        "tried on a copy before it is rolled back: %2")
                          .arg(journal, why));
    case JournalTrial::Whole:
        m_recovery.happened = true;
        if (folder.isEmpty()) {
            m_recovery.error = noFolder();
        } else {
            const BackupOutcome outcome = backupBeforeRollback(path, folder, now);
            m_recovery.backup = outcome.path;
            m_recovery.error = outcome.error;
        }
        m_recovery.notices.push_back(m_recovery.backup.isEmpty()
                ? CatalogueText::tr("%1 was recovered from the journal an interrupted write left beside it; "
                                    "no copy of them was kept: %2")
                      .arg(name, m_recovery.error)
                : CatalogueText::tr("%1 was recovered from the journal an interrupted write left beside it; "
                                    "the file and the journal as they were are kept in %2")
                      .arg(name, QDir::toNativeSeparators(m_recovery.backup)));
        return true; // SQLite rolls it back as the connection first reads the file
    case JournalTrial::NotWhole:
        break;
    }
    const auto notItsOwn = [&](const QString& why) {
        return CatalogueText::tr("the journal %1 beside it is not its own (rolled back into a copy, it gave "
                                 "a damaged catalogue), and it could not be moved to the backups folder: %2")
            .arg(journal, why);
    };
    if (folder.isEmpty())
        return refuse(notItsOwn(noFolder()));
    const MovedAside moved = moveAside(path, { journalOf(path) }, folder, now);
    if (!moved.ok)
        return refuse(notItsOwn(moved.error));
    m_recovery.happened = true;
    m_recovery.setAside += moved.paths;
    m_recovery.notices.push_back(
        CatalogueText::tr("The journal %1 beside %2 was not its own: rolled back into a "
                          "copy, it gave a damaged catalogue. %2 was left as it was, "
                          "and the journal was moved to %3.")
            .arg(journal, name, QDir::toNativeSeparators(moved.paths.value(0))));
    return true;
}

// A failed write may leave its journal beside the file: SQLite keeps it when
// the failure left its page cache in doubt, and rolls it back only at the
// next read. So the file is read once more now, and is as before the change,
// with no journal for anyone else to find. A journal still there then is not
// hot: its header was never finished, as the write failed before any page of
// the file changed, and SQLite would never roll it back. While this
// connection holds the reserved lock nobody else is writing the file, so that
// journal is nobody's, and it goes.
void CatalogueFile::rollBackLeftJournal()
{
    if (!m_db || m_readOnly || !sqlite3_get_autocommit(m_db))
        return;
    const char* file = sqlite3_db_filename(m_db, "main");
    if (!file || !*file)
        return;
    const QString journal = journalOf(QFile::decodeName(file));
    if (QFileInfo(journal).size() <= 0)
        return;
    const KeptError kept;
    sqlite3_exec(m_db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr);
    if (QFileInfo::exists(journal)
        && sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
        QFile::remove(journal);
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

bool CatalogueFile::openConnectionTo(const QString& path, OpenMode mode, bool forRebuild, bool fresh)
{
    int rc = SQLITE_OK;
    m_readOnly = mode == OpenMode::ReadOnly;
    const int flags = mode == OpenMode::ReadWrite ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
    m_db = openConnection(path, flags, rc);
    if (rc == SQLITE_OK && m_recoverSeconds > 0)
        sqlite3_busy_timeout(m_db, m_recoverSeconds * 1000);
    m_recoverSeconds = 0;
    if (rc != SQLITE_OK) {
        reportSqliteError(m_db, rc);
        close();
        return false;
    }
    if (fresh && !exec(m_db, createSchemaSql())) {
        close();
        return false;
    }
    const LayoutCheck check = checkLayout(m_db, path);
    if (check != LayoutCheck::Good && !(forRebuild && check == LayoutCheck::KeysDamaged)) {
        if (m_readOnly && errorCode() == Err::FileSystemError
            && lastError().driverCode == SQLITE_READONLY_ROLLBACK) {
            setError(Err::AccessDenied);
            const QString reason
                = CatalogueText::tr("a write to it was interrupted, and its journal %1 is beside it; "
                                    "it will be recovered when the catalogue is opened in the "
                                    "Larkspur window")
                      .arg(QFileInfo(journalOf(path)).fileName());
            setErrorDetail(CatalogueText::tr("Can't read the catalogue %1: %2")
                               .arg(QDir::toNativeSeparators(path), reason),
                reason);
        }
        close(); // keeps the error state that the check left
        return false;
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    // Writing goes back to the rollback journal (a file a tool switched to WAL
    // is complete on its own again between transactions).
    if (!exec(m_db,
            mode == OpenMode::ReadWrite
                ? QByteArray("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; ") + kCacheSize
                : QByteArray(kCacheSize))) {
        close();
        return false;
    }
    m_openPath = path;
    m_opened = FileState::of(path);
    m_current = 0;
    m_keysDropped = false;
    m_largeChange = false;
    set();
    openFiles().insert(this);
    clearError();
    return true;
}

sqlite3* CatalogueFile::openReader(int& rc) const
{
    if (!m_db) {
        rc = SQLITE_MISUSE;
        return nullptr;
    }
    sqlite3* db = openConnection(m_openPath, SQLITE_OPEN_READONLY, rc);
    if (rc == SQLITE_OK && !stillAtItsPath())
        rc = SQLITE_CANTOPEN; // the path leads elsewhere now: the connection may read another file
    if (rc != SQLITE_OK) {
        sqlite3_close_v2(db);
        return nullptr;
    }
    return db;
}

bool CatalogueFile::stillAtItsPath() const
{
    return m_db && FileState::of(m_openPath).sameFileAs(m_opened);
}

void CatalogueFile::close()
{
    if (m_inTransaction)
        rollback();
    else
        rollBackLeftJournal();
    for (sqlite3_stmt*& statement : m_prepared) {
        sqlite3_finalize(statement);
        statement = nullptr;
    }
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
    if (!m_besideTarget.isEmpty() && m_lock) {
        removeTemporary(m_lock->path()); // never put in place
        m_besideTarget.clear();
    }
    m_lock.reset(); // after the connection: closing our descriptor first would drop SQLite's locks
    m_readOnly = false;
    m_openPath.clear();
    m_current = 0;
    m_streaming = false;
    m_unjournalled = false;
    m_scanBatch.clear();
    openFiles().remove(this);
}

void CatalogueFile::closeAll()
{
    // A copy of the set, since each close() takes its file out of the original during the loop.
    const auto files = openFiles();
    for (CatalogueFile* file : files)
        file->close();
}

// Writes an empty catalogue and leaves this object closed; open() is a separate step. The target's
// lock is held until the return, so it covers the replacing too.
bool CatalogueFile::create(const Replacing& replacing)
{
    if (m_db) {
        setError(Err::AccessDenied);
        return false;
    }
    const QString path = fullName();
    std::unique_ptr<FileLock> lock;
    if (!lockTarget(path, lock))
        return false;
    removeStaleTemporaries(path);
    const auto temporary = temporaryBeside(path, FileState::of(path), theCatalogue());
    if (!temporary)
        return false;
    int rc = SQLITE_OK;
    sqlite3* db = openConnection(temporary->path(), SQLITE_OPEN_READWRITE, rc);
    const bool written = rc == SQLITE_OK ? exec(db, createSchemaSql()) : reportSqliteError(db, rc);
    // Closed before the file is put in place, so that SQLite has finished with it under its
    // temporary name.
    sqlite3_close_v2(db);
    if (!written || !lark::putInPlace(*temporary, path, replacing, theCatalogue(), true)) {
        removeTemporary(temporary->path());
        return false;
    }
    clearError();
    return true;
}

// Leaves the object open on a temporary, to be filled like any catalogue. putInPlace() then turns
// it into `target`, while a close() without that throws it away.
bool CatalogueFile::createBeside(const QString& target, const FileState& replaced)
{
    if (m_db) {
        setError(Err::AccessDenied);
        return false;
    }
    const QString targetPath = QFileInfo(clip(target)).absoluteFilePath();
    auto temporary = temporaryBeside(targetPath, replaced, theCatalogue());
    if (!temporary)
        return false;
    m_recovery = {};
    m_lock = std::move(temporary);
    // Set before the connection is opened, so that the close() after a failed opening knows there
    // is a temporary to remove.
    m_besideTarget = targetPath;
    name = m_lock->path();
    return openConnectionTo(m_lock->path(), OpenMode::ReadWrite, false, true);
}

// Needs a file from createBeside() with no transaction open, and answers FileNotOpen otherwise. If
// the replacing fails, the temporary stays open and nothing written to it is lost, so the caller
// can try again or close.
bool CatalogueFile::putInPlace(const Replacing& replacing)
{
    if (!m_db || m_besideTarget.isEmpty() || m_inTransaction) {
        setError(Err::FileNotOpen);
        return false;
    }
    if (!lark::putInPlace(*m_lock, m_besideTarget, replacing, theCatalogue(), true))
        return false;
    const QString target = m_besideTarget;
    // Cleared before close(), which would otherwise take the file for an abandoned temporary and
    // remove it. The path is copied first because it becomes the new name.
    m_besideTarget.clear();
    close();
    name = target;
    clearError();
    return true;
}

bool CatalogueFile::copyTo(const QString& target, const Replacing& replacing)
{
    if (m_db) {
        setError(Err::AccessDenied);
        return false;
    }
    const QString source = fullName();
    const QString targetPath = QFileInfo(clip(target)).absoluteFilePath();
    int lockError = Err::None;
    int systemError = 0;
    // A shared lock lets other shared holders go on but keeps out a window that has the file open
    // for writing. Both locks are released at the return, after the connections are closed.
    const auto sourceLock = FileLock::acquire(source, FileLock::Kind::Shared, lockError, &systemError);
    if (!sourceLock) {
        setFileError(systemError, FileUse::Read, theCatalogue(), source);
        return false;
    }
    std::unique_ptr<FileLock> targetLock;
    if (!lockTarget(targetPath, targetLock))
        return false;
    removeStaleTemporaries(targetPath);
    const auto temporary = temporaryBeside(targetPath, FileState::of(targetPath), theCatalogue());
    if (!temporary)
        return false;

    int rc = SQLITE_OK;
    sqlite3* from = openConnection(source, SQLITE_OPEN_READONLY, rc);
    bool copied = rc == SQLITE_OK || reportSqliteError(from, rc);
    sqlite3* to = nullptr;
    if (copied) {
        to = openConnection(temporary->path(), SQLITE_OPEN_READWRITE, rc);
        copied = rc == SQLITE_OK || reportSqliteError(to, rc);
    }
    if (copied) {
        // SQLite puts an error of this call into the destination connection, so that is where it
        // is read from.
        sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
        if (!backup) {
            copied = reportSqliteError(to, sqlite3_errcode(to));
        } else {
            // -1 copies all pages in a single step, so no writer can change the source between two
            // parts of the copy. SQLITE_DONE is the only success.
            rc = sqlite3_backup_step(backup, -1);
            sqlite3_backup_finish(backup);
            copied = rc == SQLITE_DONE || reportSqliteError(to, rc);
        }
    }
    sqlite3_close_v2(from);
    // `to` is still null if the source could not be opened; closing null does nothing.
    sqlite3_close_v2(to);
    if (!copied || !lark::putInPlace(*temporary, targetPath, replacing, theCatalogue(), true)) {
        removeTemporary(temporary->path());
        return false;
    }
    clearError();
    return true;
}

// Returns 0 for an empty file and also for a failure; only the error state tells them apart.
qint64 CatalogueFile::recordCount()
{
    if (!requireOpen())
        return 0;
    sqlite3_stmt* count = prepared(Prepared::Count);
    if (!count)
        return 0;
    const int rc = sqlite3_step(count);
    if (rc != SQLITE_ROW) {
        failWithDb(rc);
        return 0;
    }
    const qint64 records = sqlite3_column_int64(count, 0);
    // Left stepped, the statement would keep the table busy and refuse a later
    // change of the schema (the bulk append's dropping of the keys).
    sqlite3_reset(count);
    clearError();
    return records;
}

bool CatalogueFile::insert(bool keepKeys)
{
    if (!requireOpen())
        return false;
    if (!keepKeys && !m_keysDropped) {
        std::optional<QList<QByteArray>> kept = keptKeys(m_db);
        if (!kept || !exec(m_db, dropKeysSql()))
            return false;
        m_keptKeys = std::move(*kept);
        m_keysDropped = true;
    }
    sqlite3_stmt* statement = prepared(Prepared::Insert);
    if (!statement)
        return false;
    bindRecord(statement, record);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        return failWithDb(rc);
    const sqlite3_int64 position = sqlite3_last_insert_rowid(m_db);
    if (position > std::numeric_limits<qint32>::max()) {
        // Positions are 32-bit everywhere in the program; this file has used them all up.
        exec(m_db, "DELETE FROM cards WHERE position = last_insert_rowid()");
        setDriverError(SQLITE_FULL, CatalogueText::tr("No record positions are left in this catalogue"));
        return false;
    }
    m_current = static_cast<qint32>(position);
    clearError();
    return true;
}

bool CatalogueFile::add()
{
    return insert(true);
}

// The keys stay dropped afterwards. They come back through rebuildKeys(), or through a rollback of
// the transaction that dropped them.
bool CatalogueFile::append()
{
    return insert(false);
}

// Runs the update or delete on the row at m_current, which an earlier read or insert has set.
bool CatalogueFile::changeCurrent(Prepared which)
{
    if (!requireOpen())
        return false;
    if (m_current == 0) {
        setError(Err::RecordNotAvailable);
        return false;
    }
    sqlite3_stmt* statement = prepared(which);
    if (!statement)
        return false;
    int positionParameter = 1;
    // An update binds the stored fields first and the position after them: with 20 stored fields
    // the position is parameter 21. A delete has the position alone, as parameter 1.
    if (which == Prepared::Update) {
        bindRecord(statement, record);
        positionParameter = storedFieldCount() + 1;
    }
    sqlite3_bind_int(statement, positionParameter, m_current);
    const int rc = sqlite3_step(statement);
    if (rc != SQLITE_DONE)
        return failWithDb(rc);
    // SQLite counts a change that matches no row as a success, so a record deleted in the meantime
    // shows only in this count.
    if (sqlite3_changes(m_db) == 0) {
        setError(Err::RecordNotAvailable);
        return false;
    }
    clearError();
    return true;
}

bool CatalogueFile::put()
{
    return changeCurrent(Prepared::Update);
}

bool CatalogueFile::remove()
{
    if (!changeCurrent(Prepared::Delete))
        return false;
    // Cleared only after a successful delete, so a failed one can be tried again on the same
    // record.
    m_current = 0;
    return true;
}

// Makes `position` the current record first, and a failed removal leaves it so.
bool CatalogueFile::removeAt(qint32 position)
{
    m_current = position;
    return remove();
}

// A missing record leaves `record` and m_current as they were. The scan's own place is not
// touched, so get() may be called between two calls of next().
bool CatalogueFile::get(qint32 position)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt* statement = prepared(Prepared::Get);
    if (!statement)
        return false;
    sqlite3_bind_int(statement, 1, position);
    const int rc = sqlite3_step(statement);
    if (rc == SQLITE_DONE) {
        setError(Err::RecordNotFound);
        return false;
    }
    if (rc != SQLITE_ROW)
        return failWithDb(rc);
    m_current = readRecord(statement, record);
    // Reset only after the row has been copied out, as its columns are gone afterwards. Without
    // the reset the statement would keep its read open.
    sqlite3_reset(statement);
    clearError();
    return true;
}

// Sends the scan back to the start but leaves the current record alone. next() asks for positions
// above 0.
void CatalogueFile::set()
{
    m_scanAfter = 0;
    m_scanBatch.clear();
    m_scanNext = 0;
}

// Hands out the records in order of position. Up to 256 of them are read ahead, so a change to a
// record already in the batch is not seen by this scan.
bool CatalogueFile::next()
{
    if (!requireOpen())
        return false;
    if (m_scanNext >= m_scanBatch.size()) {
        // Rows are read a batch at a time with a fresh statement, so the scan
        // may delete or add records as it goes.
        m_scanBatch.clear();
        m_scanNext = 0;
        sqlite3_stmt* statement = prepared(Prepared::Scan);
        if (!statement)
            return false;
        sqlite3_bind_int(statement, 1, m_scanAfter);
        sqlite3_bind_int(statement, 2, kScanBatch);
        int rc;
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            ScannedRecord row;
            row.position = readRecord(statement, row.record);
            // Positions only grow. One that does not (a damaged file, or a
            // position past 32 bits) would start the scan over and over again.
            if (row.position <= (m_scanBatch.empty() ? m_scanAfter : m_scanBatch.back().position)) {
                sqlite3_reset(statement);
                m_scanBatch.clear();
                setDriverError(
                    SQLITE_CORRUPT, CatalogueText::tr("The record positions of the file are out of order"));
                return false;
            }
            m_scanBatch.push_back(std::move(row));
        }
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE)
            return failWithDb(rc);
        // The end is not remembered: another call queries again after the last position and finds
        // records added since.
        if (m_scanBatch.empty()) {
            setError(Err::RecordNotAvailable);
            return false;
        }
    }
    ScannedRecord& row = m_scanBatch[m_scanNext++];
    record = std::move(row.record);
    // m_scanAfter follows each record handed out. After a batch that ends at position 256, the
    // next query asks for positions above 256, even if that record has been deleted by then.
    m_current = m_scanAfter = row.position;
    clearError();
    return true;
}

bool CatalogueFile::rebuildKeys()
{
    const bool wasOpen = m_db != nullptr;
    if (!wasOpen && !openDatabase(fullName(), OpenMode::ReadWrite, true))
        return false;
    const bool ownTransaction = !m_inTransaction;
    bool ok = !ownTransaction || begin();
    // The keys an older file holds and nothing reads are built again too: what
    // the file had before the bulk append dropped its keys, or has now.
    std::optional<QList<QByteArray>> kept = m_keysDropped ? std::optional(m_keptKeys) : std::nullopt;
    if (ok && !kept)
        ok = (kept = keptKeys(m_db)).has_value();
    ok = ok && exec(m_db, dropKeysSql()) && exec(m_db, kKeyBuildCacheSize) && exec(m_db, keyBuildThreads())
        && exec(m_db, createKeysSql(*kept));
    {
        const KeptError keptError;
        exec(m_db, m_unjournalled ? kStreamCacheSize : m_largeChange ? kLargeChangeCacheSize : kCacheSize);
        exec(m_db, "PRAGMA threads=0;");
    }
    if (ownTransaction)
        ok = ok ? commit() : (rollback(), false);
    if (ok)
        m_keysDropped = false;
    if (!wasOpen) {
        const KeptError kept;
        close();
    }
    if (ok)
        clearError();
    return ok;
}

// If a transaction is open already, the changes join it and m_streaming is not set here, so that
// flush() leaves the commit to whoever began it.
bool CatalogueFile::stream()
{
    if (!requireOpen())
        return false;
    if (m_inTransaction) {
        clearError();
        return true;
    }
    m_streaming = begin();
    return m_streaming;
}

bool CatalogueFile::streamNewFile()
{
    if (!requireOpen())
        return false;
    // These settings must come before stream() begins its transaction, since SQLite refuses to
    // change `synchronous` inside one.
    if (!exec(m_db, QByteArray("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; ") + kStreamCacheSize))
        return false;
    // Tells flush() to restore the usual settings, and rebuildKeys() to return to the small stream
    // cache.
    m_unjournalled = true;
    return stream();
}

// Commits what stream() began. Without a stream it succeeds and leaves a transaction from begin()
// open.
bool CatalogueFile::flush()
{
    if (!m_streaming) {
        clearError();
        return true;
    }
    m_streaming = false;
    if (!commit())
        return false;
    if (!m_unjournalled)
        return true;
    m_unjournalled = false;
    // Only after the commit, for the same reason: `synchronous` can't be changed inside a
    // transaction.
    return exec(m_db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
}

void CatalogueFile::send(const QString& option)
{
    const QString text = option.trimmed();
    // The number follows the 8 characters of "Recover=". "Recover=900" is cut to 600, and
    // "Recover=-5" or "Recover=abc" gives 0, which means no longer wait. It takes effect at the
    // next opening.
    if (text.startsWith(QStringLiteral("Recover="), Qt::CaseInsensitive))
        m_recoverSeconds = qBound(0, text.mid(8).toInt(), 600);
    // "QUICKSCAN=on/off": SQLite reads ahead on its own; nothing to do.
}

// IMMEDIATE asks for the write lock at once, so another writer is met here and not halfway through
// the changes. A read-only connection can't ask for it.
bool CatalogueFile::begin()
{
    return beginTransaction(m_readOnly ? "BEGIN" : "BEGIN IMMEDIATE");
}

// A plain BEGIN takes no lock until the first statement. The write lock is asked for at the first
// change, which can then be refused as busy.
bool CatalogueFile::beginReadingFirst()
{
    return beginTransaction("BEGIN");
}

bool CatalogueFile::beginTransaction(const char* sql)
{
    if (!requireOpen())
        return false;
    if (m_inTransaction) {
        setError(Err::AccessDenied, CatalogueText::tr("Transaction Already Active"));
        return false;
    }
    // A reader's transaction only keeps what it reads whole.
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The low byte is the primary code, so every kind of busy is caught: SQLITE_BUSY_SNAPSHOT
        // is 517, and 517 & 0xff = 5, which is SQLITE_BUSY.
        if ((rc & 0xff) == SQLITE_BUSY)
            setError(Err::FileLocked);
        else
            failWithDb(rc);
        return false;
    }
    m_inTransaction = true;
    clearError();
    return true;
}

void CatalogueFile::allowLargeChange()
{
    const KeptError kept; // a hint only: what the caller checks stays as it was
    // Granted only inside a transaction, because commit() and rollback() are what take the larger
    // cache back.
    if (m_inTransaction && !m_largeChange && exec(m_db, kLargeChangeCacheSize))
        m_largeChange = true;
}

void CatalogueFile::endLargeChange()
{
    if (m_largeChange) {
        const KeptError kept;
        exec(m_db, kCacheSize); // gives back the pages held beyond the usual size
        m_largeChange = false;
    }
}

bool CatalogueFile::commit()
{
    if (!requireOpen())
        return false;
    // Nothing was begun, so there is nothing to write, and that counts as success.
    if (!m_inTransaction) {
        clearError();
        return true;
    }
    const int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // Held back past the busy timeout, or the disk failed: nothing half-done stays.
        reportSqliteError(m_db, rc);
        {
            const KeptError kept;
            rollback();
        }
        return false;
    }
    m_inTransaction = false;
    endLargeChange();
    clearError();
    return true;
}

void CatalogueFile::rollback()
{
    if (m_db && !sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    rollBackLeftJournal();
    if (m_keysDropped && m_inTransaction)
        m_keysDropped = false; // the drop was part of what is rolled back
    m_inTransaction = false;
    endLargeChange();
    m_streaming = false;
    m_scanBatch.clear(); // rows read inside the transaction may be gone
    m_scanNext = 0;
}

namespace {
    // Runs `sql`, handing each row to `row`; SQLite's code at the end.
    int eachRow(sqlite3* db, const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& row)
    {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &statement, nullptr);
        // A failed prepare skips the loop. Setting `rc` back to SQLITE_OK after each row lets the
        // condition step again, and anything but another row ends it.
        while (rc == SQLITE_OK && (rc = sqlite3_step(statement)) == SQLITE_ROW) {
            row(statement);
            rc = SQLITE_OK;
        }
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    qint64 oneNumber(sqlite3* db, const QByteArray& sql, int& rc)
    {
        qint64 number = 0;
        rc = eachRow(db, sql, [&](sqlite3_stmt* s) { number = sqlite3_column_int64(s, 0); });
        return number;
    }

    // The number of records up to `last` now.
    qint64 recordsUpTo(sqlite3* db, qint32 last, int& rc)
    {
        // count(*) of the whole table reads its smallest index; the records
        // after `last` are few (those added since) and found by position.
        const qint64 all = oneNumber(db, "SELECT count(*) FROM cards", rc);
        if (rc != SQLITE_OK)
            return 0;
        const qint64 later
            = oneNumber(db, "SELECT count(*) FROM cards WHERE position > " + QByteArray::number(last), rc);
        return all - later;
    }

    // The positions marked deleted now, in position order, up to `last`, read
    // from the deleted mark's key, which holds exactly them (a file without it
    // is read whole). SQLite would rather walk the table in position order.
    bool deletedUpTo(sqlite3* db, qint32 last, std::vector<qint32>& positions)
    {
        positions.clear();
        const KeyDef& key = keyDef(Key::Delete);
        int rc = SQLITE_OK;
        const bool keyed
            = oneNumber(db,
                  QByteArray("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = '")
                      + key.name + "'",
                  rc)
            > 0;
        if (rc != SQLITE_OK)
            return reportSqliteError(db, rc);
        const QByteArray sql = QByteArray("SELECT position FROM cards ")
            + (keyed ? QByteArray("INDEXED BY ") + key.name : QByteArray()) + " WHERE "
            + field(F::Deleted).name + " <> 0";
        rc = eachRow(db, sql, [&](sqlite3_stmt* s) {
            const qint64 position = sqlite3_column_int64(s, 0);
            if (position <= last)
                positions.push_back(qint32(position));
        });
        if (rc != SQLITE_OK)
            return reportSqliteError(db, rc);
        std::sort(positions.begin(), positions.end());
        return true;
    }

    void removedWhileRead()
    {
        setError(Err::RecordNotFound,
            CatalogueText::tr("The catalogue changed while it was read: cards it held when the read began "
                              "have been removed since (the Larkspur window removes deleted cards as it "
                              "opens a catalogue). Read it again"));
    }
} // namespace

bool CatalogueFile::ReadSnapshot::take(CatalogueFile& file)
{
    m_taken = false;
    if (!file.requireOpen())
        return false;
    sqlite3* db = file.m_db;
    const bool own = sqlite3_get_autocommit(db) != 0;
    if (own) {
        const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return reportSqliteError(db, rc);
    }
    int rc = SQLITE_OK;
    m_dataVersion = oneNumber(db, "PRAGMA data_version", rc);
    qint64 last = 0;
    if (rc == SQLITE_OK)
        last = oneNumber(db, "SELECT max(position) FROM cards", rc);
    m_last = qint32(std::clamp<qint64>(last, 0, std::numeric_limits<qint32>::max()));
    qint64 records = 0;
    if (rc == SQLITE_OK)
        records = recordsUpTo(db, m_last, rc);
    bool ok = rc == SQLITE_OK || reportSqliteError(db, rc);
    ok = ok && deletedUpTo(db, m_last, m_deletedThen);
    if (ok && last > std::numeric_limits<qint32>::max()) {
        // Positions are 32-bit everywhere in the program: a file with one beyond is
        // read no further, as its scans are.
        setDriverError(
            SQLITE_CORRUPT, CatalogueText::tr("The record positions of the file are out of order"));
        ok = false;
    }
    if (own) {
        const KeptError kept;
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (!ok)
        return false;
    m_liveThen = records - qint64(m_deletedThen.size());
    m_taken = true;
    clearError();
    return true;
}

quint8 CatalogueFile::ReadSnapshot::deletedMark(qint32 position, quint8 now) const
{
    const bool then = std::binary_search(m_deletedThen.begin(), m_deletedThen.end(), position);
    if (!then)
        return 0;
    return now != 0 ? now : quint8(1);
}

bool CatalogueFile::ReadSnapshot::beginPiece(CatalogueFile& file)
{
    m_ownRead = false;
    if (!file.requireOpen())
        return false;
    sqlite3* db = file.m_db;
    if (sqlite3_get_autocommit(db) != 0) {
        const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK)
            return reportSqliteError(db, rc);
        m_ownRead = true;
    }
    // A reader of its own (a batch run) waits out a writer's commit, however
    // long: it holds nothing while it waits, and nobody waits for it.
    if (file.m_readOnly)
        sqlite3_busy_timeout(db, kReaderPatienceMs);
    int rc = SQLITE_OK;
    const qint64 version = oneNumber(db, "PRAGMA data_version", rc);
    if (rc != SQLITE_OK) {
        reportSqliteError(db, rc);
        endPiece(file);
        return false;
    }
    // Another connection committed since the last piece: a save leaves the
    // records of the snapshot in place; a purge may not have.
    if (version != m_dataVersion && !stillWhole(file)) {
        endPiece(file);
        return false;
    }
    m_dataVersion = version;
    return true;
}

void CatalogueFile::ReadSnapshot::endPiece(CatalogueFile& file)
{
    if (m_ownRead && file.m_db && sqlite3_get_autocommit(file.m_db) == 0) {
        const KeptError kept;
        sqlite3_exec(file.m_db, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (file.m_db && file.m_readOnly)
        sqlite3_busy_timeout(file.m_db, kBusyTimeoutMs);
    m_ownRead = false;
}

// Whether every record up to the snapshot's last position that was not marked
// deleted then is still in the file.
bool CatalogueFile::ReadSnapshot::stillWhole(CatalogueFile& file)
{
    sqlite3* db = file.m_db;
    int rc = SQLITE_OK;
    const qint64 records = recordsUpTo(db, m_last, rc);
    if (rc != SQLITE_OK)
        return reportSqliteError(db, rc);
    std::vector<qint32> deletedNow;
    if (!deletedUpTo(db, m_last, deletedNow))
        return false;
    // The records marked deleted then that are still there: those marked now,
    // and those whose mark has been taken back since (an undo).
    qint64 deletedThenPresent = 0;
    std::vector<qint32> unmarked;
    std::set_difference(m_deletedThen.begin(), m_deletedThen.end(), deletedNow.begin(), deletedNow.end(),
        std::back_inserter(unmarked));
    deletedThenPresent = qint64(m_deletedThen.size() - unmarked.size());
    if (!unmarked.empty()) {
        sqlite3_stmt* exists = nullptr;
        rc = sqlite3_prepare_v2(db, "SELECT 1 FROM cards WHERE position = ?1", -1, &exists, nullptr);
        for (size_t i = 0; rc == SQLITE_OK && i < unmarked.size(); ++i) {
            sqlite3_bind_int(exists, 1, unmarked[i]);
            rc = sqlite3_step(exists);
            if (rc == SQLITE_ROW)
                ++deletedThenPresent;
            rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
            sqlite3_reset(exists);
        }
        sqlite3_finalize(exists);
        if (rc != SQLITE_OK)
            return reportSqliteError(db, rc);
    }
    if (records - deletedThenPresent < m_liveThen) {
        removedWhileRead();
        return false;
    }
    return true;
}

// A view read in pieces: the snapshot, one statement per kind of piece, and the
// records of the last piece, handed out one by one.
struct CatalogueFile::View::Pieces
{
    ReadSnapshot snapshot;
    std::vector<sqlite3_stmt*> statements; // [0] the first piece, [1 + after] the later ones
    std::vector<ScannedRecord> rows;
    size_t next = 0;
    std::array<sqlite3_value*, 3> cursor {}; // the key's components of the record read last
    qint32 cursorPosition = 0;
    bool started = false; // a record has been read: the cursor holds it
    bool ended = false;
    // The positions handed out so far (key order only): a card whose key another
    // program rewrote after it was read is not read a second time.
    std::vector<bool> handedOut;
    // A key in the program's order: the positions in that order, sorted in one
    // read at the first next(), and the next of them to read.
    bool sorted = false;
    bool sortMade = false;
    std::vector<qint32> order;
    size_t nextInOrder = 0;

    ~Pieces()
    {
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
        clearCursor();
    }
    void clearCursor()
    {
        for (sqlite3_value*& value : cursor) {
            sqlite3_value_free(value);
            value = nullptr;
        }
    }
};

CatalogueFile::View::View(CatalogueFile& file, Key key, Filter filter)
    : View(file, std::optional<Key>(key), std::move(filter))
{
}

CatalogueFile::View::View(CatalogueFile& file, std::optional<Key> key, Filter filter)
    : m_file(file)
    , m_key(key)
    , m_filter(std::move(filter))
{
}

CatalogueFile::View::~View()
{
    close();
}

bool CatalogueFile::View::open()
{
    close();
    if (!m_file.requireOpen())
        return false;
    sqlite3* db = m_file.m_db;
    // A key in the program's order, and a key whose index the file lacks (a
    // newer catalogue stores only the keys something reads along; another tool
    // may have dropped one), is sorted in the program: its components are read
    // in pieces in record order, sorted, then the records read by position.
    bool indexed = true;
    if (m_key && !orderedByProgram(keyDef(*m_key))) {
        int rc = SQLITE_OK;
        indexed = oneNumber(db,
                      QByteArray("SELECT count(*) FROM sqlite_schema WHERE type = 'index' AND name = '")
                          + keyDef(*m_key).name + "'",
                      rc)
            > 0;
        if (rc != SQLITE_OK)
            return m_file.failWithDb(rc);
    }
    auto pieces = std::make_unique<Pieces>();
    if (m_key && (!indexed || orderedByProgram(keyDef(*m_key)))) {
        for (const QByteArray& text :
            { selectSql("WHERE position = ?1"), keyComponentsPieceSql(keyDef(*m_key)) }) {
            sqlite3_stmt* statement = nullptr;
            const int rc = sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()),
                SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
            if (rc != SQLITE_OK)
                return m_file.failWithDb(rc); // `pieces` finalizes what was prepared
            pieces->statements.push_back(statement);
        }
        pieces->sorted = true;
        m_pieces = std::move(pieces); // the snapshot and the sort are made at the first next()
        clearError();
        return true;
    }
    std::vector<QByteArray> sql;
    if (m_key) {
        const KeyDef& key = keyDef(*m_key);
        sql.push_back(keyPieceSql(key, -1));
        for (int after = 0; after <= keyComponentCount(key); ++after)
            sql.push_back(keyPieceSql(key, after));
    } else {
        sql.push_back(recordPieceSql());
    }
    for (const QByteArray& text : sql) {
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()),
            SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
        if (rc != SQLITE_OK) {
            m_file.failWithDb(rc);
            return false; // `pieces` finalizes what was prepared
        }
        pieces->statements.push_back(statement);
    }
    m_pieces = std::move(pieces); // the snapshot is taken at the first next()
    clearError();
    return true;
}

CatalogueFile::WalkCache::WalkCache(CatalogueFile& file)
{
    if (!file.m_db || file.m_inTransaction)
        return;
    sqlite3_stmt* size = nullptr;
    if (sqlite3_prepare_v2(file.m_db, "PRAGMA cache_size", -1, &size, nullptr) == SQLITE_OK
        && sqlite3_step(size) == SQLITE_ROW)
        m_restore = "PRAGMA cache_size=" + QByteArray::number(sqlite3_column_int64(size, 0)) + ";";
    sqlite3_finalize(size);
    if (m_restore.isEmpty())
        return;
    const KeptError kept;
    if (exec(file.m_db, kStreamCacheSize))
        m_db = file.m_db;
}

CatalogueFile::WalkCache::~WalkCache()
{
    if (!m_db)
        return;
    const KeptError kept;
    exec(m_db, m_restore);
}

namespace {
    // One record's place in a sort made in the program: the first bytes of its
    // order (OrderBytes) as a number, where most comparisons end, and where the
    // whole of them lies.
    struct SortEntry
    {
        quint64 head; // the first 8 bytes, zeros after a shorter order
        quint32 offset; // into the sort's bytes: the order's length (4 bytes), then its bytes after the 8th
        qint32 position;
    };

    quint64 headOf(const char* bytes, quint32 size)
    {
        quint64 head = 0;
        for (quint32 i = 0; i < 8; ++i)
            head = (head << 8) | (i < size ? uchar(bytes[i]) : 0u);
        return head;
    }
} // namespace

// A key sorted in the program: the key's components of every record up to the
// snapshot's last position are read in record order, a piece at a time in a
// read of its own (as any view reads), each record's order kept as a few bytes;
// those are sorted, ties in position order, and only the positions kept. The
// records are then read by position (readSortedPiece). Each piece reads a run
// of the table by position, so the whole sort reads the table once.
bool CatalogueFile::View::sortPositions(const KeyDef& key)
{
    Pieces& p = *m_pieces;
    sqlite3_stmt* read = p.statements[1];
    std::array<std::pair<int, TextOrder>, 3> components {};
    int count = 0;
    for (int number : key.components) {
        if (number != 0)
            components[size_t(count++)] = { number, textOrderOf(number) };
    }
    std::vector<SortEntry> entries;
    entries.reserve(size_t(p.snapshot.records()));
    std::string bytes; // each entry's length and order, one after another
    bool reserved = false;
    OrderBytes order;
    qint32 after = 0;
    const WalkCache cache(m_file); // the table is read once: its pages need not stay
    for (bool more = true; more;) {
        if (!p.snapshot.beginPiece(m_file))
            return false;
        QElapsedTimer clock;
        clock.start();
        sqlite3_reset(read);
        sqlite3_bind_int(read, 1, after);
        sqlite3_bind_int(read, 2, p.snapshot.last());
        sqlite3_bind_int(read, 3, kReadPieceRecords);
        int rc;
        int rows = 0;
        while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
            ++rows;
            after = sqlite3_column_int(read, 0);
            if (keyHolds(key, read, 1)) {
                order.clear();
                for (int i = 0; i < count; ++i) {
                    const auto [number, textOrder] = components[size_t(i)];
                    if (field(number).kind != FieldKind::Text) {
                        order.appendNumber(sqlite3_column_int64(read, i + 1));
                        continue;
                    }
                    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(read, i + 1));
                    const std::string_view utf8(text ? text : "", size_t(sqlite3_column_bytes(read, i + 1)));
                    switch (textOrder) {
                    case TextOrder::Letters:
                        order.appendText(utf8, key.noCase);
                        break;
                    case TextOrder::Natural:
                        order.appendNatural(utf8);
                        break;
                    case TextOrder::Dates:
                        order.appendDate(utf8, key.noCase);
                        break;
                    }
                }
                const std::string& made = order.bytes();
                if (bytes.size() + made.size() + 4 > std::numeric_limits<quint32>::max()) {
                    sqlite3_reset(read);
                    p.snapshot.endPiece(m_file);
                    setDriverError(SQLITE_NOMEM, QString::fromUtf8(sqlite3_errstr(SQLITE_NOMEM)));
                    return false;
                }
                const auto size = quint32(made.size());
                entries.push_back({ headOf(made.data(), size), quint32(bytes.size()), after });
                bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
                if (size > 8)
                    bytes.append(made, 8);
            }
            if (rows % 64 == 0 && clock.elapsed() >= kReadPieceMilliseconds) {
                rc = SQLITE_ROW;
                break;
            }
        }
        sqlite3_reset(read); // holds nothing of the file once reset
        p.snapshot.endPiece(m_file);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            return m_file.failWithDb(rc);
        if (!reserved && !entries.empty()) {
            // Room for every card at the first piece's bytes a card and a
            // quarter more, rather than up to twice the bytes as a string grows.
            reserved = true;
            const double each = double(bytes.size()) / double(entries.size());
            bytes.reserve(bytes.size() + size_t(each * 1.25 * double(p.snapshot.records())));
        }
        more = rows > 0 && (rc == SQLITE_ROW || rows == kReadPieceRecords);
    }

    const char* all = bytes.data();
    std::sort(entries.begin(), entries.end(), [all](const SortEntry& a, const SortEntry& b) {
        if (a.head != b.head)
            return a.head < b.head;
        // The first 8 bytes are equal (a shorter order's end is zeros in its
        // head, and then the other order's bytes there are zeros too): the rest
        // decides, then the length.
        quint32 sizeA, sizeB;
        std::memcpy(&sizeA, all + a.offset, sizeof sizeA);
        std::memcpy(&sizeB, all + b.offset, sizeof sizeB);
        const quint32 restA = sizeA > 8 ? sizeA - 8 : 0, restB = sizeB > 8 ? sizeB - 8 : 0;
        const int at = std::memcmp(all + a.offset + 4, all + b.offset + 4, std::min(restA, restB));
        if (at != 0)
            return at < 0;
        if (sizeA != sizeB)
            return sizeA < sizeB;
        return a.position < b.position;
    });
    std::string().swap(bytes);
    p.order.reserve(entries.size());
    for (const SortEntry& entry : entries)
        p.order.push_back(entry.position);
    return true;
}

// The next piece of a view in the program's order: the records of the next
// positions of its sorted order, in a read of their own.
bool CatalogueFile::View::readSortedPiece()
{
    Pieces& p = *m_pieces;
    p.rows.clear();
    p.next = 0;
    if (!p.sortMade) {
        p.sortMade = true;
        if (!p.snapshot.take(m_file) || !sortPositions(keyDef(*m_key))) {
            p.ended = true;
            return false;
        }
    }
    if (p.nextInOrder >= p.order.size()) {
        p.ended = true;
        return true;
    }
    if (!p.snapshot.beginPiece(m_file))
        return false;
    QElapsedTimer clock;
    clock.start();
    sqlite3_stmt* lookup = p.statements[0];
    int rc = SQLITE_OK;
    while (p.nextInOrder < p.order.size() && int(p.rows.size()) < kReadPieceRecords) {
        if (p.rows.size() % 64 == 63 && clock.elapsed() >= kReadPieceMilliseconds)
            break;
        const qint32 position = p.order[p.nextInOrder++];
        sqlite3_reset(lookup);
        sqlite3_bind_int(lookup, 1, position);
        rc = sqlite3_step(lookup);
        if (rc == SQLITE_DONE) {
            rc = SQLITE_OK; // a record marked deleted then, and purged since: not one of the view's
            continue;
        }
        if (rc != SQLITE_ROW)
            break;
        rc = SQLITE_OK;
        ScannedRecord row;
        row.position = readRecord(lookup, row.record);
        row.record.deleted = p.snapshot.deletedMark(row.position, row.record.deleted);
        p.rows.push_back(std::move(row));
    }
    sqlite3_reset(lookup);
    p.snapshot.endPiece(m_file);
    if (rc != SQLITE_OK) {
        p.rows.clear();
        return m_file.failWithDb(rc);
    }
    if (p.nextInOrder >= p.order.size() && p.rows.empty())
        p.ended = true;
    return true;
}

// Reads the next piece of the view into its rows, in a read of its own that
// ends before the records are handed out.
bool CatalogueFile::View::readPiece()
{
    Pieces& p = *m_pieces;
    if (p.sorted)
        return readSortedPiece();
    p.rows.clear();
    p.next = 0;
    if (p.ended)
        return true;
    if (!p.snapshot.taken() && !p.snapshot.take(m_file)) {
        p.ended = true;
        return false;
    }
    if (!p.snapshot.beginPiece(m_file))
        return false;
    QElapsedTimer clock;
    clock.start();
    const int components = m_key ? keyComponentCount(keyDef(*m_key)) : 0;
    std::array<int, 3> columns {};
    if (m_key) {
        int n = 0;
        for (int number : keyDef(*m_key).components) {
            if (number != 0)
                columns[size_t(n++)] = selectColumn(number);
        }
    }
    // The key's components of the record read last, kept as its columns hold them.
    std::array<sqlite3_value*, 3> last {};
    const auto keepLast = [&](sqlite3_stmt* statement) {
        for (int i = 0; i < components; ++i) {
            sqlite3_value_free(last[size_t(i)]);
            last[size_t(i)] = sqlite3_value_dup(sqlite3_column_value(statement, columns[size_t(i)]));
        }
    };
    // Without a key, one kind of piece: the positions after the last read. With
    // one, the records after the last read in key order are those equal to it
    // in every component and later in position, then those equal in all but the
    // last component and greater in it, and so on: each one range of the index.
    const int kinds = m_key && p.started ? components + 1 : 1;
    bool full = false;
    int rc = SQLITE_DONE;
    for (int kind = 0; kind < kinds && !full && rc == SQLITE_DONE; ++kind) {
        sqlite3_stmt* statement = p.statements[size_t(m_key && p.started ? 1 + kind : 0)];
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        const int left = kReadPieceRecords - int(p.rows.size());
        if (m_key) {
            for (int i = 0; i < components && p.started; ++i)
                sqlite3_bind_value(statement, i + 1, p.cursor[size_t(i)]);
            sqlite3_bind_int(statement, 4, p.cursorPosition);
            sqlite3_bind_int(statement, 5, p.snapshot.last());
            sqlite3_bind_int(statement, 6, left);
        } else {
            sqlite3_bind_int(statement, 1, p.cursorPosition);
            sqlite3_bind_int(statement, 2, p.snapshot.last());
            sqlite3_bind_int(statement, 3, left);
        }
        while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
            ScannedRecord row;
            row.position = readRecord(statement, row.record);
            row.record.deleted = p.snapshot.deletedMark(row.position, row.record.deleted);
            p.rows.push_back(std::move(row));
            keepLast(statement);
            if (int(p.rows.size()) >= kReadPieceRecords
                || (p.rows.size() % 64 == 0 && clock.elapsed() >= kReadPieceMilliseconds)) {
                full = true;
                rc = SQLITE_DONE;
                break;
            }
        }
        sqlite3_reset(statement); // holds nothing of the file once reset
    }
    p.snapshot.endPiece(m_file);
    if (rc != SQLITE_DONE) {
        for (sqlite3_value* value : last)
            sqlite3_value_free(value);
        p.rows.clear();
        return m_file.failWithDb(rc);
    }
    if (!p.rows.empty()) {
        p.clearCursor();
        p.cursor = last;
        p.cursorPosition = p.rows.back().position;
        p.started = true;
    }
    if (!full)
        p.ended = true;
    return true;
}

bool CatalogueFile::View::next()
{
    if (!m_pieces) {
        setError(Err::FileNotOpen);
        return false;
    }
    Pieces& p = *m_pieces;
    for (;;) {
        while (p.next < p.rows.size()) {
            ScannedRecord& row = p.rows[p.next++];
            if (m_key) {
                if (size_t(row.position) < p.handedOut.size() && p.handedOut[size_t(row.position)])
                    continue;
                if (p.handedOut.size() <= size_t(row.position))
                    p.handedOut.resize(size_t(p.snapshot.last()) + 1);
                p.handedOut[size_t(row.position)] = true;
            }
            if (!m_filter || m_filter(row.record)) {
                m_file.record = std::move(row.record);
                m_file.m_current = row.position;
                clearError();
                return true;
            }
        }
        if (p.ended) {
            setError(Err::RecordNotAvailable);
            return false;
        }
        if (!readPiece())
            return false;
    }
}

void CatalogueFile::View::rewind()
{
    if (!m_pieces)
        return;
    Pieces& p = *m_pieces;
    p.rows.clear();
    p.next = 0;
    p.clearCursor();
    p.cursorPosition = 0;
    p.started = false;
    p.ended = false;
    p.handedOut.clear();
    p.nextInOrder = 0;
    if (p.order.empty())
        p.sortMade = false; // a sort that failed, or found nothing, is made again
}

void CatalogueFile::View::close()
{
    m_pieces.reset();
}

// The sizes are taken from m_fields because `fieldNumbers` has been moved from by then. This needs
// m_fields to be declared before the members sized by it.
CatalogueFile::FieldScan::FieldScan(CatalogueFile& file, std::vector<int> fieldNumbers)
    : m_file(file)
    , m_fields(std::move(fieldNumbers))
    , m_texts(m_fields.size())
    , m_ascii(m_fields.size(), -1)
    , m_decoded(m_fields.size())
{
}

CatalogueFile::FieldScan::~FieldScan()
{
    close();
}

bool CatalogueFile::FieldScan::open(qint32 after)
{
    close();
    if (!m_file.requireOpen())
        return false;
    QByteArray sql = "SELECT position";
    // Column 0 is the position, so the field at index i is column i + 1. The names come from the
    // field table and not from outside text, so they can be joined into the SQL.
    for (int number : m_fields)
        sql += QByteArray(", ") + field(number).name;
    sql += " FROM cards WHERE position > ?1 ORDER BY position";
    const int rc = sqlite3_prepare_v2(
        m_file.m_db, sql.constData(), static_cast<int>(sql.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        close();
        return m_file.failWithDb(rc);
    }
    sqlite3_bind_int(m_statement, 1, after);
    clearError();
    return true;
}

// Moves to the next row and sets up a view of each text field. The views point into SQLite's
// memory or into m_decoded, so they last only until the next call or close().
bool CatalogueFile::FieldScan::next()
{
    if (!m_statement) {
        setError(Err::FileNotOpen);
        return false;
    }
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_DONE) {
        setError(Err::RecordNotAvailable);
        return false;
    }
    if (rc != SQLITE_ROW)
        return m_file.failWithDb(rc);
    const qint32 position = sqlite3_column_int(m_statement, 0);
    // Only the low 32 bits are read, so a position of 4294967297 arrives as 1 and is caught here
    // if a row came before it.
    if (position <= m_position) {
        setDriverError(
            SQLITE_CORRUPT, CatalogueText::tr("The record positions of the file are out of order"));
        return false;
    }
    m_position = position;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const FieldDef& def = field(m_fields[i]);
        // Numbers are not fetched here; number() reads them from the row when asked.
        if (def.kind != FieldKind::Text)
            continue;
        const int column = int(i) + 1;
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        // Asked for after the text, since fetching the text may convert the value and so change
        // its length. A NULL gives no text and 0 bytes, which ends as an empty view.
        qsizetype bytes = sqlite3_column_bytes(m_statement, column);
        if (bytes <= def.width) {
            // As a read of the record keeps it: at most one character a byte, within its width.
            while (bytes > 0 && text[bytes - 1] == ' ')
                --bytes;
            m_texts[i] = QByteArrayView(text, bytes);
            m_ascii[i] = -1; // told when asked
        } else {
            // More bytes than the width may still fit: with a width of 10, two accented letters of
            // two bytes and eight plain ones make 12 bytes but 10 characters. Only decoding can
            // tell, so the slower way is kept for these.
            m_decoded[i] = fitToWidth(QString::fromUtf8(text, bytes), def.width).toUtf8();
            m_texts[i] = m_decoded[i];
            m_ascii[i] = -1;
        }
    }
    clearError();
    return true;
}

namespace {
    // The other values of m_ascii are -1 for not yet known, 0 for not ASCII and 1 for ASCII.
    constexpr signed char kDecoded = 2; // not ASCII, and decoded already
} // namespace

// Looks through the bytes at the first question and remembers the answer until the row changes. A
// field marked kDecoded answers false without another look.
bool CatalogueFile::FieldScan::isAscii(int i) const
{
    signed char& known = m_ascii[size_t(i)];
    if (known < 0) {
        const QByteArrayView text = m_texts[size_t(i)];
        bool ascii = true;
        for (const char c : text)
            ascii &= quint8(c) < 0x80;
        known = ascii ? 1 : 0;
    }
    return known == 1;
}

QByteArrayView CatalogueFile::FieldScan::decodedText(int i)
{
    if (m_ascii[size_t(i)] == kDecoded || isAscii(i))
        return m_texts[size_t(i)];
    // Bytes that are not UTF-8 read as the replacement character, as in a record.
    const QString text = QString::fromUtf8(m_texts[size_t(i)]);
    // `text` is complete before this buffer is overwritten, which matters because the view may
    // point into the same buffer. Field and mark are then updated, so a second call returns at
    // once.
    m_decoded[size_t(i)] = text.toUtf8();
    m_texts[size_t(i)] = m_decoded[size_t(i)];
    m_ascii[size_t(i)] = kDecoded;
    return m_texts[size_t(i)];
}

// `i` is an index into the fields given to the constructor, not a field number. Gives 0 when the
// scan is closed.
qint64 CatalogueFile::FieldScan::number(int i) const
{
    return m_statement ? sqlite3_column_int64(m_statement, i + 1) : 0;
}

void CatalogueFile::FieldScan::close()
{
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
    // Back to 0, or a scan opened again would take its first rows for positions out of order.
    m_position = 0;
}

// On an empty table min() still yields one row, holding NULL, which reads as 0. A failure gives 0
// as well, so the error state has to be checked.
qint32 CatalogueFile::firstPosition()
{
    if (!requireOpen())
        return 0;
    qint32 first = 0;
    const int rc = eachRow(
        m_db, "SELECT min(position) FROM cards", [&](sqlite3_stmt* s) { first = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK)
        return failWithDb(rc), 0;
    clearError();
    return first;
}

// 0 has the same two meanings here: an empty table or a failure.
qint32 CatalogueFile::lastPosition()
{
    if (!requireOpen())
        return 0;
    qint32 last = 0;
    const int rc = eachRow(
        m_db, "SELECT max(position) FROM cards", [&](sqlite3_stmt* s) { last = sqlite3_column_int(s, 0); });
    if (rc != SQLITE_OK)
        return failWithDb(rc), 0;
    clearError();
    return last;
}

// Fills `positions` in ascending order, replacing what it held.
bool CatalogueFile::markedDeleted(std::vector<qint32>& positions)
{
    positions.clear();
    if (!requireOpen())
        return false;
    const KeyDef& key = keyDef(Key::Delete);
    const char* deleted = field(F::Deleted).name;
    // The key holds exactly the records marked deleted; naming it makes SQLite
    // read it or refuse, never the whole table.
    const QByteArray sql = QByteArray("SELECT position FROM cards INDEXED BY ") + key.name + " WHERE "
        + deleted + " <> 0 ORDER BY position";
    const int rc
        = eachRow(m_db, sql, [&](sqlite3_stmt* s) { positions.push_back(sqlite3_column_int(s, 0)); });
    if (rc != SQLITE_OK) {
        // Rows may have arrived before the failure; a partial list must not pass for the whole
        // one.
        positions.clear();
        return failWithDb(rc);
    }
    clearError();
    return true;
}

} // namespace lark
