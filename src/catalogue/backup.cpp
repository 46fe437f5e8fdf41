#include "catalogue/backup.h"

#include "catalogue/cataloguefile.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "runtime/formats.h"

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
#include <sys/stat.h>
#include <unistd.h>

namespace lark {

namespace {

    constexpr int kStemBytes = 150; // room left for the hash, the stamp and a temporary suffix in NAME_MAX
    constexpr char kStampFormat[] = "yyyy-MM-dd_HH-mm-ss";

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

    // A finished backup of the catalogue with `prefix`: the prefix, a stamp and ".lkp".
    QRegularExpression backupPattern(const QString& prefix)
    {
        return QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(prefix)
            + QStringLiteral("\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d\\d\\.lkp$"));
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

    // All but the newest `keep` backups go.
    void removeOlderThan(const QString& cataloguePath, const QString& folder, qsizetype keep)
    {
        const QStringList backups = backupsOf(cataloguePath, folder);
        for (qsizetype i = keep; i < backups.size(); ++i) {
            QFile::remove(backups[i]);
            QFile::remove(journalCopyOf(backups[i]));
        }
    }

    // Room for one more backup, made before a finished one is put in place, so
    // that a program killed between the two never leaves more than kBackupsKept.
    void makeRoomForOne(const QString& cataloguePath, const QString& folder)
    {
        removeOlderThan(cataloguePath, folder, kBackupsKept - 1);
    }

    // All but the newest kBackupsKept backups go, and what a killed backup left.
    void prune(const QString& cataloguePath, const QString& folder)
    {
        removeOlderThan(cataloguePath, folder, kBackupsKept);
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
        const int fd = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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
                const ssize_t n = ::write(fd, block.constData() + done, static_cast<size_t>(block.size() - done));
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

    QString freeName(const QString& cataloguePath, const QString& folder, QDateTime when)
    {
        QString name = backupName(cataloguePath, when);
        // Two backups in the same hundredth of a second: the later one is named a hundredth on.
        for (int tries = 0; QFileInfo::exists(QDir(folder).filePath(name)) && tries < 1000; ++tries) {
            when = when.addMSecs(10);
            name = backupName(cataloguePath, when);
        }
        return name;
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

bool wouldPurge(CatalogueFile& file, const QSet<qint32>& kept)
{
    if (!file.isOpen())
        return false;
    // The header record is the first in position order, whatever it holds.
    static const char sql[] = "SELECT position FROM cards WHERE position > (SELECT min(position) FROM cards) "
                              "AND (deleted <> 0 OR rtrim(title, ' ') = '')";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(file.handle(), sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        return false; // the scan will meet and report what is wrong with the file
    }
    bool found = false;
    while (!found && sqlite3_step(statement) == SQLITE_ROW)
        found = !kept.contains(sqlite3_column_int(statement, 0));
    sqlite3_finalize(statement);
    return found;
}

QString backupName(const QString& cataloguePath, const QDateTime& when)
{
    const int hundredths = when.time().msec() / 10;
    return prefixOf(cataloguePath) + when.toString(QString::fromLatin1(kStampFormat))
        + QStringLiteral("-%1.lkp").arg(hundredths, 2, 10, QLatin1Char('0'));
}

QStringList backupsOf(const QString& cataloguePath, const QString& folder)
{
    const QString prefix = prefixOf(cataloguePath);
    const QRegularExpression pattern = backupPattern(prefix);
    const QDir dir(folder);
    QStringList names = dir.entryList({ prefix + QStringLiteral("*.lkp") }, QDir::Files, QDir::Name);
    names.removeIf([&](const QString& name) { return !pattern.match(name).hasMatch(); });
    std::reverse(names.begin(), names.end()); // the stamps sort as text: newest last
    QStringList paths;
    for (const QString& name : names)
        paths << dir.filePath(name);
    return paths;
}

BackupOutcome writeBackup(CatalogueFile& file, const QString& folder, const QDateTime& when)
{
    const ErrorState saved = lastError();
    BackupOutcome outcome;
    const QString cataloguePath = file.fullName();
    if (!file.isOpen()) {
        outcome.error = standardErrorText(Err::FileNotOpen);
    } else if (!QDir().mkpath(folder)) {
        outcome.error = QStringLiteral("the folder %1 could not be made").arg(folder);
    } else {
        const QString name = freeName(cataloguePath, folder, when);
        const QString temporary = temporaryFor(folder, name, outcome.error);
        if (!temporary.isEmpty()) {
            outcome.error = copyDatabase(file.handle(), temporary);
            const QString target = QDir(folder).filePath(name);
            if (outcome.error.isEmpty())
                makeRoomForOne(cataloguePath, folder);
            if (outcome.error.isEmpty()
                && ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData())
                    != 0)
                outcome.error = QString::fromLocal8Bit(std::strerror(errno));
            if (outcome.error.isEmpty()) {
                syncFolder(folder);
                outcome.ok = true;
                outcome.path = target;
            } else {
                QFile::remove(temporary);
            }
        }
        prune(cataloguePath, folder);
    }
    restoreError(saved);
    return outcome;
}

QString journalCopyOf(const QString& backupPath)
{
    QString name = backupPath;
    if (name.endsWith(QStringLiteral(".lkp")))
        name.chop(4);
    return name + QStringLiteral(".journal");
}

BackupOutcome backupBeforeRollback(const QString& cataloguePath, const QString& folder, const QDateTime& when)
{
    const ErrorState saved = lastError();
    BackupOutcome outcome;
    if (!QDir().mkpath(folder)) {
        outcome.error = QStringLiteral("the folder %1 could not be made").arg(folder);
        restoreError(saved);
        return outcome;
    }
    const QString name = freeName(cataloguePath, folder, when);
    const QString target = QDir(folder).filePath(name);
    QString temporary = temporaryFor(folder, name, outcome.error);
    QString journalTemporary;
    if (!temporary.isEmpty())
        journalTemporary = temporaryFor(folder, name, outcome.error);
    if (!journalTemporary.isEmpty()) {
        outcome.error = copyBytes(cataloguePath, temporary);
        if (outcome.error.isEmpty())
            outcome.error = copyBytes(cataloguePath + QStringLiteral("-journal"), journalTemporary);
        if (outcome.error.isEmpty())
            makeRoomForOne(cataloguePath, folder);
        // The journal's copy first: a backup under its name is always whole with its journal.
        if (outcome.error.isEmpty()
            && (::rename(QFile::encodeName(journalTemporary).constData(),
                    QFile::encodeName(journalCopyOf(target)).constData())
                    != 0
                || ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0))
            outcome.error = QString::fromLocal8Bit(std::strerror(errno));
    }
    if (outcome.error.isEmpty()) {
        syncFolder(folder);
        outcome.ok = true;
        outcome.path = target;
    } else {
        QFile::remove(journalCopyOf(target));
    }
    if (!temporary.isEmpty())
        QFile::remove(temporary);
    if (!journalTemporary.isEmpty())
        QFile::remove(journalTemporary);
    prune(cataloguePath, folder);
    restoreError(saved);
    return outcome;
}

QDateTime backupMoment(qint32 day, qint32 time)
{
    const QDateTime when(dateOfDay(day), timeOfValue(time));
    return when.isValid() ? when : QDateTime::currentDateTime();
}

QString backupBeforePurge(CatalogueFile& file, const QSet<qint32>& kept, qint32 day, qint32 time)
{
    const QString folder = backupFolder();
    if (folder.isEmpty() || !wouldPurge(file, kept))
        return {};
    const BackupOutcome outcome = writeBackup(file, folder, backupMoment(day, time));
    if (outcome.ok)
        return {};
    return QStringLiteral("Can't write a backup of %1 before removing deleted cards: %2")
        .arg(QFileInfo(file.fullName()).fileName(), outcome.error);
}

} // namespace lark
