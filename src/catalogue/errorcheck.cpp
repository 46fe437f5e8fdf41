#include "catalogue/errorcheck.h"

#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"

#include <QtDebug>

namespace lark {

namespace {

    struct WarningDef
    {
        int id;
        const char* title;
        MessageIcon icon;
        Buttons buttons;
        const char* haltText; // shown after the box (after No, for warning 2); null: none
    };

    const WarningDef kWarnings[] = {
        { Warning::InvalidFile, "Invalid File", MessageIcon::Exclamation, Button::Ok, "Invalid File!" },
        { Warning::InvalidKey, "Invalid Key", MessageIcon::Question, Button::Yes | Button::No,
            "Invalid Key!" },
        { Warning::KeyRebuildError, "Key Rebuild Error", MessageIcon::Exclamation, Button::Ok,
            "Error Rebuilding Key!" },
        { Warning::FileCreationError, "File Creation Error", MessageIcon::Exclamation, Button::Ok,
            "File Creation Error!" },
        { Warning::CreatedFileOpenError, "File Creation Error", MessageIcon::Exclamation, Button::Ok,
            "File Creation Error!" },
        { Warning::FileAccessError, "File Access Error", MessageIcon::Exclamation, Button::Ok, nullptr },
        { Warning::RecordRetrievalError, "Record Retrieval Error", MessageIcon::Exclamation, Button::Ok,
            nullptr },
        { Warning::ViewOpenError, "View Open Error", MessageIcon::Exclamation, Button::Ok, nullptr },
    };

    const QString kEnd = QStringLiteral(".  Press OK to end this application.");

    QString warningText(int id, const QString& text1, const QString& error)
    {
        const QString e = QStringLiteral("Error: (") + error + QStringLiteral(") ");
        switch (id) {
        case Warning::InvalidFile:
            return e + QStringLiteral("accessing ") + text1 + kEnd;
        case Warning::InvalidKey:
            return text1 + QStringLiteral(" key file is invalid.  Do you ")
                + QStringLiteral("want to rebuild the key?");
        case Warning::KeyRebuildError:
            return e + QStringLiteral("repairing key for ") + text1 + kEnd;
        case Warning::FileCreationError:
            return e + QStringLiteral("creating ") + text1 + kEnd;
        case Warning::CreatedFileOpenError:
            return e + QStringLiteral("opening created ") + QStringLiteral("file:") + text1 + kEnd;
        case Warning::FileAccessError:
            return QStringLiteral("File (") + text1 + QStringLiteral(") could not be ")
                + QStringLiteral("opened.  Error: ") + error + QStringLiteral(".");
        case Warning::RecordRetrievalError:
            return e + QStringLiteral("attempting to access a ") + QStringLiteral("record from the ") + text1
                + QStringLiteral(" file.  Returning to ") + QStringLiteral("previous window.");
        case Warning::ViewOpenError:
            return e + QStringLiteral("attempting to open the ")
                + QStringLiteral("current VIEW. Filter and Range Limits ignored.");
        }
        return {};
    }

    class CatalogueTarget final : public OpenTarget
    {
    public:
        explicit CatalogueTarget(CatalogueFile& file)
            : m_file(file)
        {
        }
        QString fullName() const override { return m_file.fullName(); }
        bool open(OpenMode mode) override { return m_file.open(mode); }
        bool create() override { return m_file.create(); }
        void send(const QString& option) override { m_file.send(option); }
        bool rebuildKeys() override { return m_file.rebuildKeys(); }

    private:
        CatalogueFile& m_file;
    };

    bool opened(bool ok)
    {
        return ok || errorCode() == Err::FileAlreadyOpen;
    }

} // namespace

namespace {
    // The error text after `lead`; a file that could not be used is named on a
    // line of its own, with why, and a file-system error adds the system's reason
    // ("No space left on device (28)") on a line of its own, as the batch forms print it.
    QString errorLines(const QString& lead, const QString& indent)
    {
        const ErrorState& error = lastError();
        QString text = lead + clip(error.text);
        if (!error.detail.isEmpty())
            text += QLatin1Char('|') + error.detail;
        if (error.code == Err::FileSystemError && !isBlank(error.driverText))
            text += QLatin1Char('|') + indent + describeError(error);
        return text;
    }
} // namespace

int checkError()
{
    const int code = errorCode();
    if (code == Err::None)
        return 0;
    runtime().message(
        errorLines(QStringLiteral("Error: "), QString()), QString(), MessageIcon::None, Button::Ok);
    return code;
}

void checkError(const QString& caption)
{
    if (errorCode() == Err::None)
        return;
    const QString blanks(10, QLatin1Char(' '));
    runtime().message(errorLines(blanks, blanks), caption, MessageIcon::Exclamation, Button::Ok);
}

int standardWarning(int warningId, const QString& text1, const QString& /*text2: used by no warning*/)
{
    const WarningDef* def = nullptr;
    for (const WarningDef& w : kWarnings) {
        if (w.id == warningId)
            def = &w;
    }
    if (!def) {
        qWarning("lark::standardWarning: no warning %d", warningId);
        return 0;
    }
    const QString text = warningText(warningId, clip(text1), describeError());
    const Button first = buttonList(def->buttons).front();
    const Button pressed
        = runtime().message(text, QString::fromLatin1(def->title), def->icon, def->buttons, first);
    switch (warningId) {
    case Warning::InvalidKey:
        if (pressed == Button::Yes)
            return 2;
        runtime().halt(QString::fromLatin1(def->haltText));
    case Warning::FileAccessError:
        return 1;
    case Warning::RecordRetrievalError:
    case Warning::ViewOpenError:
        return 0;
    default:
        runtime().halt(QString::fromLatin1(def->haltText));
    }
}

void checkOpen(
    CatalogueFile& file, std::optional<quint8> overrideCreate, std::optional<OpenMode> overrideOpenMode)
{
    CatalogueTarget target(file);
    checkOpen(target, overrideCreate, overrideOpenMode);
}

void checkOpen(
    OpenTarget& file, std::optional<quint8> overrideCreate, std::optional<OpenMode> overrideOpenMode)
{
    const OpenMode mode = overrideOpenMode.value_or(OpenMode::ReadWrite);
    bool ok = file.open(mode);
    if (!ok && errorCode() == Err::FileLocked) {
        file.send(QStringLiteral("Recover=10"));
        ok = file.open(mode);
    }
    if (opened(ok))
        return;

    if (errorCode() == Err::FileNotFound && overrideCreate) {
        if (*overrideCreate != 1)
            standardWarning(Warning::FileCreationError, file.fullName());
        if (!file.create())
            standardWarning(Warning::FileCreationError, file.fullName());
        if (opened(file.open(mode)))
            return;
        standardWarning(Warning::CreatedFileOpenError, file.fullName());
    }
    if (errorCode() == Err::InvalidRecordDeclaration)
        standardWarning(Warning::InvalidFile, file.fullName());
    if (errorCode() == Err::KeysMustBeRebuilt && standardWarning(Warning::InvalidKey, file.fullName()) != 0) {
        if (!file.rebuildKeys())
            standardWarning(Warning::KeyRebuildError, file.fullName());
        else
            file.open(mode);
    }
    if (errorCode() != Err::None && standardWarning(Warning::FileAccessError, file.fullName()) != 0)
        runtime().halt(QStringLiteral("Disk Error"));
}

void installStoreHaltHook()
{
    setHaltCloseHook([] { CatalogueFile::closeAll(); });
}

} // namespace lark
