#pragma once
// Files written whole: a temporary file beside the target, locked while it is
// written, put in place only when complete, and only over what the user let it
// replace. A new file gets the mode the user's umask gives; one that replaces
// another keeps that file's mode and, where the owner may set it, its group.
//
//     const FileState seen = FileState::of(target);         // when the user is asked
//     auto temporary = temporaryBeside(target, seen, "the CSV file");
//     ... write through temporary->descriptor() ...
//     if (!putInPlace(*temporary, target, Replacing::only(seen), "the CSV file")) report();

#include <QIODevice>
#include <QString>

#include <memory>

namespace lark {

class FileLock;

// A file at a path as it was looked at: which file, how big and how recent.
struct FileState
{
    bool exists = false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    long long size = 0;
    long long modifiedNs = 0;
    unsigned mode = 0; // permission bits
    unsigned group = 0;

    static FileState of(const QString& path);
    // Both name one file that exists, by the same path or another (a hard link).
    bool sameFileAs(const FileState& other) const;
    // The same file, unchanged since `earlier` was taken.
    bool unchangedSince(const FileState& earlier) const;
};

// What a finished file may replace when it is put in place.
class Replacing
{
public:
    // Nothing: whatever is there by then stays, and the finished file is refused.
    static Replacing nothing();
    // Whatever is there by then.
    static Replacing anything();
    // The very file `seen` was taken of, unchanged; when `seen` found no file,
    // nothing.
    static Replacing only(const FileState& seen);

    bool mayReplaceAnything() const { return m_kind == Kind::Anything; }

private:
    enum class Kind
    {
        Nothing,
        Anything,
        Only
    };
    Replacing(Kind kind, FileState seen)
        : m_kind(kind)
        , m_seen(seen)
    {
    }
    Kind m_kind;
    FileState m_seen;
    friend bool putInPlace(FileLock&, const QString&, const Replacing&, const QString&, bool);
};

// 0666 without the bits of the process's umask: the mode of a new file.
unsigned newFileMode();

// Why `path` cannot be read as a file, as the system's error number (ENOENT,
// EISDIR for a folder, EACCES, ...); 0 when it can. Opens no descriptor.
int whyUnreadable(const QString& path);

// A new temporary file ".NAME.XXXXXX" beside `target`, locked, with the mode
// and group that the finished file is to have (those of `replaced` when it
// found a file, else a new file's). Null on failure, with the error state set
// for writing `what` ("the CSV file") at `target`.
std::unique_ptr<FileLock> temporaryBeside(
    const QString& target, const FileState& replaced, const QString& what);

// Syncs the finished `temporary` and renames it to `target` as `replacing`
// allows: refused (the error names `what` at `target`, both files stay as
// they are) when a file is there that it may not replace. For a catalogue
// (`catalogue`), the journal and write-ahead log that an old file of that
// name left go first, as SQLite would replay them into the new file. The lock
// stays with the caller; the temporary name is gone on success.
bool putInPlace(FileLock& temporary, const QString& target, const Replacing& replacing, const QString& what,
    bool catalogue);

// A file written whole, as a device for the writers that take one: the bytes
// go to a temporary file beside `target` and take its place on commit(). The
// path itself is replaced: a symbolic link there gives way to the new file,
// and the file it pointed to stays as it was. A write the system refuses (a
// full disk, a file-size limit) is remembered; commit() then fails with the
// system's reason, naming `target`, and puts nothing in place.
//
//     WholeFile out(path, CsvText::tr("the CSV file"));
//     if (!out.open(QIODevice::WriteOnly) || !writeSheet(out, ...) || !out.commit())
//         report(lastError()); // "Can't write the CSV file /home/ann/cards.csv: No space left on device"
class WholeFile final : public QIODevice
{
public:
    WholeFile(const QString& target, const QString& what, const Replacing& replacing = Replacing::anything());
    ~WholeFile() override; // an uncommitted file is thrown away
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Holds the file being replaced (see holdReplaced) and makes the
    // temporary file; false, with the error state set, when either fails.
    // Write-only modes only.
    bool open(OpenMode mode) override;
    bool isSequential() const override { return true; }
    // Writes out the bytes held, syncs and renames the file into place; false,
    // with the error state set and nothing put in place, after any failure.
    bool commit();
    // Throws the temporary file away; the file at `target` stays as it was.
    void cancel();

    const QString& target() const { return m_target; }
    // The errno of the first write that failed; 0 when none did.
    int systemError() const { return m_systemError; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override;

private:
    bool writeOut();
    void failWith(int systemError);

    QString m_target;
    QString m_what;
    Replacing m_replacing;
    std::unique_ptr<FileLock> m_replaced;
    std::unique_ptr<FileLock> m_temporary;
    QByteArray m_held;
    int m_systemError = 0;
};

// Holds the file at `target` that a finished file is to replace, exclusively,
// for as long as `held` lives, so that no Larkspur opens it while the new file
// is written. A file that a Larkspur has open, in this window or another (a
// catalogue, say), is refused: false, with the error state set for writing
// `what` at `target`. No file there, or one that cannot be opened to be held,
// is no refusal: `held` stays empty and the write itself finds what is wrong.
bool holdReplaced(const QString& target, const QString& what, std::unique_ptr<FileLock>& held);

// Removes the temporary files (".NAME.XXXXXX" and their journals) that a
// killed or crashed conversion of `target` left beside it: those whose lock
// is free. A temporary file still being written, here or elsewhere, stays.
void removeStaleTemporaries(const QString& target);

// The temporary file's name and its journal, for removing an abandoned one.
void removeTemporary(const QString& temporary);

} // namespace lark
