// The entry list of the real Qt window under the collector's hand (QTest clicks
// and keys, offscreen): the list reads its lines from the queue it shows, and
// each save, add, delete, undo, letter jump and tab change shows the right
// lines with the right line selected and in view, as a screen reader hears
// them. A save or a delete tells the list of the lines it touched alone: the
// list is never shown anew for them.

#include "catalogue/backup.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/find.h"
#include "mainwindow/lists.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "runtime/formats.h"
#include "support/catalogues.h"
#include "support/realwindow.h"
#include "support/scriptedruntime.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace lark;
using namespace lark::test;

namespace {

// What the list's model told its view since the counts were last cleared.
struct ModelSignals
{
    int resets = 0;
    int inserted = 0; // rows
    int removed = 0;
    int changed = 0; // dataChanged signals
};

class QtListModelTest : public RealWindowTest
{
public:
    QtListModelTest() { keepBackups = true; }

    // The window started on `cards`, its list's model watched from then on.
    void startWith(const std::vector<CardRecord>& cards)
    {
        RealWindowTest::startWith(cards);
        QAbstractItemModel* model = view->list()->model();
        QObject::connect(model, &QAbstractItemModel::modelReset, [this] { ++told.resets; });
        QObject::connect(model, &QAbstractItemModel::rowsInserted,
            [this](const QModelIndex&, int first, int last) { told.inserted += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved,
            [this](const QModelIndex&, int first, int last) { told.removed += last - first + 1; });
        QObject::connect(model, &QAbstractItemModel::dataChanged, [this] { ++told.changed; });
    }

    void keyInList(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(view->list(), key, modifiers);
        settle();
    }

    // The lines as a screen reader hears them. With no screen reader running
    // (offscreen) the list's accessible lines are not told of changes, so they
    // are asked for afresh.
    QStringList heardLines() const
    {
        QStringList rows;
        if (QAccessibleInterface* old = QAccessible::queryAccessibleInterface(view->list()))
            QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(old));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(view->list());
        EXPECT_EQ(list->role(), QAccessible::List);
        EXPECT_EQ(list->text(QAccessible::Name), "Cards");
        for (int i = 0; list && i < list->childCount(); ++i)
            rows << list->child(i)->text(QAccessible::Name);
        return rows;
    }

    // The line the list view selected (1-based; 0: none), and whether it is in view.
    int selectedLine() const
    {
        const QModelIndexList selected = view->list()->selectionModel()->selectedIndexes();
        return selected.size() == 1 ? selected.first().row() + 1 : 0;
    }
    bool selectedInView() const
    {
        QListView* list = view->list();
        const QRect rect = list->visualRect(list->currentIndex());
        return rect.isValid() && list->viewport()->rect().contains(rect);
    }

    QString shownTitle() const { return view->lineEdit(Control::CardName)->text(); }

    ModelSignals told;
};

std::vector<CardRecord> alphabet()
{
    return { card("Ace", "", "Rookies"), card("Bat"), card("Cap", "", "Rookies"), card("Dot"), card("Eel") };
}

TEST_F(QtListModelTest, SaveAddDeleteAndUndoShowTheirLinesSelected)
{
    struct Step
    {
        const char* name;
        std::function<void(QtListModelTest&)> act;
        QStringList lines;
        int selected;
        QString shown; // the card the entries show
        bool anew; // the list was shown anew (a tab, an undo) by the step
    };
    const std::vector<Step> steps {
        { "a card renamed and saved moves to its place",
            [](QtListModelTest& t) {
                t.clickLine(2);
                t.typeInto(Control::CardName, QStringLiteral("Zed"));
                t.press(Control::Save);
            },
            { "Ace ()", "Cap ()", "Dot ()", "Eel ()", "Zed ()" }, 5, "Zed", false },
        { "Ctrl+U in the list undoes the save",
            [](QtListModelTest& t) { t.keyInList(Qt::Key_U, Qt::ControlModifier); },
            { "Ace ()", "Bat ()", "Cap ()", "Dot ()", "Eel ()" }, 2, "Bat", true },
        { "another line clicked after typing saves the card and shows the line clicked",
            [](QtListModelTest& t) {
                t.clickLine(1);
                t.typeInto(Control::CardName, QStringLiteral("Fox"));
                t.clickLine(3);
            },
            { "Bat ()", "Cap ()", "Dot ()", "Eel ()", "Fox ()" }, 2, "Cap", false },
        { "the Delete key deletes the line selected and keeps the line number",
            [](QtListModelTest& t) { t.keyInList(Qt::Key_Delete); },
            { "Bat ()", "Dot ()", "Eel ()", "Fox ()" }, 2, "Dot", false },
        { "undo brings the deleted card back selected", [](QtListModelTest& t) { t.press(Control::Undo); },
            { "Bat ()", "Cap ()", "Dot ()", "Eel ()", "Fox ()" }, 2, "Cap", true },
        { "Add New Card appends a blank line, selected", [](QtListModelTest& t) { t.press(Control::New); },
            { "Bat ()", "Cap ()", "Dot ()", "Eel ()", "Fox ()", "" }, 6, "", false },
        { "the new card named and saved takes its place",
            [](QtListModelTest& t) {
                t.typeInto(Control::CardName, QStringLiteral("Ant"));
                t.press(Control::Save);
            },
            { "Ant ()", "Bat ()", "Cap ()", "Dot ()", "Eel ()", "Fox ()" }, 1, "Ant", false },
        { "the last line deleted leaves the new last line selected",
            [](QtListModelTest& t) {
                t.clickLine(6);
                t.press(Control::Delete);
            },
            { "Ant ()", "Bat ()", "Cap ()", "Dot ()", "Eel ()" }, 5, "Eel", false },
        { "a letter radio jumps to the first line from that letter",
            [](QtListModelTest& t) {
                QTest::mouseClick(
                    qobject_cast<QAbstractButton*>(t.view->widget(letterRadio(3))), Qt::LeftButton);
                t.settle();
            },
            { "Ant ()", "Bat ()", "Cap ()", "Dot ()", "Eel ()" }, 3, "Cap", false },
        { "a category tab lists its cards alone",
            [](QtListModelTest& t) { t.clickTab(QStringLiteral("Rookies")); }, { "Cap ()" }, 1, "Cap", true },
        { "a card added and saved under the tab joins it",
            [](QtListModelTest& t) {
                t.press(Control::New);
                t.typeInto(Control::CardName, QStringLiteral("Bee"));
                t.press(Control::Save);
            },
            { "Bee ()", "Cap ()" }, 1, "Bee", false },
        { "back under ALL every card is listed",
            [](QtListModelTest& t) { t.clickTab(QStringLiteral("ALL")); },
            { "Ant ()", "Bat ()", "Bee ()", "Cap ()", "Dot ()", "Eel ()" }, 1, "Ant", true },
    };

    startWith(alphabet());
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        told = {};
        step.act(*this);
        EXPECT_EQ(lines(), step.lines);
        EXPECT_EQ(heardLines(), step.lines);
        EXPECT_EQ(selectedLine(), step.selected);
        EXPECT_EQ(view->selectedListLine(), step.selected);
        EXPECT_TRUE(selectedInView());
        EXPECT_EQ(shownTitle(), step.shown);
        EXPECT_EQ(told.resets > 0, step.anew);
        EXPECT_TRUE(rt.messages().empty()) << rt.transcript().toStdString();
    }
}

// A save tells the list of the lines between the card's old and new places,
// as changed: no line comes or goes, and nothing is shown anew. A delete
// removes one line, an add inserts one.
TEST_F(QtListModelTest, ASaveTellsTheListOfTheLinesItTouchedAlone)
{
    startWith(alphabet());
    clickLine(1);
    typeInto(Control::CardName, QStringLiteral("Cow"));
    told = {};
    press(Control::Save);
    EXPECT_EQ(told.resets, 0);
    EXPECT_EQ(told.inserted, 0);
    EXPECT_EQ(told.removed, 0);
    EXPECT_EQ(told.changed, 1);
    EXPECT_EQ(lines(), QStringList({ "Bat ()", "Cap ()", "Cow ()", "Dot ()", "Eel ()" }));

    told = {};
    press(Control::Delete);
    EXPECT_EQ(told.resets, 0);
    EXPECT_EQ(told.removed, 1);
    EXPECT_EQ(told.inserted, 0);

    told = {};
    press(Control::New);
    EXPECT_EQ(told.resets, 0);
    EXPECT_EQ(told.inserted, 1);
    EXPECT_EQ(told.removed, 0);
}

// In a list longer than its view, the card saved far from where it stood is
// selected and scrolled into view; the lines read from the queue as drawn.
TEST_F(QtListModelTest, TheSavedCardIsScrolledIntoView)
{
    std::vector<CardRecord> cards;
    for (int i = 0; i < 300; ++i)
        cards.push_back(card(QStringLiteral("Card %1").arg(i, 3, 10, QLatin1Char('0'))));
    startWith(cards);
    clickLine(2);
    typeInto(Control::CardName, QStringLiteral("Zulu"));
    press(Control::Save);
    EXPECT_EQ(selectedLine(), 300);
    EXPECT_TRUE(selectedInView());
    EXPECT_GT(view->list()->verticalScrollBar()->value(), 0);
    EXPECT_EQ(lines().last(), "Zulu ()");
    EXPECT_EQ(lines().at(1), "Card 002 ()");

    // Undo brings the card back to its line near the top.
    press(Control::Undo);
    EXPECT_EQ(selectedLine(), 2);
    EXPECT_TRUE(selectedInView());
    EXPECT_EQ(lines().at(1), "Card 001 ()");
    EXPECT_EQ(lines().size(), 300);
}

// A find lists its matches under its tab; leaving it shows every card again.
TEST_F(QtListModelTest, FindTabListsTheMatchesAndAllComesBack)
{
    startWith(alphabet());
    rt.answerWindow<FindPrompt>([](FindPrompt& prompt) {
        prompt.findString = QStringLiteral("e");
        prompt.ignoreCase = false;
        return WindowResult::Completed;
    });
    QTest::keyClick(view->list(), Qt::Key_F, Qt::ControlModifier);
    settle();
    ASSERT_EQ(w->state.binding, ListBinding::ShowFind);
    // "e" is in the names Ace and Eel and in the category Rookies.
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Cap ()", "Eel ()" }));
    EXPECT_EQ(heardLines(), lines());
    EXPECT_EQ(selectedLine(), 1);

    clickTab(QStringLiteral("ALL"));
    EXPECT_EQ(lines(), QStringList({ "Ace ()", "Bat ()", "Cap ()", "Dot ()", "Eel ()" }));
    EXPECT_EQ(selectedLine(), 1);
    EXPECT_EQ(view->tabCount(), 2);
}

} // namespace
