// Categories and brands: one tab per distinct category after "ALL" in byte
// order, the combo boxes' lists, and the routines that keep them in step as
// cards come and go, also while a find tab stands after the category tabs.

#include "support/listfixture.h"

#include "mainwindow/lists.h"
#include "runtime/formats.h"

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// The expected tabs include "ALL", while the category combo box and the category queue leave it
// out, so those two are checked against tabs.mid(1) and the size less one. The first row thus
// expects four tabs, three combo entries and a queue count of 3.
struct ListsCase
{
    const char* name;
    std::vector<CardRecord> cards;
    QStringList tabs;
    QStringList brands;
};

TEST(CategoryLists, OneTabPerDistinctCategoryInByteOrder)
{
    const std::vector<ListsCase> cases = {
        { "case makes distinct values",
            { card("Ace", "", "Rookies"), card("Bat", "", "Inserts"), card("Cap", "", "rookies") },
            { "ALL", "Inserts", "Rookies", "rookies" }, {} },
        { "each value once",
            { card("Ace", "Acme", "Rookies"), card("Bat", "Acme", "Rookies"),
                card("Cap", "Bolt", "Rookies") },
            { "ALL", "Rookies" }, { "Acme", "Bolt" } },
        { "blank values never listed", { card("Ace"), card("Bat", "", ""), card("Cap", "Acme") }, { "ALL" },
            { "Acme" } },
        { "an ampersand is kept as it is", { card("Ace", "R&B", "R&D") }, { "ALL", "R&D" }, { "R&B" } },
    };
    for (const ListsCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, c.cards);
        EXPECT_EQ(tabs(s), c.tabs);
        EXPECT_EQ(s.view.choices[Control::Category], c.tabs.mid(1));
        EXPECT_EQ(s.view.choices[Control::Brand], c.brands);
        EXPECT_EQ(s.w->state.categoryQueue.count(), c.tabs.size() - 1);
        EXPECT_EQ(s.w->state.brandQueue.count(), c.brands.size());
    }
}

TEST(CategoryLists, BlankCategoryCardsAppearOnlyUnderAll)
{
    Session s;
    startWith(s, { card("Ace"), card("Bat", "", "Rookies") });
    // A line is the card's name with its brand in parentheses, so a card without a brand ends in
    // "()". Ace has no tab of its own and must still be reachable here.
    EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()" }));
    clickTabNamed(s, QStringLiteral("Rookies"));
    EXPECT_EQ(lines(s), QStringList { "Bat ()" });
}

// A reload takes the old tabs down before it makes the new ones.
TEST(CategoryLists, ReloadRebuildsTheTabsFromTheFile)
{
    Session s;
    startWith(s, { card("Ace", "", "Rookies"), card("Bat", "", "Inserts") });
    // "Rookies" is tab 3 at this point, after "ALL" and "Inserts", so finding tab 1 at the end
    // shows that the reload reset the selection.
    clickTabNamed(s, QStringLiteral("Rookies"));
    s.file.record = card("Cap", "Cobb", "Autographs");
    // Adding through the file and not through the window leaves the tabs and combo boxes unaware
    // of the card until the reload reads it.
    ASSERT_TRUE(s.file.add());
    s.view.choose(Control::JustCardNameReport); // a report, then the reload
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Autographs", "Inserts", "Rookies" }));
    EXPECT_EQ(s.view.choices[Control::Brand], QStringList { "Cobb" });
    EXPECT_EQ(s.view.tab, 1);
    EXPECT_EQ(s.w->state.currentTab, 1);
}

struct InsertCase
{
    const char* name;
    QString category;
    QStringList tabs;
};

TEST(InsertCategory, NewCategoryTakesItsSortedPlaceAndAKnownOneNothing)
{
    const std::vector<InsertCase> cases = {
        { "before the others", "Autographs", { "ALL", "Autographs", "Inserts", "Rookies" } },
        { "between", "Parallels", { "ALL", "Inserts", "Parallels", "Rookies" } },
        { "after, by byte order", "inserts", { "ALL", "Inserts", "Rookies", "inserts" } },
        { "already listed", "Rookies", { "ALL", "Inserts", "Rookies" } },
        { "blank", "", { "ALL", "Inserts", "Rookies" } },
    };
    for (const InsertCase& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        startWith(s, { card("Ace", "", "Rookies"), card("Bat", "", "Inserts") });
        // insertCategory is given no category: it works from the record buffer, which is therefore
        // filled first. In byte order capitals precede small letters, so "inserts" goes behind
        // "Rookies" and counts as a different value from "Inserts".
        s.file.record.category = c.category;
        insertCategory(*s.w);
        EXPECT_EQ(tabs(s), c.tabs);
        EXPECT_EQ(s.view.choices[Control::Category], c.tabs.mid(1));
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    }
}

// The collector types into a field of the displayed card and saves it.
void typeAndSave(Session& s, Control entry, const QString& text)
{
    // Entering a field marks the card as changed and enables Save. An accept that meets its
    // control disabled is ignored, so this event has to come before the choice of Save.
    s.view.send({ entry, EventKind::Selected, 0, {} });
    s.view.send({ entry, EventKind::Edited, 0, text });
    s.view.choose(Control::Save);
    // Whatever the save has posted is run here, so that callers check the settled state.
    s.rt.drainEvents();
}

TEST(InsertCategory, SavedNewCategoryBeforeTheSelectedTabTakesTheSelectionAlong)
{
    Session s;
    startWith(s, { card("Ace", "", "Inserts"), card("Bat", "", "Inserts"), card("Cap", "", "Rookies") });
    clickTabNamed(s, QStringLiteral("Inserts"));
    typeAndSave(s, Control::Category, QStringLiteral("Autographs"));

    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Autographs", "Inserts", "Rookies" }));
    // The saved card is Ace, the first one under "Inserts". Its new tab takes position 2 and
    // pushes "Inserts" from 2 to 3. The selection follows the caption; a number left at 2 would
    // now mean "Autographs". Bat still has the old category, which keeps that tab in place.
    EXPECT_EQ(s.view.tab, 3);
    EXPECT_EQ(s.w->state.currentTab, 3);
    EXPECT_EQ(s.w->state.currentText, "Inserts");
    EXPECT_EQ(lines(s), QStringList { "Bat ()" });
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    clickTabNamed(s, QStringLiteral("Autographs"));
    EXPECT_EQ(lines(s), QStringList { "Ace ()" });
}

TEST(InsertBrand, BrandTypedIntoTheComboIsOfferedRightAfterTheSave)
{
    Session s;
    startWith(s, { card("Ace", "Bolt") });
    typeAndSave(s, Control::Brand, QStringLiteral("Acme"));
    // "Bolt" stays on offer although its one card has just become "Acme": the save adds the new
    // brand and leaves the old one listed.
    EXPECT_EQ(s.view.choices[Control::Brand], QStringList({ "Acme", "Bolt" }));
    EXPECT_EQ(lines(s), QStringList { "Ace (Acme)" });
}

TEST(InsertBrand, NewBrandIsOfferedAtOnce)
{
    Session s;
    startWith(s, { card("Ace", "Bolt") });
    // In turn these go before "Bolt", are already listed, are blank, and go after it because case
    // counts. One brand plus two insertions gives the three expected.
    for (const char* brand : { "Acme", "Bolt", "", "bolt" }) {
        s.file.record.brand = QString::fromLatin1(brand);
        insertBrand(*s.w);
    }
    EXPECT_EQ(s.view.choices[Control::Brand], QStringList({ "Acme", "Bolt", "bolt" }));
}

// While a find tab exists it stays after the category tabs: a new category
// tab goes before it, and the selection stays on it.
TEST(InsertCategory, FindTabStaysLastAndSelected)
{
    Session s;
    startWith(s, { card("Ace", "", "Rookies") });
    MainWindow& w = *s.w;
    // The find tab is set up by hand here. Tabs count from 1, so after "ALL" and "Rookies" it is
    // number 3, and the view, pendingFind and currentTab must agree on that before the insertion.
    s.view.addTab(QStringLiteral("Has \"Ace\""));
    s.view.selectTab(3);
    w.state.pendingFind = 3;
    w.state.currentTab = 3;
    bindShowFind(w, QStringLiteral("Has \"Ace\""));

    s.file.record.category = QStringLiteral("Autographs");
    insertCategory(w);

    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Autographs", "Rookies", "Has \"Ace\"" }));
    // "Autographs" takes position 2 and "Rookies" moves to 3, so both stored numbers have to go up
    // with the find tab. A stale 3 would point at "Rookies".
    EXPECT_EQ(w.state.pendingFind, 4);
    EXPECT_EQ(s.view.tab, 4);
    EXPECT_EQ(w.state.currentTab, 4);
}

TEST(DeleteCategory, TabsAfterTheRemovedOneMoveBack)
{
    Session s;
    startWith(s, { card("Ace", "", "Autographs"), card("Bat", "", "Inserts"), card("Cap", "", "Rookies") });
    // deleteCategory takes the category from the current caption. Bat still has "Inserts" in the
    // file, so this tests the removal from the lists by itself.
    s.w->state.currentText = QStringLiteral("Inserts");
    deleteCategory(*s.w);
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Autographs", "Rookies" }));
    EXPECT_EQ(s.view.choices[Control::Category], QStringList({ "Autographs", "Rookies" }));
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
}

// The last card of the tab shown moves to another category and is saved: the
// tab goes once, "ALL" is shown with the saved card selected, and no box says
// the sheet choice was not found.
TEST(DeleteCategory, SaveMovingTheLastCardOutOfTheShownTabShowsAll)
{
    // The three targets are a category that has a tab, one that needs a new tab, and none at all.
    // The second makes one save both add a tab and remove one.
    for (const char* moveTo : { "Rookies", "Autographs", "" }) {
        SCOPED_TRACE(moveTo);
        Session s;
        startWith(s, { card("Ace", "", "Inserts"), card("Bat", "", "Rookies"), card("Cap", "", "Trades") });
        clickTabNamed(s, QStringLiteral("Inserts"));
        typeAndSave(s, Control::Category, QString::fromLatin1(moveTo));

        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        QStringList expected { "ALL", "Rookies", "Trades" };
        // Two category tabs remain after "Inserts" goes, or three when "Autographs" joins them
        // directly after "ALL". The queue count below follows from the same list.
        if (QString::fromLatin1(moveTo) == u"Autographs")
            expected.insert(1, QStringLiteral("Autographs"));
        EXPECT_EQ(tabs(s), expected);
        EXPECT_EQ(s.view.tab, 1);
        EXPECT_EQ(s.w->state.currentTab, 1);
        EXPECT_EQ(s.w->state.currentText, "ALL");
        EXPECT_EQ(lines(s), QStringList({ "Ace ()", "Bat ()", "Cap ()" }));
        EXPECT_EQ(selectedText(s), "Ace ()");
        ASSERT_TRUE(s.view.shown.has_value());
        EXPECT_EQ(clip(s.view.shown->category), QString::fromLatin1(moveTo));
        EXPECT_EQ(s.w->state.categoryQueue.count(), expected.size() - 1);
        EXPECT_EQ(s.rt.pendingEvents(), 0);
    }
}

TEST(DeleteCategory, CaptionThatIsNoCategoryIsReportedAndChangesNothing)
{
    Session s;
    startWith(s, { card("Ace", "", "Rookies") });
    s.w->state.currentText = QStringLiteral("Has \"Ace\"");
    deleteCategory(*s.w);
    // This check must end the test on failure, because the lines after it index the first message.
    ASSERT_EQ(s.rt.messages().size(), 1u);
    EXPECT_EQ(s.rt.messages()[0].caption, "Can't Get Sheet Choice");
    EXPECT_EQ(s.rt.messages()[0].text, QString(10, u' ') + QStringLiteral("Entry Not Found"));
    EXPECT_EQ(tabs(s), QStringList({ "ALL", "Rookies" }));
}

} // namespace
