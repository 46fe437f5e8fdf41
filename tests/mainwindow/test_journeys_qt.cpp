// Journeys through the real Qt window, with its logic on the scripted runtime:
// mouse clicks and keys from QTest on the real widgets (offscreen), with real
// focus, completers and shortcuts. Copies of one card saved and clicked; a
// save that takes the last card out of the tab shown; File New over the open
// catalogue; a category typed in its own case or completed by the box; what a
// screen reader reaches and toggles.

#include "catalogue/backup.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "csv/sheetcommands.h"
#include "mainwindow/captions.h"
#include "mainwindow/editing.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "runtime/formats.h"
#include "support/catalogues.h"
#include "support/realwindow.h"
#include "support/scriptedruntime.h"
#include "support/session.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

using namespace lark;
using namespace lark::test;

namespace {

class QtJourney : public RealWindowTest
{
protected:
    // The live cards of the open catalogue by name, each with its category.
    static std::map<QString, QString> liveCategories()
    {
        std::map<QString, QString> categories;
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(sharedCatalogue().handle(),
                      "SELECT title, category FROM cards WHERE deleted = 0 AND position > 1", -1, &statement,
                      nullptr),
            SQLITE_OK);
        auto text = [&](int column) {
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
        };
        while (statement && sqlite3_step(statement) == SQLITE_ROW)
            categories[text(0)] = text(1);
        sqlite3_finalize(statement);
        return categories;
    }

    QtJourney() { keepBackups = true; }

    // The record number of the line selected in the list.
    qint32 selectedPosition() { return activeQueue(*w).at(view->selectedListLine()).pointer; }
    // Tab from "Add New Card" all the way round, each stop checked.
    void tabAround(const std::vector<CardRecord>& cards);
};

// Two copies of one card share the line "Bat ()": the copy saved, or the copy
// clicked while another is saved, is the one selected and shown.
TEST_F(QtJourney, CopiesOfOneCardSavedAndClickedStayApart)
{
    struct Case
    {
        const char* name;
        int edited; // the line typed into
        bool clickNext; // the next line is clicked (an automatic save); else "Save Card Contents"
    };
    for (const Case c :
        { Case { "the second copy saved", 3, false }, Case { "the first copy saved", 2, false },
            Case { "the second copy clicked after typing into the first", 2, true } }) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startWith({ card("Ace"), card("Bat"), card("Bat"), card("Cap") });
        clickLine(c.edited);
        const qint32 clicked = activeQueue(*w).at(c.edited + 1).pointer;
        typeInto(Control::Location, QStringLiteral("Shelf 9"));
        if (c.clickNext)
            clickLine(c.edited + 1);
        else
            press(Control::Save);

        EXPECT_EQ(lines(), QStringList({ "Ace ()", "Bat ()", "Bat ()", "Cap ()" }));
        EXPECT_EQ(selectedPosition(), w->state.currentPointer);
        if (c.clickNext) {
            EXPECT_EQ(w->state.currentPointer, clicked);
            EXPECT_EQ(view->lineEdit(Control::Location)->text(), "");
        } else {
            EXPECT_EQ(w->state.currentPointer, w->state.undoQueue.at(1).pointer); // the new version
            EXPECT_EQ(view->lineEdit(Control::Location)->text(), "Shelf 9");
        }
        EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    }
}

// The only card of the tab shown moves to another category: the tab goes once,
// "ALL" is shown with the card selected, and no box appears.
TEST_F(QtJourney, SaveTakingTheLastCardOutOfTheTabShownShowsAll)
{
    startWith({ card("Ace", "", "Inserts"), card("Bat", "", "Rookies") });
    clickTab(QStringLiteral("Inserts"));
    ASSERT_EQ(lines(), QStringList { "Ace ()" });
    typeInto(Control::Category, QStringLiteral("Rookies"));
    press(Control::Save);

    EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    EXPECT_EQ(tabs(), QStringList({ "ALL", "Rookies" }));
    EXPECT_EQ(view->sheet()->currentIndex(), 0);
    EXPECT_EQ(w->state.currentText, "ALL");
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Bat ()" }));
    EXPECT_EQ(view->selectedListLine(), 1);
    EXPECT_EQ(view->lineEdit(Control::Category)->text(), "Rookies");
    EXPECT_EQ(rt.pendingEvents(), 0);
}

// File New proposes a new name; taken over the open catalogue's own name (the
// dialog asked before replacing it), a backup of the collection is kept first.
TEST_F(QtJourney, FileNewWithTheOpenCataloguesNameKeepsABackup)
{
    startWith({ card("Ace"), card("Bat") });
    rt.answerSaveFile(example());
    view->action(Control::FileNew)->trigger();
    settle();

    ASSERT_EQ(rt.fileDialogs().size(), 1u);
    EXPECT_EQ(rt.fileDialogs()[0].start, path(QStringLiteral("Newfile.lkp")));
    EXPECT_TRUE(lines().isEmpty());
    const QStringList made = backupsOf(example(), backups->path());
    ASSERT_EQ(made.size(), 1);
    CatalogueFile backup(made.first());
    ASSERT_TRUE(backup.open(OpenMode::ReadOnly));
    QStringList titles;
    backup.set();
    while (backup.next())
        titles << clip(backup.record.cardName);
    EXPECT_EQ(titles, QStringList({ "", "Ace", "Bat" }));
}

// A spreadsheet imported from the File menu, taken back by Undo Import from
// the menu after its question, and put back by Ctrl+Y: each time the lists
// are read again, and the catalogue as it was is kept in a backup first.
TEST_F(QtJourney, UndoImportFromTheMenuThenCtrlYPutsItBack)
{
    startWith({ card("Ace") });
    const QString sheet = path(QStringLiteral("sheet.csv"));
    QFile f(sheet);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("Player,Category\nCal,Rookies\nDee,Rookies\n");
    f.close();
    rt.answerOpenFile(sheet);
    rt.answerWindow<SheetMappingWindow>([](SheetMappingWindow&) { return WindowResult::Completed; });
    EXPECT_FALSE(view->action(Control::UndoImport)->isEnabled());
    view->action(Control::ImportSheet)->trigger();
    settle();
    ASSERT_EQ(lines(), QStringList({ "Ace ()", "Cal ()", "Dee ()" }));
    EXPECT_EQ(tabs(), QStringList({ "ALL", "Rookies" }));
    ASSERT_TRUE(view->action(Control::UndoImport)->isEnabled());

    rt.answerMessage(Button::Yes, QStringLiteral("Undo Import"));
    view->action(Control::UndoImport)->trigger();
    settle();
    EXPECT_EQ(lines(), QStringList { "Ace ()" });
    EXPECT_EQ(tabs(), QStringList { "ALL" });
    EXPECT_EQ(view->text(Control::TotalEntries), "1");
    EXPECT_FALSE(view->action(Control::UndoImport)->isEnabled());
    EXPECT_EQ(backupsOf(example(), backups->path()).size(), 2);

    rt.answerMessage(Button::Yes, QStringLiteral("Redo Import"));
    QTest::keyClick(view->list(), Qt::Key_Y, Qt::ControlModifier);
    settle();
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Cal ()", "Dee ()" }));
    EXPECT_EQ(tabs(), QStringList({ "ALL", "Rookies" }));
    EXPECT_EQ(view->text(Control::TotalEntries), "3");
    EXPECT_EQ(rt.unusedAnswers(), 0u);
}

// A category or a brand typed as one that exists but for letter case is saved
// in the existing spelling, however it is left: no second tab "golf" beside
// "Golf". Where the catalogue already holds both, the one typed exactly stays.
TEST_F(QtJourney, CategoryTypedInAnotherCaseTakesTheExistingSpelling)
{
    struct Case
    {
        const char* name;
        QString category;
        QString brand;
        std::function<void(QtJourney&)> leave;
        QString storedCategory;
        QString storedBrand;
        QStringList tabs;
    };
    const std::vector<Case> cases = {
        { "lower case, saved with the button", "golf", "acme", [](QtJourney& t) { t.press(Control::Save); },
            "Golf", "Acme", { "ALL", "Golf", "Rookies", "rookies" } },
        { "capitals, another line clicked", "GOLF", "ACME", [](QtJourney& t) { t.clickLine(1); }, "Golf",
            "Acme", { "ALL", "Golf", "Rookies", "rookies" } },
        { "both spellings listed: the one typed", "rookies", "bolt",
            [](QtJourney& t) { t.press(Control::Save); }, "rookies", "Bolt",
            { "ALL", "Golf", "Rookies", "rookies" } },
        { "a third spelling: the first listed", "ROOKIES", "", [](QtJourney& t) { t.press(Control::Save); },
            "Rookies", "Bolt", { "ALL", "Golf", "Rookies", "rookies" } },
        { "a new category stays as typed", "Tennis", "", [](QtJourney& t) { t.press(Control::Save); },
            "Tennis", "Bolt", { "ALL", "Golf", "Rookies", "Tennis", "rookies" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        startWith(
            { card("Ace", "Acme", "Golf"), card("Bat", "Bolt", "Rookies"), card("Cap", "", "rookies") });
        clickLine(2);
        typeInto(Control::Category, c.category);
        typeInto(Control::Brand, c.brand);
        c.leave(*this);

        EXPECT_EQ(tabs(), c.tabs);
        sharedCatalogue().close();
        int bats = 0;
        for (const StoredRecord& r : recordsIn(example())) {
            if (r.record.deleted != 0 || clip(r.record.cardName) != "Bat")
                continue;
            ++bats;
            EXPECT_EQ(clip(r.record.category), c.storedCategory);
            EXPECT_EQ(clip(r.record.brand), c.storedBrand);
        }
        EXPECT_EQ(bats, 1);
    }
}

// "Add Graphic" with a picture whose folder and name pass the card's 120
// characters: the box says so, the card keeps its picture and nothing is saved.
TEST_F(QtJourney, PictureWithTooLongAPathIsRefusedAndTheCardKeepsItsOwn)
{
    CardRecord ace = card("Ace");
    ace.pictureFile = QStringLiteral("/cards/ace.gif");
    startWith({ ace });
    const int undoBefore = w->state.undoQueue.count();
    const QString deep = QStringLiteral("/home/zoë/") + QString(12, u'x')
        + QStringLiteral("/Cartes de hockey") + QString(100, u'y') + QStringLiteral("/Mantle 1952.gif");
    rt.answerOpenFile(deep);
    press(Control::AddButton);

    ASSERT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(rt.messages()[0].caption, "Pick a Graphic File");
    EXPECT_EQ(clip(sharedCatalogue().record.pictureFile), "/cards/ace.gif");
    EXPECT_EQ(w->state.undoQueue.count(), undoBefore) << "nothing was saved";
    EXPECT_EQ(view->widget(Control::Image)->accessibleDescription(), "/cards/ace.gif (cannot be shown)");
}

// "Rook" typed over a list holding "Rookies" shows "Rookies" completed in the
// entry; each card is stored with what the entry shows, however the entry is
// left (Tab, a click on another line, Return), the second card as the first.
TEST_F(QtJourney, ACategoryCompletedInTheEntryIsSavedAsShown)
{
    struct Case
    {
        const char* name;
        std::function<void(QtJourney&)> leave;
    };
    auto key = [](Qt::Key k) {
        return [k](QtJourney& t) {
            QTest::keyClick(QApplication::focusWidget(), k);
            t.settle();
            t.press(Control::Save);
        };
    };
    const std::vector<Case> cases = {
        { "Tab, then Save", key(Qt::Key_Tab) },
        { "a click on another line", [](QtJourney& t) { t.clickLine(1); } },
        { "Return, then Save", key(Qt::Key_Return) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (view) {
            TearDown();
            SetUp();
        }
        startWith({ card("Ace", "Acme", "Rookies"), card("Bat", "Bolt", "Inserts"),
            card("Cob", "Bolt", "Inserts") });
        for (const int line : { 2, 3 }) {
            SCOPED_TRACE(line);
            clickLine(line);
            typeInto(Control::Category, QStringLiteral("Rook"));
            ASSERT_EQ(view->lineEdit(Control::Category)->text(), "Rookies"); // the completion shown
            c.leave(*this);
            clickLine(1);
        }
        EXPECT_EQ(liveCategories(),
            (std::map<QString, QString> {
                { "Ace", "Rookies" }, { "Bat", "Rookies" }, { "Cob", "Rookies" } }));
        EXPECT_EQ(tabs(), QStringList({ "ALL", "Inserts", "Rookies" }));
    }
}

// ---- What a screen reader reaches ----

// Every name in the window's accessibility tree, with the value where one is given.
void collectNames(QAccessibleInterface* node, std::multimap<QString, QString>& names, int depth = 0)
{
    if (!node || depth > 40)
        return;
    names.emplace(node->text(QAccessible::Name), node->text(QAccessible::Value));
    for (int i = 0; i < node->childCount(); ++i)
        collectNames(node->child(i), names, depth + 1);
}

TEST_F(QtJourney, EveryControlIsReachedByItsNameAndTheTotalIsHeard)
{
    startWith({ card("Ace", "Acme", "Golf"), card("Bat", "Bolt") });
    std::multimap<QString, QString> names;
    collectNames(QAccessible::queryAccessibleInterface(view.get()), names);

    QStringList wanted { "Cards", "Sort by Brand:", "Total Cards:", "Total Cards: 2", "Picture",
        "View Graphic", "Add Graphic", "Add New Card", "Create Duplicate Card", "Delete Card",
        "Save Card Contents", "Undo Last Operation", "Find Matching Card", "Notes About Card",
        "Enter Player Statistics", "A", "Z" };
    for (const EntryDef& entry : entryDefs())
        wanted << clip(slots.caption(entry.slot));
    for (const QString& name : wanted)
        EXPECT_TRUE(names.count(name) > 0) << "nothing named " << name.toStdString();

    // A combo box keeps its caption as its name, whatever it holds; the text is its value.
    for (Control combo : { Control::Category, Control::Brand }) {
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(view->widget(combo));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->role(), QAccessible::ComboBox);
        EXPECT_EQ(box->text(QAccessible::Name), combo == Control::Category ? "Category" : "Brand");
        EXPECT_EQ(box->text(QAccessible::Value), combo == Control::Category ? "Golf" : "Acme");
    }

    // The count follows the catalogue.
    press(Control::New);
    typeInto(Control::CardName, QStringLiteral("Cap"));
    press(Control::Save);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(view->widget(Control::TotalEntries))->text(QAccessible::Name),
        "Total Cards: 3");
}

// The Tab key walks the whole window from "Add New Card" and back to it; every
// stop is a control a screen reader names, and every entry, the list, the
// sheet, the buttons and the letters are among them.
TEST_F(QtJourney, TabStopsOnlyAtNamedControlsAndReachesThemAll)
{
    // The first card's letter chosen, or none (a card name starting with a digit).
    for (const char* firstCard : { "Ace", "1952 Mantle" }) {
        SCOPED_TRACE(firstCard);
        TearDown();
        SetUp();
        tabAround({ card(firstCard, "Acme", "Golf"), card("Bat", "Bolt") });
    }
}

void QtJourney::tabAround(const std::vector<CardRecord>& cards)
{
    startWith(cards);
    QWidget* first = view->widget(Control::New);
    ASSERT_EQ(QApplication::focusWidget(), first);

    std::set<QWidget*> stops;
    QWidget* at = first;
    for (int k = 0; k < 100; ++k) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(at);
        ASSERT_NE(reader, nullptr);
        EXPECT_FALSE(reader->text(QAccessible::Name).isEmpty())
            << "an unnamed stop after " << stops.size() << ": " << at->metaObject()->className() << " "
            << at->objectName().toStdString();
        stops.insert(at);
        QTest::keyClick(at, Qt::Key_Tab);
        settle();
        at = QApplication::focusWidget();
        ASSERT_NE(at, nullptr);
        if (at == first)
            break;
    }
    EXPECT_EQ(at, first) << "Tab never came back to the first button";

    std::vector<QWidget*> wanted { view->list(), view->sheet(), view->widget(Control::ListByBrand),
        view->widget(Control::ImageButton), view->widget(Control::AddButton), view->widget(Control::Find),
        view->widget(Control::NotesButton), view->widget(Control::StatisticsButton) };
    for (const EntryDef& entry : entryDefs())
        wanted.push_back(view->widget(entry.control));
    for (QWidget* control : wanted)
        EXPECT_TRUE(stops.count(control)
            || std::any_of(
                stops.begin(), stops.end(), [control](QWidget* stop) { return control->isAncestorOf(stop); }))
            << "Tab never reaches " << control->accessibleName().toStdString();
    int letters = 0;
    for (int letter = 1; letter <= 26; ++letter)
        letters += int(stops.count(view->widget(letterRadio(letter))));
    EXPECT_EQ(letters, 1) << "the letters are one stop, their arrows step through them";
}

// A caption blanked out leaves the prompt ":", but its entry keeps a name a
// screen reader reads: the slot's default caption, never the text it holds.
TEST_F(QtJourney, BlankCaptionLeavesItsEntryNamedByTheDefault)
{
    startWith({ card("Ace", "Acme", "Golf") });
    for (const EntryDef& entry : entryDefs())
        slots.caption(entry.slot).clear();
    slots.caption(9) = QStringLiteral("Équipe");
    showFieldComma(*view, slots);

    for (const EntryDef& entry : entryDefs()) {
        SCOPED_TRACE(controlName(entry.control).toStdString());
        const QString expected = entry.slot == 9 ? QStringLiteral("Équipe") : defaultCaption(entry.slot);
        EXPECT_EQ(view->text(entry.prompt()), entry.slot == 9 ? expected + u':' : QStringLiteral(":"));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(view->widget(entry.control));
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->text(QAccessible::Name).toStdString(), expected.toStdString());
    }

    slots.resetToDefaults();
    showFieldComma(*view, slots);
    EXPECT_EQ(view->widget(Control::Brand)->accessibleName(), "Brand");
}

// A fifteen-character caption of slot 10 shows whole, in type of 8 points or
// more, in the room of its row and the gaps around it, clear of the entries.
// A screen reader ticks "Sort by Brand:" or chooses a letter through the
// control's own action, with no click: the list follows as after a click.
TEST_F(QtJourney, AScreenReadersToggleSortsAndJumpsAsAClickDoes)
{
    auto toggle = [this](Control control) {
        QAccessibleInterface* node = QAccessible::queryAccessibleInterface(view->widget(control));
        ASSERT_NE(node, nullptr);
        ASSERT_NE(node->actionInterface(), nullptr);
        ASSERT_TRUE(
            node->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
        node->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        settle();
    };
    startWith({ card("Ace", "Zeta"), card("Bat", "Acme"), card("Cob", "Mint") });
    ASSERT_EQ(lines(), QStringList({ "Ace (Zeta)", "Bat (Acme)", "Cob (Mint)" }));

    toggle(Control::ListByBrand);
    EXPECT_TRUE(qobject_cast<QAbstractButton*>(view->widget(Control::ListByBrand))->isChecked());
    EXPECT_EQ(lines(), QStringList({ "Acme (Bat)", "Mint (Cob)", "Zeta (Ace)" }));
    EXPECT_EQ(clip(w->file.record.cardName), "Bat");

    toggle(letterRadio(26));
    EXPECT_EQ(view->selectedListLine(), 3);
    EXPECT_EQ(clip(w->file.record.cardName), "Ace");

    // A click on a letter jumps once, and on the letter already chosen again.
    auto* m = qobject_cast<QAbstractButton*>(view->widget(letterRadio(13)));
    QTest::mouseClick(m, Qt::LeftButton);
    settle();
    EXPECT_EQ(view->selectedListLine(), 2);
    clickLine(1);
    QTest::mouseClick(m, Qt::LeftButton);
    settle();
    EXPECT_EQ(view->selectedListLine(), 2);

    toggle(Control::ListByBrand);
    EXPECT_EQ(lines(), QStringList({ "Ace (Zeta)", "Bat (Acme)", "Cob (Mint)" }));
}

TEST_F(QtJourney, FifteenCharacterCardDateCaptionShowsWhole)
{
    startWith({ card("Ace") });
    for (const char* caption : { "Purchased Dates", "PurchaseDateXYZ", "Card Date" }) {
        SCOPED_TRACE(caption);
        slots.caption(10) = QString::fromLatin1(caption);
        showFieldComma(*view, slots);
        const EntryDef* cardDate = entryDef(Control::CardDate);
        auto* prompt = qobject_cast<QLabel*>(view->widget(cardDate->prompt()));
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(view->text(cardDate->prompt()), QString::fromLatin1(caption) + u':');
        EXPECT_GE(QFontInfo(prompt->font()).pointSizeF(), 7.9);
        const QFontMetrics metrics(prompt->font());
        const QStringList shown = prompt->text().split(u'\n');
        EXPECT_EQ(shown.join(QString()), QString::fromLatin1(caption) + u':');
        EXPECT_LE(shown.size(), 2);
        for (const QString& line : shown)
            EXPECT_LE(metrics.horizontalAdvance(line), prompt->contentsRect().width()) << line.toStdString();
        EXPECT_GE(prompt->height(), int(shown.size()) * metrics.height());
        for (Control neighbour : { Control::CardDate, Control::Team, Control::Value, Control::Custom1 })
            EXPECT_FALSE(prompt->geometry().intersects(view->widget(neighbour)->geometry()))
                << controlName(neighbour).toStdString();
        EXPECT_EQ(view->widget(Control::CardDate)->accessibleName(), QString::fromLatin1(caption));
    }
}

} // namespace
