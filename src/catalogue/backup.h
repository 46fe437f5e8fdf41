#pragma once
// Backups. The catalogue scan removes superseded versions, deleted cards and
// cards without a name from the file for good; before it removes any, the
// records it is about to remove (with the header record) are written to a
// catalogue of their own in the backup folder, so a card deleted by mistake
// can still be had back after the program was closed. New and Save As, before
// they replace a catalogue file, and the spreadsheet import, before it adds its
// cards, copy the whole file there instead.
//
// Each catalogue keeps its newest backups within two bounds: never more than
// kBackupsKept, and all of them together at most kBackupRoom times the
// catalogue's size on disk. The newest is always kept; of the others, the
// records that purges removed come first, since they are nowhere else, and a
// whole copy stays only while it fits in the room they leave. So a collection
// of a million cards keeps every card its last ten opens removed, and a
// complete copy beside them while one fits.
// A copy made before a journal or write-ahead log was recovered into the
// catalogue is kept among the newest ten whatever room it takes.
//
// A backup is named after the catalogue's file name, a short hash of its full
// path (two "cards.lkp" in different folders never share backups), the date
// and time, and what it holds: "cards_1a2b3c4d_2026-12-20_22-34-16-00.lkp" is
// the whole file, "cards_1a2b3c4d_2026-12-20_22-34-16-00_removed.lkp" the
// records one open removed (the last two digits of the time are hundredths of
// a second). Either is an ordinary catalogue that Larkspur opens and converts.
//
//     setBackupFolder(defaultBackupFolder());        // once, at start-up
//     // in the scan, once it knows what it will remove and before it removes any:
//     const QString failed = backupBeforePurge(file, removed, day, time);
//     if (!failed.isEmpty()) view.setStatusText(failed);

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace lark {

class CatalogueFile;

inline constexpr int kBackupsKept = 10;
inline constexpr int kBackupRoom = 2; // the backups of a catalogue take at most this many times its size

enum class BackupKind
{
    WholeCatalogue, // a copy of the whole file
    RemovedRecords, // the header record and the records one purge removed
};

// "$XDG_DATA_HOME/Larkspur/backups", or "~/.local/share/Larkspur/backups" when
// XDG_DATA_HOME is unset or not an absolute path.
QString defaultBackupFolder();

// The folder the scans back up into. Empty, the default, makes no backups: the
// program sets the user's folder at start-up, tests set a folder of their own.
void setBackupFolder(const QString& folder);
QString backupFolder();

// The backup file name for the catalogue at `cataloguePath` made at `when`.
QString backupName(
    const QString& cataloguePath, const QDateTime& when, BackupKind kind = BackupKind::WholeCatalogue);

// What the backup at `backupPath` holds, told by its name.
BackupKind kindOf(const QString& backupPath);

// The finished backups of the catalogue at `cataloguePath` in `folder`, of
// both kinds, as full paths, newest first.
QStringList backupsOf(const QString& cataloguePath, const QString& folder);

struct BackupOutcome
{
    bool ok = false;
    QString path; // the backup written
    QString error; // why none was written
};

// Writes a copy of the open catalogue `file` into `folder` (created when
// missing) through SQLite's backup API: into a temporary file there, renamed
// into place once complete, so a failure or a kill never leaves half a backup
// under a backup's name. Before it is put in place, the older backups of that
// catalogue that no longer fit the bounds beside it go; afterwards any
// temporary file a killed backup left. The catalogue itself is only read; the
// error state is left as it was.
BackupOutcome writeBackup(CatalogueFile& file, const QString& folder, const QDateTime& when);

// Writes a catalogue holding the header record of the open `file` and its
// records at `positions`, each exactly as stored, into `folder`, as
// writeBackup() does (a temporary file renamed into place, the same bounds).
// A position that holds no record is passed over. The catalogue is only read,
// inside the caller's transaction if one is open; the error state is left as it was.
BackupOutcome writeRemovedRecords(
    CatalogueFile& file, const std::vector<qint32>& positions, const QString& folder, const QDateTime& when);

// The moment a backup is stamped with: the program's day number and time of
// day, or the system's present moment where they name none.
QDateTime backupMoment(qint32 day, qint32 time);

// Copies the catalogue at `cataloguePath` and its journal byte for byte into
// `folder` before SQLite rolls the journal back into the catalogue. The
// catalogue's copy is a backup like the others, the file as it was before
// the roll-back; the journal's has its name with ".journal" in place of
// ".lkp" (renamed to the catalogue's name plus "-journal", SQLite would roll
// it back into that copy). Both are private to the user. The error state is
// left as it was.
BackupOutcome backupBeforeRollback(
    const QString& cataloguePath, const QString& folder, const QDateTime& when);

// What SQLite recovers a catalogue from: the rollback journal beside it
// ("NAME-journal"), or the write-ahead log of a catalogue in WAL mode
// ("NAME-wal").
enum class Companion
{
    Journal,
    WriteAheadLog,
};

// backupBeforeRollback() for either companion: the write-ahead log's copy has
// ".wal" in place of ".lkp".
BackupOutcome backupBeforeRecovery(
    const QString& cataloguePath, Companion companion, const QString& folder, const QDateTime& when);

// The names of the journal's and of the write-ahead log's copies that go with
// the backup at `backupPath`.
QString journalCopyOf(const QString& backupPath);
QString walCopyOf(const QString& backupPath);

struct MovedAside
{
    bool ok = false;
    QStringList paths; // where the files went, in the order given
    QString error; // why they stayed where they were
};

// Moves `files`, which lie beside the catalogue at `cataloguePath` but are
// not its own (another file's write-ahead log and its index, or a journal),
// into `folder`: "cards.lkp-wal" becomes "cards_1a2b3c4d_<time>_stray.lkp-wal"
// there, private to the user, so that SQLite never replays it into the
// catalogue and nothing of it is lost. Each is copied whole before any
// original goes; on failure every original stays where it was. No backup
// bounds apply: a moved file is never removed by the program. The error
// state is left as it was.
MovedAside moveAside(
    const QString& cataloguePath, const QStringList& files, const QString& folder, const QDateTime& when);

// What a purge runs before it removes anything: a backup of the records at
// `removed` into backupFolder(), when a folder is set and `removed` is not
// empty. `day` and `time` are the runtime clock's date and time. Returns the
// status-bar text for a backup that could not be written, else an empty text.
// Never stops the purge.
QString backupBeforePurge(CatalogueFile& file, const std::vector<qint32>& removed, qint32 day, qint32 time);

// backupBeforePurge() in two halves, so that the purge removes its records
// while the backup's file goes to the disk. The constructor reads the records
// from the catalogue into the backup's file on the caller's thread (leaving
// the error state as it was); the backup is then finished and put in place on
// a thread of its own, touching nothing but its folder. finish() waits for it
// and returns the status-bar text of a failure, else an empty text. Remove the
// records after the constructor and commit only after finish(), so that no
// record leaves the file for good before its backup is on the disk:
//
//     PurgeBackup backup(file, removed, day, time);
//     ... remove the records ...
//     const QString failed = backup.finish();
//     ... commit ...
class PurgeBackup
{
public:
    PurgeBackup(CatalogueFile& file, const std::vector<qint32>& removed, qint32 day, qint32 time);
    ~PurgeBackup(); // waits for the backup, finished or not
    PurgeBackup(const PurgeBackup&) = delete;
    PurgeBackup& operator=(const PurgeBackup&) = delete;

    QString finish();

private:
    struct Finishing;
    CatalogueFile& m_file;
    std::unique_ptr<Finishing> m_finishing;
};

} // namespace lark
