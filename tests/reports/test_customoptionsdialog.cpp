// The Qt dialog of the custom report's options: what it shows and which of its
// events reach the model.

#include "catalogue/labelslots.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/captions.h"
#include "reports/qt/customoptionsdialog.h"
#include "runtime/qt/dialogunits.h"
#include "support/reportfixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace lark;
using namespace lark::report;

namespace {

// Checks the custom report's dialog by sending events to its widgets and reading the outcome in
// the CustomReportState that its model writes to. Each test sets up state and captions first, then
// builds a CustomOptions model over them and the dialog over the model. The catalogue and label
// slots are shared by the process, so SetUp and TearDown bring both back to a known state. Tests
// that depend on keyboard focus or mouse clicks also show the dialog, and several activate it.
class CustomOptionsDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        labelSlots().setDefaults();
        labelSlots().resetToDefaults();
        sharedCatalogue().close();
        std::vector<CardRecord> cards;
        // Baseball and baseball differ only in case, so the range lists show whether such values
        // are kept apart.
        for (const char* category : { "Hockey", "Baseball", "baseball" })
            cards.push_back(test::card(QStringLiteral("Ace"), {}, QString::fromLatin1(category)));
        sharedCatalogue().name = test::makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")), cards);
    }
    void TearDown() override
    {
        // The shared catalogue outlives the fixture, while the temporary directory with its file
        // goes when the fixture is destroyed; so it is closed here and its name forgotten.
        sharedCatalogue().close();
        sharedCatalogue().name.clear();
        labelSlots().resetToDefaults();
    }

    static QStringList items(const QComboBox* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
    // Delivers a FocusIn event with a chosen reason without moving the real focus. That lets a
    // test tell a focus reached with Tab from one the window gives back on activation.
    static void focus(QWidget* widget, Qt::FocusReason reason)
    {
        QFocusEvent event(QEvent::FocusIn, reason);
        QApplication::sendEvent(widget, &event);
    }

    QTemporaryDir dir;
    // Must stand before the member that installs it: members are built in this order and destroyed
    // in reverse, so the runtime exists for as long as it is installed.
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    CustomReportState state;
};

TEST_F(CustomOptionsDialogTest, ShowsTheCaptionsAndTheFlagsAndPassesClicksOn)
{
    // Set before the model and the dialog are built, since both are made from the captions. The
    // ampersand tests a character that Qt reads in button texts as the mark of a shortcut.
    labelSlots().setCaption(3, QStringLiteral("R&D"));
    state.printStatistics = 1;
    CustomOptions model(state, sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    CustomOptionsDialog dialog(model);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Custom Report Options"));
    EXPECT_EQ(dialog.size(), DialogUnits().size(340, 196));

    EXPECT_EQ(dialog.checkBox(0)->text(), QStringLiteral("Card Name"));
    // The accessible name carries the caption as it is, whereas the visible text doubles the
    // ampersand so that Qt draws one.
    EXPECT_EQ(dialog.checkBox(1)->accessibleName(), QStringLiteral("R&D"));
    EXPECT_EQ(dialog.checkBox(1)->text(), QStringLiteral("R&&D")) << "no shortcut is underlined";
    EXPECT_EQ(dialog.checkBox(18)->text(), QStringLiteral("Notes"));
    // Box 19 mirrors printStatistics, set to 1 above before the dialog was made; its click further
    // down must bring the flag back to 0.
    EXPECT_TRUE(dialog.checkBox(19)->isChecked());
    EXPECT_LT(dialog.checkBox(0)->x(), dialog.checkBox(11)->x()) << "the card name left, Card # right";
    EXPECT_LT(dialog.checkBox(0)->y(), dialog.checkBox(1)->y());

    // The flag is read from the state straight after the click, without closing the dialog: a
    // click takes effect at once.
    dialog.checkBox(4)->click();
    EXPECT_EQ(state.printCategory, 1);
    dialog.checkBox(19)->click();
    EXPECT_EQ(state.printStatistics, 0);

    EXPECT_EQ(dialog.sortBy()->count(), 16);
    EXPECT_EQ(dialog.printButton()->text(), QStringLiteral("Print"));
    EXPECT_FALSE(dialog.printButton()->icon().isNull());
    EXPECT_FALSE(dialog.cancelButton()->icon().isNull());
}

TEST_F(CustomOptionsDialogTest, TheCollectorsEventsOfSortByRebuildTheRangeLists)
{
    CustomOptions model(state, sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    CustomOptionsDialog dialog(model);
    dialog.rangeLow()->setEditText(QStringLiteral("typed"));
    EXPECT_EQ(state.rangeLow, QStringLiteral("typed"));

    // Setting the text updates the sort key, but the range lists stay empty until the box gets an
    // event that counts, as the next checks show.
    dialog.sortBy()->setEditText(QStringLiteral("Category"));
    EXPECT_EQ(state.customKey, QStringLiteral("Category"));
    focus(dialog.sortBy(), Qt::ActiveWindowFocusReason);
    EXPECT_EQ(dialog.rangeLow()->count(), 0) << "a focus the window gives back is no event of the box";

    focus(dialog.sortBy(), Qt::TabFocusReason);
    // The values come in character code order, capitals before small letters, which puts baseball
    // after Hockey.
    EXPECT_EQ(items(dialog.rangeLow()), QStringList({ "Baseball", "Hockey", "baseball" }));
    EXPECT_EQ(items(dialog.rangeHigh()), items(dialog.rangeLow()));
    EXPECT_EQ(dialog.rangeLow()->currentText(), QStringLiteral("typed")) << "what was typed stays";

    // Opening the drop-down list is the second event that rebuilds the ranges. The three cards
    // share one name, so the new list holds Ace once.
    dialog.sortBy()->setEditText(QStringLiteral("Card Name"));
    dialog.sortBy()->showPopup(); // the list drops down
    dialog.sortBy()->hidePopup();
    EXPECT_EQ(items(dialog.rangeLow()), QStringList { "Ace" });
}

// Keys typed into a range box stay as typed: the lists' completion heeds case,
// so "h" over a list holding "Hockey" stays "h".
TEST_F(CustomOptionsDialogTest, TypedRangeKeepsTheCaseOfItsLetters)
{
    CustomOptions model(state, sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    CustomOptionsDialog dialog(model);
    // The line edit needs real focus for its completion to act on keys, so the dialog is shown and
    // made the active window.
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.sortBy()->setEditText(QStringLiteral("Category"));
    focus(dialog.sortBy(), Qt::TabFocusReason);
    ASSERT_EQ(items(dialog.rangeLow()), QStringList({ "Baseball", "Hockey", "baseball" }));

    struct Case
    {
        const char* typed;
        const char* kept;
    };
    // Without regard to case, h and HOCK would match Hockey, and b and B would each match both
    // spellings of baseball. Whatever matches, the text must remain as typed.
    for (const Case c :
        { Case { "h", "h" }, Case { "HOCK", "HOCK" }, Case { "b", "b" }, Case { "B", "B" } }) {
        SCOPED_TRACE(c.typed);
        QLineEdit* edit = dialog.rangeLow()->lineEdit();
        edit->setFocus(Qt::TabFocusReason);
        edit->clear();
        for (const QChar ch : QString::fromLatin1(c.typed)) {
            // Key code 0 with a text is enough, because a line edit inserts the text of the event.
            // One event per character gives the completion a chance to interfere after each.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(edit, &press);
        }
        // Return is the moment when a completion could still replace the text, so both the box and
        // the state are checked after it.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.kept));
        EXPECT_EQ(state.rangeLow, QString::fromLatin1(c.kept));
    }
}

// A range end is what the collector typed, key by key: the box offers the
// listed values under it but never writes one into the text, so "C" stays an
// end before the C teams. Only a value chosen from the offer replaces it.
TEST_F(CustomOptionsDialogTest, TypedRangeEndsAreNotCompletedToAListedValue)
{
    // The fixture's cards have no team to choose from, so another catalogue takes their place; the
    // shared one is closed before its name changes.
    sharedCatalogue().close();
    std::vector<CardRecord> cards;
    for (const char* team : { "Cedar Falls Lumberjacks", "Granite Bay Bruisers", "Granite Bay Blues" }) {
        CardRecord card = test::card(QStringLiteral("Ace"));
        card.team = QString::fromLatin1(team);
        cards.push_back(card);
    }
    sharedCatalogue().name = test::makeCatalogue(dir.filePath(QStringLiteral("teams.lkp")), cards);
    CustomOptions model(state, sharedCatalogue(), labelSlots(), buildTempFieldQueue(labelSlots()));
    CustomOptionsDialog dialog(model);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    dialog.sortBy()->setEditText(QStringLiteral("Team"));
    focus(dialog.sortBy(), Qt::TabFocusReason);
    ASSERT_EQ(items(dialog.rangeHigh()).size(), 3);

    struct Case
    {
        const char* typed;
        bool high;
    };
    // The cases cover a beginning that fits one team (C), one that fits two (Granite Bay), and one
    // that differs from its team in case (cedar), over both range boxes.
    for (const Case c :
        { Case { "C", true }, Case { "Granite Bay", true }, Case { "G", false }, Case { "cedar", false } }) {
        SCOPED_TRACE(c.typed);
        QComboBox* box = c.high ? dialog.rangeHigh() : dialog.rangeLow();
        QLineEdit* edit = box->lineEdit();
        edit->setFocus(Qt::TabFocusReason);
        edit->clear();
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        // Inline completion would add the rest of the value as selected text, so an empty
        // selection shows that nothing was added.
        EXPECT_EQ(edit->selectedText(), QString()) << "nothing completed inline";
        // Return goes to the widget that has the focus at that moment, as it would from a real
        // keyboard.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(c.high ? state.rangeHigh : state.rangeLow, QString::fromLatin1(c.typed));
        // A list left open could catch the keys typed for the next case.
        if (box->completer()->popup()->isVisible())
            box->completer()->popup()->hide();
    }

    // Choosing the offered value is the collector's choice: it replaces the text.
    QLineEdit* edit = dialog.rangeHigh()->lineEdit();
    edit->setFocus(Qt::TabFocusReason);
    edit->clear();
    // Only Cedar Falls Lumberjacks begins with Ced, so one Down in the offered list lands on it.
    // The keys after that go to the list itself and not to the edit.
    QTest::keyClicks(edit, QStringLiteral("Ced"));
    QAbstractItemView* offer = dialog.rangeHigh()->completer()->popup();
    ASSERT_TRUE(offer->isVisible());
    QTest::keyClick(offer, Qt::Key_Down);
    QTest::keyClick(offer, Qt::Key_Return);
    EXPECT_EQ(state.rangeHigh, QStringLiteral("Cedar Falls Lumberjacks"));
}

// Clicks on the check boxes set the order the report prints the fields in.
TEST_F(CustomOptionsDialogTest, TheFieldsPrintInTheOrderTheirBoxesWereClicked)
{
    state.printCardName = 1; // left so by the last report, chosen before any click
    CustomOptions model(state, sharedCatalogue(), labelSlots(), {});
    CustomOptionsDialog dialog(model);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // Turns a field into its index in customPrintFields(). That index is also the number of its
    // check box and the number printOrder() reports, so one lookup serves the clicks and the
    // expected result.
    const auto placeOf = [](int field) {
        const auto& fields = customPrintFields();
        return int(std::find_if(fields.begin(), fields.end(), [field](const CustomPrintField& f) {
            return f.field == field;
        }) - fields.begin());
    };
    const auto click = [&](int field) {
        QCheckBox* box = dialog.checkBox(placeOf(field));
        // Clicks near the left edge, at mid-height, where the box's indicator is. The centre of a
        // wide check box can lie beyond a short caption, where a click does nothing.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    };
    // The card name starts out on, so its two clicks switch it off and on again, behind Team.
    // Value is switched on second, then off and on after Brand, and ends up last: Team, Card Name,
    // Brand, Value.
    for (int field : { F::Team, F::Value, F::CardName, F::CardName, F::Brand, F::Value, F::Value })
        click(field); // the card name off and on again goes after the team; the value likewise
    EXPECT_EQ(printOrder(state),
        std::vector<int>({ placeOf(F::Team), placeOf(F::CardName), placeOf(F::Brand), placeOf(F::Value) }));
}

TEST_F(CustomOptionsDialogTest, TheRangeBoxesTakeEightyCharacters)
{
    CustomOptions model(state, sharedCatalogue(), labelSlots(), {});
    CustomOptionsDialog dialog(model);
    QLineEdit* edit = dialog.rangeHigh()->lineEdit();
    edit->setText(QString(80, QLatin1Char('x')));
    // The cursor stands after the eightieth character, so the insertion would make 81; it is
    // dropped, and the state keeps the 80.
    edit->insert(QStringLiteral("y"));
    EXPECT_EQ(state.rangeHigh, QString(80, QLatin1Char('x')));
}

TEST_F(CustomOptionsDialogTest, CancelSetsCancelPrint)
{
    CustomOptions model(state, sharedCatalogue(), labelSlots(), {});
    CustomOptionsDialog dialog(model);
    dialog.show();
    dialog.cancelButton()->click();
    // Cancelling both sets the flag in the state and rejects the dialog, and it brings up no
    // message window through the runtime.
    EXPECT_EQ(state.cancelPrint, 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(rt.windowsShown().isEmpty());
}

// Return on Cancel, once Tab has gone there, cancels: it is not Print's.
TEST_F(CustomOptionsDialogTest, ReturnOnCancelReachedWithTabCancels)
{
    CustomOptions model(state, sharedCatalogue(), labelSlots(), {});
    CustomOptionsDialog dialog(model);
    dialog.show();
    // Steps with Tab rather than setting the focus directly, because the way the focus arrives is
    // part of the case. The bound of 40 steps ends the loop if Cancel cannot be reached, and the
    // assertion then reports it.
    for (int k = 0; dialog.focusWidget() != dialog.cancelButton() && k < 40; ++k)
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(dialog.focusWidget(), dialog.cancelButton());
    QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
    EXPECT_EQ(state.cancelPrint, 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_TRUE(rt.windowsShown().isEmpty());
}

} // namespace
