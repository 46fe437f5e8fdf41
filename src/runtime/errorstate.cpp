/*
 * Keeps one program-wide error record and turns codes, driver errors and errno values into the
 * texts shown to the user. Setting a code or a driver error replaces the whole record, so nothing
 * of an earlier error lingers; a detail is added afterwards. For files, reasonFor picks both the
 * code and the wording, and setFileError then builds the sentence that names the file.
 */
#include "runtime/errorstate.h"

#include "runtime/formats.h"
#include "runtime/texts.h"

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
        // Built on first use, so it is ready even for a call made while other static objects are
        // being constructed.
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
        return RuntimeText::tr("File Not Found");
    case Err::PathNotFound:
        return RuntimeText::tr("Path Not Found");
    case Err::AccessDenied:
        return RuntimeText::tr("Access Denied");
    case Err::EntryNotFound:
        return RuntimeText::tr("Entry Not Found");
    case Err::FileLocked:
        return RuntimeText::tr("File Is Already Locked");
    case Err::RecordNotAvailable:
        return RuntimeText::tr("Record Not Available");
    case Err::RecordNotFound:
        return RuntimeText::tr("Record Not Found");
    case Err::FileNotOpen:
        return RuntimeText::tr("File Not Open");
    case Err::KeysMustBeRebuilt:
        return RuntimeText::tr("Key File Must Be Rebuilt");
    case Err::InvalidRecordDeclaration:
        return RuntimeText::tr("Invalid Record Declaration");
    case Err::FileAlreadyOpen:
        return RuntimeText::tr("File Already Open");
    case Err::FileSystemError:
        return RuntimeText::tr("File System Error");
    // A code with no text of its own still shows its number: 99 gives "Error 99".
    default:
        return RuntimeText::tr("Error %1").arg(code);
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
    // The driver fields, detail and reason are emptied here. The new record is complete before it
    // is assigned, so `text` may be the current error's own text.
    state() = ErrorState { code, text, 0, {}, {}, {} };
}

void setDriverError(int driverCode, const QString& driverText)
{
    state() = ErrorState { Err::FileSystemError, standardErrorText(Err::FileSystemError), driverCode,
        driverText, {}, {} };
}

void setErrorDetail(const QString& detail, const QString& reason)
{
    // Code and text stay as they are; setting an error after this would wipe both fields again.
    state().detail = detail;
    state().reason = reason;
}

QString describeError(const ErrorState& error)
{
    // The standard text of code 90 says only that the file system failed, so the driver's text and
    // code are shown instead. No reason follows: setFileError gives such an error the same text
    // for both.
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
        // A failed stat is not an error here; it only leaves `exists` false and the cases below
        // choose their wording by that.
        const bool exists = ::stat(QFile::encodeName(path).constData(), &fileStat) == 0;
        // Stands for the cases below that set no code of their own.
        code = Err::AccessDenied;
        switch (systemError) {
        case ENOENT:
            // ENOENT comes for a missing file and for a missing folder alike. For /a/b.lkp the
            // code is 3 if /a is missing and 2 if /a is there.
            if (!QFileInfo(folder).isDir()) {
                code = Err::PathNotFound;
                return RuntimeText::tr("its folder %1 does not exist").arg(folder);
            }
            code = Err::FileNotFound;
            return RuntimeText::tr("there is no such file");
        case ENOTDIR:
            code = Err::PathNotFound;
            return RuntimeText::tr("a part of its folder path %1 is not a folder").arg(folder);
        case EISDIR:
            return RuntimeText::tr("it is a folder");
        case EWOULDBLOCK:
            return RuntimeText::tr("it is open in another Larkspur window");
        case EALREADY:
            return RuntimeText::tr("it is open in this Larkspur window");
        case EROFS:
            return RuntimeText::tr("it is on a disk that is read-only");
        case EACCES:
        case EPERM:
            // These errors have several causes, so the narrower ones are tested first: a folder,
            // then a file with no write bit at all (mode 0444, not 0644), then a new file its
            // folder refuses.
            if (exists && S_ISDIR(fileStat.st_mode))
                return RuntimeText::tr("it is a folder");
            if (use == FileUse::Write && exists && (fileStat.st_mode & 0222) == 0)
                return RuntimeText::tr("it is read-only");
            if (use == FileUse::Write && !exists)
                return RuntimeText::tr("you have no permission to write in its folder %1").arg(folder);
            return use == FileUse::Write ? RuntimeText::tr("you have no permission to write it")
                                         : RuntimeText::tr("you have no permission to read it");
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
    // Either call empties the detail and reason, so both are filled in only after it.
    if (code == Err::FileSystemError)
        setDriverError(systemError, systemText(systemError));
    else
        setError(code);
    QString named = what + QLatin1Char(' ') + QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    if (code == Err::FileNotFound) {
        // The name opens the sentence here, so "the catalogue" becomes "The catalogue". The space
        // joined in above keeps `named` from being empty, so index 0 is valid.
        named[0] = named[0].toUpper();
        state().detail = RuntimeText::tr("%1 does not exist").arg(named);
    } else {
        // Both values go in with one arg call, so a "%2" inside a file name is not taken for the
        // place of the reason.
        state().detail = (use == FileUse::Write ? RuntimeText::tr("Can't write %1: %2")
                                                : RuntimeText::tr("Can't read %1: %2"))
                             .arg(named, reason);
    }
    state().reason = reason;
}

void setFileInTheWay(const QString& what, const QString& path)
{
    // No errno lies behind this failure, so the code is set directly. The reason is stored before
    // the detail because the detail reads it back.
    setError(Err::AccessDenied);
    state().reason
        = RuntimeText::tr("a file of that name came there while it was written, and is left as it is");
    state().detail
        = RuntimeText::tr("Can't write %1 %2: %3")
              .arg(what, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()), state().reason);
}

} // namespace lark
