#pragma once
// The error state that every record-store and list operation leaves behind:
// a code (0 = success) and its text, and for file-system errors the driver's
// own code and text. Callers test it right after the operation.

#include <QString>

namespace lark {

namespace Err {
    enum : int
    {
        None = 0,
        FileNotFound = 2,
        PathNotFound = 3,
        AccessDenied = 5,
        EntryNotFound = 30, // a list step that found no row
        FileLocked = 32, // "File Is Already Locked"
        RecordNotAvailable = 33, // the end of a scan or view
        RecordNotFound = 35,
        KeysMustBeRebuilt = 46,
        InvalidRecordDeclaration = 47,
        FileAlreadyOpen = 52,
        FileNotOpen = 37,
        FileSystemError = 90,
    };
}

struct ErrorState
{
    int code = 0;
    QString text;
    int driverCode = 0;
    QString driverText;
    // For a file that could not be used: which file, on which side, and why
    // ("Can't read the catalogue /home/ann/cards.lkp: it is a folder"). Empty
    // for other errors.
    QString detail;
    QString reason; // the why of the detail alone ("it is a folder")

    bool ok() const { return code == 0; }
};

// The standard text of a code ("File Not Found" for 2, ...).
QString standardErrorText(int code);

// The state left by the last operation. It stays program-wide rather than a
// value handed back: every check reads it straight after the step it checks
// (the record store's, the lists', the files'), through any number of calls,
// and one thread runs everything. A step that must not disturb what the
// caller will read (a rollback after a failure, a count before a scan) keeps
// it with KeptError.
const ErrorState& lastError();
int errorCode();
QString errorText();

void clearError();
void restoreError(const ErrorState& error);
void setError(int code);
void setError(int code, const QString& text);
void setDriverError(int driverCode, const QString& driverText); // sets code 90
void setErrorDetail(const QString& detail, const QString& reason); // to the error set last

// "Text (code)", or for code 90 "driver text (driver code)": how warnings show
// an error, beside the name of the file. Why a file could not be used follows
// after a colon ("Access Denied (5): it is a folder"), but for 2, which says it.
QString describeError(const ErrorState& error = lastError());

// Keeps the error state as it is now and puts it back when the scope ends,
// whatever the steps in between left behind:
//
//     {
//         const KeptError kept;
//         file.rollback(); // its own error is not the one the caller reads
//     }
class KeptError
{
public:
    KeptError()
        : m_kept(lastError())
    {
    }
    ~KeptError() { restoreError(m_kept); }
    KeptError(const KeptError&) = delete;
    KeptError& operator=(const KeptError&) = delete;
    const ErrorState& kept() const { return m_kept; }

private:
    ErrorState m_kept;
};

// What a file was to be used for, in the error's detail.
enum class FileUse
{
    Read,
    Write
};

// Leaves the error of a file that could not be used: `systemError` is the
// errno of the failed step, `what` names the file ("the catalogue", "the CSV
// file"). ENOENT gives 2 (3 when the folder is missing too), ENOTDIR 3; no
// permission, a folder, a read-only file or disk and a file held by another
// Larkspur window (EWOULDBLOCK; EALREADY: by this one) give 5; anything else
// gives 90 with the errno as the driver's code. The detail names the file.
void setFileError(int systemError, FileUse use, const QString& what, const QString& path);

// As setFileError, for a file that a finished file was not put over: it
// appeared (or changed) after the check, and stays as it is.
void setFileInTheWay(const QString& what, const QString& path);

} // namespace lark
