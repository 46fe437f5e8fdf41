#pragma once
// A catalogue file object: one ".lkp" file, its record buffer and its name
// variable. The file is an SQLite database holding one table of cards; see
// cataloguefile.cpp for the layout. Every operation leaves the program's error
// state (runtime/errorstate.h) and returns whether it succeeded.

#include "catalogue/cardrecord.h"
#include "runtime/wholefile.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lark {

class FileLock;

enum class OpenMode
{
    ReadWrite, // others may read, no other Larkspur object or process may open it for writing
    ReadOnly, // takes no lock of ours and never rolls a journal back; SQLite's locks keep reads whole
};

// What an open for writing found beside the file, and did about it:
// - a journal that an interrupted write left: rolled back into a copy first;
//   when the copy passes SQLite's quick check, the file and the journal as
//   they were are copied into the backup folder and the journal is rolled
//   back into the file; otherwise the journal is not the file's own, and it
//   is moved into the backup folder, the file left as it was;
// - a write-ahead log: replayed, after a copy of the file and the log into the
//   backup folder, only when the file's header says it is in WAL mode;
//   beside any other file the log (and its index) is another file's, and it
//   is moved into the backup folder, the file opened as it is.
// An open that cannot do so (no backup folder, a disk that cannot take the
// copies) is refused with 5 "Access Denied", and leaves every file as it was.
struct Recovery
{
    bool happened = false; // something beside the file was recovered or moved aside
    QString backup; // the copy of the file as it was before a recovery; empty when none was written
    QString error; // why no copy was written
    QStringList setAside; // where the files that were not the file's own went
    QStringList notices; // what to tell the collector, one sentence each
};
class CatalogueFile
{
public:
    CatalogueFile();
    explicit CatalogueFile(QString name);
    ~CatalogueFile();
    CatalogueFile(const CatalogueFile&) = delete;
    CatalogueFile& operator=(const CatalogueFile&) = delete;

    CardRecord record; // the record buffer every operation shares
    QString name; // the name variable: read at open, create and copy time

    // Opens the file named by `name`. Opening an object that is open already
    // answers 52 "File Already Open" and leaves it as it is. For writing, a
    // file held by another object of this process, or by another process, is
    // refused with 5 "Access Denied"; the temporary files a killed conversion
    // left beside it go, and a journal left by an interrupted write is rolled
    // back (see recovery()). For reading, a file with such a journal is refused
    // with 5: only an open for writing recovers it; so is a file beside a
    // write-ahead log that is not its own (the file is not in WAL mode), which
    // SQLite would otherwise replay into what it reads.
    bool open(OpenMode mode = OpenMode::ReadWrite);
    void close();
    bool isOpen() const;
    const Recovery& recovery() const { return m_recovery; } // of the last open for writing

    // Creates an empty catalogue (no records) under `name`, once a file there
    // is locked, in a temporary file beside it put in place as `replacing`
    // allows. The object stays closed.
    bool create(const Replacing& replacing = Replacing::anything());

    // Creates an empty catalogue in a new temporary file beside `target` and
    // opens it for writing, with the mode and group the finished file is to
    // have (those of `replaced`, when it found a file). putInPlace() then puts
    // it in place of `target`; closing it before removes it.
    bool createBeside(const QString& target, const FileState& replaced);
    bool putInPlace(const Replacing& replacing);

    // Copies this closed file to `target` through SQLite into a temporary file
    // beside it, then puts it in place as `replacing` allows.
    bool copyTo(const QString& target, const Replacing& replacing = Replacing::anything());

    // The full path of the file named by `name`.
    QString fullName() const;

    // Records. Positions start at 1, grow and are never handed out twice.
    bool add(); // the buffer as a new record
    bool put(); // the buffer over the record last read or added
    bool remove(); // deletes the record last read
    bool removeAt(qint32 position); // deletes the record at `position`
    bool get(qint32 position);
    qint32 position() const { return m_current; } // of the record last read or added; 0 = none
    qint64 recordCount();

    // Record-order scan: set() goes back to the start, each next() fills the
    // buffer; the end is 33 "Record Not Available".
    void set();
    bool next();

    // Bulk writing: append() adds without key upkeep (the keys are dropped on
    // the first append), rebuildKeys() builds every key anew. stream() and
    // flush() bracket the bulk work in one transaction.
    bool append();
    bool rebuildKeys();
    bool stream();
    bool flush();

    // Bulk writing into a new file that nobody else sees yet (one made by
    // createBeside()): no journal and no syncs while it is built, since a
    // failure throws the whole file away; putInPlace() syncs it once.
    bool streamNewFile();

    // Option texts: "QUICKSCAN=on", "QUICKSCAN=off", "Recover=N" (the next open
    // waits up to N seconds for a file another process is busy writing).
    void send(const QString& option);

    // Transactions wait at most a second for the lock. A commit still busy after
    // that is rolled back and reported.
    bool begin();
    // A transaction that takes the writer's lock only at its first write, so
    // that what it reads first (a scan) can still be copied (a backup) before
    // it writes. Its first write may then fail as busy.
    bool beginReadingFirst();
    bool commit();
    void rollback();
    // Lets the page cache grow for the rest of this transaction, for a change
    // that touches many pages (a purge takes each record out of every key):
    // held until the commit, no page is written out and read back meanwhile.
    // The commit or rollback gives the room back.
    void allowLargeChange();
    bool inTransaction() const { return m_inTransaction; }

    using Filter = std::function<bool(const CardRecord&)>;

    // What a reader that reads the file in short pieces takes as the file: the
    // records as they stood when its read began. A save in the window adds a
    // new version at a new position and marks the one it replaces deleted, so
    // the records of that moment are those up to the last position then, each
    // with the deleted mark it had then; a version saved since is read in its
    // old form, once, and nothing is read twice or lost. (A card the window
    // deletes keeps the edits shown: such a card is read as rewritten, and not
    // at all when the edits move it back past where the read has come.)
    // take() notes that moment in a short read of its own; each piece of the
    // read then runs in a read of its own between beginPiece() and endPiece(),
    // so that between pieces nothing of the file is held and a writer commits
    // at once. A piece whose read finds that records of that moment have gone
    // (the window purges deleted records as it opens a catalogue) fails with
    // 35: the read cannot be made whole any more.
    class ReadSnapshot
    {
    public:
        bool take(CatalogueFile& file);
        bool taken() const { return m_taken; }
        qint32 last() const { return m_last; } // the last position the read takes
        qint64 records() const { return m_liveThen + qint64(m_deletedThen.size()); } // up to last() then
        // The deleted mark a record had when the read began, from its mark now.
        quint8 deletedMark(qint32 position, quint8 now) const;
        // Starts a piece's read (unless the file is in a transaction already, which
        // then holds the file) and checks that the file still holds what the
        // snapshot needs. False with the error state set.
        bool beginPiece(CatalogueFile& file);
        void endPiece(CatalogueFile& file);

    private:
        bool stillWhole(CatalogueFile& file);

        bool m_taken = false;
        bool m_ownRead = false;
        qint32 m_last = 0;
        qint64 m_dataVersion = 0;
        qint64 m_liveThen = 0; // records up to m_last that were not marked deleted
        std::vector<qint32> m_deletedThen; // in position order
    };

    // The most records, and about the longest time, one piece of a reader's
    // read takes (ReadSnapshot).
    static constexpr int kReadPieceRecords = 512;
    static constexpr int kReadPieceMilliseconds = 20;

    // A small page cache while this lives, for a read that takes each page of
    // the file once (an export's walk): the pages it has read are not kept, so
    // the memory it takes does not grow with the file. The size the cache had
    // comes back after. Within a transaction the cache is left as it is.
    class WalkCache
    {
    public:
        explicit WalkCache(CatalogueFile& file);
        ~WalkCache();
        WalkCache(const WalkCache&) = delete;
        WalkCache& operator=(const WalkCache&) = delete;

    private:
        sqlite3* m_db = nullptr;
        QByteArray m_restore;
    };

    // A key-ordered view: only records that the key holds and the filter passes,
    // in key order (ties in position order); card numbers and dates in the
    // program's orders of them (catalogue/sortorder.h); without a key, every
    // record in position order. The filter sees the record buffer. The records
    // are those the file held when the first was asked for (ReadSnapshot), read in
    // short pieces along the key's index, so that a save in another program
    // never waits long for it. A key in the program's order, or one whose index
    // the file does not hold, is sorted in the program: its components are read
    // in short pieces in record order and sorted, then the records are read by
    // position in pieces.
    class View
    {
    public:
        View(CatalogueFile& file, Key key, Filter filter = {});
        View(CatalogueFile& file, std::optional<Key> key, Filter filter = {});
        ~View();
        View(const View&) = delete;
        View& operator=(const View&) = delete;
        bool open();
        bool next(); // fills file.record; the end is 33
        // Back to the first record, for a second pass over the same records:
        // those of the snapshot the first pass read (taken anew only if none
        // was), in the same order; a sort made in the program is kept.
        void rewind();
        void close();

    private:
        struct Pieces;
        bool readPiece();
        bool sortPositions(const KeyDef& key);
        bool readSortedPiece();

        CatalogueFile& m_file;
        std::optional<Key> m_key;
        Filter m_filter;
        std::unique_ptr<Pieces> m_pieces;
    };

    // A record-order scan that reads only the fields asked for (the list keys,
    // say, or the texts a find searches), never a whole record: each next()
    // reads one record's fields. A text reads as a read of the record gives it
    // (cut to its width, trailing blanks removed), as UTF-8 that stays valid
    // until the next call. The scan holds its statement open, so the file must
    // not be written until it is closed. The end is 33 "Record Not Available".
    class FieldScan
    {
    public:
        FieldScan(CatalogueFile& file, std::vector<int> fieldNumbers);
        ~FieldScan();
        FieldScan(const FieldScan&) = delete;
        FieldScan& operator=(const FieldScan&) = delete;
        bool open(qint32 after = 0); // the records after position `after`
        bool next();
        void close();
        qint32 position() const { return m_position; }
        // The i-th field asked for (0-based): a text's bytes as stored (UTF-8,
        // as the program writes them), or a number.
        QByteArrayView text(int i) const { return m_texts[size_t(i)]; }
        bool isAscii(int i) const; // whether text(i) is ASCII
        // text(i) as the record's text holds it: bytes that are not UTF-8 (a
        // file another program wrote) become the replacement character.
        QByteArrayView decodedText(int i);
        qint64 number(int i) const;

    private:
        CatalogueFile& m_file;
        std::vector<int> m_fields;
        sqlite3_stmt* m_statement = nullptr;
        qint32 m_position = 0;
        std::vector<QByteArrayView> m_texts;
        mutable std::vector<signed char> m_ascii; // 1, 0, or -1 while not yet told
        std::vector<QByteArray> m_decoded; // texts that had to be cut to their width
    };

    // The first and the last position in use (0 for an empty file), found from
    // the table's key.
    qint32 firstPosition();
    qint32 lastPosition();
    // The positions of the records marked deleted, in position order, read from
    // the key of the deleted mark alone (none of the records). False with the
    // error state set when the key cannot be read.
    bool markedDeleted(std::vector<qint32>& positions);

    // Closes every catalogue file object of the process that is open (before a halt).
    static void closeAll();

    sqlite3* handle() const { return m_db; } // for tests and tools that inspect the file
    // A connection of its own to the open file, read-only, for a reader on a
    // thread of its own; the caller closes it (sqlite3_close_v2). It leaves no
    // error state: null, with SQLite's code in `rc`, when it cannot be opened.
    sqlite3* openReader(int& rc) const;
    // Whether the path the file was opened by still leads to the file open:
    // no other file was moved or copied over it since.
    bool stillAtItsPath() const;

private:
    void endLargeChange(); // the page cache back to its usual size

    struct ScannedRecord
    {
        qint32 position = 0;
        CardRecord record;
    };

    enum class Prepared
    {
        Insert,
        Update,
        Delete,
        Get,
        Scan,
        Count,
        Total
    };
    sqlite3_stmt* prepared(Prepared which); // reset and ready to bind; null with the error state set

    bool openDatabase(const QString& path, OpenMode mode, bool forRebuild);
    bool openConnectionTo(const QString& path, OpenMode mode, bool forRebuild, bool fresh);
    bool settleWhatLiesBeside(const QString& path); // false: the open is refused, the error state set
    void rollBackLeftJournal();
    bool insert(bool keepKeys);
    bool beginTransaction(const char* sql);
    bool changeCurrent(Prepared which); // rewrites (Update) or deletes (Delete) the current record
    bool failWithDb(int rc);
    bool requireOpen();

    sqlite3* m_db = nullptr;
    std::array<sqlite3_stmt*, static_cast<size_t>(Prepared::Total)> m_prepared {};
    std::unique_ptr<FileLock> m_lock;
    QString m_openPath;
    FileState m_opened; // the file at m_openPath when it was opened
    QString m_besideTarget; // createBeside(): the file this temporary one is to become
    Recovery m_recovery;
    bool m_readOnly = false;
    qint32 m_current = 0;
    qint32 m_scanAfter = 0;
    std::vector<ScannedRecord> m_scanBatch;
    size_t m_scanNext = 0;
    bool m_inTransaction = false;
    bool m_streaming = false;
    bool m_unjournalled = false;
    bool m_keysDropped = false;
    QList<QByteArray> m_keptKeys; // the keys nothing reads that the file held when its keys were dropped
    bool m_largeChange = false; // the page cache may grow until the transaction ends
    int m_recoverSeconds = 0;
};

} // namespace lark
