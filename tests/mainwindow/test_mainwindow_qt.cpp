// The main window as Qt draws it, under the offscreen platform: its menus,
// buttons, radios, prompts and entries with their pictures, the entries'
// pictures at work, signals of what the program changes blocked, and the user's
// events reaching the logic.

#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/editing.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "support/plaintext.h"
#include "support/realwindow.h"
#include "support/scriptedruntime.h"
#include "windows/qt/pictureview.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// The Qt window with its logic on the scripted runtime, started in a working
// folder and with a settings file of its own.
class QtMainWindowTest : public test::RealWindowTest
{
protected:
    // The font goes in before the base class's set-up, so that whatever widgets that set-up makes
    // are already measured with it. The other way round they could be laid out in the machine's
    // font.
    void SetUp() override
    {
        // The layout's places are checked unscaled, so the window must not be
        // wider than the layout on the offscreen screen (800 pixels): its width in
        // dialog units depends on the font, and the machine's default font (Noto
        // Sans, DejaVu Sans, ...) on what is installed. A font of our own keeps
        // the screen at 422 units.
        previousFont = QApplication::font();
        QFont pinned(QStringLiteral("Liberation Sans"));
        // A size in pixels does not depend on the screen's resolution, as one in points would, so
        // a dialog unit comes out the same on each machine.
        pinned.setPixelSize(13);
        QApplication::setFont(pinned);
        RealWindowTest::SetUp();
    }
    // The font belongs to the whole application and would carry over into later tests of the same
    // process, so the old one is put back once the base class has finished with the window.
    void TearDown() override
    {
        RealWindowTest::TearDown();
        QApplication::setFont(previousFont);
    }

    // What start-up is to find (a settings value, a damaged catalogue, a name on the command line)
    // must be in place before this call. The tests therefore prepare it between SetUp and start().
    void start() { startUp(*w); } // up to the event loop, nothing run yet

    // Types `text` into an entry as keystrokes, then leaves it with Enter.
    static void type(QLineEdit* edit, const QString& text, bool enter = true)
    {
        // This focus reason does not count as the user entering the field, as
        // EntrySelectedOnlyWhenTheUserMovedTheFocus shows.
        edit->setFocus(Qt::OtherFocusReason);
        // With the old text selected, the first key replaces it, so the entry ends up with `text`
        // alone and not with `text` added to what it held.
        edit->selectAll();
        // One key event per character; a character beyond the BMP comes as its surrogate pair.
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A high surrogate takes the unit after it along, so the pair arrives in one event. 49
            // letters, an emoji and "yz" are 53 UTF-16 units but 52 key events. A high surrogate
            // at the very end has no partner and goes alone.
            const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, text.mid(i, n));
            QApplication::sendEvent(edit, &press);
            // The loop's own ++i covers one unit, and this adds the second one of a pair.
            i += n - 1;
        }
        // An empty text sends no key in the loop above, so the old text would stay. Delete removes
        // the selection instead, which is how a test empties an entry.
        if (text.isEmpty()) {
            QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
            QApplication::sendEvent(edit, &del);
        }
        // Without Return the entry is not left, so the caller sees what the keystrokes alone have
        // done.
        if (enter) {
            QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(edit, &ret);
        }
    }

    QFont previousFont;
};

// Each menu as the user sees it: "-" is a separator, "text|shortcut" an item.
struct MenuRow
{
    QString title;
    // The menu's object name, compared on its own because it need not follow the title: "&Card"
    // goes with "QUENBY".
    QString name;
    QStringList items;
};

// An item without a shortcut still ends in "|", because the test joins text and shortcut with it
// whether or not there is one. Two "-" in a row, as before "E&xit", stand for two separators and
// must both be found.
std::vector<MenuRow> expectedMenus()
{
    return {
        { "&File", "File",
            { "&New Larkspur File...|", "&Open Larkspur File ...|", "&Save Larkspur File As ...|", "-",
                "Convert To .CSV (comma-delimited) File...|", "Convert From .CSV (comma-delimited) File...|",
                "Import Cards from a Spreadsheet (CSV)...|", "Undo Import|",
                "Export Cards to a Spreadsheet (CSV)...|", "-", "-", "E&xit|" } },
        { "&Card", "QUENBY",
            { "&New|Ctrl+N", "Duplicate|Ctrl+M", "&Delete|Ctrl+D", "&Save|Ctrl+S", "&Undo|Ctrl+U",
                "&Redo|Ctrl+Y", "&Find|Ctrl+F" } },
        { "&Graphics", "Graphics", { "View Graphic|Ctrl+I", "-", "New Graphic|Ctrl+G" } },
        { "&Labels", "Labels",
            { "Print Address Labels (1\" x 2.63\")|", "Print Business Cards (2\" x 3.5\")|",
                "Print Note Cards (3.75\" x 5\")|", "Print Return Address Labels (.5\" x 1.75\")|",
                "Print File Folder Labels (.5\" x 3\")|" } },
        { "&Reports", "Reports",
            { "Custom Report|", "-", "Print Card Name List|", "-",
                "Print Sorted by Card Name - Short Report|", "Print Sorted by Brand - Short Report|",
                "Print Sorted by Category - Short Report|", "Print Sorted by Card # - Short Report|",
                "Print Sorted by Location - Short Report|", "Print Sorted by Card Date - Short Report|",
                "Print Sorted by Series - Short Report|", "Print Sorted by Team - Short Report|",
                "Print Sorted by Custom1 - Short Report|", "Print Sorted by Custom2 - Short Report|",
                "Print Sorted by Position - Short Report|", "Print Sorted by Buy Date - Short Report|", "-",
                "Print Sorted by Value - Short Report|", "-",
                "Print Sorted by Card Name - All Fields Included|",
                "Print Sorted by Card Name - Notes Included|", "-", "Collection &Summary...|Ctrl+T" } },
        { "&Custom Fields", "Custom Fields", { "Set up Custom Field Names|" } },
        { "&Help", "HELP",
            { "How to Use Larkspur ...|", "Search Larkspur Help...|", "-", "Go to Larkspur Home Page...|",
                "-", "Go to Fennick...|", "-", "About Larkspur ...|" } },
    };
}

TEST_F(QtMainWindowTest, MenusHaveTheirTextsShortcutsSeparatorsAndOrder)
{
    start();
    const QList<QAction*> menus = view->menuBar()->actions();
    const std::vector<MenuRow> expected = expectedMenus();
    // The loop below indexes both lists with one counter, so unequal lengths have to end the test
    // here.
    ASSERT_EQ(size_t(menus.size()), expected.size());
    for (size_t m = 0; m < expected.size(); ++m) {
        QMenu* menu = menus[qsizetype(m)]->menu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->title(), expected[m].title);
        EXPECT_EQ(menu->objectName(), expected[m].name);
        QStringList items;
        // Portable text spells a shortcut the same on each platform and in each language, "Ctrl+N"
        // for instance, so it can be compared with a fixed string.
        for (QAction* a : menu->actions())
            items << (a->isSeparator()
                    ? QStringLiteral("-")
                    : a->text() + u'|' + a->shortcut().toString(QKeySequence::PortableText));
        // Comparing the whole list at once checks the order and the number of items as well as
        // their texts. A missing separator fails just as a wrong shortcut does.
        EXPECT_EQ(items, expected[m].items) << expected[m].title.toStdString();
    }
}

// In the new, empty catalogue there is nothing to undo, redo or save.
TEST_F(QtMainWindowTest, EveryMenuItemButUndoAndSaveIsEnabledAtStart)
{
    start();
    for (const MenuDef& menu : menuDefs()) {
        for (const MenuItemDef& item : menu.items) {
            // Table rows without a control have no action to ask for.
            if (item.control == Control::None)
                continue;
            SCOPED_TRACE(controlName(item.control).toStdString());
            // The expected value is itself the condition: false for CardUndo, CardSave, CardRedo
            // and UndoImport, true for the others. An item added to the table is expected to be
            // enabled unless it is named here.
            EXPECT_EQ(view->action(item.control)->isEnabled(),
                item.control != Control::CardUndo && item.control != Control::CardSave
                    && item.control != Control::CardRedo && item.control != Control::UndoImport);
        }
    }
}

TEST_F(QtMainWindowTest, WindowOpensMaximizedWithItsControlsNamed)
{
    start();
    EXPECT_TRUE(view->isMaximized());
    EXPECT_FALSE(view->windowIcon().isNull());
    // An empty catalogue has no category tabs, only "ALL". Qt counts it as tab 0, while the view's
    // own methods count it as tab 1.
    EXPECT_EQ(view->sheet()->count(), 1);
    EXPECT_EQ(view->sheet()->tabText(0), "ALL");
    EXPECT_EQ(view->list()->accessibleName(), "Cards");
    EXPECT_EQ(view->widget(Control::Image)->accessibleName(), "Picture");
    EXPECT_EQ(view->widget(Control::ListByBrand)->accessibleName(), "Sort by Brand:");
    EXPECT_EQ(qobject_cast<QCheckBox*>(view->widget(Control::ListByBrand))->text(), "Sort by Brand:");
    EXPECT_EQ(qobject_cast<QLabel*>(view->widget(Control::TotalLabel))->text(), "Total Cards:");
    auto* picture = qobject_cast<PictureBox*>(view->widget(Control::Image));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->image().isNull());
    const DialogUnits& du = view->dialogUnits();
    // The places are given in dialog units and converted by the view's own `du`. The sheet runs
    // from 3 to 420 across, which just fits the 422 units the pinned font leaves on the screen;
    // with fewer units the layout would no longer fit unscaled.
    EXPECT_EQ(view->sheet()->geometry(), du.rect(3, 3, 417, 249));
    EXPECT_EQ(view->list()->geometry(), du.rect(9, 21, 185, 150));
    EXPECT_EQ(view->widget(Control::CardName)->geometry(), du.rect(239, 63, 150, 12));
    EXPECT_EQ(view->widget(Control::BuyDate)->geometry(), du.rect(355, 214, 50, 12));
}

TEST_F(QtMainWindowTest, EightButtonsWithIconsAndCaptionPicturesBeneath)
{
    start();
    const std::vector<std::tuple<Control, QString, Control, QString>> buttons = {
        { Control::New, "Add New Card", Control::AddPic, "Add" },
        { Control::Duplicate, "Create Duplicate Card", Control::CopyPic, "Copy" },
        { Control::Delete, "Delete Card", Control::DeletePic, "Delete" },
        { Control::Save, "Save Card Contents", Control::SavePic, "Save" },
        { Control::Undo, "Undo Last Operation", Control::UndoPic, "Undo" },
        { Control::Find, "Find Matching Card", Control::FindPic, "Find" },
        { Control::NotesButton, "Notes About Card", Control::NotesPic, "Notes" },
        { Control::StatisticsButton, "Enter Player Statistics", Control::StatisticsPic, "Stats" },
    };
    // Starting at -1 lets the first button stand at x = 0. After that each must lie strictly to
    // the right of the one before, so the table's order is also the order on screen.
    int previousX = -1;
    for (const auto& [control, text, picture, word] : buttons) {
        SCOPED_TRACE(text.toStdString());
        auto* button = qobject_cast<QPushButton*>(view->widget(control));
        ASSERT_TRUE(button);
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->accessibleName(), text);
        EXPECT_EQ(button->toolTip(), text);
        EXPECT_GT(button->x(), previousX);
        previousX = button->x();
        auto* caption = qobject_cast<QLabel*>(view->widget(picture));
        ASSERT_TRUE(caption);
        EXPECT_FALSE(caption->pixmap().isNull());
        EXPECT_EQ(caption->accessibleName(), word);
        // QRect::bottom() is the last row inside the rectangle: a button at y 10 that is 20 high
        // has its bottom at 29. The caption may thus begin on that row or below it, but no higher.
        EXPECT_GE(caption->y(), button->geometry().bottom());
    }
    EXPECT_EQ(qobject_cast<QPushButton*>(view->widget(Control::ImageButton))->text(), "View Graphic");
    EXPECT_EQ(view->widget(Control::ImageButton)->toolTip(), "View Full Size Image");
    EXPECT_EQ(qobject_cast<QPushButton*>(view->widget(Control::AddButton))->text(), "Add Graphic");
}

TEST_F(QtMainWindowTest, TwentySixLetterRadiosWithIconsAlongTheBottom)
{
    start();
    const DialogUnits& du = view->dialogUnits();
    for (int letter = 1; letter <= 26; ++letter) {
        auto* radio = qobject_cast<QRadioButton*>(view->widget(letterRadio(letter)));
        ASSERT_TRUE(radio) << letter;
        const QString name(QChar(u'A' + letter - 1));
        // K is the one letter whose object name differs from what it shows. Its accessible name is
        // still "K", as the next check requires.
        EXPECT_EQ(radio->objectName(), letter == 11 ? QStringLiteral("KA") : name);
        EXPECT_EQ(radio->accessibleName(), name);
        EXPECT_FALSE(radio->icon().isNull());
        // The radios stand edge to edge, 13 units each: A at 19, B at 32 and Z at 19 + 13 * 25 =
        // 344, ending at 357.
        EXPECT_EQ(radio->geometry(), du.rect(19 + 13 * (letter - 1), 235, 13, 13));
    }
}

TEST_F(QtMainWindowTest, EighteenPromptsAndEntriesWithTheirPicturesInTabOrder)
{
    start();
    // Maps each entry's widget back to its control, so that the walk along the focus chain below
    // can tell entries from the other widgets it meets.
    std::map<QWidget*, Control> entryOf;
    for (const EntryDef& entry : entryDefs()) {
        SCOPED_TRACE(controlName(entry.control).toStdString());
        auto* prompt = qobject_cast<QLabel*>(view->widget(entry.prompt()));
        QWidget* widget = view->widget(entry.control);
        ASSERT_TRUE(prompt);
        ASSERT_TRUE(widget);
        EXPECT_EQ(prompt->text(), defaultCaption(entry.slot) + u':');
        // The buddy is what ties a prompt to its entry: a mnemonic in the label moves the focus to
        // that widget.
        EXPECT_EQ(prompt->buddy(), widget);
        EXPECT_EQ(widget->accessibleName(), defaultCaption(entry.slot));
        EXPECT_EQ(qobject_cast<QComboBox*>(widget) != nullptr, entry.combo);
        entryOf[widget] = entry.control;
    }
    // The entries come in the focus chain in the table's order.
    std::vector<Control> chain;
    QWidget* at = view->widget(Control::CardName);
    // The focus chain is a ring with no end to find. The walk stops once it has as many entries as
    // the table, or after 1000 steps if some of them cannot be reached; the comparison below then
    // fails instead of the test hanging.
    for (int steps = 0; steps < 1000 && chain.size() < entryDefs().size();
         ++steps, at = at->nextInFocusChain()) {
        const auto it = entryOf.find(at);
        // Widgets that are not entries are passed over, and an entry met twice in a row counts
        // once.
        if (it != entryOf.end() && (chain.empty() || chain.back() != it->second))
            chain.push_back(it->second);
    }
    std::vector<Control> expected;
    for (const EntryDef& entry : entryDefs())
        expected.push_back(entry.control);
    EXPECT_EQ(chain, expected);
}

TEST_F(QtMainWindowTest, TextEntryHoldsItsWidthInCharactersAndBeepsBeyond)
{
    start();
    // One character to the user, but four bytes in UTF-8 and two units in a QString, so it tells a
    // width counted in characters from one counted in units.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x8F\x88");
    type(line(Control::Theme), QString(49, u'x') + emoji + QStringLiteral("yz"), false);
    // 49 letters and the emoji make 50 characters in 51 units, and all of them stay. The "y" and
    // "z" after them are refused.
    EXPECT_EQ(line(Control::Theme)->text(), QString(49, u'x') + emoji);
    // The record already holds the text although Return was not pressed: typing alone brings it
    // there.
    EXPECT_EQ(sharedCatalogue().record.theme, QString(49, u'x') + emoji);
    EXPECT_GE(rt.beeps(), 1);
}

TEST_F(QtMainWindowTest, MoneyEntryShowsAndReadsItsPicture)
{
    start();
    // Money is kept as a whole number of cents, so 123450 shows as $1,234.50. The typed "1234.5"
    // below makes the same trip backwards, and Return puts it into the full picture.
    sharedCatalogue().record.value = 123450;
    view->showRecord(sharedCatalogue().record);
    EXPECT_EQ(line(Control::Value)->text(), "$1,234.50");

    type(line(Control::BuyPrice), QStringLiteral("1234.5"));
    EXPECT_EQ(sharedCatalogue().record.buyPrice, 123450);
    EXPECT_EQ(line(Control::BuyPrice)->text(), "$1,234.50");
    EXPECT_EQ(rt.beeps(), 0);
}

TEST_F(QtMainWindowTest, DateEntryTurnsADateIntoItsDayNumberAndBack)
{
    start();
    type(line(Control::CardDate), QStringLiteral("12/25/1999"));
    // The record keeps the day number as text, not as an integer. That leaves room for an empty
    // date, which stays "" as checked below, and for words taken over from an import.
    EXPECT_EQ(sharedCatalogue().record.cardDate, "72680");
    EXPECT_EQ(line(Control::CardDate)->text(), "12/25/1999");

    sharedCatalogue().record.buyDate = QStringLiteral("72680");
    view->showRecord(sharedCatalogue().record);
    EXPECT_EQ(line(Control::BuyDate)->text(), "12/25/1999");

    type(line(Control::BuyDate), QString());
    EXPECT_EQ(sharedCatalogue().record.buyDate, "");
    EXPECT_EQ(rt.beeps(), 0);
}

// Return in a date entry that cannot be read: the box; to be fixed (its
// default), the field keeps its date and the text is selected. Pressed again,
// the box asks again; discarded, the entry shows the date the card holds.
TEST_F(QtMainWindowTest, InvalidDateIsAnsweredWithTheBoxAndSelectedAgain)
{
    start();
    sharedCatalogue().record.cardDate = QStringLiteral("72680");
    view->showRecord(sharedCatalogue().record);
    // Neither a month 13 nor a day 45 exists, so the text cannot be taken as a date in either
    // order of the two.
    type(line(Control::CardDate), QStringLiteral("13/45/2000"));

    ASSERT_EQ(rt.messages().size(), 1u);
    EXPECT_EQ(rt.messages()[0].caption, "Not a Date");
    EXPECT_EQ(sharedCatalogue().record.cardDate, "72680");
    EXPECT_EQ(line(Control::CardDate)->text(), "13/45/2000");
    EXPECT_EQ(line(Control::CardDate)->selectedText(), "13/45/2000");
    // The answer has to be set before the key is sent, because the box is asked for while
    // sendEvent runs. The first box had no answer prepared and so got its default.
    rt.answerMessage(Button::Ignore, QStringLiteral("Not a Date"));
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line(Control::CardDate), &ret);
    EXPECT_EQ(rt.messages().size(), 2u);
    // The rejected text is gone and the entry is filled from the record again: "72680" shows as
    // 12/25/1999.
    EXPECT_EQ(line(Control::CardDate)->text(), "12/25/1999");
    EXPECT_EQ(sharedCatalogue().record.cardDate, "72680");
}

TEST_F(QtMainWindowTest, DateTextFromAnImportIsShownAndKept)
{
    start();
    sharedCatalogue().record.cardDate = QStringLiteral("Spring 1999");
    view->showRecord(sharedCatalogue().record);
    EXPECT_EQ(line(Control::CardDate)->text(), "Spring 1999");
    // Return on the untouched text must not put it through the date check, which would turn down
    // "Spring 1999" and could cost the card its value.
    QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(line(Control::CardDate), &ret);
    EXPECT_EQ(sharedCatalogue().record.cardDate, "Spring 1999");
    EXPECT_EQ(rt.beeps(), 0);
}

// What the program selects, ticks or fills raises no event; the user's actions do.
class QtViewEventsTest : public ::testing::Test
{
protected:
    // There is no logic behind this view: the sink only records, so a test sees exactly what the
    // view itself raises and nothing is changed in reply.
    void SetUp() override
    {
        view.setEventSink([this](const Event& e) { events.push_back(e); });
    }
    // Must stay ahead of `view`, which is built from it. Members are made in the order they are
    // declared and destroyed in reverse, so the runtime also outlives the view.
    ScriptedRuntime rt;
    QtMainView view { rt };
    std::vector<Event> events;
};

TEST_F(QtViewEventsTest, ChangesMadeByTheProgramRaiseNoEvent)
{
    view.addTab(QStringLiteral("Rookies"));
    view.addTab(QStringLiteral("R&D"));
    // Tabs count from 1 with "ALL" first, so 3 is "R&D". It is selected here and removed two lines
    // on, which makes the sheet choose another tab by itself; that change must stay silent too.
    view.selectTab(3);
    view.setTabCaption(2, QStringLiteral("Inserts"));
    view.removeTab(3);
    view.setListRows({ "Ace (Acme)", "Bat ()" });
    view.selectListLine(2);
    view.setChecked(Control::ListByBrand, true);
    view.setLetter(5);
    view.setLetter(0);
    CardRecord r;
    r.cardName = QStringLiteral("Ace");
    view.showRecord(r);
    view.setChoices(Control::Category, { "Inserts", "Rookies" });
    view.setFocus(Control::CardName);
    view.selectEntryText(Control::CardName, 1, 2);
    // The message after << is evaluated only when the check fails, that is when there is a first
    // event, so front() is never called on an empty list.
    EXPECT_TRUE(events.empty()) << eventKindName(events.front().kind).toStdString();

    EXPECT_EQ(view.tabCount(), 2);
    EXPECT_EQ(view.tabCaption(2), "Inserts");
    EXPECT_EQ(view.selectedListLine(), 2);
    // Positions in selectEntryText count from 1 and include both ends: 1 to 2 of "Ace" is "Ac".
    EXPECT_EQ(view.lineEdit(Control::CardName)->selectedText(), "Ac");
    EXPECT_EQ(view.lineEdit(Control::CardName)->text(), "Ace");
}

TEST_F(QtViewEventsTest, TabCaptionsShowAnAmpersandAsItIs)
{
    view.addTab(QStringLiteral("R&D"));
    EXPECT_EQ(view.tabCaption(2), "R&D");
    // Qt reads a single "&" in a tab's text as the mark of a mnemonic and hides it. The view
    // doubles it for Qt and gives it back single from tabCaption.
    EXPECT_EQ(view.sheet()->tabText(1), "R&&D");
}

TEST_F(QtViewEventsTest, UserActionsBecomeEvents)
{
    view.addTab(QStringLiteral("Rookies"));
    // This goes to the Qt widget directly and not through the view's selectTab, which is silent,
    // so it arrives as a user's change would. Qt's index 1 becomes the value 2 in the event.
    view.sheet()->setCurrentIndex(1);
    view.setListRows({ "Ace (Acme)", "Bat ()" });
    view.list()->setCurrentIndex(view.list()->model()->index(1, 0));
    // Without this the list's event would still be waiting while the buttons below raise theirs,
    // and the order expected at the end would not hold.
    QApplication::sendPostedEvents(); // a line clicked reaches the logic after the click
    qobject_cast<QAbstractButton*>(view.widget(Control::ListByBrand))->click();
    qobject_cast<QAbstractButton*>(view.widget(letterRadio(13)))->click();
    qobject_cast<QAbstractButton*>(view.widget(Control::New))->click();
    view.action(Control::FileExit)->trigger();
    QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
    QApplication::sendEvent(view.list(), &insert);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(view.list(), &del);

    // The values count from 1 for tabs, lines and letters (13 is M), while 1 for ListByBrand means
    // ticked. The 26 radios share the control Letter and differ only in the value.
    const std::vector<std::tuple<Control, EventKind, int>> expected = {
        { Control::Sheet, EventKind::NewSelection, 2 },
        { Control::CardList, EventKind::NewSelection, 2 },
        { Control::ListByBrand, EventKind::Accepted, 1 },
        { Control::Letter, EventKind::Accepted, 13 },
        { Control::New, EventKind::Accepted, 0 },
        { Control::FileExit, EventKind::Accepted, 0 },
        { Control::CardList, EventKind::InsertKey, 0 },
        { Control::CardList, EventKind::DeleteKey, 0 },
    };
    ASSERT_EQ(events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(events[i].control, std::get<0>(expected[i])) << i;
        EXPECT_EQ(events[i].kind, std::get<1>(expected[i])) << i;
        EXPECT_EQ(events[i].value, std::get<2>(expected[i])) << i;
    }
}

// Entering a field counts only when the user moved the focus there.
TEST_F(QtViewEventsTest, EntrySelectedOnlyWhenTheUserMovedTheFocus)
{
    const std::vector<std::pair<Qt::FocusReason, bool>> reasons = {
        { Qt::MouseFocusReason, true },
        { Qt::TabFocusReason, true },
        { Qt::BacktabFocusReason, true },
        { Qt::ShortcutFocusReason, true },
        { Qt::ActiveWindowFocusReason, false },
        { Qt::PopupFocusReason, false },
        { Qt::OtherFocusReason, false },
    };
    for (Control entry : { Control::CardName, Control::Category }) {
        for (const auto& [reason, counts] : reasons) {
            events.clear();
            // The event is made by hand and sent straight to the widget, so the reason is exactly
            // the one listed and the test does not depend on the window being active.
            QFocusEvent focusIn(QEvent::FocusIn, reason);
            QApplication::sendEvent(view.widget(entry), &focusIn);
            ASSERT_EQ(events.size(), counts ? 1u : 0u) << controlName(entry).toStdString() << " " << reason;
            if (counts) {
                EXPECT_EQ(events[0].control, entry);
                EXPECT_EQ(events[0].kind, EventKind::Selected);
            }
        }
    }
}

TEST_F(QtMainWindowTest, ClosingTheFrameRunsTheCloseSequence)
{
    start();
    EXPECT_TRUE(sharedCatalogue().isOpen());
    // Closing the frame must go through the logic: it marks the window closed and closes the
    // shared catalogue, and the frame is hidden after that.
    view->close();
    EXPECT_TRUE(w->closed);
    EXPECT_FALSE(sharedCatalogue().isOpen());
    EXPECT_FALSE(view->isVisible());
}

TEST_F(QtMainWindowTest, StatusBarSaysWhichCatalogueCouldNotBeOpened)
{
    const QString missing = path(QStringLiteral("Gone.lkp"));
    w->commandLineCatalogue = missing;
    start();
    EXPECT_EQ(
        view->statusLabel()->text(), QStringLiteral("Could not open %1: File Not Found (2)").arg(missing));
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(view->statusLabel());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(QAccessible::Name), view->statusLabel()->text()) << "read out as it reads";
    // The title names the catalogue asked for even though it could not be opened.
    EXPECT_TRUE(view->windowTitle().endsWith(QStringLiteral("(") + missing + QStringLiteral(")")));
    EXPECT_TRUE(rt.messages().empty());
}

// A catalogue with a damaged page midway: the window lists the cards before
// it, and its status bar names the file and why it could not be read whole.
TEST_F(QtMainWindowTest, StatusBarSaysWhichCatalogueCouldNotBeReadWhole)
{
    std::vector<CardRecord> cards;
    // The numbers are padded to three digits so that sorting by name is also sorting by number;
    // unpadded, "Card 10" would come before "Card 2". The cards listed before the damage are then
    // the lowest numbers.
    for (int n = 1; n <= 300; ++n)
        cards.push_back(test::card(QStringLiteral("Card %1").arg(n, 3, 10, QLatin1Char('0'))));
    test::makeCatalogue(example(), cards);
    const int read = test::damageCardsMidway(example());
    // `read` is one more than the number of cards that can still be listed: 120 would mean 119
    // lines. It must be above 1, or there would be no first line to look at below.
    ASSERT_GT(read, 1);
    start();
    // start() stops short of the event loop, so the work left waiting there has to run before the
    // list and the status bar are looked at.
    settle();
    EXPECT_EQ(view->statusLabel()->text(),
        QStringLiteral("Could not read all of %1: database disk image is malformed (11). The cards listed "
                       "may not be all the catalogue holds.")
            .arg(example()));
    EXPECT_TRUE(view->statusLabel()->isVisible());
    EXPECT_EQ(lines().size(), read - 1);
    EXPECT_EQ(lines().front(), QStringLiteral("Card 001 ()"));
    EXPECT_TRUE(rt.messages().empty());
}

// Captions from the settings file and a catalogue's name in the status line
// that read as markup show as written: no bold type, and the picture they name
// (beside the catalogues, where a relative name would find it) never loaded.
TEST_F(QtMainWindowTest, CaptionsAndStatusTextFromFilesShowAsWritten)
{
    // The picture has to exist where the relative name would find it. Otherwise a label that did
    // read the markup would have nothing to load and its height would give nothing away.
    ASSERT_FALSE(test::writeMarkupPicture(dir->path(), QStringLiteral("b.png")).isEmpty());
    const struct
    {
        int slot;
        QString caption;
    } captions[] = { { 2, QStringLiteral("<b>X</b>") }, { 10, QStringLiteral("<img src=b.png>") } };
    // The captions go into the settings before start(), so that start-up finds them there.
    for (const auto& c : captions)
        ASSERT_TRUE(settings.setValues({ labelSlotEntry(c.slot, c.caption) }));
    const QString missing = path(QStringLiteral("<img src=b.png> <b>X.lkp"));
    w->commandLineCatalogue = missing;
    start();

    for (const auto& c : captions) {
        SCOPED_TRACE(c.caption.toStdString());
        // The namespace is needed: the variable declared on this line is also called `prompt` and
        // already hides the function of that name in its own initializer.
        auto* prompt = qobject_cast<QLabel*>(view->widget(lark::prompt(c.slot)));
        ASSERT_NE(prompt, nullptr);
        EXPECT_EQ(prompt->textFormat(), Qt::PlainText);
        // Line breaks are taken out before comparing, so a caption may be broken over lines but
        // not otherwise altered.
        EXPECT_EQ(QString(prompt->text()).remove(u'\n'), c.caption + u':');
        // A label that had loaded the picture would want at least the picture's height.
        EXPECT_LT(prompt->sizeHint().height(), test::kMarkupPicturePixels);
        EXPECT_EQ(prompt->buddy()->accessibleName(), c.caption);
    }
    const QString said = QStringLiteral("Could not open %1: File Not Found (2)").arg(missing);
    EXPECT_EQ(test::plainLabelFault(view->statusLabel(), said), QString());
    // A screen reader reads the line as it reads, as its name.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(view->statusLabel());
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(QAccessible::Name), said);
}

// The status line's name follows each message, down to none.
TEST_F(QtMainWindowTest, StatusLineIsHeardAsItReads)
{
    start();
    // Fetched once and kept through all the messages, so the name must follow the label's text and
    // not be a copy from when the interface was made.
    QAccessibleInterface* status = QAccessible::queryAccessibleInterface(view->statusLabel());
    ASSERT_NE(status, nullptr);
    for (const QString& text : { QStringLiteral("Could not open https://example.org/ in the web browser"),
             QStringLiteral("Not a date: 13/45/2001"), QString() }) {
        view->setStatusText(text);
        EXPECT_EQ(view->statusLabel()->text(), text);
        EXPECT_EQ(status->text(QAccessible::Name), text);
        // The description stays empty, so that a screen reader does not say the message a second
        // time.
        EXPECT_EQ(status->text(QAccessible::Description), QString());
    }
}

// LARKSPUR_SCREENSHOT=path.png writes the started window's picture there.
TEST_F(QtMainWindowTest, Screenshot)
{
    const QString target = qEnvironmentVariable("LARKSPUR_SCREENSHOT");
    if (target.isEmpty())
        GTEST_SKIP() << "LARKSPUR_SCREENSHOT is not set";
    start();
    // Gives the picture a fixed size in dialog units in place of the maximized window's, which
    // depends on the screen.
    view->resize(view->dialogUnits().size(429, 290));
    ASSERT_TRUE(view->grab().save(target));
}

} // namespace
