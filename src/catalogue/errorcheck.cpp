/*
 * Turns the error state a catalogue operation left into message boxes, and decides whether the
 * program goes on. The two checkError() forms only report it. standardWarning() finds its box in a
 * table, words it from the current error state, then returns a number or halts. checkOpen() builds
 * on that: it opens, retries, creates or rebuilds, and reads the error state after each step, so
 * no other operation may come between a step and its test.
 */
#include "catalogue/errorcheck.h"

#include "runtime/errorstate.h"
#include "runtime/formats.h"
#include "runtime/runtime.h"
#include "runtime/texts.h"

#include <QtDebug>

namespace lark {

namespace {

    // One row of the table that standardWarning() searches by id. A row may leave haltText null
    // only if standardWarning() has a case that returns for its id, since the default case halts
    // with this text.
    struct WarningDef
    {
        int id;
        const char* title;
        MessageIcon icon;
        Buttons buttons;
        const char* haltText; // shown after the box (after No, for warning 2); null: none
    };

    // The texts stay untranslated here and go through tr() when the box is shown.
    const WarningDef kWarnings[] = {
        { Warning::InvalidFile, QT_TRANSLATE_NOOP("Catalogue", "Invalid File"), MessageIcon::Exclamation,
            Button::Ok, QT_TRANSLATE_NOOP("Catalogue", "Invalid File!") },
        { Warning::InvalidKey, QT_TRANSLATE_NOOP("Catalogue", "Invalid Key"), MessageIcon::Question,
            Button::Yes | Button::No, QT_TRANSLATE_NOOP("Catalogue", "Invalid Key!") },
        { Warning::KeyRebuildError, QT_TRANSLATE_NOOP("Catalogue", "Key Rebuild Error"),
            MessageIcon::Exclamation, Button::Ok, QT_TRANSLATE_NOOP("Catalogue", "Error Rebuilding Key!") },
        { Warning::FileCreationError, QT_TRANSLATE_NOOP("Catalogue", "File Creation Error"),
            MessageIcon::Exclamation, Button::Ok, QT_TRANSLATE_NOOP("Catalogue", "File Creation Error!") },
        { Warning::CreatedFileOpenError, QT_TRANSLATE_NOOP("Catalogue", "File Creation Error"),
            MessageIcon::Exclamation, Button::Ok, QT_TRANSLATE_NOOP("Catalogue", "File Creation Error!") },
        { Warning::FileAccessError, QT_TRANSLATE_NOOP("Catalogue", "File Access Error"),
            MessageIcon::Exclamation, Button::Ok, nullptr },
        { Warning::RecordRetrievalError, QT_TRANSLATE_NOOP("Catalogue", "Record Retrieval Error"),
            MessageIcon::Exclamation, Button::Ok, nullptr },
        { Warning::ViewOpenError, QT_TRANSLATE_NOOP("Catalogue", "View Open Error"), MessageIcon::Exclamation,
            Button::Ok, nullptr },
    };

    // Each warning's text whole, `error` and `text1` filled in.
    QString warningText(int id, const QString& text1, const QString& error)
    {
        // arg() with two texts fills both places in one pass, so a "%1" inside a file name is not
        // taken for a place to fill. Warning 30 names the file first and the error second, the
        // reverse of the others.
        switch (id) {
        case Warning::InvalidFile:
            return CatalogueText::tr("Error: (%1) accessing %2.  Press OK to end this application.")
                .arg(error, text1);
        case Warning::InvalidKey:
            return CatalogueText::tr("%1 key file is invalid.  Do you want to rebuild the key?").arg(text1);
        case Warning::KeyRebuildError:
            return CatalogueText::tr("Error: (%1) repairing key for %2.  Press OK to end this application.")
                .arg(error, text1);
        case Warning::FileCreationError:
            return CatalogueText::tr("Error: (%1) creating %2.  Press OK to end this application.")
                .arg(error, text1);
        case Warning::CreatedFileOpenError:
            return CatalogueText::tr(
                "Error: (%1) opening created file:%2.  Press OK to end this application.")
                .arg(error, text1);
        case Warning::FileAccessError:
            return CatalogueText::tr("File (%1) could not be opened.  Error: %2.").arg(text1, error);
        case Warning::RecordRetrievalError:
            return CatalogueText::tr(
                "Error: (%1) attempting to access a record from the %2 file.  Returning to previous window.")
                .arg(error, text1);
        case Warning::ViewOpenError:
            return CatalogueText::tr(
                "Error: (%1) attempting to open the current VIEW. Filter and Range Limits ignored.")
                .arg(error);
        }
        return {};
    }

    // Lets the checkOpen() that works on an OpenTarget drive a real catalogue file. It holds only
    // a reference, so the file must outlive it.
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

    // open() fails with "File Already Open" on an object that is open and leaves it as it is, so
    // for checkOpen() this counts as success.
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
        // A '|' starts a new line in the box. With the lead "Error: ", the text "Access Denied"
        // and the detail "cards.lkp", the result is "Error: Access Denied|cards.lkp".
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
    // Kept before the box is shown, so the code returned is the one reported, whatever happens to
    // the error state meanwhile.
    const int code = errorCode();
    if (code == Err::None)
        return 0;
    runtime().message(
        errorLines(CatalogueText::tr("Error: "), QString()), QString(), MessageIcon::None, Button::Ok);
    return code;
}

void checkError(const QString& caption)
{
    if (errorCode() == Err::None)
        return;
    // The same ten blanks lead the error text and indent the system's reason, which puts one under
    // the other.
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
    // An unknown id must stop here, because the lines below read the table row.
    if (!def) {
        qWarning("lark::standardWarning: no warning %d", warningId);
        return 0;
    }
    const QString text = warningText(warningId, clip(text1), describeError());
    const Button first = buttonList(def->buttons).front();
    const Button pressed
        = runtime().message(text, CatalogueText::tr(def->title), def->icon, def->buttons, first);
    // Only the cases that halt can reach a haltText. halt() ends the program, so control does not
    // run on from the No of warning 2 into the next case.
    switch (warningId) {
    case Warning::InvalidKey:
        // Whatever answer is not Yes halts, so a caller that gets control back from this warning
        // may rebuild the keys.
        if (pressed == Button::Yes)
            return 2;
        runtime().halt(CatalogueText::tr(def->haltText));
    case Warning::FileAccessError:
        return 1;
    case Warning::RecordRetrievalError:
    case Warning::ViewOpenError:
        return 0;
    default:
        runtime().halt(CatalogueText::tr(def->haltText));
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
    // Just one retry: a file still locked after the wait matches none of the special cases below
    // and ends at warning 30.
    if (!ok && errorCode() == Err::FileLocked) {
        file.send(QStringLiteral("Recover=10"));
        ok = file.open(mode);
    }
    if (opened(ok))
        return;

    // With 1, a missing file is created and opened. With 0, warning 4 ends the program before
    // create() is reached. With no value, this block is skipped and the error is left for warning
    // 30.
    if (errorCode() == Err::FileNotFound && overrideCreate) {
        if (*overrideCreate != 1)
            standardWarning(Warning::FileCreationError, file.fullName());
        if (!file.create())
            standardWarning(Warning::FileCreationError, file.fullName());
        // create() leaves the object closed, so the new file still has to be opened, in the mode
        // first asked for.
        if (opened(file.open(mode)))
            return;
        standardWarning(Warning::CreatedFileOpenError, file.fullName());
    }
    if (errorCode() == Err::InvalidRecordDeclaration)
        standardWarning(Warning::InvalidFile, file.fullName());
    if (errorCode() == Err::KeysMustBeRebuilt && standardWarning(Warning::InvalidKey, file.fullName()) != 0) {
        // The result of this second open() is not looked at here; the error state it leaves is
        // what the last test reads.
        if (!file.rebuildKeys())
            standardWarning(Warning::KeyRebuildError, file.fullName());
        else
            file.open(mode);
    }
    // Warning 30 returns 1 once its box is closed, so each error that gets this far ends in the
    // halt.
    if (errorCode() != Err::None && standardWarning(Warning::FileAccessError, file.fullName()) != 0)
        runtime().halt(CatalogueText::tr("Disk Error"));
}

void installStoreHaltHook()
{
    // The function captures nothing and asks for the open files only when it runs, so files opened
    // after this call are closed too.
    setHaltCloseHook([] { CatalogueFile::closeAll(); });
}

} // namespace lark
