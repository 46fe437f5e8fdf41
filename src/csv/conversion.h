#pragma once
// The two conversions as jobs that run a batch of records at a time, so that a
// progress window can run them in ticks and a batch run straight through.
//
// Each writes its output to a temporary file beside the target and renames it
// into place only when it is complete: a conversion that fails or is given up
// leaves the target as it was. The finished file replaces only what
// setReplacing() allows (by default nothing: a target that came there
// meanwhile stays, and the conversion fails). Every step leaves the program's
// error state; the error that stopped a job stays in error().
//
//     CsvExport job(cataloguePath, csvPath);
//     if (!job.openSource()) return report();          // 2, 5 (held), 47, 90...
//     const FileState seen = FileState::of(csvPath);
//     if (seen.exists && !askToReplace()) return;
//     job.setReplacing(Replacing::only(seen));
//     if (!job.openTarget()) return report();
//     while (job.running()) job.step(kRecordsPerTick);
//     if (job.failed()) { restoreError(job.error()); report(); }

#include "catalogue/cataloguefile.h"
#include "csv/csvreader.h"
#include "csv/csvwriter.h"
#include "csv/storedrows.h"
#include "runtime/errorstate.h"
#include "runtime/wholefile.h"

#include <QFile>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace lark {

class FileLock;

// The conversion's counterpart name: `path` with the text after the last "." of
// its file name replaced by `extension`, or ".extension" added to a file name
// without one (a leading dot starts none: ".cards" -> ".cards.CSV"). Folder names
// are left alone: "/my.cards/Set.lkp" -> "/my.cards/Set.CSV".
QString derivedName(const QString& path, const QString& extension);

inline constexpr int kRecordsPerTick = 250;

class Conversion
{
public:
    enum class State
    {
        Preparing,
        Running,
        Done,
        Failed
    };

    virtual ~Conversion();
    Conversion(const Conversion&) = delete;
    Conversion& operator=(const Conversion&) = delete;

    const QString& sourcePath() const { return m_source; }
    const QString& targetPath() const { return m_target; }
    bool targetExists() const;
    // What the finished file may replace at the target.
    void setReplacing(const Replacing& replacing) { m_replacing = replacing; }
    const Replacing& replacing() const { return m_replacing; }

    // Converts up to `limit` records; at the end of the source the output is
    // completed and put in place. Returns how many records it converted.
    int step(int limit);

    State state() const { return m_state; }
    bool running() const { return m_state == State::Running; }
    bool done() const { return m_state == State::Done; }
    bool failed() const { return m_state == State::Failed; }
    qint32 count() const { return m_count; } // records converted so far
    const ErrorState& error() const { return m_error; }

protected:
    Conversion(QString source, QString target);

    enum class Next
    {
        Record,
        End,
        Failed
    };
    virtual Next convertNext() = 0;
    virtual bool complete() = 0; // the output whole and in place
    virtual void abandon() = 0; // nothing of the output left
    virtual void pause() { } // the step has ended: nothing of the source is held until the next

    bool start(); // Preparing -> Running
    bool failNow(); // keeps the error state, abandons the output; returns false
    // The target is not the source itself under its name or another; else the
    // conversion fails, the error state saying it cannot write `what` for `reason`.
    bool targetIsNotSource(const QString& what, const QString& reason);

private:
    QString m_source;
    QString m_target;
    State m_state = State::Preparing;
    qint32 m_count = 0;
    ErrorState m_error;
    Replacing m_replacing = Replacing::nothing();
};

// A catalogue to CSV: every record in storage order, the header record and
// records marked deleted included.
class CsvExport final : public Conversion
{
public:
    CsvExport(QString cataloguePath, QString csvPath);
    ~CsvExport() override;

    // Opens the catalogue for reading only, as a file object of its own: the
    // catalogue open in a window exports too, read as one consistent whole.
    bool openSource();
    // Starts the CSV in a temporary file beside the target, after removing the
    // ones a killed export left. A target that is a catalogue open in this
    // process (the source itself, say) is refused with 5.
    bool openTarget();

protected:
    Next convertNext() override;
    void pause() override;
    bool complete() override;
    void abandon() override;

private:
    CatalogueFile m_catalogue;
    std::optional<StoredRows> m_rows;
    std::unique_ptr<FileLock> m_temporary;
    std::unique_ptr<FileLock> m_replaced; // the file the CSV file takes the place of
    QFile m_csv;
    std::optional<CsvWriter> m_writer;
};

// A CSV file to a new catalogue: every line a record, appended without key
// upkeep, every key built once at the end.
class CsvImport final : public Conversion
{
public:
    CsvImport(QString csvPath, QString cataloguePath);
    ~CsvImport() override;

    bool openSource();
    // Values of the file the catalogue could not take as they stood (see
    // CsvReader::unreadCount()); the import completes all the same.
    qint64 unreadCount() const { return m_reader ? m_reader->unreadCount() : 0; }
    std::vector<CsvReader::UnreadValue> firstUnread() const
    {
        return m_reader ? m_reader->firstUnread() : std::vector<CsvReader::UnreadValue> {};
    }
    // Refuses, with 5 "Access Denied", a target that is open in this process
    // (the main window's catalogue) or locked by another; else holds the
    // target's lock until the new file is in place, so no one opens it meanwhile.
    bool claimTarget();
    // Creates the new catalogue under a temporary name beside the target,
    // after removing the ones a killed import left.
    bool openTarget();

protected:
    Next convertNext() override;
    bool complete() override;
    void abandon() override;

private:
    QFile m_csv;
    std::optional<CsvReader> m_reader;
    std::unique_ptr<FileLock> m_targetLock;
    bool m_claimed = false;
    CatalogueFile m_catalogue;
};

// What an import that could not read some values tells the user, on lines of
// its own: how many, the first few by record, column and text, and what the
// columns take. Empty when every value was read.
QString unreadReport(const CsvImport& job);

} // namespace lark
