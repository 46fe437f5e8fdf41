#include "runtime/errorstate.h"

#include "runtime/formats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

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
    case Err::None:
        return {};
    case Err::FileNotFound:
        return QStringLiteral("File Not Found");
    case Err::PathNotFound:
        return QStringLiteral("Path Not Found");
    case Err::AccessDenied:
        return QStringLiteral("Access Denied");
    case Err::EntryNotFound:
        return QStringLiteral("Entry Not Found");
    case Err::FileLocked:
        return QStringLiteral("File Is Already Locked");
    case Err::RecordNotAvailable:
        return QStringLiteral("Record Not Available");
    case Err::RecordNotFound:
        return QStringLiteral("Record Not Found");
    case Err::FileNotOpen:
        return QStringLiteral("File Not Open");
    case Err::KeysMustBeRebuilt:
        return QStringLiteral("Key File Must Be Rebuilt");
    case Err::InvalidRecordDeclaration:
        return QStringLiteral("Invalid Record Declaration");
    case Err::FileAlreadyOpen:
        return QStringLiteral("File Already Open");
    case Err::FileSystemError:
        return QStringLiteral("File System Error");
    default:
        return QStringLiteral("Error %1").arg(code);
    }
}

const ErrorState& lastError()
{
    return state();
}
int errorCode()
{
    return state().code;
}
QString errorText()
{
    return state().text;
}

void clearError()
{
    state() = ErrorState {};
}

void restoreError(const ErrorState& error)
{
    state() = error;
}

void setError(int code)
{
    setError(code, standardErrorText(code));
}

void setError(int code, const QString& text)
{
    state() = ErrorState { code, text, 0, {}, {}, {} };
}

void setDriverError(int driverCode, const QString& driverText)
{
    state() = ErrorState { Err::FileSystemError, standardErrorText(Err::FileSystemError), driverCode,
        driverText, {}, {} };
}

void setErrorDetail(const QString& detail, const QString& reason)
{
    state().detail = detail;
    state().reason = reason;
}

QString describeError(const ErrorState& error)
{
    if (error.code == Err::FileSystemError)
        return QStringLiteral("%1 (%2)").arg(clip(error.driverText)).arg(error.driverCode);
    QString text = QStringLiteral("%1 (%2)").arg(clip(error.text)).arg(error.code);
    // The file is named beside it; why it could not be used follows, where
    // the text alone does not say.
    if (!error.reason.isEmpty() && error.code != Err::FileNotFound)
        text += QStringLiteral(": ") + error.reason;
    return text;
}

namespace {

    QString systemText(int systemError)
    {
        return QString::fromLocal8Bit(std::strerror(systemError));
    }

    // Why `path` could not be used, as the end of a sentence; sets `code`.
    QString reasonFor(int systemError, FileUse use, const QString& path, int& code)
    {
        const QFileInfo info(path);
        const QString folder = QDir::toNativeSeparators(info.absolutePath());
        struct stat fileStat
        {
        };
        const bool exists = ::stat(QFile::encodeName(path).constData(), &fileStat) == 0;
        code = Err::AccessDenied;
        switch (systemError) {
        case ENOENT:
            if (!QFileInfo(folder).isDir()) {
                code = Err::PathNotFound;
                return QStringLiteral("its folder %1 does not exist").arg(folder);
            }
            code = Err::FileNotFound;
            return QStringLiteral("there is no such file");
        case ENOTDIR:
            code = Err::PathNotFound;
            return QStringLiteral("a part of its folder path %1 is not a folder").arg(folder);
        case EISDIR:
            return QStringLiteral("it is a folder");
        case EWOULDBLOCK:
            return QStringLiteral("it is open in another Larkspur window");
        case EALREADY:
            return QStringLiteral("it is open in this Larkspur window");
        case EROFS:
            return QStringLiteral("it is on a disk that is read-only");
        case EACCES:
        case EPERM:
            if (exists && S_ISDIR(fileStat.st_mode))
                return QStringLiteral("it is a folder");
            if (use == FileUse::Write && exists && (fileStat.st_mode & 0222) == 0)
                return QStringLiteral("it is read-only");
            if (use == FileUse::Write && !exists)
                return QStringLiteral("you have no permission to write in its folder %1").arg(folder);
            return use == FileUse::Write ? QStringLiteral("you have no permission to write it")
                                         : QStringLiteral("you have no permission to read it");
        default:
            code = Err::FileSystemError;
            return systemText(systemError);
        }
    }

} // namespace

void setFileError(int systemError, FileUse use, const QString& what, const QString& path)
{
    int code = Err::AccessDenied;
    const QString reason = reasonFor(systemError, use, path, code);
    if (code == Err::FileSystemError)
        setDriverError(systemError, systemText(systemError));
    else
        setError(code);
    QString named = what + QLatin1Char(' ') + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (code == Err::FileNotFound) {
        named[0] = named[0].toUpper();
        state().detail = named + QStringLiteral(" does not exist");
    } else {
        state().detail = QStringLiteral("Can't %1 %2: %3")
                             .arg(use == FileUse::Write ? QStringLiteral("write") : QStringLiteral("read"),
                                 named, reason);
    }
    state().reason = reason;
}

void setFileInTheWay(const QString& what, const QString& path)
{
    setError(Err::AccessDenied);
    state().reason
        = QStringLiteral("a file of that name came there while it was written, and is left as it is");
    state().detail
        = QStringLiteral("Can't write %1 %2: %3")
              .arg(what, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), state().reason);
}

} // namespace lark
