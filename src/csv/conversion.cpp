#include "csv/conversion.h"

#include "csv/csvvalues.h"
#include "runtime/filelock.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace lark {

namespace {

    // 3 "Path Not Found" when the folder of `path` is missing, else 5 "Access Denied".
    int cannotOpen(const QString& path)
    {
        return QFileInfo(QFileInfo(path).absolutePath()).isDir() ? Err::AccessDenied : Err::PathNotFound;
    }

    void setDeviceError(const QFileDevice& file)
    {
        setDriverError(static_cast<int>(file.error()), file.errorString());
    }

    void syncFolderOf(const QString& path)
    {
        const int fd
            = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        if (fd >= 0) {
            ::fsync(fd);
            ::close(fd);
        }
    }

} // namespace

QString derivedName(const QString& path, const QString& extension)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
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
    return QFileInfo::exists(m_target);
}

bool Conversion::start()
{
    m_state = State::Running;
    clearError();
    return true;
}

bool Conversion::failNow()
{
    m_error = lastError();
    if (m_error.ok())
        m_error = ErrorState { Err::AccessDenied, standardErrorText(Err::AccessDenied), 0, {} };
    abandon();
    restoreError(m_error);
    m_state = State::Failed;
    return false;
}

int Conversion::step(int limit)
{
    int converted = 0;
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
    return converted;
}

// ---- CsvExport ---------------------------------------------------------------

CsvExport::CsvExport(QString cataloguePath, QString csvPath)
    : Conversion(std::move(cataloguePath), std::move(csvPath))
{
}

CsvExport::~CsvExport()
{
    if (!done())
        abandon();
}

bool CsvExport::openSource()
{
    m_catalogue.name = sourcePath();
    if (!m_catalogue.open(OpenMode::ReadWrite))
        return failNow();
    if (!m_catalogue.stream())
        return failNow();
    m_rows.emplace(m_catalogue);
    clearError();
    return true;
}

bool CsvExport::openTarget()
{
    if (!m_catalogue.isOpen() && !openSource())
        return false;
    if (FileLock::heldHere(targetPath())) {
        setError(Err::AccessDenied);
        return failNow();
    }
    m_csv.setFileName(targetPath());
    if (!m_csv.open(QIODevice::WriteOnly)) {
        setError(cannotOpen(targetPath()));
        return failNow();
    }
    m_writer.emplace(m_csv);
    return start();
}

Conversion::Next CsvExport::convertNext()
{
    switch (m_rows->writeNext(*m_writer)) {
    case StoredRows::Result::Row:
        return Next::Record;
    case StoredRows::Result::End:
        return Next::End;
    case StoredRows::Result::ReadFailed:
        return Next::Failed;
    case StoredRows::Result::WriteFailed:
        break;
    }
    setDeviceError(m_csv);
    return Next::Failed;
}

bool CsvExport::complete()
{
    if (!m_writer->flush()) {
        setDeviceError(m_csv);
        return false;
    }
    m_rows.reset();
    if (!m_catalogue.flush())
        return false;
    m_catalogue.close();
    m_writer.reset();
    // The last bytes go out first: commit() would still put a file whose final
    // write fell short (a full disk, a file-size limit) in place.
    if (!m_csv.flush() || !m_csv.commit()) {
        setDeviceError(m_csv);
        return false;
    }
    return true;
}

void CsvExport::abandon()
{
    m_rows.reset();
    m_writer.reset();
    if (m_csv.isOpen()) {
        m_csv.cancelWriting();
        m_csv.commit(); // after cancelWriting, removes the temporary file
    }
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
    const QFileInfo info(sourcePath());
    if (!info.exists()) {
        setError(QFileInfo(info.absolutePath()).isDir() ? Err::FileNotFound : Err::PathNotFound);
        return failNow();
    }
    m_csv.setFileName(sourcePath());
    if (info.isDir() || !m_csv.open(QIODevice::ReadOnly)) {
        setError(Err::AccessDenied);
        return failNow();
    }
    m_reader.emplace(m_csv);
    clearError();
    return true;
}

bool CsvImport::claimTarget()
{
    if (m_claimed) {
        clearError();
        return true;
    }
    if (FileLock::heldHere(targetPath())) {
        setError(Err::AccessDenied);
        return failNow();
    }
    int error = Err::None;
    m_targetLock = FileLock::acquire(targetPath(), FileLock::Kind::Exclusive, error);
    if (!m_targetLock && error != Err::FileNotFound) {
        setError(error);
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
    const QFileInfo target(targetPath());
    QTemporaryFile temporary(
        target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        setError(cannotOpen(targetPath()));
        return failNow();
    }
    m_temporary = temporary.fileName();
    temporary.close();
    m_catalogue.name = m_temporary;
    if (!m_catalogue.create() || !m_catalogue.open(OpenMode::ReadWrite) || !m_catalogue.stream())
        return failNow();
    return start();
}

Conversion::Next CsvImport::convertNext()
{
    switch (m_reader->next(m_catalogue.record)) {
    case CsvReader::Result::Record:
        return m_catalogue.append() ? Next::Record : Next::Failed;
    case CsvReader::Result::End:
        return Next::End;
    case CsvReader::Result::Failed:
        break;
    }
    if (m_reader->failure() == CsvReader::Failure::Device)
        setDriverError(EIO, m_reader->errorString());
    else
        setError(Err::InvalidRecordDeclaration, m_reader->errorString());
    return Next::Failed;
}

bool CsvImport::complete()
{
    // The keys are built inside the bulk transaction, so the file is committed once.
    if (!m_catalogue.rebuildKeys() || !m_catalogue.flush())
        return false;
    m_catalogue.close();
    m_csv.close();
    const QString target = QFileInfo(targetPath()).absoluteFilePath();
    QFile::remove(target + QStringLiteral("-journal")); // SQLite would replay it into the new file
    if (::rename(QFile::encodeName(m_temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        setError(Err::AccessDenied);
        return false;
    }
    syncFolderOf(target);
    m_temporary.clear();
    m_targetLock.reset();
    return true;
}

QString unreadReport(const CsvImport& job)
{
    const qint64 count = job.unreadCount();
    if (count == 0)
        return {};
    QStringList lines;
    lines << (count == 1 ? QStringLiteral("1 value of %1 could not be read as its column asks; %2 was made "
                                          "all the same:")
                               .arg(job.sourcePath(), job.targetPath())
                         : QStringLiteral("%1 values of %2 could not be read as their columns ask; %3 was "
                                          "made all the same:")
                               .arg(count)
                               .arg(job.sourcePath(), job.targetPath()));
    const std::vector<CsvReader::UnreadValue> shown = job.firstUnread();
    for (const CsvReader::UnreadValue& value : shown)
        lines << QStringLiteral("  record %1, %2: %3")
                     .arg(value.record)
                     .arg(csv::columnName(value.column), value.text);
    if (count > qint64(shown.size()))
        lines << QStringLiteral("  and %1 more").arg(count - qint64(shown.size()));
    lines << QStringLiteral(
        "Numbers are read without a currency sign, thousands separators or quotes, dates as "
        "day numbers, and a card has at most 31 values.");
    return lines.join(QLatin1Char('\n'));
}

void CsvImport::abandon()
{
    m_catalogue.close();
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        QFile::remove(m_temporary + QStringLiteral("-journal"));
        m_temporary.clear();
    }
    m_targetLock.reset();
    m_claimed = false;
    m_csv.close();
}

} // namespace lark
