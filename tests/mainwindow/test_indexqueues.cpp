// The index queues and the entry list: the order and text of the lines under
// either sort, the purging catalogue scan (one transaction, all or nothing),
// a damaged catalogue listed as far as it can be read, the display of the
// selected card, the letter jump, the tab change, a line clicked and the sort
// toggle.

#include "support/listfixture.h"

#include "catalogue/backup.h"
#include "mainwindow/lists.h"
#include "runtime/faultvfs.h"
#include "runtime/formats.h"

#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

QString example(const Session& s)
{
    return s.path(QStringLiteral("Example.lkp"));
}

// ---- The order and the text of the lines ----

struct OrderCase
{
    const char* name;
    std::vector<CardRecord> cards;
    bool byBrand;
    QStringList expected;
};

TEST(ListLines, FollowTheKeyInByteOrder)
{
    const std::vector<OrderCase> cases = {
        { "upper case before lower case", { card("apple"), card("Zebra") }, false,
            { "Zebra ()", "apple ()" } },
        { "digits and blanks before letters", { card("Bat"), card("1987 Set"), card(" Lead") }, false,
            { " Lead ()", "1987 Set ()", "Bat ()" } },
        { "a blank brand lists as the title with empty brackets", { card("Solo"), card("Ace", "Acme") },
            false, { "Ace (Acme)", "Solo ()" } },
        { "a blank brand is a blank top line by brand",
            { card("Solo"), card("Ace", "Zeta"), card("Bat", "Acme") }, true,
            { "", "Acme (Bat)", "Zeta (Ace)" } },
        { "the brand key orders by brand, then title",
            { card("Zed", "Acme"), card("Ace", "Bolt"), card("Ace", "Acme") }, true,
            { "Acme (Ace)", "Acme (Zed)", "Bolt (Ace)" } },
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, c.cards);
        if (c.byBrand)
            tickSortByBrand(s, true);
        EXPECT_EQ(lines(s), c.expected);
        EXPECT_EQ(s.view.line, 1);
        EXPECT_EQ(s.view.text(Control::TotalEntries), QString::number(c.cards.size()));
    }
}

// ---- The purging scan ----

TEST(CatalogueScan, RemovesDeadAndNamelessRecordsAndListsTheRest)
{
    Session s;
    CardRecord blank = card("", "Acme", "Rookies"); // a card whose name was cleared and saved
    startWith(s, { card("Ace"), deadCard("Old Ace"), blank, card("Bat"), deadCard("Gone") });

    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()" }));
    EXPECT_EQ(s.w->state.totalEntries, 2);
    // The nameless card's category and brand never reach the lists.
    EXPECT_EQ(tabs(s), QStringList { "ALL" });
    EXPECT_TRUE(s.view.choices[Control::Brand].isEmpty());
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();

    s.file.close();
    const auto records = recordsIn(example(s));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].position, 1); // the header record stays
    EXPECT_EQ(records[1].record.cardName, "Ace");
    EXPECT_EQ(records[2].record.cardName, "Bat");
}

// Any read, write or sync of the scan that fails leaves the file as it was,
// or the purge is complete: never half of it. The list is not lost either.
TEST(CatalogueScan, PurgeIsAllOrNothingWhateverStepFails)
{
    const std::vector<CardRecord> cards
        = { card("Ace"), deadCard("Old Ace"), card("Bat"), deadCard("Old Bat"), card(""), card("Cap") };
    const QStringList whole = { "", "Ace", "Old Ace", "Bat", "Old Bat", "", "Cap" };
    const QStringList purged = { "", "Ace", "Bat", "Cap" };

    // Made once and copied for each run: making it costs a synced transaction per card.
    QTemporaryDir made;
    const QString name = QStringLiteral("Example.lkp");
    makeCatalogue(made.filePath(name), cards);

    for (faults::Op op : { faults::Op::Write, faults::Op::Sync, faults::Op::Read }) {
        int steps = 0;
        int rolledBack = 0;
        {
            Session s;
            ASSERT_TRUE(QFile::copy(made.filePath(name), example(s)));
            faults::reset();
            s.start();
            steps = faults::count(op);
            faults::reset();
            s.file.close();
            ASSERT_EQ(cardNamesIn(example(s)), purged);
        }
        ASSERT_GT(steps, 0);
        for (int n = 1; n <= steps; ++n) {
            SCOPED_TRACE(testing::Message() << "op " << int(op) << " fails at " << n << " of " << steps);
            Session s;
            ASSERT_TRUE(QFile::copy(made.filePath(name), example(s)));
            const QByteArray before = bytesOf(example(s));
            faults::reset();
            faults::failAt(op, n);
            s.start();
            faults::reset();
            if (op != faults::Op::Read) {
                EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
            }
            const bool listed = s.file.isOpen();
            s.file.close();
            const QStringList after = cardNamesIn(example(s));
            EXPECT_TRUE(after == whole || after == purged) << after.join(u'|').toStdString();
            if (after == whole) {
                EXPECT_EQ(bytesOf(example(s)), before);
                ++rolledBack;
            }
            if (op != faults::Op::Read && listed) {
                EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()" }));
            }
        }
        EXPECT_GT(rolledBack, 0) << "no failure of op " << int(op) << " kept the file as it was";
    }
}

// Positions are 32-bit: cards far beyond 32767 are listed and reached.
TEST(CatalogueScan, ListsAndReachesCardsBeyondPosition32767)
{
    Session s;
    const QString path = example(s);
    makeCatalogue(path, { card("Ace") });
    {
        CatalogueFile f(path);
        ASSERT_TRUE(f.open());
        ASSERT_EQ(sqlite3_exec(f.handle(), "UPDATE cards SET position = 40000 WHERE position = 2", nullptr,
                      nullptr, nullptr),
            SQLITE_OK);
        for (const char* title : { "Bat", "Cap", "Dot" }) {
            f.record = card(QString::fromLatin1(title));
            ASSERT_TRUE(f.add());
        }
        ASSERT_EQ(f.position(), 40003);
    }
    s.start();
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()", "Dot ()" }));
    clickLine(s, 4);
    EXPECT_EQ(s.w->state.currentPointer, 40003);
    ASSERT_TRUE(s.view.shown.has_value());
    EXPECT_EQ(s.view.shown->cardName, "Dot");
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

// ---- A damaged catalogue ----

// Cards "Card 001", "Card 002", ... in record order, each tenth of them marked
// deleted: a scan that read the whole file would purge those.
std::vector<CardRecord> numberedCardsWithDeadOnes(int count)
{
    std::vector<CardRecord> cards;
    for (int n = 1; n <= count; ++n) {
        const QString name = QStringLiteral("Card %1").arg(n, 3, 10, QLatin1Char('0'));
        cards.push_back(n % 10 == 0 ? deadCard(name, {}, QStringLiteral("Set %1").arg(n / 100))
                                    : card(name, {}, QStringLiteral("Set %1").arg(n / 100)));
    }
    return cards;
}

// The lines a scan lists when it reads the first `records` records of such a
// file (its header record among them).
QStringList linesOfTheFirst(int records)
{
    QStringList listed;
    for (int n = 1; n < records; ++n)
        if (n % 10 != 0)
            listed << QStringLiteral("Card %1 ()").arg(n, 3, 10, QLatin1Char('0'));
    return listed;
}

// A catalogue whose card table lost a page in the middle (a bad disk sector)
// is listed as far as it could be read, and the status bar names the file and
// why. Nothing is purged or written: not by the open's scan, whether it ran
// beside the splash or in the window, nor by the sort toggle's purge after it.
TEST(CatalogueScan, DamagedCatalogueListsWhatCouldBeReadTellsWhyAndWritesNothing)
{
    struct OpenCase
    {
        const char* name;
        bool whileTheSplashShows; // the current catalogue of the settings, else the first start's
    };
    const OpenCase cases[] = { { "opened at the first start", false }, { "loaded beside the splash", true } };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir backups;
        setBackupFolder(backups.path());
        Session s;
        const QString path = example(s);
        makeCatalogue(path, numberedCardsWithDeadOnes(320));
        const int read = damageCardsMidway(path);
        ASSERT_GT(read, 20);
        ASSERT_LT(read, 300);
        const QByteArray before = bytesOf(path);
        if (c.whileTheSplashShows) {
            ASSERT_TRUE(writeCurrentFile(s.settings, path));
        }
        const QString told = QStringLiteral(
            "Could not read all of %1: database disk image is malformed (11). The cards listed may not "
            "be all the catalogue holds.")
                                 .arg(path);

        s.start();
        EXPECT_TRUE(s.file.isOpen());
        const QStringList readable = linesOfTheFirst(read);
        EXPECT_EQ(lines(s), readable);
        EXPECT_EQ(s.view.text(Control::TotalEntries), QString::number(readable.size()));
        EXPECT_EQ(s.view.status.toStdString(), told.toStdString());
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        EXPECT_EQ(bytesOf(path), before) << "the open wrote to the file";

        tickSortByBrand(s, true);
        EXPECT_EQ(lines(s).size(), readable.size());
        EXPECT_EQ(s.view.status.toStdString(), told.toStdString());
        EXPECT_EQ(bytesOf(path), before) << "the sort toggle wrote to the file";
        tickSortByBrand(s, false);
        EXPECT_EQ(lines(s), readable);

        s.file.close();
        EXPECT_EQ(bytesOf(path), before);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
        EXPECT_TRUE(backupsOf(path, backups.path()).isEmpty()) << "a purge was begun";
        setBackupFolder({});
    }
}

// ---- Display ----

TEST(DisplaySelection, EmptyCatalogueShowsNothingAndCountsNone)
{
    Session s;
    startWith(s, {});
    EXPECT_TRUE(lines(s).isEmpty());
    EXPECT_EQ(s.view.text(Control::TotalEntries), "0");
    EXPECT_EQ(s.w->state.currentPointer, 0);
    ASSERT_TRUE(s.view.shown.has_value());
    EXPECT_EQ(*s.view.shown, CardRecord());
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

TEST(DisplaySelection, ShowsTheSelectedCardWithItsKeyLetterAndPicture)
{
    Session s;
    CardRecord pictured = card("Peach", "Acme", "Rookies");
    pictured.pictureFile = QStringLiteral("/pictures/peach.jpg");
    startWith(s, { card("apple"), pictured, card("Banana") });
    EXPECT_EQ(lines(s), QStringList({ "Banana ()", "Peach (Acme)", "apple ()" }));
    EXPECT_TRUE(s.view.picture.isEmpty()); // "noimage.gif" for a card without a picture

    clickLine(s, 2);
    const MainState& st = s.w->state;
    EXPECT_EQ(st.currentPointer, 3);
    EXPECT_EQ(st.currentSortKey, "Peach (Acme)");
    EXPECT_EQ(st.currentRecord, s.file.record);
    EXPECT_EQ(s.view.shown->cardName, "Peach");
    EXPECT_EQ(st.letter, 'P' - 64);
    EXPECT_EQ(s.view.letter, 'P' - 64);
    EXPECT_FALSE(st.recordChanged);
    EXPECT_FALSE(s.view.isEnabled(Control::Save));
    EXPECT_FALSE(s.view.isEnabled(Control::CardSave));
    EXPECT_EQ(s.view.picture, "/pictures/peach.jpg");
    EXPECT_LE(st.iWidth, 80);
    EXPECT_LE(st.iHeight, 100);

    // A lower-case key selects the radio of its upper-case letter.
    clickLine(s, 3);
    EXPECT_EQ(s.view.letter, 1);
    EXPECT_TRUE(s.view.picture.isEmpty());
}

TEST(DisplaySelection, RecordThatCannotBeReadIsReported)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    s.rt.clearLog();
    // The card is gone from the file behind the window's back.
    ASSERT_EQ(
        sqlite3_exec(s.file.handle(), "DELETE FROM cards WHERE position = 3", nullptr, nullptr, nullptr),
        SQLITE_OK);
    clickLine(s, 2);
    ASSERT_EQ(s.rt.messages().size(), 1u) << s.rt.transcript().toStdString();
    EXPECT_EQ(s.rt.messages()[0].caption, "Can't Select Larkspur");
    EXPECT_EQ(s.rt.messages()[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(s.rt.messages()[0].text.startsWith(QString(10, u' ')));
}

TEST(SelectCurrentEntry, SelectsTheLineOfTheRecordThenOfTheKeyOrLeavesTheSelection)
{
    Session s;
    // Two copies of one card share their key: the record number tells them apart.
    startWith(s, { card("Ace"), card("Bat"), card("Bat"), card("Cap") });
    MainState& st = s.w->state;
    const qint32 secondCopy = s.w->state.allQueue.at(3).pointer;
    st.currentPointer = secondCopy;
    st.currentSortKey = QStringLiteral("Bat ()");
    selectCurrentEntry(*s.w);
    EXPECT_EQ(s.view.line, 3);
    // The line clicked during an automatic save wins over the card displayed.
    st.clickedPosition = s.w->state.allQueue.at(1).pointer;
    selectCurrentEntry(*s.w);
    EXPECT_EQ(s.view.line, 1);
    st.clickedPosition = 0;

    // A record no line holds: the key decides, the first line with it.
    st.currentPointer = 0;
    selectCurrentEntry(*s.w);
    EXPECT_EQ(s.view.line, 2);
    st.currentSortKey = QStringLiteral("Cap ()");
    selectCurrentEntry(*s.w);
    EXPECT_EQ(s.view.line, 4);
    st.currentSortKey = QStringLiteral("Missing ()");
    selectCurrentEntry(*s.w);
    EXPECT_EQ(s.view.line, 4);
    // The key of a line just clicked wins, and becomes the current one.
    st.newSortKey = QStringLiteral("Bat ()");
    selectCurrentEntry(*s.w);
    EXPECT_EQ(s.view.line, 2);
    EXPECT_EQ(st.currentSortKey, "Bat ()");
}

// ---- The letter jump ----

struct LetterCase
{
    char letter;
    QString selected;
};

TEST(LetterJump, SelectsTheFirstLineAtOrAfterTheLetter)
{
    {
        SCOPED_TRACE("Apple, Banana, Peach");
        Session s;
        startWith(s, { card("Peach"), card("Apple"), card("Banana") });
        for (const LetterCase& c : std::vector<LetterCase> {
                 { 'M', "Peach ()" }, { 'Z', "Peach ()" }, { 'A', "Apple ()" }, { 'B', "Banana ()" } }) {
            SCOPED_TRACE(c.letter);
            chooseLetter(s, c.letter);
            EXPECT_EQ(selectedText(s), c.selected);
            EXPECT_EQ(s.view.shown->cardName + QStringLiteral(" ()"), c.selected);
        }
    }
    {
        // Digits and blanks never qualify; a character after Z always does, and a
        // lower-case letter counts as its upper-case one.
        SCOPED_TRACE("blank, digit, bracket and lower case");
        Session s;
        startWith(s, { card(" Lead"), card("1987 Set"), card("Peach"), card("[Promo]"), card("apple") });
        ASSERT_EQ(lines(s), QStringList({ " Lead ()", "1987 Set ()", "Peach ()", "[Promo] ()", "apple ()" }));
        for (const LetterCase& c :
            std::vector<LetterCase> { { 'A', "Peach ()" }, { 'Q', "[Promo] ()" }, { 'Z', "[Promo] ()" } }) {
            SCOPED_TRACE(c.letter);
            chooseLetter(s, c.letter);
            EXPECT_EQ(selectedText(s), c.selected);
        }
    }
}

// ---- Tab change ----

TEST(TabChange, CategoryTabListsItsCardsAndAllListsEveryCard)
{
    Session s;
    startWith(s,
        { card("Ace", "", "Rookies"), card("Bat", "", "Inserts"), card("Cap", "", "Rookies"), card("Dot") });
    ASSERT_EQ(tabs(s), QStringList({ "ALL", "Inserts", "Rookies" }));

    clickTabNamed(s, QStringLiteral("Rookies"));
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Cap ()" }));
    EXPECT_EQ(s.w->state.currentTab, 3);
    EXPECT_EQ(s.w->state.currentText, "Rookies");
    EXPECT_EQ(s.view.line, 1);
    EXPECT_EQ(s.view.shown->cardName, "Ace");
    EXPECT_EQ(s.view.text(Control::TotalEntries), "4"); // the whole catalogue

    clickTab(s, 1);
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()", "Dot ()" }));
    EXPECT_EQ(s.w->state.currentText, "ALL");
    EXPECT_EQ(s.w->state.currentTab, 1);
}

TEST(TabChange, SameTabAgainChangesNothing)
{
    Session s;
    startWith(s, { card("Ace", "", "Rookies"), card("Bat") });
    clickTab(s, 2);
    clickLine(s, 1);
    s.view.log.clear();
    s.view.send({ Control::Sheet, EventKind::NewSelection, 2, {} });
    EXPECT_TRUE(s.view.log.isEmpty()) << s.view.log.join(u'\n').toStdString();
}

// A card moved to another category leaves its old tab in place, empty, until
// the tab is selected: then the tab goes and the list is back under "ALL".
TEST(TabChange, EmptiedCategoryTabIsRemovedOnSelection)
{
    Session s;
    startWith(s, { card("Ace", "", "Inserts"), card("Bat", "", "Rookies"), card("Cap", "", "Trades") });
    ASSERT_EQ(tabs(s), QStringList({ "ALL", "Inserts", "Rookies", "Trades" }));
    // The only Inserts card moves to Rookies.
    clickLine(s, 1);
    s.view.send({ Control::Category, EventKind::Selected, 0, {} });
    s.view.send({ Control::Category, EventKind::Edited, 0, QStringLiteral("Rookies") });
    s.view.choose(Control::Save);
    s.rt.drainEvents();
    ASSERT_EQ(tabs(s), QStringList({ "ALL", "Inserts", "Rookies", "Trades" }));

    clickTabNamed(s, QStringLiteral("Inserts"));

    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Rookies", "Trades" }));
    EXPECT_EQ(s.view.tab, 1);
    EXPECT_EQ(s.w->state.currentTab, 1);
    EXPECT_EQ(s.w->state.currentText, "ALL");
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()" }));
    EXPECT_EQ(s.view.choices[Control::Category], QStringList({ "Rookies", "Trades" }));
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    EXPECT_EQ(s.rt.pendingEvents(), 0);
    // The tabs after the removed one show the categories that follow.
    clickTabNamed(s, QStringLiteral("Trades"));
    EXPECT_EQ(lines(s), QStringList({ "Cap ()" }));
}

// ---- The sort toggle ----

// A changed card is saved first, as a click on another line saves it.
TEST(SortToggle, RebuildsTheListInTheOtherOrderAfterSavingTheEdits)
{
    Session s;
    startWith(s, { card("Zed", "Acme", "Rookies"), card("Ace", "Bolt", "Rookies"), card("Mid", "Cobb") });
    clickLine(s, 2);
    s.view.send({ Control::CardName, EventKind::Edited, 0, QStringLiteral("Typed then toggled") });

    tickSortByBrand(s, true);
    EXPECT_EQ(lines(s), QStringList({ "Acme (Zed)", "Bolt (Ace)", "Cobb (Typed then toggled)" }));
    EXPECT_EQ(s.view.line, 1);
    EXPECT_EQ(s.file.record.cardName, "Zed"); // the first line, read afresh
    EXPECT_EQ(s.w->state.currentSortKey, "Acme (Zed)");
    EXPECT_EQ(s.view.letter, 1);
    EXPECT_TRUE(s.view.checked[Control::ListByBrand]);

    // Under a category tab the tab's lines follow the order too.
    clickTabNamed(s, QStringLiteral("Rookies"));
    EXPECT_EQ(lines(s), QStringList({ "Acme (Zed)", "Bolt (Ace)" }));
    tickSortByBrand(s, false);
    EXPECT_EQ(lines(s), QStringList({ "Ace (Bolt)", "Zed (Acme)" }));
    EXPECT_EQ(s.w->state.currentText, "Rookies");
    EXPECT_EQ(s.w->state.currentTab, 2);
    EXPECT_FALSE(s.w->state.recordChanged);

    EXPECT_EQ(s.w->state.undoQueue.count(), 1);
    s.file.close();
    int saved = 0;
    for (const StoredRecord& r : recordsIn(example(s)))
        saved += r.record.cardName == "Typed then toggled" && r.record.deleted == 0;
    EXPECT_EQ(saved, 1);
}

// A card whose name the collector cleared and saved leaves the list at the
// next load. Its versions stay in the file while the undo list of this run
// names them (undo must find them); the first load of a later run removes them.
TEST(CatalogueScan, CardSavedWithoutANameLeavesTheListThenTheFile)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    clickLine(s, 2);
    s.view.send({ Control::CardName, EventKind::Selected, 0, {} });
    s.view.send({ Control::CardName, EventKind::Edited, 0, QString() });
    s.view.choose(Control::Save);
    s.rt.drainEvents();

    s.view.choose(Control::JustCardNameReport); // a report, then the reload
    EXPECT_EQ(lines(s), QStringList { "Ace ()" });
    EXPECT_EQ(s.view.text(Control::TotalEntries), "1");
    s.file.close();
    EXPECT_EQ(cardNamesIn(example(s)), QStringList({ "", "Ace", "Bat", "" }));

    Session next;
    ASSERT_TRUE(QFile::copy(example(s), example(next)));
    next.start();
    EXPECT_EQ(lines(next), QStringList { "Ace ()" });
    next.file.close();
    EXPECT_EQ(cardNamesIn(example(next)), QStringList({ "", "Ace" }));
}

TEST(SortToggle, PurgesANamelessCardLikeAnOpen)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    // Another version of Bat, its name cleared, as a save leaves it in the file.
    s.file.record = card("");
    ASSERT_TRUE(s.file.add());
    tickSortByBrand(s, true);
    s.file.close();
    EXPECT_EQ(cardNamesIn(example(s)), QStringList({ "", "Ace", "Bat" }));
}

// The toggle sorts what the window lists and reads no record: copies of one
// key list in record order, as a scan of the file lists them, also after an
// undo put one back at the end of its key.
TEST(SortToggle, CopiesOfOneKeyListInRecordOrderAsAScanListsThem)
{
    Session s;
    startWith(s, { card("Bat", "Acme"), card("Bat", "Acme"), card("Ace", "Bolt") });
    const auto positions = [&s] {
        std::vector<qint32> listed;
        for (const IndexRow& row : activeQueue(*s.w).rows())
            listed.push_back(row.pointer);
        return listed;
    };
    ASSERT_EQ(positions(), (std::vector<qint32> { 4, 2, 3 }));
    clickLine(s, 2);
    s.view.choose(Control::Delete);
    s.rt.drainEvents();
    s.view.choose(Control::Undo);
    s.rt.drainEvents();
    EXPECT_EQ(positions(), (std::vector<qint32> { 4, 3, 2 })); // undo lists it after its equals

    tickSortByBrand(s, true);
    EXPECT_EQ(lines(s), QStringList({ "Acme (Bat)", "Acme (Bat)", "Bolt (Ace)" }));
    EXPECT_EQ(positions(), (std::vector<qint32> { 2, 3, 4 }));
    tickSortByBrand(s, false);
    EXPECT_EQ(positions(), (std::vector<qint32> { 4, 2, 3 }));
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

// What the toggle removes from the file it finds from the deleted mark's key
// and from the cards the window knows to have no name; it backs the file up
// first, as the scan of an open does.
TEST(SortToggle, RemovesWhatAScanWouldAfterABackup)
{
    QTemporaryDir backups;
    setBackupFolder(backups.path());
    Session s;
    startWith(s, { card("Ace"), card("Bat"), card("Cap") });
    // Records marked deleted that no undo entry names (another version of
    // Bat, say, as the file holds it after the undo list was let go).
    for (const char* title : { "Old Bat", "Gone" }) {
        s.file.record = deadCard(QString::fromLatin1(title));
        ASSERT_TRUE(s.file.add());
    }
    // Cap saved without a name: it leaves the list at the toggle, and the file
    // keeps it while the undo list names it.
    clickLine(s, 3);
    s.view.send({ Control::CardName, EventKind::Selected, 0, {} });
    s.view.send({ Control::CardName, EventKind::Edited, 0, QString() });
    s.view.choose(Control::Save);
    s.rt.drainEvents();
    ASSERT_EQ(lines(s).size(), 3);

    tickSortByBrand(s, true);
    EXPECT_EQ(lines(s), QStringList({ "", "" }));
    EXPECT_EQ(s.view.text(Control::TotalEntries), "2");
    tickSortByBrand(s, false);
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()" }));
    EXPECT_EQ(backupsOf(example(s), backups.path()).size(), 1); // the second toggle had nothing to remove
    s.file.close();
    EXPECT_EQ(cardNamesIn(example(s)),
        QStringList({ "", "Ace", "Bat", "Cap", "" })); // Cap's versions: undo names them
    setBackupFolder({});
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

// ---- A line clicked ----

TEST(LineSelected, ShowsTheClickedCardWithoutSavingAnUnchangedOne)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat") });
    clickLine(s, 2);
    EXPECT_EQ(s.view.shown->cardName, "Bat");
    EXPECT_TRUE(s.w->state.newSortKey.isEmpty());
    s.file.close();
    EXPECT_EQ(recordsIn(example(s)).size(), 3u);
}

// Typing into a card and clicking another line saves the card typed into,
// then shows the line clicked, even when the save moved the saved card.
TEST(LineSelected, ChangedCardIsSavedThenTheClickedLineShown)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat"), card("Cap") });
    s.view.send({ Control::CardName, EventKind::Selected, 0, {} });
    s.view.send({ Control::CardName, EventKind::Edited, 0, QStringLiteral("Zulu") });
    s.w->state.recordChanged = true; // entering the field marks it

    clickLine(s, 3); // "Cap ()"

    EXPECT_EQ(lines(s), QStringList({ "Bat ()", "Cap ()", "Zulu ()" }));
    EXPECT_EQ(selectedText(s), "Cap ()");
    EXPECT_EQ(s.view.shown->cardName, "Cap");
    EXPECT_FALSE(s.w->state.recordChanged);
    EXPECT_TRUE(s.w->state.newSortKey.isEmpty());
    ASSERT_EQ(s.w->state.undoQueue.count(), 1);
    EXPECT_EQ(s.w->state.undoQueue.at(1).action, UndoAction::Save);
    s.file.close();
    EXPECT_EQ(cardNamesIn(example(s)), QStringList({ "", "Ace", "Bat", "Cap", "Zulu" }));
}

// ---- Copies of one card ----

namespace copies {

    // The collector enters the field, types, and leaves the rest to the window.
    void typeInto(Session& s, Control entry, const QString& text)
    {
        s.view.send({ entry, EventKind::Selected, 0, {} });
        s.view.send({ entry, EventKind::Edited, 0, text });
    }

    qint32 selectedPosition(Session& s)
    {
        return activeQueue(*s.w).at(s.view.line).pointer;
    }

} // namespace copies

// Two copies share the key "Bat ()": what is selected and shown after a save or
// a click is the copy saved or clicked, told apart by record number.
TEST(Copies, SavedOrClickedCopyIsTheOneSelectedAndShown)
{
    struct Case
    {
        const char* name;
        int edited; // the line typed into
        bool clickAway; // true: the line after it is clicked; false: Save
    };
    for (const Case c :
        { Case { "Save of the second copy", 3, false }, Case { "Save of the first copy", 2, false },
            Case { "click on the second copy after editing the first", 2, true } }) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Ace"), card("Bat"), card("Bat"), card("Cap") });
        clickLine(s, c.edited);
        const qint32 clicked = activeQueue(*s.w).at(c.edited + 1).pointer;
        copies::typeInto(s, Control::Location, QStringLiteral("Shelf 9"));
        if (c.clickAway)
            clickLine(s, c.edited + 1);
        else
            s.view.choose(Control::Save);
        s.rt.drainEvents();

        ASSERT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Bat ()", "Cap ()" }));
        ASSERT_TRUE(s.view.shown.has_value());
        EXPECT_EQ(copies::selectedPosition(s), s.w->state.currentPointer);
        if (c.clickAway) {
            EXPECT_EQ(s.w->state.currentPointer, clicked);
            EXPECT_EQ(clip(s.view.shown->location), "");
        } else {
            EXPECT_EQ(s.w->state.currentPointer, s.w->state.undoQueue.at(1).pointer); // the new version
            EXPECT_EQ(clip(s.view.shown->location), "Shelf 9");
        }
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    }
}

// Undo brings back the copy it took away, not the first line of its key.
TEST(Copies, UndoOfASaveOrDeleteSelectsTheCopyItBringsBack)
{
    for (const bool deleting : { false, true }) {
        SCOPED_TRACE(deleting ? "Delete" : "Save");
        Session s;
        startWith(s, { card("Bat"), card("Bat") });
        clickLine(s, 2);
        const qint32 second = s.w->state.currentPointer;
        if (deleting) {
            s.view.choose(Control::Delete);
        } else {
            copies::typeInto(s, Control::Location, QStringLiteral("Shelf 9"));
            s.view.choose(Control::Save);
        }
        s.rt.drainEvents();
        s.view.choose(Control::Undo);
        s.rt.drainEvents();
        EXPECT_EQ(s.w->state.currentPointer, second);
        EXPECT_EQ(copies::selectedPosition(s), second);
    }
}

} // namespace
