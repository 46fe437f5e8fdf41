#include "runtime/errorstate.h"

#include "runtime/formats.h"

namespace lark {

namespace {
ErrorState& state()
{
    static ErrorState s;
    return s;
}
} // namespace

QString standardErrorText(int code)
{
    switch (code) {
    case Err::None: return {};
    case Err::FileNotFound: return QStringLiteral("File Not Found");
    case Err::PathNotFound: return QStringLiteral("Path Not Found");
    case Err::AccessDenied: return QStringLiteral("Access Denied");
    case Err::EntryNotFound: return QStringLiteral("Entry Not Found");
    case Err::FileLocked: return QStringLiteral("File Is Already Locked");
    case Err::RecordNotAvailable: return QStringLiteral("Record Not Available");
    case Err::RecordNotFound: return QStringLiteral("Record Not Found");
    case Err::FileNotOpen: return QStringLiteral("File Not Open");
    case Err::KeysMustBeRebuilt: return QStringLiteral("Key File Must Be Rebuilt");
    case Err::InvalidRecordDeclaration: return QStringLiteral("Invalid Record Declaration");
    case Err::FileAlreadyOpen: return QStringLiteral("File Already Open");
    case Err::FileSystemError: return QStringLiteral("File System Error");
    default: return QStringLiteral("Error %1").arg(code);
    }
}

const ErrorState& lastError() { return state(); }
int errorCode() { return state().code; }
QString errorText() { return state().text; }

void clearError() { state() = ErrorState{}; }

void restoreError(const ErrorState& error) { state() = error; }

void setError(int code) { setError(code, standardErrorText(code)); }

void setError(int code, const QString& text)
{
    state() = ErrorState{code, text, 0, {}};
}

void setDriverError(int driverCode, const QString& driverText)
{
    state() = ErrorState{Err::FileSystemError, standardErrorText(Err::FileSystemError), driverCode, driverText};
}

QString describeError(const ErrorState& error)
{
    if (error.code == Err::FileSystemError)
        return QStringLiteral("%1 (%2)").arg(clip(error.driverText)).arg(error.driverCode);
    return QStringLiteral("%1 (%2)").arg(clip(error.text)).arg(error.code);
}

} // namespace lark
