// The error checks, the standard warnings and the opening of a catalogue for a
// report, answered by the scripted runtime.

#include "catalogue/errorcheck.h"
#include "catalogue/schema.h"
#include "runtime/errorstate.h"
#include "support/scriptedruntime.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <deque>
#include <gtest/gtest.h>

#include <cerrno>
#include <sqlite3.h>

using namespace lark;

namespace {

// The halt text if `run` halted, else nothing.
std::optional<QString> haltOf(const std::function<void()>& run)
{
    // Halted unwinds out of run(), so anything in the lambda after the halting call doesn't
    // happen: an assignment such as `result = standardWarning(...)` is skipped. Another kind of
    // exception is not caught here and fails the test in the usual way.
    try {
        run();
    } catch (const Halted& halted) {
        return halted.text;
    }
    return std::nullopt;
}

// The error state lives outside the fixture, behind free functions, so it would carry over from
// one test to the next. Clearing it on both sides means a test starts with code 0 and leaves
// nothing set for tests that don't use this fixture.
class ErrorCheckTest : public ::testing::Test
{
protected:
    void SetUp() override { clearError(); }
    void TearDown() override { clearError(); }

    // Must be declared before `installed`, which is built from it. Members are destroyed in
    // reverse order, so the scoped installation ends while the runtime it refers to still exists.
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
};

// ---- The two error checks ----

TEST_F(ErrorCheckTest, CheckErrorAfterSuccessShowsNothingAndReturnsZero)
{
    // With no error set, neither form may show a box: the plain one returns 0, and the one with a
    // caption must stay silent too.
    EXPECT_EQ(checkError(), 0);
    checkError(QStringLiteral("Can't Create File"));
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
}

TEST_F(ErrorCheckTest, CheckErrorShowsTheErrorTextAndReturnsTheCode)
{
    setError(Err::FileNotFound);
    EXPECT_EQ(checkError(), 2);
    // SQLITE_IOERR is 10, and that is the number in brackets in the box. The value returned is the
    // program's own code, 90, whatever the driver's number was. The bar in the expected text
    // separates the lines of the message.
    setDriverError(SQLITE_IOERR, QStringLiteral("disk I/O error"));
    EXPECT_EQ(checkError(), 90);

    const std::vector<RuntimeCall> messages = rt.messages();
    ASSERT_EQ(messages.size(), 2u);
    const RuntimeCall& box = messages[0];
    EXPECT_EQ(box.text, QStringLiteral("Error: File Not Found"));
    EXPECT_EQ(box.caption, QString());
    EXPECT_EQ(box.icon, MessageIcon::None);
    EXPECT_EQ(box.buttons, Buttons(Button::Ok));
    EXPECT_EQ(rt.messages()[1].text, QStringLiteral("Error: File System Error|disk I/O error (10)"))
        << "the reason on a line of its own";
}

// A full disk or a file-size limit: the window says so, as the batch forms do.
TEST_F(ErrorCheckTest, AFileSystemErrorShowsTheSystemsReason)
{
    // System error numbers go through setDriverError() just as SQLite codes do. Both rows must
    // come back as the one code FileSystemError, with the number given surviving only in the text.
    const struct
    {
        int code;
        const char* reason;
    } rows[] = { { ENOSPC, "No space left on device" }, { EFBIG, "File too large" } };
    for (const auto& row : rows) {
        // Empties the log so that messages 0 and 1 below belong to this row and the count of 2
        // holds on the second pass as well.
        rt.clearLog();
        setDriverError(row.code, QString::fromLatin1(row.reason));
        EXPECT_EQ(checkError(), Err::FileSystemError);
        // No error is set again between the two checks, so this also shows that checkError()
        // reports an error without clearing it. In this form the ten blanks are repeated after the
        // bar, to indent the reason as well.
        checkError(QString::fromLatin1(CantCaption::AddSavedRecord));
        ASSERT_EQ(rt.messages().size(), 2u);
        EXPECT_EQ(rt.messages()[0].text,
            QStringLiteral("Error: File System Error|%1 (%2)").arg(QLatin1String(row.reason)).arg(row.code));
        EXPECT_EQ(rt.messages()[1].text,
            QStringLiteral("          File System Error|          %1 (%2)")
                .arg(QLatin1String(row.reason))
                .arg(row.code));
    }
    // With number 0 and no text there is nothing to put after the bar, so the box holds the bare
    // error text. back() picks this box, as the log still has the two from the last row.
    setDriverError(0, QString());
    checkError();
    EXPECT_EQ(rt.messages().back().text, QStringLiteral("Error: File System Error")) << "no reason known";
}

TEST_F(ErrorCheckTest, CheckErrorWithACaptionShowsTenBlanksBeforeTheText)
{
    // Unlike the plain form, this one has a caption and an exclamation icon. The error text
    // follows ten blanks, without the word "Error:" before it.
    setError(Err::AccessDenied);
    checkError(QString::fromLatin1(CantCaption::CreateFile));
    setError(Err::RecordNotAvailable);
    checkError(QString::fromLatin1(CantCaption::GetSheetChoice));

    const std::vector<RuntimeCall> messages = rt.messages();
    ASSERT_EQ(messages.size(), 2u);
    const RuntimeCall& box = messages[0];
    EXPECT_EQ(box.caption, QStringLiteral("Can't Create File"));
    EXPECT_EQ(box.text, QStringLiteral("          Access Denied"));
    EXPECT_EQ(box.icon, MessageIcon::Exclamation);
    EXPECT_EQ(box.buttons, Buttons(Button::Ok));
    EXPECT_EQ(rt.messages()[1].caption, QStringLiteral("Can't Get Sheet Choice"));
    EXPECT_EQ(rt.messages()[1].text, QStringLiteral("          Record Not Available"));
    // Both errors were shown and the run went on: checkError() itself does not end the program.
    EXPECT_FALSE(rt.halted());
}

// ---- The standard warnings ----

struct WarningRow
{
    const char* name;
    int id;
    // Put into the box text with its trailing blanks cut: the first row passes the file name with
    // three blanks after it and expects "My Cards.lkp." with none.
    QString text1;
    // A function rather than a code, because the table is built before the fixture's SetUp() runs,
    // and SetUp() clears the error. The test calls it just before the warning.
    std::function<void()> error;
    Button answer; // None: the default
    QString title;
    MessageIcon icon;
    Buttons buttons;
    Button defaultButton;
    QString text;
    // Serves two checks: the text carried by the Halted exception and the text of the second box.
    // Without a value, the warning must return and show one box.
    std::optional<QString> halt; // the halt that follows, if any
    // Compared only when `halt` is empty, since a halting warning returns nothing.
    int result = 0; // when it returns
};

const QString kFile = QStringLiteral("/cards/My Cards.lkp");

std::vector<WarningRow> warningRows()
{
    // Captures c by value: the parameter is gone by the time a row calls the returned function.
    const auto code = [](int c) { return [c] { setError(c); }; };
    // SQLITE_CORRUPT is 11, hence the "(11)" in the rows that use this. The standard warnings name
    // a driver error by its own text and number, where the checks above begin with "File System
    // Error".
    const auto driver
        = [] { setDriverError(SQLITE_CORRUPT, QStringLiteral("database disk image is malformed")); };
    const Buttons ok = Button::Ok;
    const MessageIcon excl = MessageIcon::Exclamation;
    // The two rows for id 2 differ only in the answer: Yes returns 2, which tells the caller to
    // rebuild, and No halts. Ids 1, 3, 4 and 5 halt after their box, while 30, 35 and 36 return,
    // 30 with 1 and the others with 0. Ids 4 and 5 share a title and a halt text, so only the box
    // text tells them apart.
    return {
        { "InvalidFile", 1, kFile + QStringLiteral("   "), code(47), Button::None, "Invalid File", excl, ok,
            Button::Ok,
            "Error: (Invalid Record Declaration (47)) accessing /cards/My Cards.lkp.  Press OK to end this "
            "application.",
            QStringLiteral("Invalid File!") },
        { "InvalidKeyYes", 2, kFile, code(46), Button::Yes, "Invalid Key", MessageIcon::Question,
            Button::Yes | Button::No, Button::Yes,
            "/cards/My Cards.lkp key file is invalid.  Do you want to rebuild the key?", std::nullopt, 2 },
        { "InvalidKeyNo", 2, kFile, code(46), Button::No, "Invalid Key", MessageIcon::Question,
            Button::Yes | Button::No, Button::Yes,
            "/cards/My Cards.lkp key file is invalid.  Do you want to rebuild the key?",
            QStringLiteral("Invalid Key!") },
        { "KeyRebuildError", 3, kFile, driver, Button::None, "Key Rebuild Error", excl, ok, Button::Ok,
            "Error: (database disk image is malformed (11)) repairing key for /cards/My Cards.lkp.  "
            "Press OK to end this application.",
            QStringLiteral("Error Rebuilding Key!") },
        { "FileCreationError", 4, kFile, code(3), Button::None, "File Creation Error", excl, ok, Button::Ok,
            "Error: (Path Not Found (3)) creating /cards/My Cards.lkp.  Press OK to end this application.",
            QStringLiteral("File Creation Error!") },
        { "CreatedFileOpenError", 5, kFile, code(5), Button::None, "File Creation Error", excl, ok,
            Button::Ok,
            "Error: (Access Denied (5)) opening created file:/cards/My Cards.lkp.  Press OK to end this "
            "application.",
            QStringLiteral("File Creation Error!") },
        { "FileAccessError", 30, kFile, code(5), Button::None, "File Access Error", excl, ok, Button::Ok,
            "File (/cards/My Cards.lkp) could not be opened.  Error: Access Denied (5).", std::nullopt, 1 },
        { "RecordRetrievalError", 35, QStringLiteral("Quenby"), driver, Button::None,
            "Record Retrieval Error", excl, ok, Button::Ok,
            "Error: (database disk image is malformed (11)) attempting to access a record from the Quenby "
            "file.  "
            "Returning to previous window.",
            std::nullopt, 0 },
        { "RecordRetrievalErrorCustomReport", 35, QStringLiteral("Custom Report-Record Fetch Error"),
            code(37), Button::None, "Record Retrieval Error", excl, ok, Button::Ok,
            "Error: (File Not Open (37)) attempting to access a record from the Custom Report-Record Fetch "
            "Error "
            "file.  Returning to previous window.",
            std::nullopt, 0 },
        { "ViewOpenError", 36, QString(), code(47), Button::None, "View Open Error", excl, ok, Button::Ok,
            "Error: (Invalid Record Declaration (47)) attempting to open the current VIEW. Filter and Range "
            "Limits "
            "ignored.",
            std::nullopt, 0 },
    };
}

class StandardWarnings : public ErrorCheckTest, public ::testing::WithParamInterface<WarningRow>
{
};

TEST_P(StandardWarnings, ShowTheirBoxThenHaltOrReturn)
{
    const WarningRow& row = GetParam();
    // Must follow SetUp(), which clears the error, and come before the warning, which builds its
    // text from the current error.
    row.error();
    if (row.answer != Button::None)
        rt.answerMessage(row.answer, row.title);
    // No row expects -1, so a warning that should return but halts can't pass by leaving the
    // result at its first value.
    int result = -1;
    // The third argument must not reach the box: the exact comparison of the text below would fail
    // if it did.
    const auto halt
        = haltOf([&] { result = standardWarning(row.id, row.text1, QStringLiteral("never shown")); });

    const std::vector<RuntimeCall> messages = rt.messages();
    // An ASSERT, so that the test stops here when no box was shown instead of reading messages[0]
    // of an empty list.
    ASSERT_GE(messages.size(), 1u);
    const RuntimeCall& box = messages[0];
    EXPECT_EQ(box.caption, row.title);
    EXPECT_EQ(box.icon, row.icon);
    EXPECT_EQ(box.buttons, row.buttons);
    EXPECT_EQ(box.defaultButton, row.defaultButton);
    EXPECT_EQ(box.text, row.text);
    EXPECT_EQ(halt, row.halt);
    // A halt shows a box of its own, captioned "Halt", so a halting row has two boxes and a
    // returning row has one.
    if (row.halt) {
        ASSERT_EQ(rt.messages().size(), 2u);
        EXPECT_EQ(rt.messages()[1].caption, QStringLiteral("Halt"));
        EXPECT_EQ(rt.messages()[1].text, *row.halt);
    } else {
        EXPECT_EQ(rt.messages().size(), 1u);
        EXPECT_EQ(result, row.result);
    }
}

// GoogleTest builds the test names from these strings, so a row's name must be unique and hold
// only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Table, StandardWarnings, ::testing::ValuesIn(warningRows()),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ErrorCheckTest, AWarningThatIsNotOneOfTheProgramsShowsNothing)
{
    // An error is set first so that the silence is due to the ids: 6 and 0 belong to no warning,
    // and give 0 without a box.
    setError(Err::FileNotFound);
    EXPECT_EQ(standardWarning(6, kFile), 0);
    EXPECT_EQ(standardWarning(0), 0);
    EXPECT_TRUE(rt.messages().empty());
}

TEST_F(ErrorCheckTest, AHaltClosesEveryOpenCatalogue)
{
    QTemporaryDir dir;
    CatalogueFile file(dir.filePath(QStringLiteral("cards.lkp")));
    ASSERT_TRUE(file.create());
    ASSERT_TRUE(file.open());
    // Sets up the hook that a halt runs to close open catalogues. It outlives the fixture, so the
    // test takes it out again with setHaltCloseHook(nullptr); otherwise halts in later tests would
    // run it too.
    installStoreHaltHook();
    setError(Err::InvalidRecordDeclaration);
    EXPECT_EQ(haltOf([] { standardWarning(Warning::InvalidFile, kFile); }), QStringLiteral("Invalid File!"));
    setHaltCloseHook(nullptr);
    EXPECT_FALSE(file.isOpen());
}

// ---- checkOpen() on real catalogue files ----

// Another process holding the file's lock, as another running Larkspur would.
class LockHolder
{
public:
    LockHolder(const QString& file, bool shared = false)
    {
        // flock takes the lock, shared with -s or exclusive with -x, and only then runs the
        // command. The word "locked" therefore arrives once the lock is held, and `sleep 30` keeps
        // the command running meanwhile.
        process.start(QStringLiteral("flock"),
            { shared ? QStringLiteral("-s") : QStringLiteral("-x"), file, QStringLiteral("-c"),
                QStringLiteral("echo locked; exec sleep 30") });
        // Waits for that first output, for five seconds at most. The result isn't checked here, so
        // tests assert that the process is running before they rely on the lock.
        process.waitForReadyRead(5000);
    }
    ~LockHolder()
    {
        // kill() doesn't wait for the end, and a QProcess destroyed while its process still runs
        // prints a warning, so the wait comes before the member goes away.
        process.kill();
        process.waitForFinished();
    }
    QProcess process;
};

class CheckOpenTest : public ErrorCheckTest
{
protected:
    QString path(const QString& name = QStringLiteral("cards.lkp")) const { return dir.filePath(name); }

    // Returns void because an ASSERT macro leaves the function it stands in with a plain return.
    // The CatalogueFile is local, so a test opens the file afterwards through an object of its
    // own.
    void makeCatalogue(const QString& file, int cards = 2)
    {
        CatalogueFile catalogue(file);
        ASSERT_TRUE(catalogue.create());
        ASSERT_TRUE(catalogue.open());
        // The header goes in before the cards, so it is the first record of the file.
        catalogue.record = headerRecord(80000, 1);
        ASSERT_TRUE(catalogue.add());
        for (int i = 0; i < cards; ++i) {
            // Starts from an empty record so that nothing of the header or the card before carries
            // over. The names run backwards: with 3 cards, "Card 3", "Card 2" and "Card 1" are
            // added in that order, so a list in name order can't be mistaken for one in order of
            // arrival. buildKeys() comes after the name is set and before the record is added.
            catalogue.record = CardRecord {};
            catalogue.record.cardName = QStringLiteral("Card %1").arg(cards - i);
            buildKeys(catalogue.record);
            ASSERT_TRUE(catalogue.add());
        }
    }
    // Goes to SQLite directly, past CatalogueFile, to damage a catalogue or make a database that
    // isn't one. sqlite3_open() creates a file that doesn't exist. The connection is closed before
    // returning, so it is not in the way when the test opens the file.
    static void rawExec(const QString& file, const char* sql)
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    QTemporaryDir dir;
};

TEST_F(CheckOpenTest, AnExistingCatalogueOpensWithoutAWord)
{
    makeCatalogue(path());
    CatalogueFile file(path());
    // Not wrapped in haltOf(): if checkOpen() halted, the exception would leave the test body and
    // fail it.
    checkOpen(file, 1);
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    EXPECT_EQ(errorCode(), 0);
}

TEST_F(CheckOpenTest, AMissingFileWithCreateIsCreatedEmptyAndOpened)
{
    CatalogueFile file(path(QStringLiteral("new.lkp")));
    checkOpen(file, 1);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(file.recordCount(), 0); // no header record: the commands that make catalogues write it
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    // It is a catalogue: it opens again once closed.
    file.close();
    EXPECT_TRUE(file.open());
}

TEST_F(CheckOpenTest, AFileAlreadyOpenCountsAsOpened)
{
    makeCatalogue(path());
    CatalogueFile file(path());
    ASSERT_TRUE(file.open());
    // The file is open already, so opening again gives an error code, which checkOpen() must
    // accept as success. The read below shows that the file is still usable afterwards.
    checkOpen(file, 1);
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    EXPECT_TRUE(file.get(2));
}

TEST_F(CheckOpenTest, AMissingFileWithoutCreateIsADiskError)
{
    CatalogueFile file(path(QStringLiteral("gone.lkp")));
    // Without a create argument no file is made. The File Access Error box is the one that
    // standardWarning() shows for id 30, where it returns 1 and doesn't halt; here a halt with
    // "Disk Error" follows it.
    EXPECT_EQ(haltOf([&] { checkOpen(file); }), QStringLiteral("Disk Error"));
    ASSERT_EQ(rt.messages().size(), 2u);
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("File Access Error"));
    EXPECT_EQ(rt.messages()[0].text,
        QStringLiteral("File (%1) could not be opened.  Error: File Not Found (2).").arg(path("gone.lkp")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gone.lkp"))));
}

TEST_F(CheckOpenTest, AMissingFileWithAnotherCreateValueIsACreationError)
{
    CatalogueFile file(path(QStringLiteral("gone.lkp")));
    // A create value of 0 is not the same as none: the missing file is reported as a creation
    // error, yet still nothing is created. Only the value 1 is shown to make a file.
    EXPECT_EQ(haltOf([&] { checkOpen(file, 0); }), QStringLiteral("File Creation Error!"));
    ASSERT_GE(rt.messages().size(), 1u);
    EXPECT_EQ(rt.messages()[0].text,
        QStringLiteral("Error: (File Not Found (2)) creating %1.  Press OK to end this application.")
            .arg(path("gone.lkp")));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("gone.lkp"))));
}

TEST_F(CheckOpenTest, DamagedKeysAnsweredNoHalt)
{
    makeCatalogue(path());
    // Without this index the file fails to open with KeysMustBeRebuilt, although its records are
    // untouched.
    rawExec(path(), "DROP INDEX titlekeykey");
    CatalogueFile file(path());
    rt.answerMessage(Button::No, QStringLiteral("Invalid Key"));
    EXPECT_EQ(haltOf([&] { checkOpen(file, 1); }), QStringLiteral("Invalid Key!"));
    EXPECT_EQ(rt.messages()[0].text,
        QStringLiteral("%1 key file is invalid.  Do you want to rebuild the key?").arg(path()));
    EXPECT_FALSE(file.isOpen());
    // The halt alone doesn't prove that the file was left as it was. Opening it once more must
    // fail with the same error, since No means that the keys stay damaged.
    EXPECT_FALSE(file.open()); // not rebuilt
    EXPECT_EQ(errorCode(), Err::KeysMustBeRebuilt);
}

TEST_F(CheckOpenTest, DamagedKeysAnsweredYesAreRebuiltAndTheFileOpened)
{
    makeCatalogue(path(), 3);
    // Two indexes go at once, so a rebuild has more than one to deal with. The one box expected
    // below is the question itself: a rebuild that works says nothing.
    rawExec(path(), "DROP INDEX titlekeykey; DROP INDEX valuekey");
    CatalogueFile file(path());
    rt.answerMessage(Button::Yes, QStringLiteral("Invalid Key"));
    checkOpen(file, 1);
    EXPECT_TRUE(file.isOpen());
    EXPECT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
    QStringList names;
    // Reads through the card name key instead of by record. The cards were added as 3, 2, 1, so
    // the order 1, 2, 3 can only come from a key that works.
    CatalogueFile::View view(file, Key::CardName);
    ASSERT_TRUE(view.open());
    while (view.next())
        names << file.record.cardName;
    EXPECT_EQ(names, QStringList({ "Card 1", "Card 2", "Card 3" }));
}

TEST_F(CheckOpenTest, AForeignDatabaseIsAnInvalidFile)
{
    // A sound SQLite database without the catalogue's tables: SQLite can open it, but it counts as
    // an invalid record declaration, not as damaged keys, so no rebuild is offered.
    rawExec(path(QStringLiteral("other.lkp")), "CREATE TABLE songs (name TEXT)");
    CatalogueFile file(path(QStringLiteral("other.lkp")));
    EXPECT_EQ(haltOf([&] { checkOpen(file, 1); }), QStringLiteral("Invalid File!"));
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Invalid File"));
    EXPECT_TRUE(rt.messages()[0].text.startsWith(
        QStringLiteral("Error: (Invalid Record Declaration (47)) accessing ")));
}

TEST_F(CheckOpenTest, ACatalogueHeldByAnotherProcessIsADiskError)
{
    makeCatalogue(path());
    LockHolder other(path());
    // If flock were not running there would be no lock, and the failure below would point at the
    // wrong cause.
    ASSERT_EQ(other.process.state(), QProcess::Running);
    CatalogueFile file(path());
    EXPECT_EQ(haltOf([&] { checkOpen(file, 1); }), QStringLiteral("Disk Error"));
    ASSERT_EQ(rt.messages().size(), 2u) << rt.transcript().toStdString();
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("File Access Error"));
    // The plain text for code 5 ends after "Access Denied (5)". A lock held by another process
    // adds the reason, so the user knows what to close.
    EXPECT_EQ(rt.messages()[0].text,
        QStringLiteral("File (%1) could not be opened.  Error: Access Denied (5): it is open in another "
                       "Larkspur window.")
            .arg(path()));
    EXPECT_EQ(rt.messages()[1].caption, QStringLiteral("Halt"));
    EXPECT_EQ(rt.messages()[1].text, QStringLiteral("Disk Error"));
}

TEST_F(CheckOpenTest, TheOpenModeGivenIsUsed)
{
    makeCatalogue(path());
    // A shared lock admits other shared locks but no exclusive one, so the open succeeds only if
    // the read-only mode given really reaches the file.
    LockHolder reader(path(), true); // another program reading it
    ASSERT_EQ(reader.process.state(), QProcess::Running);
    CatalogueFile file(path());
    checkOpen(file, 1, OpenMode::ReadOnly);
    EXPECT_TRUE(file.isOpen());
    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
}

// ---- checkOpen()'s other branches, through a stand-in file ----

// Answers each call with the next error code planned for it (0: success).
class FakeFile final : public OpenTarget
{
public:
    // The codes planned for successive calls, used up from the front. A list that has run out
    // gives 0, so a row needs to name only the calls that matter to it.
    std::deque<int> opens;
    std::deque<int> creates;
    std::deque<int> rebuilds;
    QStringList calls;

    QString fullName() const override { return QStringLiteral("/cards/fake.lkp"); }
    bool open(OpenMode mode) override
    {
        calls << (mode == OpenMode::ReadOnly ? QStringLiteral("open read-only") : QStringLiteral("open"));
        const int code = next(opens);
        // FileAlreadyOpen returns true although next() has left its code set, so success and a
        // nonzero code can occur together.
        return code == 0 || code == Err::FileAlreadyOpen;
    }
    bool create() override
    {
        calls << QStringLiteral("create");
        return next(creates) == 0;
    }
    // Only noted: what the next open() answers depends on the planned codes, not on the option
    // sent.
    void send(const QString& option) override { calls << QStringLiteral("send ") + option; }
    bool rebuildKeys() override
    {
        calls << QStringLiteral("rebuild");
        return next(rebuilds) == 0;
    }

private:
    static int next(std::deque<int>& planned)
    {
        // Copies the code before pop_front() removes it. With {2, 90} planned, the first call sets
        // code 2 and the second a driver error; a third would find the list empty and clear the
        // error.
        const int code = planned.empty() ? 0 : planned.front();
        if (!planned.empty())
            planned.pop_front();
        // Code 90 goes through setDriverError() so that a reason stands behind it, as with a real
        // driver failure. Success clears the error, so an earlier code can't be taken for the
        // result of this call.
        if (code == Err::FileSystemError)
            setDriverError(SQLITE_IOERR, QStringLiteral("disk I/O error"));
        else if (code == 0)
            clearError();
        else
            setError(code);
        return code;
    }
};

struct OpenRow
{
    const char* name;
    std::deque<int> opens, creates, rebuilds;
    // Empty and 0 are different cases for checkOpen(): the first stands for a caller who gave no
    // create argument.
    std::optional<quint8> create;
    std::optional<OpenMode> mode;
    Button answer; // to the first box; None: the default
    QStringList calls;
    // Includes the "Halt" box, so a halting row lists at least two captions.
    QStringList captions; // of the boxes shown, in order
    std::optional<QString> halt;
};

std::vector<OpenRow> openRows()
{
    // A locked file (32) gets one "Recover=10" and one more try, and a second 32 ends in a disk
    // error. A missing file (2) is created and opened in the same mode as the first try. An error
    // after the creation, such as 90, is a creation error, whereas 90 on the first open is an
    // access error. A failed rebuild halts before any second open.
    return {
        { "Opens", { 0 }, {}, {}, 1, {}, Button::None, { "open" }, {}, std::nullopt },
        { "ReadOnlyWhenAsked", { 0 }, {}, {}, {}, OpenMode::ReadOnly, Button::None, { "open read-only" }, {},
            std::nullopt },
        { "AlreadyOpen", { 52 }, {}, {}, 1, {}, Button::None, { "open" }, {}, std::nullopt },
        { "LockedThenRecovered", { 32, 0 }, {}, {}, 1, {}, Button::None,
            { "open", "send Recover=10", "open" }, {}, std::nullopt },
        { "LockedTwice", { 32, 32 }, {}, {}, 1, {}, Button::None, { "open", "send Recover=10", "open" },
            { "File Access Error", "Halt" }, QStringLiteral("Disk Error") },
        { "MissingCreatedInTheModeAsked", { 2, 0 }, { 0 }, {}, 1, OpenMode::ReadOnly, Button::None,
            { "open read-only", "create", "open read-only" }, {}, std::nullopt },
        { "CreateFails", { 2 }, { 5 }, {}, 1, {}, Button::None, { "open", "create" },
            { "File Creation Error", "Halt" }, QStringLiteral("File Creation Error!") },
        { "CreatedFileDoesNotOpen", { 2, 90 }, { 0 }, {}, 1, {}, Button::None, { "open", "create", "open" },
            { "File Creation Error", "Halt" }, QStringLiteral("File Creation Error!") },
        { "RebuildFails", { 46 }, {}, { 90 }, 1, {}, Button::Yes, { "open", "rebuild" },
            { "Invalid Key", "Key Rebuild Error", "Halt" }, QStringLiteral("Error Rebuilding Key!") },
        { "RebuiltButStillNotOpen", { 46, 5 }, {}, { 0 }, 1, {}, Button::Yes, { "open", "rebuild", "open" },
            { "Invalid Key", "File Access Error", "Halt" }, QStringLiteral("Disk Error") },
        { "AnyOtherError", { 90 }, {}, {}, 1, {}, Button::None, { "open" }, { "File Access Error", "Halt" },
            QStringLiteral("Disk Error") },
    };
}

class CheckOpenBranches : public ErrorCheckTest, public ::testing::WithParamInterface<OpenRow>
{
};

TEST_P(CheckOpenBranches, TakeTheirSteps)
{
    const OpenRow& row = GetParam();
    FakeFile file;
    file.opens = row.opens;
    file.creates = row.creates;
    file.rebuilds = row.rebuilds;
    if (row.answer != Button::None)
        rt.answerMessage(row.answer);
    // Compares the optionals whole, so a halt that wasn't expected fails just as a missing one or
    // a wrong text does.
    EXPECT_EQ(haltOf([&] { checkOpen(file, row.create, row.mode); }), row.halt);
    EXPECT_EQ(file.calls, row.calls);
    QStringList captions;
    for (const RuntimeCall& box : rt.messages())
        captions << box.caption;
    EXPECT_EQ(captions, row.captions) << rt.transcript().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Steps, CheckOpenBranches, ::testing::ValuesIn(openRows()),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
