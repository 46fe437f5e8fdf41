// The Qt window's list and sheet under the collector's hand: a click whose
// handler rewrites the list (a save moved the card) or takes tabs away (an
// emptied category, the find tab) leaves exactly the line and tab the logic
// selected; tabs made at run time show an ampersand as it is; the combo boxes
// offer their lists and keep what the collector typed.

#include "mainwindow/qt/mainview.h"
#include "support/scriptedruntime.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace lark;

namespace {

class QtListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        view.setEventSink([this](const Event& e) {
            if (e.control == Control::Window)
                return; // the window's focus comes and goes with the test's
            events.push_back(e);
            if (onEvent)
                onEvent(e);
        });
        view.show();
    }

    // A press and release of the left button at `at` in `widget`, as a click arrives.
    static void click(QWidget* widget, QPoint at)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton,
            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
        QApplication::processEvents();
    }

    void clickLine(int line)
    {
        QListView* list = view.list();
        const QRect rect = list->visualRect(list->model()->index(line - 1, 0));
        ASSERT_TRUE(rect.isValid());
        click(list->viewport(), rect.center());
    }

    ScriptedRuntime rt;
    QtMainView view { rt };
    std::vector<Event> events;
    std::function<void(const Event&)> onEvent;
};

TEST_F(QtListTest, ClickWhoseHandlerRewritesTheListLeavesTheLineItSelected)
{
    view.setListRows({ "Ace ()", "Bat ()", "Cap ()", "Dot ()", "Eel ()" });
    view.selectListLine(1);
    onEvent = [this](const Event& e) {
        if (e.control != Control::CardList || e.kind != EventKind::NewSelection)
            return;
        // The card shown was saved under a new name: the list changes and the
        // clicked card is selected where it now stands.
        view.setListRows({ "Bat ()", "Cap ()", "Dot ()", "Eel ()", "Zulu ()" });
        view.selectListLine(3);
    };
    clickLine(4);

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 4);
    EXPECT_EQ(view.selectedListLine(), 3);
    EXPECT_EQ(view.list()->selectionModel()->selectedIndexes().size(), 1);
    EXPECT_EQ(view.list()->currentIndex().row(), 2);
}

TEST_F(QtListTest, TabClickWhoseHandlerRemovesTabsLeavesTheTabItSelected)
{
    view.addTab(QStringLiteral("Inserts"));
    view.addTab(QStringLiteral("Rookies"));
    view.addTab(QStringLiteral("Has \"Ace\""));
    view.selectTab(4);
    onEvent = [this](const Event& e) {
        if (e.control != Control::Sheet)
            return;
        // The find tab goes, and the emptied category with it: back to "ALL".
        view.removeTab(4);
        view.removeTab(3);
        view.selectTab(1);
    };
    QTabBar* bar = view.sheet()->tabBar();
    click(bar, bar->tabRect(1).center());

    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].value, 2);
    EXPECT_EQ(view.tabCount(), 2);
    EXPECT_EQ(view.selectedTab(), 1);
    EXPECT_EQ(bar->currentIndex(), 0);
}

TEST_F(QtListTest, ComboBoxOffersItsListAndKeepsATypedValue)
{
    auto* combo = qobject_cast<QComboBox*>(view.widget(Control::Category));
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable());
    combo->lineEdit()->setText(QStringLiteral("Autographs"));
    view.setChoices(Control::Category, { "Inserts", "R&D", "Rookies" });
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(1), "R&D");
    EXPECT_EQ(combo->lineEdit()->text(), "Autographs"); // a value not in the list stays
    EXPECT_TRUE(events.empty());

    combo->setCurrentIndex(2);
    Q_EMIT combo->textActivated(combo->currentText());
    // A choice is the first edit of the entry: it enters the entry, then edits it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].control, Control::Category);
    EXPECT_EQ(events[0].kind, EventKind::Selected);
    EXPECT_EQ(events[1].control, Control::Category);
    EXPECT_EQ(events[1].kind, EventKind::Edited);
    EXPECT_EQ(events[1].text, "Rookies");
}

// The Category and Brand boxes complete a listed value whatever the case typed
// ("ho" offers Hockey), but what is left in a box is matched to its list
// exactly: Enter on "rookies" keeps "rookies" where "Rookies" is listed too.
// (The window then gives a value typed in another case its listed spelling.)
TEST_F(QtListTest, CategoryAndBrandCompleteIgnoringCaseAndMatchExactly)
{
    QApplication::setActiveWindow(&view);
    for (Control control : { Control::Category, Control::Brand }) {
        auto* combo = qobject_cast<QComboBox*>(view.widget(control));
        ASSERT_NE(combo, nullptr);
        view.setChoices(control, { "Golf", "Hockey", "Rookies", "rookies" });
        struct Case
        {
            const char* typed;
            const char* completed; // compared ignoring case
            const char* selected; // the completion's rest, selected
            bool enter;
            const char* left; // what the box holds at the end
        };
        for (const Case c : {
                 Case { "ho", "hockey", "ckey", false, nullptr },
                 Case { "GO", "golf", "lf", false, nullptr },
                 Case { "hoc", "hockey", "key", true, "Hockey" }, // Return takes the completion as listed
                 Case { "rookies", "rookies", "", true, "rookies" },
                 Case { "Rookies", "rookies", "", true, "Rookies" },
                 Case { "Tennis", "tennis", "", true, "Tennis" },
             }) {
            SCOPED_TRACE(c.typed);
            events.clear();
            QLineEdit* edit = combo->lineEdit();
            edit->setFocus(Qt::MouseFocusReason);
            edit->clear();
            for (const QChar ch : QString::fromLatin1(c.typed)) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
                QApplication::sendEvent(combo, &press);
            }
            EXPECT_EQ(edit->text().compare(QString::fromLatin1(c.completed), Qt::CaseInsensitive), 0)
                << edit->text().toStdString();
            EXPECT_EQ(edit->selectedText(), QString::fromLatin1(c.selected));
            if (!c.enter)
                continue;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(combo, &enter);
            EXPECT_EQ(edit->text(), QString::fromLatin1(c.left));
            ASSERT_FALSE(events.empty());
            const Event& last = events.back();
            EXPECT_EQ(last.control, control);
            EXPECT_EQ(last.text, QString::fromLatin1(c.left));
        }
    }
}

TEST_F(QtListTest, CategoryTabsShowAnAmpersandAsItIs)
{
    view.addTab(QStringLiteral("R&D"));
    view.addTab(QStringLiteral("Inserts"));
    view.setTabCaption(3, QStringLiteral("Bats & Balls"));
    EXPECT_EQ(view.sheet()->tabText(1), "R&&D");
    EXPECT_EQ(view.sheet()->tabText(2), "Bats && Balls");
    EXPECT_EQ(view.tabCaption(3), "Bats & Balls");
}

} // namespace
