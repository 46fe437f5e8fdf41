/*
 * Runs the two conversions as jobs that share one loop. step() pulls records through convertNext()
 * and, at the end of the source, calls complete() to finish the output and put it in place. A
 * failure travels as a false or Failed result with its reason in the program's error state;
 * failNow() copies that reason and has abandon() drop the unfinished output. The derived classes
 * supply these hooks; their openTarget() opens the source if that has not been done, checks the
 * target, creates the temporary output and ends in start(), without which step() does nothing.
 */
#include "csv/conversion.h"

#include "csv/csvvalues.h"
#include "runtime/filelock.h"
#include "runtime/texts.h"
#include "runtime/wholefile.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace lark {

namespace {

    // What the file messages call the two files.
    QString theCsvFile()
    {
        return CsvText::tr("the CSV file");
    }
    QString theCatalogue()
    {
        return CsvText::tr("the catalogue");
    }

    // The errno of a failed write of `file`; EIO when the system left none.
    void setWriteError(const QString& path)
    {
        // Reads errno as it stands, so a caller sets errno to 0 before the write it wants
        // reported.
        setFileError(errno != 0 ? errno : EIO, FileUse::Write, theCsvFile(), path);
    }

} // namespace

QString derivedName(const QString& path, const QString& extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // In "/my.cards/Set" the dot is at 3 and the slash at 9, so the dot belongs to the folder and
    // the extension is added. Without a slash the position is -1, so the dot of ".cards" (0 > 0)
    // fails the test too.
    if (dot > slash + 1) // a leading dot names a hidden file; it starts no extension
        return path.left(dot + 1) + extension;
    return path + QLatin1Char('.') + extension;
}

// ---- Conversion ------------------------------------------------------------

Conversion::Conversion(QString source, QString target)
    : m_source(std::move(source))
    , m_target(std::move(target))
{
}

Conversion::~Conversion() = default;

bool Conversion::targetExists() const
{
    // exists() follows links and says no for one that points nowhere; the second test catches that
    // one.
    return QFileInfo::exists(m_target) || QFileInfo(m_target).isSymLink();
}

bool Conversion::start()
{
    m_state = State::Running;
    clearError();
    return true;
}

bool Conversion::targetIsNotSource(const QString& what, const QString& reason)
{
    if (!FileState::of(m_target).sameFileAs(FileState::of(m_source)))
        return true;
    setError(Err::AccessDenied);
    setErrorDetail(CsvText::tr("Can't write %1 %2: %3").arg(what, m_target, reason), reason);
    return failNow();
}

bool Conversion::failNow()
{
    // Copied before abandon(), whose closing of files may change the shared error state, and
    // restored after it. A failure that left no error gets a general one, so a failed job has
    // something to show.
    m_error = lastError();
    if (m_error.ok())
        m_error = ErrorState { Err::AccessDenied, standardErrorText(Err::AccessDenied), 0, {}, {}, {} };
    abandon();
    restoreError(m_error);
    m_state = State::Failed;
    return false;
}

int Conversion::step(int limit)
{
    int converted = 0;
    // The end of the source counts as no record. With 250 records and a limit of 250, the first
    // call returns 250 and is still running; the next returns 0 and completes the file.
    while (running() && converted < limit) {
        switch (convertNext()) {
        case Next::Record:
            ++converted;
            ++m_count;
            break;
        case Next::End:
            if (complete()) {
                m_state = State::Done;
                clearError();
            } else {
                failNow();
            }
            break;
        case Next::Failed:
            failNow();
            break;
        }
    }
    if (running())
        pause();
    return converted;
}

// ---- CsvExport ---------------------------------------------------------------

CsvExport::CsvExport(QString cataloguePath, QString csvPath)
    : Conversion(std::move(cataloguePath), std::move(csvPath))
{
}

CsvExport::~CsvExport()
{
    // Done here because the base destructor can no longer reach this class's abandon(). After a
    // failure it runs a second time, so abandon() must stand being repeated.
    if (!done())
        abandon();
}

bool CsvExport::openSource()
{
    m_catalogue.name = sourcePath();
    // The rows are read in short reads of their own (StoredRows), never one
    // read that would hold a save in the window back for the whole export.
    if (!m_catalogue.open(OpenMode::ReadOnly))
        return failNow();
    m_rows.emplace(m_catalogue);
    clearError();
    return true;
}

bool CsvExport::openTarget()
{
    if (!m_catalogue.isOpen() && !openSource())
        return false;
    // The refusals come before the temporary file is made, so a refused export has no output to
    // clean up.
    if (FileLock::heldHere(targetPath())) {
        setFileError(EALREADY, FileUse::Write, theCsvFile(), targetPath());
        return failNow();
    }
    if (!targetIsNotSource(theCsvFile(), CsvText::tr("it is the catalogue being converted")))
        return false;
    // A file can't be renamed over a folder; told now, not after the whole catalogue has been
    // converted.
    if (QFileInfo(targetPath()).isDir()) {
        setFileError(EISDIR, FileUse::Write, theCsvFile(), targetPath());
        return failNow();
    }
    if (!holdReplaced(targetPath(), theCsvFile(), m_replaced))
        return failNow();
    removeStaleTemporaries(targetPath());
    m_temporary = temporaryBeside(targetPath(), FileState::of(targetPath()), theCsvFile());
    if (!m_temporary)
        return failNow();
    // The descriptor belongs to m_temporary. Closing m_csv must leave it open, as the temporary
    // file is still to be put in place or removed.
    if (!m_csv.open(m_temporary->descriptor(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        setWriteError(targetPath());
        return failNow();
    }
    m_writer.emplace(m_csv);
    return start();
}

Conversion::Next CsvExport::convertNext()
{
    // Keeps an errno from earlier work out of the message; a write that fails without setting one
    // is then reported as EIO.
    errno = 0;
    switch (m_rows->writeNext(*m_writer)) {
    case StoredRows::Result::Row:
        return Next::Record;
    case StoredRows::Result::End:
        return Next::End;
    // No write error is set here: it would hide what the read left in the error state.
    case StoredRows::Result::ReadFailed:
        return Next::Failed;
    case StoredRows::Result::WriteFailed:
        break;
    }
    setWriteError(targetPath());
    return Next::Failed;
}

void CsvExport::pause()
{
    if (m_rows)
        m_rows->release(); // a save in the window goes through between two steps
}

bool CsvExport::complete()
{
    errno = 0;
    // Two flushes are needed: this one empties the writer into m_csv, the later one empties
    // m_csv's own buffer to the system. A full disk may show up only at either of them.
    if (!m_writer->flush()) {
        setWriteError(targetPath());
        return false;
    }
    m_rows.reset();
    if (!m_catalogue.flush())
        return false;
    m_catalogue.close();
    m_writer.reset();
    errno = 0;
    if (!m_csv.flush()) {
        setWriteError(targetPath());
        return false;
    }
    m_csv.close();
    // m_temporary is let go only after this succeeds; on failure abandon() still needs it to find
    // and remove the file.
    if (!putInPlace(*m_temporary, targetPath(), replacing(), theCsvFile(), false))
        return false;
    m_temporary.reset();
    m_replaced.reset();
    return true;
}

void CsvExport::abandon()
{
    m_rows.reset();
    m_writer.reset();
    m_csv.close();
    if (m_temporary) {
        removeTemporary(m_temporary->path());
        m_temporary.reset();
    }
    m_replaced.reset();
    m_catalogue.close();
}

// ---- CsvImport ---------------------------------------------------------------

CsvImport::CsvImport(QString csvPath, QString cataloguePath)
    : Conversion(std::move(csvPath), std::move(cataloguePath))
{
}

CsvImport::~CsvImport()
{
    if (!done())
        abandon();
}

bool CsvImport::openSource()
{
    int systemError = whyUnreadable(sourcePath());
    m_csv.setFileName(sourcePath());
    // The file is opened only if no reason against it was found, so the first reason is the one
    // reported.
    if (systemError == 0 && !m_csv.open(QIODevice::ReadOnly))
        systemError = errno != 0 ? errno : EACCES;
    if (systemError != 0) {
        setFileError(systemError, FileUse::Read, theCsvFile(), sourcePath());
        return failNow();
    }
    m_reader.emplace(m_csv);
    clearError();
    return true;
}

bool CsvImport::claimTarget()
{
    // A caller may claim the target before openTarget() does so again. Without this return, the
    // second call could meet the job's own lock and refuse the target.
    if (m_claimed) {
        clearError();
        return true;
    }
    if (FileLock::heldHere(targetPath())) {
        setFileError(EALREADY, FileUse::Write, theCatalogue(), targetPath());
        return failNow();
    }
    // A CSV file named .LKP: the catalogue would take the place of what it is made from.
    if (!targetIsNotSource(theCatalogue(), CsvText::tr("it is the CSV file being converted")))
        return false;
    int error = Err::None;
    int systemError = 0;
    m_targetLock = FileLock::acquire(targetPath(), FileLock::Kind::Exclusive, error, &systemError);
    // No file at the target means there is nothing to lock, and the claim succeeds with
    // m_targetLock empty.
    if (!m_targetLock && error != Err::FileNotFound) {
        setFileError(systemError, FileUse::Write, theCatalogue(), targetPath());
        return failNow();
    }
    m_claimed = true;
    clearError();
    return true;
}

bool CsvImport::openTarget()
{
    if ((!m_reader && !openSource()) || !claimTarget())
        return false;
    removeStaleTemporaries(targetPath());
    if (!m_catalogue.createBeside(targetPath(), FileState::of(targetPath())) || !m_catalogue.streamNewFile())
        return failNow();
    return start();
}

Conversion::Next CsvImport::convertNext()
{
    // The reader fills the catalogue's own record buffer, which append() then stores.
    switch (m_reader->next(m_catalogue.record)) {
    case CsvReader::Result::Record:
        return m_catalogue.append() ? Next::Record : Next::Failed;
    case CsvReader::Result::End:
        return Next::End;
    case CsvReader::Result::Failed:
        break;
    }
    QString reason;
    // A device that fails is a driver error; the other failures mean the content is wrong. Of
    // those, what is not NotText is the unclosed quote.
    if (m_reader->failure() == CsvReader::Failure::Device) {
        setDriverError(EIO, m_reader->errorString());
        reason = m_reader->errorString();
    } else {
        setError(Err::InvalidRecordDeclaration, m_reader->errorString());
        reason = m_reader->failure() == CsvReader::Failure::NotText
            ? CsvText::tr("it is not a CSV text file")
            : CsvText::tr("it ends inside a quoted value");
    }
    // The reader says what it found; the message names the file it found it in.
    setErrorDetail(CsvText::tr("Can't read %1 %2: %3").arg(theCsvFile(), sourcePath(), reason), reason);
    return Next::Failed;
}

bool CsvImport::complete()
{
    // The keys are built inside the bulk transaction, so the file is committed once.
    if (!m_catalogue.rebuildKeys() || !m_catalogue.flush())
        return false;
    // Only the file is closed. m_reader stays, since unreadReport() asks it for its counts after
    // the job is done.
    m_csv.close();
    if (!m_catalogue.putInPlace(replacing()))
        return false;
    m_targetLock.reset();
    return true;
}

QString unreadReport(const CsvImport& job)
{
    const qint64 count = job.unreadCount();
    if (count == 0)
        return {};
    QStringList lines;
    lines << (count == 1 ? CsvText::tr("1 value of %1 could not be read as its column asks; %2 was made "
                                       "all the same:")
                               .arg(job.sourcePath(), job.targetPath())
                         : CsvText::tr("%1 values of %2 could not be read as their columns ask; %3 was "
                                       "made all the same:")
                               .arg(count)
                               .arg(job.sourcePath(), job.targetPath()));
    const std::vector<CsvReader::UnreadValue> shown = job.firstUnread();
    // The column name and text go in through one arg() call, so a "%3" inside a value's text is
    // not taken for a placeholder.
    for (const CsvReader::UnreadValue& value : shown)
        lines << CsvText::tr("  record %1, %2: %3")
                     .arg(value.record)
                     .arg(csv::columnName(value.column), value.text);
    // The count covers unread values beyond those kept: with 12 counted and 5 kept, the line says
    // "and 7 more".
    if (count > qint64(shown.size()))
        lines << CsvText::tr("  and %1 more").arg(count - qint64(shown.size()));
    lines << CsvText::tr("Numbers are read without a currency sign, thousands separators or quotes, dates as "
                         "day numbers, and a card has at most 31 values.");
    return lines.join(QLatin1Char('\n'));
}

void CsvImport::abandon()
{
    m_catalogue.close(); // a temporary catalogue never put in place goes with it
    // The lock goes after the catalogue is closed, and the claim with it, so that a later
    // claimTarget() checks and locks afresh.
    m_targetLock.reset();
    m_claimed = false;
    m_csv.close();
}

} // namespace lark
