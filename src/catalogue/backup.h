#pragma once
// Backups before a purge. The catalogue scan removes superseded versions,
// deleted cards and cards without a name from the file for good; before a scan
// that would remove at least one record, a consistent copy of the whole file is
// written to the backup folder, so a card deleted by mistake can still be had
// back after the program was closed. The newest ten backups of each catalogue
// are kept.
//
// A backup is named after the catalogue's file name, a short hash of its full
// path (two "cards.lkp" in different folders never share backups) and the date
// and time: "cards_1a2b3c4d_2026-12-20_22-34-16-00.lkp" (the last two digits
// are hundredths of a second). It is an ordinary catalogue that Larkspur opens.
//
//     setBackupFolder(defaultBackupFolder());        // once, at start-up
//     // in the scan, before anything is removed:
//     const QString failed = backupBeforePurge(file, kept, day, time);
//     if (!failed.isEmpty()) view.setStatusText(failed);

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

namespace lark {

class CatalogueFile;

inline constexpr int kBackupsKept = 10;

// "$XDG_DATA_HOME/Larkspur/backups", or "~/.local/share/Larkspur/backups" when
// XDG_DATA_HOME is unset or not an absolute path.
QString defaultBackupFolder();

// The folder the scans back up into. Empty, the default, makes no backups: the
// program sets the user's folder at start-up, tests set a folder of their own.
void setBackupFolder(const QString& folder);
QString backupFolder();

// Whether a scan of the open catalogue would remove a record for good: one
// after the header record that is marked deleted or has a blank title, and is
// not among `kept` (the records the undo list still names). Reads the file
// only; leaves the error state as it was.
bool wouldPurge(CatalogueFile& file, const QSet<qint32>& kept);

// The backup file name for the catalogue at `cataloguePath` made at `when`.
QString backupName(const QString& cataloguePath, const QDateTime& when);

// The finished backups of the catalogue at `cataloguePath` in `folder`, as full
// paths, newest first.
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
// under a backup's name. Then all but the newest kBackupsKept backups of that
// catalogue go, with any temporary file a killed backup left. The catalogue
// itself is only read; the error state is left as it was.
BackupOutcome writeBackup(CatalogueFile& file, const QString& folder, const QDateTime& when);

// The moment a backup is stamped with: the program's day number and time of
// day, or the system's present moment where they name none.
QDateTime backupMoment(qint32 day, qint32 time);

// Copies the catalogue at `cataloguePath` and its journal byte for byte into
// `folder` before SQLite rolls the journal back into the catalogue: the
// journal may be another file's (a catalogue restored from a copy beside a
// journal a crash left). The catalogue's copy is a backup like the others,
// the file as it was before the roll-back; the journal's has its name with
// ".journal" in place of ".lkp" (renamed to the catalogue's name plus
// "-journal", SQLite would roll it back into that copy). Both are private to
// the user. The error state is left as it was.
BackupOutcome backupBeforeRollback(const QString& cataloguePath, const QString& folder, const QDateTime& when);

// The name of the journal copy that goes with the backup at `backupPath`.
QString journalCopyOf(const QString& backupPath);

// What the scan runs before it removes anything: a backup into backupFolder()
// when a folder is set and the scan would remove a record. `day` and `time` are
// the runtime clock's date and time. Returns the status-bar text for a backup
// that could not be written, else an empty text. Never stops the scan.
QString backupBeforePurge(CatalogueFile& file, const QSet<qint32>& kept, qint32 day, qint32 time);

} // namespace lark
