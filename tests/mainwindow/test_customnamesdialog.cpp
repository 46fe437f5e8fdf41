// The label editor as Qt draws it, under the offscreen platform.

#include "mainwindow/qt/customnamesdialog.h"
#include "runtime/qt/dialogunits.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"
#include "support/scriptedruntime.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// Types `text` into `widget` a character at a time, as the keyboard would.
void typeInto(QWidget* widget, const QString& text)
{
    // The key code is 0, so the character travels only in the event's text. sendEvent delivers
    // straight to the widget and returns once it is handled, so the entry needs no focus and the
    // caller can check the result at once.
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// Gives each test a fresh set of captions and a model over it. The tests change captions through
// the dialog and read them back from `slots`, which shows that the edits reach the shared captions
// and not just the entries.
class CustomNamesDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        slots.setDefaults();
        slots.resetToDefaults();
        // Slot 1 now differs from its default, "Card Name", so a test can tell a live caption from
        // a default one and can see a reset happen.
        slots.caption(1) = QStringLiteral("Player");
    }
    QStringList labelTexts(const QWidget& widget) const
    {
        QStringList texts;
        // findChildren searches the whole tree below the widget, so labels inside nested
        // containers count too. The tests use the result by count and membership, not by order.
        for (const QLabel* label : widget.findChildren<QLabel*>())
            texts << label->text();
        return texts;
    }

    ScriptedRuntime rt;
    LabelSlots slots;
    // Built on `slots`, so it has to be declared after it: members are initialised in the order of
    // declaration.
    CustomNames model { slots };
};

TEST_F(CustomNamesDialogTest, TitleSizeHeadingsAndButtons)
{
    CustomNamesDialog dialog(rt, model);
    const DialogUnits du;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Set Field Names"));
    // The expected size goes through DialogUnits instead of being written in pixels, so it follows
    // the same conversion as the row spacing checked below.
    EXPECT_EQ(dialog.size(), du.size(350, 224));
    const QStringList texts = labelTexts(dialog);
    EXPECT_EQ(texts.count(QStringLiteral("Set Field Names")), 1);
    // Two of each heading, one pair for each column of entries.
    EXPECT_EQ(texts.count(QStringLiteral("Default Name")), 2);
    EXPECT_EQ(texts.count(QStringLiteral("Custom Name")), 2);
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("Set Field Names")) {
            EXPECT_TRUE(label->font().bold());
            EXPECT_EQ(label->font().pointSize(), 14);
            EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 128));
            // The halves are whole numbers, and QRect's centre is rounded as well, so a centred
            // label may be a pixel off.
            EXPECT_NEAR(label->geometry().center().x(), dialog.width() / 2, 1);
        }
    }
    EXPECT_EQ(dialog.cancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.resetButton()->text(), QStringLiteral("Reset to Defaults"));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("OK"));
    // Along the bottom, left to right.
    EXPECT_LT(dialog.cancelButton()->x(), dialog.resetButton()->x());
    EXPECT_LT(dialog.resetButton()->x(), dialog.okButton()->x());
    // Entry 9 is the lowest of the left column, so a button below it is clear of the rows.
    EXPECT_GT(dialog.okButton()->y(), dialog.entry(9)->geometry().bottom());
}

TEST_F(CustomNamesDialogTest, RowsShowDefaultsBesideTheLiveCaptionsInTwoColumns)
{
    CustomNamesDialog dialog(rt, model);
    const DialogUnits du;
    // Slots count from 1 up to and including kLabelSlotCount. In slot 1 the two checks look for
    // different texts: "Player" in the entry and "Card Name" in a label.
    for (int slot = 1; slot <= kLabelSlotCount; ++slot) {
        EXPECT_EQ(dialog.entry(slot)->text(), slots.caption(slot)) << slot;
        EXPECT_TRUE(labelTexts(dialog).contains(defaultCaption(slot))) << slot;
    }
    EXPECT_EQ(dialog.entry(1)->text(), QStringLiteral("Player"));
    // Slots 1 to 9 on the left, 10 to 18 on the right, 16 units apart.
    EXPECT_EQ(dialog.entry(2)->y() - dialog.entry(1)->y(), du.y(16));
    EXPECT_EQ(dialog.entry(10)->y(), dialog.entry(1)->y());
    EXPECT_EQ(dialog.entry(18)->y(), dialog.entry(9)->y());
    EXPECT_GT(dialog.entry(10)->x(), dialog.entry(9)->geometry().right());
    EXPECT_GT(dialog.entry(10)->width(), dialog.entry(11)->width()); // fifteen characters
}

TEST_F(CustomNamesDialogTest, TheFocusStartsOnTheFirstField)
{
    CustomNamesDialog dialog(rt, model);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    // QWidget::focusWidget() answers for this dialog's own children, unlike the QApplication
    // function, which depends on the active window.
    EXPECT_EQ(dialog.focusWidget(), dialog.entry(1));
}

TEST_F(CustomNamesDialogTest, TypingChangesTheLiveCaption)
{
    CustomNamesDialog dialog(rt, model);
    dialog.show();
    // With everything selected, the first key replaces the old caption. Otherwise the new text
    // would join it and could run into the length limit.
    dialog.entry(3)->selectAll();
    typeInto(dialog.entry(3), QStringLiteral("R&D Co"));
    // OK has not been pressed: the caption follows the typing itself.
    EXPECT_EQ(slots.caption(3), QStringLiteral("R&D Co"));
    EXPECT_EQ(dialog.entry(3)->text(), QStringLiteral("R&D Co")); // the ampersand shows as it is
    EXPECT_EQ(rt.beeps(), 0);
}

// Typing past the width keeps the first characters and refuses each key beyond
// them with a beep; the entry keeps the focus.
TEST_F(CustomNamesDialogTest, InputThatDoesNotFitBeepsAndKeepsTheFirstCharacters)
{
    CustomNamesDialog dialog(rt, model);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    struct Case
    {
        int slot;
        const char* typed;
        const char* kept;
    };
    // The first case fills slot 2 exactly and beeps for nothing. The others run over: slot 1 keeps
    // nine characters and slot 10 keeps fifteen.
    const Case cases[] = {
        { 2, "123456789", "123456789" },
        { 1, "PlayerNameLong", "PlayerNam" },
        { 10, "Card Date Bought", "Card Date Bough" },
    };
    // The runtime's count is not reset between cases, so the expected number is a running total.
    int beeps = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        QLineEdit* entry = dialog.entry(c.slot);
        entry->setFocus();
        entry->selectAll();
        typeInto(entry, QString::fromLatin1(c.typed));
        // One beep for each refused key: 9 - 9 = 0, then 14 - 9 = 5, then 16 - 15 = 1, for totals
        // of 0, 5 and 6.
        beeps += int(qstrlen(c.typed) - qstrlen(c.kept));
        EXPECT_EQ(rt.beeps(), beeps);
        EXPECT_EQ(entry->text(), QString::fromLatin1(c.kept));
        EXPECT_EQ(slots.caption(c.slot), QString::fromLatin1(c.kept));
        // A refused key must not leave the kept text selected, or the next key would replace it.
        EXPECT_TRUE(entry->selectedText().isEmpty());
        EXPECT_EQ(dialog.focusWidget(), entry);
    }

    // Pasted text that would not fit is refused whole.
    QLineEdit* date = dialog.entry(10);
    // The selection frees all fifteen places, so the sixteen characters fail on their own length.
    // The refusal costs one beep for the whole paste, not one for each character.
    date->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("Sixteen chars!!!"));
    date->paste();
    EXPECT_EQ(rt.beeps(), beeps + 1);
    EXPECT_EQ(slots.caption(10), QStringLiteral("Card Date Bough"));
    QApplication::clipboard()->setText(QStringLiteral("Fifteen chars!!"));
    date->selectAll();
    date->paste();
    EXPECT_EQ(slots.caption(10), QStringLiteral("Fifteen chars!!"));
}

TEST_F(CustomNamesDialogTest, ResetShowsTheDefaultsAndKeepsTheWindowOpen)
{
    CustomNamesDialog dialog(rt, model);
    dialog.show();
    dialog.resetButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.entry(1)->text(), QStringLiteral("Card Name"));
    // Reset changes the caption itself as well as the text in the entry.
    EXPECT_EQ(slots.caption(1), QStringLiteral("Card Name"));
}

TEST_F(CustomNamesDialogTest, OkAcceptsAndCancelRejects)
{
    for (auto [button, expected] : { std::pair { &CustomNamesDialog::okButton, QDialog::Accepted },
             std::pair { &CustomNamesDialog::cancelButton, QDialog::Rejected } }) {
        // A fresh dialog for each button, because the click closes it. It is shown without exec(),
        // so the result can be read while the object is still in scope.
        CustomNamesDialog dialog(rt, model);
        dialog.show();
        (dialog.*button)()->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), expected);
    }
}

// The keyboard alone: a caption typed, Tab to a button, Return. Return is the
// button's that has the focus; in an entry it is OK's.
TEST_F(CustomNamesDialogTest, ReturnOnTheButtonTabReachedIsThatButtons)
{
    struct Row
    {
        const char* name;
        // The entries come first in the Tab order: 17 steps lead from slot 1 to slot 18, and steps
        // 18, 19 and 20 reach Cancel, Reset to Defaults and OK.
        int tabs; // from the first entry
        QPushButton* (CustomNamesDialog::*button)() const; // the button Tab reaches; null: an entry
        bool open; // the window stays open
        // Compared only when the window closes, so the value in the reset row is not used.
        QDialog::DialogCode result;
        const char* caption; // slot 1 afterwards
    } rows[] = {
        { "Cancel", 18, &CustomNamesDialog::cancelButton, false, QDialog::Rejected, "Jogador" },
        { "Reset to Defaults", 19, &CustomNamesDialog::resetButton, true, QDialog::Rejected, "Card Name" },
        { "OK", 20, &CustomNamesDialog::okButton, false, QDialog::Accepted, "Jogador" },
        { "the first entry", 0, nullptr, false, QDialog::Accepted, "Jogador" },
        { "the last entry", 17, nullptr, false, QDialog::Accepted, "Jogador" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The captions outlive each row's dialog, so what the previous row left has to be
        // overwritten.
        slots.caption(1) = QStringLiteral("Player");
        CustomNamesDialog dialog(rt, model);
        dialog.show();
        // The typing and the Tab count both start here, so a wrong first focus would make the rest
        // of the row meaningless.
        ASSERT_EQ(dialog.focusWidget(), dialog.entry(1));
        QTest::keyClick(dialog.entry(1), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog.entry(1), QStringLiteral("Jogador"));
        // The focus is looked up again for each key, since the previous Tab has moved it.
        for (int k = 0; k < row.tabs; ++k)
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
        if (row.button) {
            ASSERT_EQ(dialog.focusWidget(), (dialog.*row.button)());
        } else {
            ASSERT_TRUE(qobject_cast<QLineEdit*>(dialog.focusWidget()));
        }
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);

        EXPECT_EQ(dialog.isVisible(), row.open);
        if (!row.open) {
            EXPECT_EQ(dialog.result(), row.result);
        }
        // The Cancel row still expects "Jogador": captions change as they are typed, and closing
        // with Cancel does not put the old one back.
        EXPECT_EQ(slots.caption(1).toStdString(), row.caption);
        EXPECT_EQ(dialog.entry(1)->text().toStdString(), row.caption);
    }
}

TEST(CustomNamesWindowProcedure, IsRegisteredAndAnswersByTheButtonThatClosedIt)
{
    QtRuntime rt;
    // Registered before runWindow, which has to find the window that belongs to the model.
    registerCaptionWindows(rt);
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    for (auto [buttonText, expected] :
        { std::pair { "OK", WindowResult::Completed }, std::pair { "Cancel", WindowResult::Cancelled } }) {
        CustomNames model(slots);
        // Set up before runWindow, which does not return until the window has been answered. The
        // lambda owns its copy of the button text, converted once for the comparison.
        test::whenModalShown([buttonText = QString::fromLatin1(buttonText)](QWidget* modal) {
            EXPECT_EQ(modal->windowTitle(), QStringLiteral("Set Field Names"));
            for (QPushButton* button : modal->findChildren<QPushButton*>()) {
                if (button->text() == buttonText)
                    button->click();
            }
        });
        EXPECT_EQ(rt.runWindow(model), expected) << buttonText;
    }
}

} // namespace
