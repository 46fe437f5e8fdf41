// The command table and event dispatch: every row with an action reaches it
// from the user's event, the controls without one stay disabled, and leaving
// the window closes the catalogue and writes nothing.

#include "support/session.h"

#include "csv/csvcommands.h"
#include "csv/sheetcommands.h"
#include "mainwindow/captions.h"
#include "mainwindow/editing.h"
#include "mainwindow/find.h"
#include "mainwindow/window.h"
#include "reports/customoptions.h"
#include "windows/about.h"
#include "windows/editors.h"
#include "windows/help.h"
#include "windows/summarywindow.h"
#include "windows/viewgraphic.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

// What one row of the command table does, seen from outside: set the scene,
// act as the user, look at the outcome.
struct Expectation
{
    // Together with kind this is the lookup key: the table test takes the first entry matching
    // both, so a second entry with the same pair would not be run.
    Control control;
    EventKind kind;
    // Runs after the window has started but before the event is sent, so answers for dialogs and
    // windows have to be queued here.
    std::function<void(Session&)> arrange;
    // May name another control than the row does: the EntryArea rows send events of CardName or
    // Value, while the row is still found under EntryArea.
    Event event;
    // Called straight after the event, with nothing drained in between. A check that depends on
    // posted events has to deliver them itself, as cardCommand does.
    std::function<void(Session&)> check;
};

// An accept of a menu item or button carries no number and no text, so both stay empty. Rows that
// need them, such as Letter with 26 or Value with "12.5", spell out the event.
Event accepted(Control c)
{
    return { c, EventKind::Accepted, 0, {} };
}

// A report runs its progress window, releases the catalogue at its end, and
// the window reloads it: back under "ALL" with "Sort by Brand:" cleared.
void expectReportThenReload(Session& s)
{
    // The transcript is printed on failure, so a report that stopped at some other window can be
    // told from one that never ran.
    EXPECT_TRUE(s.rt.windowsShown().contains(QStringLiteral("PROGRESSWINDOW")))
        << s.rt.transcript().toStdString();
    EXPECT_TRUE(s.file.isOpen());
    // The caption call stands for the reload. The report rows clear the view's log in arrange, so
    // an entry found here was made by the command and not by the start of the window.
    EXPECT_TRUE(s.view.log.contains(QStringLiteral("setWindowCaption ") + s.view.caption));
    // The tab drawn by the view and the tab remembered in the state are held separately, so both
    // are compared; 1 is "ALL", as tabs count from 1.
    EXPECT_EQ(s.view.tab, 1);
    EXPECT_EQ(s.w->state.currentTab, 1);
    EXPECT_FALSE(s.view.checked[Control::ListByBrand]);
}

// A conversion asks for its file and leaves the window as it was.
Expectation conversion(Control control, QString title)
{
    // Clearing the log first lets the check demand an empty one. No answer is queued for the file
    // dialog, so these rows cover the asking and the untouched window, not a converted file.
    return { control, EventKind::Accepted, [](Session& s) { s.view.log.clear(); },
        { control, EventKind::Accepted, 0, {} },
        [title](Session& s) {
            // An ASSERT, because the next line indexes the first dialog. Inside a lambda it leaves
            // just that lambda, not the test that called it.
            ASSERT_EQ(s.rt.fileDialogs().size(), 1u) << s.rt.transcript().toStdString();
            EXPECT_EQ(s.rt.fileDialogs()[0].caption, title);
            EXPECT_TRUE(s.view.log.isEmpty()) << s.view.log.join(u'\n').toStdString();
            EXPECT_TRUE(s.file.isOpen());
        } };
}

// A card command of the main window, from a catalogue holding "Ace".
Expectation cardCommand(
    Control control, std::function<void(Session&)> arrange, std::function<void(Session&)> check)
{
    // The posted events are delivered before the check runs, so it sees the state after any
    // follow-up work of the command. The check is captured by copy because the returned lambda
    // outlives the parameter.
    return { control, EventKind::Accepted, std::move(arrange), accepted(control), [check](Session& s) {
                s.rt.drainEvents();
                check(s);
            } };
}

// Enters the field and then changes its value, both as user events. The second event is what gives
// a later save something to write: a card left as displayed would not be saved, and expectSaved
// would find no undo entry.
void changeAField(Session& s)
{
    s.view.send({ Control::Team, EventKind::Selected, 0, {} });
    s.view.send({ Control::Team, EventKind::Edited, 0, QStringLiteral("Cubs") });
}

// Sets the scene for Undo and Redo. The catalogue of the table test holds one card, so the list is
// empty after this and an undo is easy to see.
void deleteTheCard(Session& s)
{
    s.view.choose(Control::Delete);
}

// Queues the answer that the find prompt gets when the command opens it. The lambda fills in the
// search text as the user would and returns 1 as the result of the window; it has to be queued
// before the command is sent.
void findAce(Session& s)
{
    s.rt.answerWindow<FindPrompt>([](FindPrompt& m) {
        m.findString = QStringLiteral("Ace");
        return 1;
    });
}

// Hands over just a path as the answer to the open dialog; no picture file is created for it.
void chooseAPicture(Session& s)
{
    s.rt.answerOpenFile(QStringLiteral("/pictures/ace.gif"));
}

// The card was saved as a new version, with one undo entry.
void expectSaved(Session& s)
{
    // Asserted first, since the next line reads entry 1. The undo list counts from 1, so with one
    // entry at(1) is both the oldest and the newest.
    ASSERT_EQ(s.w->state.undoQueue.count(), 1);
    EXPECT_EQ(s.w->state.undoQueue.at(1).action, UndoAction::Save);
    // The header is record 1 and "Ace" is record 2, so the version added by the save is record 3,
    // and the window must now point at it rather than at the old one.
    EXPECT_EQ(s.w->state.currentPointer, 3);
}

void expectFindTab(Session& s)
{
    // The whole tab list is compared, which shows that the find added one tab after "ALL" and
    // nothing else.
    EXPECT_EQ(s.view.tabs, QStringList({ "ALL", "Has \"Ace\"" }));
}

// Builds the expectations for the command table. The report rows share one scene and one check and
// come from a loop, the others are written out; their order has no meaning, as the test looks them
// up by control and event kind. Each lambda works on the Session passed to it, so the list can be
// built once and used with a fresh session per row.
std::vector<Expectation> expectations()
{
    const auto none = [](Session&) {};
    std::vector<Expectation> reports;
    // A new report that ends with a reload needs just its control added here. CustomReport is kept
    // out because its row cancels the options window and expects no reload.
    for (Control c : { Control::JustCardNameReport, Control::JustBrandReport, Control::JustCategoryReport,
             Control::JustThemeReport, Control::JustLocationReport, Control::JustCardDateReport,
             Control::JustSeriesReport, Control::JustTeamReport, Control::JustCustom1Report,
             Control::JustCustom2Report, Control::JustPositionReport, Control::JustBuyDateReport,
             Control::JustValueReport, Control::PrintCardNameList, Control::AllFieldsReport,
             Control::NotesIncludedReport, Control::Avery5160, Control::BusinessCards5371,
             Control::NoteCard5315, Control::ReturnAddress5167, Control::FileFolder5066 })
        reports.push_back({ c, EventKind::Accepted, [](Session& s) { s.view.log.clear(); }, accepted(c),
            &expectReportThenReload });
    std::vector<Expectation> rows = {
        conversion(Control::ConvertToCsv, toCsvDialogTitle()),
        conversion(Control::ConvertFromCsv, fromCsvDialogTitle()),
        // The spreadsheet import adds to this catalogue and the lists reload with the new cards.
        { Control::ImportSheet, EventKind::Accepted,
            [](Session& s) {
                QFile sheet(s.path(QStringLiteral("sheet.csv")));
                ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
                // The second line leaves the brand empty, so the import has to add a card for it
                // as well: "Cap ()" next to "Bat (Crestline)".
                sheet.write("Player,Brand\r\nBat,Crestline\r\nCap,\r\n");
                sheet.close();
                // Two answers are queued, one for the file dialog and one for the mapping window
                // that follows it.
                s.rt.answerOpenFile(s.path(QStringLiteral("sheet.csv")));
                // The mapping is completed without touching it, so the check below also covers the
                // columns proposed by the window: "Player" ends up as the card name and "Brand" as
                // the brand.
                s.rt.answerWindow<SheetMappingWindow>(
                    [](SheetMappingWindow&) { return WindowResult::Completed; });
            },
            accepted(Control::ImportSheet),
            [](Session& s) {
                // The card that was there stays and the imported ones are sorted in with it. The
                // message counts just the two added cards, not the three in the list.
                EXPECT_EQ(s.view.rows, QStringList({ "Ace ()", "Bat (Crestline)", "Cap ()" }));
                ASSERT_EQ(s.rt.messages().size(), 1u) << s.rt.transcript().toStdString();
                EXPECT_EQ(s.rt.messages()[0].text, QStringLiteral("2 cards were added to Example.lkp."));
                EXPECT_EQ(s.view.tab, 1);
            } },
        { Control::ExportSheet, EventKind::Accepted,
            [](Session& s) { s.rt.answerSaveFile(s.path(QStringLiteral("cards.csv"))); },
            accepted(Control::ExportSheet),
            [](Session& s) {
                ASSERT_EQ(s.rt.fileDialogs().size(), 1u);
                EXPECT_EQ(s.rt.fileDialogs()[0].caption, exportSheetTitle());
                const QByteArray bytes = bytesOf(s.path(QStringLiteral("cards.csv")));
                // The file starts with the three bytes of the UTF-8 byte order mark. The literal
                // is split after them because a hex escape takes in every hex digit that follows:
                // written in one piece, the "Ca" of "Card" would become part of the last escape.
                EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                             "Card Name,"))
                    << bytes.left(40).toStdString();
                // The line break before the name shows that the card starts a line of its own
                // after the headings, that lines end in CR LF, and that the name is the first
                // column.
                EXPECT_TRUE(bytes.contains("\r\nAce,")) << bytes.toStdString();
                // The export goes through the cards of the open catalogue, so the record buffer is
                // checked too: the display and a later save work from it.
                EXPECT_EQ(s.file.record.cardName, QStringLiteral("Ace"))
                    << "the card shown stays in the buffer";
                EXPECT_EQ(s.view.status,
                    QStringLiteral("1 card went to %1").arg(s.path(QStringLiteral("cards.csv"))));
            } },
        { Control::FileExit, EventKind::Accepted, none, accepted(Control::FileExit),
            [](Session& s) {
                EXPECT_TRUE(s.view.closed);
                // Closing the view is not enough: the catalogue has to be released as well, which
                // is why the close request of the window has the same two checks.
                EXPECT_FALSE(s.file.isOpen());
            } },
        { Control::FileNew, EventKind::Accepted,
            [](Session& s) { s.rt.answerSaveFile(s.path(QStringLiteral("New.lkp"))); },
            accepted(Control::FileNew),
            [](Session& s) {
                EXPECT_EQ(s.w->state.cataloguePath, s.path(QStringLiteral("New.lkp")));
                EXPECT_TRUE(s.view.rows.isEmpty());
            } },
        { Control::FileOpen, EventKind::Accepted,
            [](Session& s) {
                // The other catalogue has to exist on disk before its path is handed to the
                // dialog. Its cards differ from "Ace", so the list proves which file was loaded.
                makeCatalogue(s.path(QStringLiteral("Other.lkp")), { card("Bat"), card("Cap") });
                s.rt.answerOpenFile(s.path(QStringLiteral("Other.lkp")));
            },
            accepted(Control::FileOpen),
            [](Session& s) {
                EXPECT_EQ(s.view.rows, QStringList({ "Bat ()", "Cap ()" }));
            } },
        { Control::FileSaveAs, EventKind::Accepted,
            [](Session& s) { s.rt.answerSaveFile(s.path(QStringLiteral("Copy.lkp"))); },
            accepted(Control::FileSaveAs),
            [](Session& s) {
                // Save As moves the window over to the copy: the path is the new one while the
                // list still shows the same card.
                EXPECT_EQ(s.w->state.cataloguePath, s.path(QStringLiteral("Copy.lkp")));
                EXPECT_EQ(s.view.rows, QStringList { "Ace ()" });
            } },
        { Control::Sheet, EventKind::NewSelection, none, { Control::Sheet, EventKind::NewSelection, 1, {} },
            [](Session& s) {
                EXPECT_EQ(s.w->state.currentTab, 1);
                EXPECT_EQ(s.w->state.currentText, "ALL");
            } },
        { Control::Letter, EventKind::Accepted, [](Session& s) { s.view.selectListLine(0); },
            { Control::Letter, EventKind::Accepted, 26, {} },
            [](Session& s) {
                EXPECT_EQ(s.view.line, 1); // no line at Z or after: the last one
                EXPECT_EQ(s.w->state.letter, 1);
            } },
        { Control::CardList, EventKind::NewSelection, none,
            { Control::CardList, EventKind::NewSelection, 1, {} },
            [](Session& s) { EXPECT_EQ(s.view.shown->cardName, "Ace"); } },
        { Control::ListByBrand, EventKind::Accepted, none,
            { Control::ListByBrand, EventKind::Accepted, 1, {} },
            [](Session& s) {
                // With this switch on, the list holds brands instead of cards. The one card has
                // none, which gives a single empty line and not an empty list.
                EXPECT_TRUE(s.w->state.listByBrand);
                EXPECT_EQ(s.view.rows, QStringList { "" }); // a card without a brand
            } },
        // The card commands and the change marking
        // Entering a field is no edit; the first changed value is.
        { Control::EntryArea, EventKind::Selected, none, { Control::CardName, EventKind::Selected, 0, {} },
            [](Session& s) {
                // The row stands for the whole entry area, the event for one field in it. Neither
                // the change mark nor the Save button may react to it.
                EXPECT_FALSE(s.w->state.recordChanged);
                EXPECT_FALSE(s.view.isEnabled(Control::Save));
            } },
        cardCommand(Control::CardNew, none,
            [](Session& s) {
                // The entry just started appears as a blank line below the cards, since it has no
                // name yet.
                EXPECT_EQ(s.view.rows, QStringList({ "Ace ()", "" }));
            }),
        cardCommand(Control::New, none, [](Session& s) { EXPECT_NE(s.w->state.pendingAdd, 0); }),
        cardCommand(
            Control::CardDuplicate, none, [](Session& s) { EXPECT_EQ(s.file.record.cardName, "Ace"); }),
        cardCommand(Control::Duplicate, none, [](Session& s) { EXPECT_NE(s.w->state.pendingAdd, 0); }),
        cardCommand(Control::CardDelete, none, [](Session& s) { EXPECT_TRUE(s.view.rows.isEmpty()); }),
        cardCommand(Control::Delete, none, [](Session& s) { EXPECT_EQ(s.w->state.undoQueue.count(), 1); }),
        cardCommand(Control::CardSave, &changeAField, &expectSaved),
        cardCommand(Control::Save, &changeAField, &expectSaved),
        cardCommand(Control::CardUndo, &deleteTheCard,
            [](Session& s) { EXPECT_EQ(s.view.rows, QStringList { "Ace ()" }); }),
        cardCommand(
            Control::Undo, &deleteTheCard, [](Session& s) { EXPECT_TRUE(s.w->state.undoQueue.empty()); }),
        cardCommand(
            Control::CardRedo,
            [](Session& s) {
                // Redo needs something undone: the delete leaves one undo entry, the undo takes it
                // off and brings "Ace" back. The redo then empties the list again and the count
                // returns from 0 to 1.
                deleteTheCard(s);
                s.view.choose(Control::Undo);
            },
            [](Session& s) {
                EXPECT_TRUE(s.view.rows.isEmpty());
                EXPECT_EQ(s.w->state.undoQueue.count(), 1);
            }),
        // With no import in the undo list there is nothing to take back.
        cardCommand(Control::UndoImport, none,
            [](Session& s) {
                // The accept is sent although the item is off, so the row shows both that it stays
                // off and that sending it changes no card and brings up no message.
                EXPECT_FALSE(s.view.isEnabled(Control::UndoImport));
                EXPECT_EQ(s.view.rows, QStringList { "Ace ()" });
                EXPECT_TRUE(s.rt.messages().empty());
            }),
        cardCommand(Control::CardFind, &findAce, &expectFindTab),
        cardCommand(Control::Find, &findAce, &expectFindTab),
        cardCommand(
            Control::NotesButton,
            [](Session& s) {
                // The answer writes into the record that the window was given, as typing in it
                // would. The command then has to notice the difference and save the card when the
                // window closes.
                s.rt.answerWindow<CommentWindow>([](CommentWindow& m) {
                    m.record->notes = QStringLiteral("Signed");
                    return 1;
                });
            },
            &expectSaved),
        cardCommand(
            Control::StatisticsButton,
            [](Session& s) {
                s.rt.answerWindow<StatisticsWindow>([](StatisticsWindow& m) {
                    m.record->statistics = QStringLiteral(".312");
                    return 1;
                });
            },
            &expectSaved),
        // The menu's viewer saves a changed card afterwards; the button's does not.
        cardCommand(
            Control::GraphicView,
            [](Session& s) {
                // The edit made here is what gets saved; the viewer itself changes nothing in its
                // answer.
                changeAField(s);
                s.rt.answerWindow<ViewGraphicWindow>([](ViewGraphicWindow&) { return 1; });
            },
            &expectSaved),
        cardCommand(Control::GraphicNew, &chooseAPicture, &expectSaved),
        cardCommand(Control::AddButton, &chooseAPicture, &expectSaved),
        { Control::CustomFields, EventKind::Accepted,
            [](Session& s) {
                s.rt.answerWindow<CustomNames>([](CustomNames& m) {
                    // Checked while the window is answering, as the object passed in is the live
                    // window. A refused name would otherwise show up later as a puzzling caption.
                    EXPECT_TRUE(m.setCustomName(1, QStringLiteral("Player")));
                    return 1;
                });
            },
            accepted(Control::CustomFields),
            [](Session& s) {
                // One new name has to arrive in three places: the prompt beside the field, with a
                // colon, the caption of the report sorted by it, and the settings, from where
                // readLabelSlot reads it back.
                EXPECT_EQ(s.view.text(prompt(1)), "Player:");
                EXPECT_EQ(
                    s.view.text(Control::AllFieldsReport), "Print Sorted by Player - All Fields Included");
                EXPECT_EQ(readLabelSlot(s.settings, 1), "Player");
            } },
        { Control::Larkspur, EventKind::Accepted, none, accepted(Control::Larkspur),
            [](Session& s) { EXPECT_EQ(s.rt.openedUrls(), QStringList { s.w->links.productPage }); } },
        { Control::Fennick, EventKind::Accepted, none, accepted(Control::Fennick),
            [](Session& s) { EXPECT_EQ(s.rt.openedUrls(), QStringList { s.w->links.makerPage }); } },
        { Control::ImageButton, EventKind::Accepted,
            [](Session& s) {
                // The path goes straight into the record buffer without an edit event, so the
                // viewer has to take it from there and the catalogue on disk does not know it.
                s.file.record.pictureFile = QStringLiteral("/pictures/ace.jpg");
                s.rt.answerWindow<ViewGraphicWindow>([](ViewGraphicWindow& m) {
                    EXPECT_EQ(m.pictureFile, "/pictures/ace.jpg");
                    return 1;
                });
            },
            accepted(Control::ImageButton),
            [](Session& s) {
                EXPECT_EQ(s.rt.timesShown<ViewGraphicWindow>(), 1);
                // The button's viewer saves nothing.
                s.file.close();
                // The header and "Ace" make two records; a save would have appended a third. The
                // catalogue is closed before it is counted from disk.
                EXPECT_EQ(recordsIn(s.path(QStringLiteral("Example.lkp"))).size(), 2u);
            } },
        { Control::HelpAbout, EventKind::Accepted, none, accepted(Control::HelpAbout),
            [](Session& s) { EXPECT_EQ(s.rt.timesShown<AboutWindow>(), 1); } },
        // The summary reads the catalogue and shows its window; nothing reloads.
        { Control::CollectionSummary, EventKind::Accepted, [](Session& s) { s.view.log.clear(); },
            accepted(Control::CollectionSummary),
            [](Session& s) {
                EXPECT_EQ(s.rt.timesShown<SummaryWindow>(), 1);
                EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
            } },
        { Control::CustomReport, EventKind::Accepted,
            [](Session& s) {
                s.view.log.clear();
                s.rt.answerWindow<report::CustomOptions>([](report::CustomOptions& m) {
                    m.cancel();
                    return 2;
                });
            },
            accepted(Control::CustomReport),
            [](Session& s) {
                // The options window is the one window shown, so no progress window came up and no
                // report ran after the cancel.
                EXPECT_EQ(s.rt.windowsShown(), QStringList { "CUSTOMOPTIONS" });
                // Cancelled: no reload.
                EXPECT_FALSE(s.view.log.contains(QStringLiteral("setWindowCaption ") + s.view.caption));
            } },
        { Control::HelpContents, EventKind::Accepted, none, accepted(Control::HelpContents),
            [](Session& s) { EXPECT_EQ(s.rt.timesShown<HelpWindow>(), 1); } },
        { Control::HelpSearch, EventKind::Accepted, none, accepted(Control::HelpSearch),
            [](Session& s) { EXPECT_EQ(s.rt.timesShown<HelpWindow>(), 1); } },
        { Control::CardList, EventKind::InsertKey, none, { Control::CardList, EventKind::InsertKey, 0, {} },
            [](Session& s) {
                // The accept of "&New" is posted, as if the item had been chosen.
                EXPECT_EQ(s.rt.pendingEvents(), 1);
                // The key itself changes nothing yet. One event is waiting before the drain and
                // one is delivered by it, so the key posts a single accept.
                EXPECT_EQ(s.rt.drainEvents(), 1);
            } },
        { Control::CardList, EventKind::DeleteKey, none, { Control::CardList, EventKind::DeleteKey, 0, {} },
            [](Session& s) {
                // The Delete key takes the same route as the Insert key: it posts one event, and
                // the work is done when that is delivered.
                EXPECT_EQ(s.rt.pendingEvents(), 1);
                EXPECT_EQ(s.rt.drainEvents(), 1);
            } },
        { Control::EntryArea, EventKind::Edited, none,
            { Control::CardName, EventKind::Edited, 0, "Rookie 1987" },
            [](Session& s) { EXPECT_EQ(s.file.record.cardName, "Rookie 1987"); } },
        { Control::EntryArea, EventKind::Reverted,
            [](Session& s) {
                // Accepts an amount first, so that the revert has a stored value to go back to and
                // its formatted text can be told from an empty field.
                s.view.send({ Control::Value, EventKind::Accepted, 0, "12.5" });
            },
            { Control::Value, EventKind::Reverted, 0, {} },
            [](Session& s) { EXPECT_EQ(s.view.text(Control::Value), "$12.50"); } },
        { Control::EntryArea, EventKind::Accepted, none, { Control::Value, EventKind::Accepted, 0, "12.5" },
            [](Session& s) {
                // Amounts are kept as whole hundredths: "12.5" becomes 1250, and the field is
                // rewritten from that number as "$12.50".
                EXPECT_EQ(s.file.record.value, 1250);
                EXPECT_EQ(s.view.text(Control::Value), "$12.50");
            } },
        { Control::Window, EventKind::FocusGained, none, { Control::Window, EventKind::FocusGained, 0, {} },
            [](Session& s) {
                // Gaining the focus starts exactly one timer. The count is asserted because the
                // next line asks for the interval of the first.
                ASSERT_EQ(s.rt.runningTimers().size(), 1u);
                EXPECT_EQ(s.rt.timerInterval(s.rt.runningTimers()[0]), kFocusTimerHundredths);
            } },
        { Control::Window, EventKind::FocusLost,
            [](Session& s) {
                // The focus is gained first so that a timer is running; without this the empty
                // list in the check would prove nothing.
                s.view.send({ Control::Window, EventKind::FocusGained, 0, {} });
            },
            { Control::Window, EventKind::FocusLost, 0, {} },
            [](Session& s) { EXPECT_TRUE(s.rt.runningTimers().empty()); } },
        { Control::Window, EventKind::CloseRequested, none,
            { Control::Window, EventKind::CloseRequested, 0, {} },
            [](Session& s) {
                EXPECT_TRUE(s.view.closed);
                EXPECT_FALSE(s.file.isOpen());
            } },
    };
    // The report rows are appended last, which is harmless because no pair of control and kind in
    // them appears above.
    rows.insert(rows.end(), reports.begin(), reports.end());
    return rows;
}

// Walks the real command table and not the list of expectations, so a row that gains an action
// fails here until an expectation is written for it. For each such row a new window is started on
// a catalogue with the card "Ace", the scene is set, the event is sent and the outcome checked.
TEST(CommandTable, EveryRowWithAnActionReachesIt)
{
    const std::vector<Expectation> table = expectations();
    int reached = 0;
    for (const CommandRow& row : commandTable()) {
        // Rows without an action have nothing to reach; the next test looks at their controls
        // instead.
        if (!row.action)
            continue;
        const QString name = controlName(row.control) + u' ' + eventKindName(row.event);
        SCOPED_TRACE(name.toStdString());
        const auto it = std::find_if(table.begin(), table.end(),
            [&](const Expectation& e) { return e.control == row.control && e.kind == row.event; });
        // Has to be an ASSERT: the iterator is dereferenced below, and past the end that would be
        // undefined.
        ASSERT_NE(it, table.end()) << "no expectation for the row " << name.toStdString();

        // A new session per row keeps the undo entries, queued answers and open files of one
        // command away from the next.
        Session s;
        // The catalogue must be on disk before start, so that the window opens on one card instead
        // of an empty catalogue.
        makeCatalogue(s.path(QStringLiteral("Example.lkp")), { card("Ace") });
        s.start();
        // Drops what the start logged, so that counts such as one message or one file dialog speak
        // for the command alone.
        s.rt.clearLog();
        it->arrange(s);
        s.view.send(it->event);
        it->check(s);
        ++reached;
    }
    // The rows of this window's own commands, whatever else is built.
    EXPECT_GE(reached, 15 + 13);
}

TEST(CommandTable, ControlsWithoutAnActionAreDisabledAndTheOthersEnabled)
{
    Session s;
    s.start();
    for (int i = 0; i < kControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        if (!isCommandControl(c))
            continue;
        SCOPED_TRACE(controlName(c).toStdString());
        // The three groups are told apart in order: a control without an action is off, Save is
        // off for want of a change, and the rest are on.
        if (!isBuilt(c)) {
            EXPECT_FALSE(s.view.isEnabled(c));
        } else if (c == Control::Save || c == Control::CardSave) {
            EXPECT_FALSE(s.view.isEnabled(c)); // the new catalogue is empty: nothing to save
        } else if (c != Control::Undo && c != Control::CardUndo && c != Control::CardRedo
            && c != Control::UndoImport) {
            // Undo, redo and the undo of an import are left out of both expectations, because
            // their state hangs on the undo list and not on having an action.
            EXPECT_TRUE(s.view.isEnabled(c));
        }
    }
    // Every menu item is in the table.
    for (const MenuDef& menu : menuDefs()) {
        for (const MenuItemDef& item : menu.items) {
            // A menu entry without a control sends no command and so has no row to look for.
            if (item.control == Control::None)
                continue;
            EXPECT_TRUE(std::any_of(commandTable().begin(), commandTable().end(), [&](const CommandRow& r) {
                return r.control == item.control && r.event == EventKind::Accepted;
            })) << controlName(item.control).toStdString();
        }
    }
}

TEST(CommandTable, EnablingAControlWithoutAnActionLeavesItDisabled)
{
    Session s;
    s.start();
    int tried = 0;
    for (int i = 0; i < kControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        if (!isCommandControl(c))
            continue;
        // Turned off first, so that a control found on afterwards was turned on by enableControl
        // and not left on by the start.
        disableControl(*s.w, c);
        enableControl(*s.w, c);
        EXPECT_EQ(s.view.isEnabled(c), isBuilt(c)) << controlName(c).toStdString();
        ++tried;
    }
    // Guards against a loop that skipped each control and so compared nothing.
    EXPECT_GT(tried, 0);
}

// A posted accept that meets its control disabled does nothing.
TEST(CommandTable, AcceptOfADisabledControlIsIgnored)
{
    Session s;
    s.start();
    // The About row of the table shows that this command opens its window when enabled, so the
    // disabled state is the one thing that can hold it back here.
    s.view.setEnabled(Control::HelpAbout, false);
    s.view.choose(Control::HelpAbout);
    EXPECT_EQ(s.rt.timesShown<AboutWindow>(), 0);
}

TEST(CommandTable, ControlNamesAreUniqueAndFoundAgain)
{
    QStringList seen;
    for (int i = 1; i < kControlCount; ++i) {
        const auto c = static_cast<Control>(i);
        if (c == Control::EntryArea)
            continue;
        const QString name = controlName(c);
        // Reports the number, since a control with an empty name could not be named in the
        // message. It stops the test because an empty name could not be looked up below.
        ASSERT_FALSE(name.isEmpty()) << i;
        EXPECT_FALSE(seen.contains(name)) << name.toStdString();
        seen << name;
        // The round trip matters where a control is found by its name: two controls sharing one
        // would make the search return the wrong one.
        EXPECT_EQ(controlNamed(name), c) << name.toStdString();
    }
    // Fixed samples for names that follow no simple rule: letters count from 1, so 26 is "Z", but
    // the eleventh is called "KA" and not "K".
    EXPECT_EQ(controlName(letterRadio(11)), "KA");
    EXPECT_EQ(controlName(letterRadio(26)), "Z");
    EXPECT_EQ(controlName(prompt(10)), "FC10");
}

// The Help menu's two pages open only as http or https addresses: any other entry
// in the settings file is ignored, the built-in page opens, and the status bar
// says so.
TEST(HelpMenu, OpensOnlyWebAddressesFromTheSettingsFile)
{
    struct Row
    {
        const char* entry;
        const char* value;
        Control command;
        // The address that must be opened: the entry itself if it is accepted, or else the
        // built-in page for the same command.
        const char* opened;
        bool ignored;
    };
    const Row rows[] = {
        { "ProductPage", "https://cards.example.net/larkspur", Control::Larkspur,
            "https://cards.example.net/larkspur", false },
        { "MakerPage", "http://maker.example.net/", Control::Fennick, "http://maker.example.net/", false },
        { "ProductPage", "file:///etc/passwd", Control::Larkspur, kDefaultProductPage, true },
        { "MakerPage", "/usr/bin/xterm", Control::Fennick, kDefaultMakerPage, true },
        { "MakerPage", "javascript:alert(1)", Control::Fennick, kDefaultMakerPage, true },
        { "ProductPage", "mailto:someone@example.org", Control::Larkspur, kDefaultProductPage, true },
        { "ProductPage", "smb://server/share", Control::Larkspur, kDefaultProductPage, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        Session s;
        makeCatalogue(s.path(QStringLiteral("Example.lkp")), { card("Ace", "Acme") });
        // The entry has to be in the settings before the window runs, so it is written ahead of
        // mainWindow.
        ASSERT_TRUE(s.settings.setValue(
            QStringLiteral("Web"), QString::fromLatin1(row.entry), QString::fromLatin1(row.value)));
        // Called by the view while mainWindow is running. The commands are sent from inside it
        // because the call to mainWindow does not come back until the window has been left.
        s.view.whileRunning = [&](RecordingView& v) {
            // Log and status bar are emptied just before the command, so that one opened address
            // and one status text can be demanded afterwards.
            s.rt.clearLog();
            v.status.clear();
            v.send(accepted(row.command));
            // Sent last, so that the window is left and mainWindow can return to the checks below.
            v.send(accepted(Control::FileExit));
        };
        mainWindow(*s.w);
        EXPECT_EQ(s.rt.openedUrls(), QStringList { QString::fromLatin1(row.opened) });
        if (row.ignored) {
            // The text names the entry, the refused value and the page opened instead. For the
            // second refused row it begins "[Web] MakerPage=/usr/bin/xterm" and ends with the
            // built-in maker page.
            EXPECT_EQ(s.view.status,
                QStringLiteral("[Web] %1=%2 in Larkspur.ini is not an http or https address and is ignored; "
                               "opening %3")
                    .arg(QLatin1String(row.entry), QLatin1String(row.value), QLatin1String(row.opened)));
        } else {
            EXPECT_TRUE(s.view.status.isEmpty()) << s.view.status.toStdString();
        }
    }
}

// Leaving the window writes nothing but a card whose values were changed,
// saved as a click on another line saves it: a card only looked at, or
// entered without a change, leaves the catalogue byte for byte as it was, and
// the settings file stays as it was in every case.
TEST(CloseSequence, ExitClosesTheCatalogueAndWritesOnlyAChangedCard)
{
    struct Case
    {
        const char* name;
        Event leave;
        bool change;
    };
    const Event close { Control::Window, EventKind::CloseRequested, 0, {} };
    // Both ways of leaving are combined with a changed and an unchanged card, as each way has to
    // go through the same closing steps.
    for (const Case& c : { Case { "Exit, nothing changed", accepted(Control::FileExit), false },
             Case { "closed, nothing changed", close, false },
             Case { "Exit, a name changed", accepted(Control::FileExit), true },
             Case { "closed, a name changed", close, true } }) {
        SCOPED_TRACE(c.name);
        Session s;
        const QString example = s.path(QStringLiteral("Example.lkp"));
        makeCatalogue(example, { card("Ace", "Acme") });
        const QByteArray catalogueBefore = bytesOf(example);
        QByteArray settingsBefore;
        s.view.whileRunning = [&](RecordingView& v) {
            // Taken once the window is up, so that settings written during the start do not count
            // as written by leaving.
            settingsBefore = bytesOf(s.settings.path());
            v.send({ Control::CardName, EventKind::Selected, 0, {} });
            if (c.change)
                v.send({ Control::CardName, EventKind::Edited, 0, "Changed" });
            // Moving on to another field checks that a field merely passed through does not turn
            // into a change, whichever case is running.
            v.send({ Control::Value, EventKind::Selected, 0, {} });
            // Starts the focus timer, so that the check for running timers below has one that must
            // have been stopped.
            v.send({ Control::Window, EventKind::FocusGained, 0, {} });
            s.rt.clearLog();
            v.send(c.leave);
        };
        mainWindow(*s.w);

        // Shows that the lambda had its turn inside the loop; without it the settings bytes to
        // compare with would still be empty.
        EXPECT_TRUE(s.view.loopRan);
        EXPECT_TRUE(s.view.closed);
        EXPECT_FALSE(s.file.isOpen());
        EXPECT_TRUE(s.rt.runningTimers().empty());
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        EXPECT_EQ(bytesOf(s.settings.path()), settingsBefore);
        const auto records = recordsIn(example);
        if (c.change) {
            // Header, old version and new version make three. The old one is marked deleted and
            // not overwritten, and the changed one is appended at the end.
            ASSERT_EQ(records.size(), 3u);
            EXPECT_EQ(records[1].record.deleted, 1); // the version displayed, kept for undo
            EXPECT_EQ(records[2].record.cardName, "Changed");
        } else {
            EXPECT_EQ(bytesOf(example), catalogueBefore);
            ASSERT_EQ(records.size(), 2u);
            EXPECT_EQ(records[1].record, card("Ace", "Acme"));
        }
        // Events after the close reach nothing.
        s.view.choose(Control::HelpAbout);
        // The table rows show that this command opens the window while the main window is up, so 0
        // here is due to the close.
        EXPECT_EQ(s.rt.timesShown<AboutWindow>(), 0);
    }
}

} // namespace
