#include "catalogue/backup.h"

#include "catalogue/cataloguefile.h"
#include "catalogue/schema.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "runtime/formats.h"
#include "runtime/texts.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace lark {

namespace {

    constexpr int kStemBytes
        = 150; // room left for the hash, the stamp, the kind and a temporary suffix in NAME_MAX
    constexpr char kStampFormat[] = "yyyy-MM-dd_HH-mm-ss";
    constexpr char kRemovedSuffix[] = "_removed";
    // The records of a purge are usually a few: small pages keep the file of
    // a few of them small. Larger sets take SQLite's usual page size.
    constexpr int kSmallPageSize = 512;
    constexpr size_t kSmallSetRecords = 200;

    QString& folderSetting()
    {
        static QString folder;
        return folder;
    }

    // The catalogue's file name without ".lkp", cut to whole characters within kStemBytes.
    QString stemOf(const QString& cataloguePath)
    {
        QString stem = QFileInfo(cataloguePath).fileName();
        if (stem.endsWith(QStringLiteral(".lkp"), Qt::CaseInsensitive))
            stem.chop(4);
        if (stem.isEmpty())
            stem = QStringLiteral("catalogue");
        while (stem.toUtf8().size() > kStemBytes) {
            stem.chop(1);
            if (!stem.isEmpty() && stem.back().isHighSurrogate())
                stem.chop(1);
        }
        return stem;
    }

    QString prefixOf(const QString& cataloguePath)
    {
        const QString full = QFileInfo(cataloguePath).absoluteFilePath();
        const QByteArray hash
            = QCryptographicHash::hash(full.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
        return stemOf(cataloguePath) + QLatin1Char('_') + QString::fromLatin1(hash) + QLatin1Char('_');
    }

    // A finished backup of the catalogue with `prefix`: the prefix, a stamp (captured), the kind and ".lkp".
    QRegularExpression backupPattern(const QString& prefix)
    {
        return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)
            + QStringLiteral("(\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d\\d)(")
            + QString::fromLatin1(kRemovedSuffix) + QStringLiteral(")?\\.lkp$"));
    }

    QString sqliteText(sqlite3* db, int rc)
    {
        const char* text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return QStringLiteral("%1 (%2)").arg(QString::fromUtf8(text)).arg(rc);
    }

    void syncFolder(const QString& folder)
    {
        const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

    // Copies the open database `source` into the empty file `target`; the error text, or empty.
    QString copyDatabase(sqlite3* source, const QString& target)
    {
        sqlite3* to = nullptr;
        int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &to,
            SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, faults::vfsName());
        QString error;
        if (rc == SQLITE_OK) {
            // The file is renamed into place only when whole, so it needs no journal of its own.
            sqlite3_exec(to, "PRAGMA journal_mode=OFF; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
            sqlite3_backup* backup = sqlite3_backup_init(to, "main", source, "main");
            if (!backup) {
                rc = sqlite3_errcode(to);
            } else {
                rc = sqlite3_backup_step(backup, -1);
                const int finished = sqlite3_backup_finish(backup);
                if (rc == SQLITE_DONE)
                    rc = finished;
            }
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            error = sqliteText(to, rc);
        if (sqlite3_close(to) != SQLITE_OK && error.isEmpty())
            error = sqliteText(to, sqlite3_errcode(to));
        return error;
    }

    // A new catalogue holding the header record of an open catalogue and its
    // records at some positions, each value as stored. write() reads them from
    // the catalogue into the new file's one transaction; finish() builds the
    // keys and commits, and needs only the new file, so it may run on another
    // thread than write(). Each returns the error text, or empty.
    class RecordsCopy
    {
    public:
        RecordsCopy() = default;
        RecordsCopy(const RecordsCopy&) = delete;
        RecordsCopy& operator=(const RecordsCopy&) = delete;
        ~RecordsCopy() { sqlite3_close(m_to); }

        QString write(sqlite3* source, const std::vector<qint32>& positions, const QString& target)
        {
            int rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &m_to,
                SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, faults::vfsName());
            if (rc != SQLITE_OK)
                fail(m_to, rc);
            if (m_error.isEmpty()) {
                // The file is renamed into place only when whole, so it needs no
                // journal of its own; the one commit syncs it.
                const QByteArray setup = "PRAGMA page_size = "
                    + QByteArray::number(positions.size() <= kSmallSetRecords ? kSmallPageSize : 4096)
                    + "; PRAGMA journal_mode = OFF; PRAGMA synchronous = FULL; BEGIN; " + createTableSql();
                if ((rc = sqlite3_exec(m_to, setup.constData(), nullptr, nullptr, nullptr)) != SQLITE_OK)
                    fail(m_to, rc);
            }
            sqlite3_stmt* read = nullptr;
            sqlite3_stmt* write = nullptr;
            if (m_error.isEmpty()) {
                const QByteArray select = selectSql("WHERE position = ?1");
                const QByteArray insert = insertWithPositionSql();
                if ((rc = sqlite3_prepare_v2(source, select.constData(), -1, &read, nullptr)) != SQLITE_OK)
                    fail(source, rc);
                else if ((rc = sqlite3_prepare_v2(m_to, insert.constData(), -1, &write, nullptr))
                    != SQLITE_OK)
                    fail(m_to, rc);
            }
            // The header record is the first in position order, whatever it holds.
            qint32 header = 0;
            if (m_error.isEmpty()) {
                sqlite3_stmt* first = nullptr;
                rc = sqlite3_prepare_v2(source, "SELECT min(position) FROM cards", -1, &first, nullptr);
                if (rc == SQLITE_OK && (rc = sqlite3_step(first)) == SQLITE_ROW)
                    header = sqlite3_column_int(first, 0);
                else
                    fail(source, rc);
                sqlite3_finalize(first);
            }
            const int columns = storedFieldCount() + 1;
            for (size_t i = 0; m_error.isEmpty() && i <= positions.size(); ++i) {
                const qint32 position = i == 0 ? header : positions[i - 1];
                if (i > 0 && position == header)
                    continue;
                sqlite3_bind_int(read, 1, position);
                rc = sqlite3_step(read);
                if (rc == SQLITE_ROW) {
                    for (int column = 0; column < columns; ++column)
                        sqlite3_bind_value(write, column + 1, sqlite3_column_value(read, column));
                    if ((rc = sqlite3_step(write)) != SQLITE_DONE)
                        fail(m_to, rc);
                    sqlite3_reset(write);
                } else if (rc != SQLITE_DONE) {
                    fail(source, rc);
                }
                sqlite3_reset(read);
            }
            sqlite3_finalize(read);
            sqlite3_finalize(write);
            return m_error;
        }

        QString finish()
        {
            if (m_error.isEmpty()) {
                // The keys are built once the records are in, as the bulk import builds them.
                const QByteArray finish = createKeysSql()
                    + "PRAGMA application_id = " + QByteArray::number(kApplicationId)
                    + "; PRAGMA user_version = " + QByteArray::number(kSchemaVersion) + "; COMMIT;";
                const int rc = sqlite3_exec(m_to, finish.constData(), nullptr, nullptr, nullptr);
                if (rc != SQLITE_OK)
                    fail(m_to, rc);
            }
            if (sqlite3_close(m_to) != SQLITE_OK)
                fail(m_to, sqlite3_errcode(m_to));
            m_to = nullptr;
            return m_error;
        }

    private:
        void fail(sqlite3* db, int rc)
        {
            if (m_error.isEmpty())
                m_error = sqliteText(db, rc);
        }

        sqlite3* m_to = nullptr;
        QString m_error;
    };

    // A temporary file for the backup named `name`, made empty in `folder`; empty on failure.
    QString temporaryFor(const QString& folder, const QString& name, QString& error)
    {
        QByteArray pattern
            = QFile::encodeName(folder + QStringLiteral("/.") + name + QStringLiteral(".XXXXXX"));
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            error = QString::fromLocal8Bit(std::strerror(errno));
            return {};
        }
        ::close(fd);
        return QFile::decodeName(pattern);
    }

    qint64 sizeOf(const QString& path)
    {
        const QFileInfo info(path);
        return info.exists() ? info.size() : 0;
    }

    // The older backups of the catalogue that do not fit the bounds beside the
    // newer ones go. Only the newest kBackupsKept are kept at all, the newest of
    // them always; then, newest first, the records removed by purges while
    // they fit in the room, since they are nowhere else; then, newest first,
    // the whole copies while they fit in what room is left (their cards are
    // mostly in the catalogue still). A copy made before SQLite recovered the
    // catalogue from a journal or log (the copy of which lies beside it) is
    // kept among the newest kBackupsKept whatever room it takes: it holds the
    // file as it was before the recovery changed it, which is nowhere else,
    // and is told to the collector as kept. `incoming` is the size of a backup
    // about to be put in place as the newest one, or -1 for none. Called
    // before a finished backup is put in place, so that a program killed
    // between the two never leaves more than the bounds allow.
    void keepWithinBounds(const QString& cataloguePath, const QString& folder, qint64 incoming)
    {
        struct Backup
        {
            QString path;
            qint64 size = 0;
            bool kept = false;
        };
        std::vector<Backup> backups;
        for (const QString& path : backupsOf(cataloguePath, folder))
            backups.push_back({ path, sizeOf(path) + sizeOf(journalCopyOf(path)) + sizeOf(walCopyOf(path)) });
        const size_t candidates = kBackupsKept - (incoming >= 0 ? 1 : 0);
        qint64 room = kBackupRoom * sizeOf(cataloguePath);
        if (incoming >= 0) {
            room -= incoming;
        } else if (!backups.empty()) {
            backups.front().kept = true;
            room -= backups.front().size;
        }
        for (size_t i = 0; i < std::min(candidates, backups.size()); ++i) {
            Backup& backup = backups[i];
            if (QFileInfo::exists(journalCopyOf(backup.path)) || QFileInfo::exists(walCopyOf(backup.path)))
                backup.kept = true;
        }
        for (const BackupKind kind : { BackupKind::RemovedRecords, BackupKind::WholeCatalogue }) {
            for (size_t i = 0; i < std::min(candidates, backups.size()); ++i) {
                Backup& backup = backups[i];
                if (!backup.kept && kindOf(backup.path) == kind && backup.size <= room) {
                    backup.kept = true;
                    room -= backup.size;
                }
            }
        }
        for (const Backup& backup : backups) {
            if (!backup.kept) {
                QFile::remove(backup.path);
                QFile::remove(journalCopyOf(backup.path));
                QFile::remove(walCopyOf(backup.path));
            }
        }
    }

    // The bounds once more, and what a killed backup left.
    void prune(const QString& cataloguePath, const QString& folder)
    {
        keepWithinBounds(cataloguePath, folder, -1);
        // The catalogue is held open by whoever backs it up, so a temporary file of
        // its backups is never still being written by someone else.
        const QString temporaryPrefix = QLatin1Char('.') + prefixOf(cataloguePath);
        const QDir dir(folder);
        const QStringList leftovers = dir.entryList(
            { temporaryPrefix + QLatin1Char('*') }, QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : leftovers)
            QFile::remove(dir.filePath(name));
    }

    // Copies the bytes of `source` into the file `target`, made private; the error text, or empty.
    QString copyBytes(const QString& source, const QString& target)
    {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            return QStringLiteral("%1: %2").arg(source, in.errorString());
        const int fd
            = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return QString::fromLocal8Bit(std::strerror(errno));
        QString error;
        while (error.isEmpty()) {
            const QByteArray block = in.read(1 << 20);
            if (block.isEmpty()) {
                if (in.error() != QFileDevice::NoError)
                    error = QStringLiteral("%1: %2").arg(source, in.errorString());
                break;
            }
            qsizetype done = 0;
            while (done < block.size()) {
                const ssize_t n
                    = ::write(fd, block.constData() + done, static_cast<size_t>(block.size() - done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    error = QString::fromLocal8Bit(std::strerror(n < 0 ? errno : ENOSPC));
                    break;
                }
                done += n;
            }
        }
        if (error.isEmpty() && ::fsync(fd) != 0)
            error = QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return error;
    }

    QString freeName(const QString& cataloguePath, const QString& folder, QDateTime when, BackupKind kind)
    {
        const QDir dir(folder);
        const auto taken = [&] {
            return QFileInfo::exists(
                       dir.filePath(backupName(cataloguePath, when, BackupKind::WholeCatalogue)))
                || QFileInfo::exists(
                    dir.filePath(backupName(cataloguePath, when, BackupKind::RemovedRecords)));
        };
        // Two backups in the same hundredth of a second: the later one is named a hundredth on.
        for (int tries = 0; taken() && tries < 1000; ++tries)
            when = when.addMSecs(10);
        return backupName(cataloguePath, when, kind);
    }

    using Writer = std::function<QString(const QString& temporary)>;

    // A backup written into its temporary file, not yet in place.
    struct Staged
    {
        QString cataloguePath;
        QString folder;
        QString target; // the backup's name in the folder
        QString temporary; // empty when none could be made
        QString error;
    };

    // Writes a backup of the catalogue at `cataloguePath` of `kind` through
    // `write` into a temporary file in `folder`.
    Staged stage(const QString& cataloguePath, const QString& folder, const QDateTime& when, BackupKind kind,
        const Writer& write)
    {
        Staged staged { cataloguePath, folder, {}, {}, {} };
        if (!QDir().mkpath(folder)) {
            staged.error = CatalogueText::tr("the folder %1 could not be made").arg(folder);
            return staged;
        }
        const QString name = freeName(cataloguePath, folder, when, kind);
        staged.target = QDir(folder).filePath(name);
        staged.temporary = temporaryFor(folder, name, staged.error);
        if (!staged.temporary.isEmpty())
            staged.error = write(staged.temporary);
        return staged;
    }

    // Finishes the staged backup through `complete` (nothing when it is
    // empty) and puts it in place, after the older backups that no longer fit
    // beside it went; afterwards what a killed backup left goes. Touches no
    // catalogue but the staged file and no state of the program, so it may
    // run on a thread of its own.
    BackupOutcome putInPlace(const Staged& staged, const Writer& complete)
    {
        BackupOutcome outcome;
        outcome.error = staged.error;
        if (!staged.temporary.isEmpty()) {
            if (outcome.error.isEmpty() && complete)
                outcome.error = complete(staged.temporary);
            if (outcome.error.isEmpty())
                keepWithinBounds(staged.cataloguePath, staged.folder, sizeOf(staged.temporary));
            if (outcome.error.isEmpty()
                && ::rename(QFile::encodeName(staged.temporary).constData(),
                       QFile::encodeName(staged.target).constData())
                    != 0)
                outcome.error = QString::fromLocal8Bit(std::strerror(errno));
            if (outcome.error.isEmpty()) {
                syncFolder(staged.folder);
                outcome.ok = true;
                outcome.path = staged.target;
            } else {
                QFile::remove(staged.temporary);
            }
        }
        if (QFileInfo(staged.folder).isDir())
            prune(staged.cataloguePath, staged.folder);
        return outcome;
    }

    // Whether a backup may finish on a thread of its own: SQLite must be built
    // for threads, and the tests' fault layer counts its operations in order
    // only on one thread.
    bool mayFinishAside()
    {
        return sqlite3_threadsafe() != 0 && !faults::installed();
    }

} // namespace

QString defaultBackupFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data))
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(data + QStringLiteral("/Larkspur/backups"));
}

void setBackupFolder(const QString& folder)
{
    folderSetting() = folder;
}

QString backupFolder()
{
    return folderSetting();
}

QString backupName(const QString& cataloguePath, const QDateTime& when, BackupKind kind)
{
    const int hundredths = when.time().msec() / 10;
    return prefixOf(cataloguePath) + when.toString(QString::fromLatin1(kStampFormat))
        + QStringLiteral("-%1").arg(hundredths, 2, 10, QLatin1Char('0'))
        + (kind == BackupKind::RemovedRecords ? QString::fromLatin1(kRemovedSuffix) : QString())
        + QStringLiteral(".lkp");
}

BackupKind kindOf(const QString& backupPath)
{
    return backupPath.endsWith(QString::fromLatin1(kRemovedSuffix) + QStringLiteral(".lkp"))
        ? BackupKind::RemovedRecords
        : BackupKind::WholeCatalogue;
}

QStringList backupsOf(const QString& cataloguePath, const QString& folder)
{
    const QString prefix = prefixOf(cataloguePath);
    const QRegularExpression pattern = backupPattern(prefix);
    const QDir dir(folder);
    struct Found
    {
        QString stamp;
        QString name;
    };
    std::vector<Found> found;
    for (const QString& name : dir.entryList({ prefix + QStringLiteral("*.lkp") }, QDir::Files)) {
        const QRegularExpressionMatch match = pattern.match(name);
        if (match.hasMatch())
            found.push_back({ match.captured(1), name });
    }
    // The stamps sort as text; newest first.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.name > b.name;
    });
    QStringList paths;
    for (const Found& f : found)
        paths << dir.filePath(f.name);
    return paths;
}

BackupOutcome writeBackup(CatalogueFile& file, const QString& folder, const QDateTime& when)
{
    const KeptError kept;
    BackupOutcome outcome;
    if (!file.isOpen())
        outcome.error = standardErrorText(Err::FileNotOpen);
    else
        outcome = putInPlace(
            stage(file.fullName(), folder, when, BackupKind::WholeCatalogue,
                [&](const QString& temporary) { return copyDatabase(file.handle(), temporary); }),
            {});
    return outcome;
}

namespace {

    // The outcome of a backup of removed records started on the caller's
    // thread: read from the catalogue at once, finished on a thread of its own
    // where it may be, else in line.
    std::future<BackupOutcome> startRemovedRecords(CatalogueFile& file, const std::vector<qint32>& positions,
        const QString& folder, const QDateTime& when)
    {
        const KeptError kept;
        std::future<BackupOutcome> outcome;
        if (!file.isOpen()) {
            std::promise<BackupOutcome> failed;
            BackupOutcome notOpen;
            notOpen.error = standardErrorText(Err::FileNotOpen);
            failed.set_value(notOpen);
            outcome = failed.get_future();
        } else {
            auto records = std::make_shared<RecordsCopy>();
            const Staged staged = stage(
                file.fullName(), folder, when, BackupKind::RemovedRecords, [&](const QString& temporary) {
                    return records->write(file.handle(), positions, temporary);
                });
            const auto finish = [staged, records] {
                return putInPlace(staged, [records](const QString&) { return records->finish(); });
            };
            if (mayFinishAside()) {
                outcome = std::async(std::launch::async, finish);
            } else {
                std::promise<BackupOutcome> done;
                done.set_value(finish());
                outcome = done.get_future();
            }
        }
        return outcome;
    }

    QString purgeBackupFailure(const CatalogueFile& file, const BackupOutcome& outcome)
    {
        if (outcome.ok)
            return {};
        return CatalogueText::tr("Can't write a backup of %1 before removing deleted cards: %2")
            .arg(QFileInfo(file.fullName()).fileName(), outcome.error);
    }

} // namespace

BackupOutcome writeRemovedRecords(
    CatalogueFile& file, const std::vector<qint32>& positions, const QString& folder, const QDateTime& when)
{
    return startRemovedRecords(file, positions, folder, when).get();
}

struct PurgeBackup::Finishing
{
    std::future<BackupOutcome> outcome;
};

PurgeBackup::PurgeBackup(CatalogueFile& file, const std::vector<qint32>& removed, qint32 day, qint32 time)
    : m_file(file)
{
    const QString folder = backupFolder();
    if (folder.isEmpty() || removed.empty())
        return;
    m_finishing = std::make_unique<Finishing>();
    m_finishing->outcome = startRemovedRecords(file, removed, folder, backupMoment(day, time));
}

PurgeBackup::~PurgeBackup()
{
    if (m_finishing && m_finishing->outcome.valid())
        m_finishing->outcome.wait();
}

QString PurgeBackup::finish()
{
    if (!m_finishing || !m_finishing->outcome.valid())
        return {};
    return purgeBackupFailure(m_file, m_finishing->outcome.get());
}

namespace {
    // The backup's name with `ending` in place of ".lkp".
    QString besideBackup(const QString& backupPath, const char* ending)
    {
        QString name = backupPath;
        if (name.endsWith(QStringLiteral(".lkp")))
            name.chop(4);
        return name + QLatin1String(ending);
    }

    bool renameFile(const QString& from, const QString& to)
    {
        return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
    }
} // namespace

QString journalCopyOf(const QString& backupPath)
{
    return besideBackup(backupPath, ".journal");
}

QString walCopyOf(const QString& backupPath)
{
    return besideBackup(backupPath, ".wal");
}

BackupOutcome backupBeforeRollback(const QString& cataloguePath, const QString& folder, const QDateTime& when)
{
    return backupBeforeRecovery(cataloguePath, Companion::Journal, folder, when);
}

BackupOutcome backupBeforeRecovery(
    const QString& cataloguePath, Companion companion, const QString& folder, const QDateTime& when)
{
    const KeptError kept;
    BackupOutcome outcome;
    if (!QDir().mkpath(folder)) {
        outcome.error = CatalogueText::tr("the folder %1 could not be made").arg(folder);
        return outcome;
    }
    const QString name = freeName(cataloguePath, folder, when, BackupKind::WholeCatalogue);
    const QString target = QDir(folder).filePath(name);
    const bool journal = companion == Companion::Journal;
    const QString companionPath = cataloguePath + QLatin1String(journal ? "-journal" : "-wal");
    const QString companionCopy = journal ? journalCopyOf(target) : walCopyOf(target);
    QString temporary = temporaryFor(folder, name, outcome.error);
    QString companionTemporary;
    if (!temporary.isEmpty())
        companionTemporary = temporaryFor(folder, name, outcome.error);
    if (!companionTemporary.isEmpty()) {
        outcome.error = copyBytes(cataloguePath, temporary);
        if (outcome.error.isEmpty())
            outcome.error = copyBytes(companionPath, companionTemporary);
        if (outcome.error.isEmpty())
            keepWithinBounds(cataloguePath, folder, sizeOf(temporary) + sizeOf(companionTemporary));
        // The companion's copy first: a backup under its name is always whole with it.
        if (outcome.error.isEmpty()
            && (!renameFile(companionTemporary, companionCopy) || !renameFile(temporary, target)))
            outcome.error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (outcome.error.isEmpty()) {
        syncFolder(folder);
        outcome.ok = true;
        outcome.path = target;
    } else {
        QFile::remove(companionCopy);
    }
    if (!temporary.isEmpty())
        QFile::remove(temporary);
    if (!companionTemporary.isEmpty())
        QFile::remove(companionTemporary);
    prune(cataloguePath, folder);
    return outcome;
}

MovedAside moveAside(
    const QString& cataloguePath, const QStringList& files, const QString& folder, const QDateTime& when)
{
    const KeptError kept;
    MovedAside moved;
    if (!QDir().mkpath(folder)) {
        moved.error = CatalogueText::tr("the folder %1 could not be made").arg(folder);
        return moved;
    }
    const QString catalogueName = QFileInfo(cataloguePath).fileName();
    const auto targetsAt = [&](const QDateTime& moment) {
        QString stem = QDir(folder).filePath(backupName(cataloguePath, moment, BackupKind::WholeCatalogue));
        stem.chop(4); // ".lkp"
        QStringList targets;
        for (const QString& file : files) {
            // "cards.lkp-wal" becomes "cards_1a2b3c4d_<stamp>_stray.lkp-wal".
            const QString name = QFileInfo(file).fileName();
            const QString ending = name.startsWith(catalogueName) ? name.mid(catalogueName.size()) : name;
            targets.push_back(stem + QStringLiteral("_stray.lkp") + ending);
        }
        return targets;
    };
    QDateTime moment = when;
    QStringList targets = targetsAt(moment);
    for (int tries = 0; tries < 1000
         && std::any_of(
             targets.begin(), targets.end(), [](const QString& t) { return QFileInfo::exists(t); });
         ++tries) {
        moment = moment.addMSecs(10);
        targets = targetsAt(moment);
    }
    // Each file is copied whole into a temporary file there first, as the
    // folder may be on another disk; the originals go only once every copy is
    // in place.
    QStringList temporaries;
    for (qsizetype i = 0; moved.error.isEmpty() && i < files.size(); ++i) {
        const QString temporary = temporaryFor(folder, QFileInfo(targets[i]).fileName(), moved.error);
        if (temporary.isEmpty())
            break;
        temporaries.push_back(temporary);
        moved.error = copyBytes(files[i], temporary);
    }
    for (qsizetype i = 0; moved.error.isEmpty() && i < files.size(); ++i) {
        if (!renameFile(temporaries[i], targets[i]))
            moved.error = QString::fromLocal8Bit(std::strerror(errno));
        else
            moved.paths.push_back(targets[i]);
    }
    if (moved.error.isEmpty()) {
        syncFolder(folder);
        for (const QString& file : files) {
            if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT) {
                moved.error
                    = QStringLiteral("%1: %2").arg(file, QString::fromLocal8Bit(std::strerror(errno)));
                break;
            }
        }
        syncFolder(QFileInfo(cataloguePath).absolutePath());
    } else {
        for (const QString& path : moved.paths)
            QFile::remove(path);
        moved.paths.clear();
    }
    for (const QString& temporary : temporaries)
        QFile::remove(temporary);
    moved.ok = moved.error.isEmpty();
    return moved;
}

QDateTime backupMoment(qint32 day, qint32 time)
{
    const QDateTime when(dateOfDay(day), timeOfValue(time));
    return when.isValid() ? when : QDateTime::currentDateTime();
}

QString backupBeforePurge(CatalogueFile& file, const std::vector<qint32>& removed, qint32 day, qint32 time)
{
    return PurgeBackup(file, removed, day, time).finish();
}

} // namespace lark
