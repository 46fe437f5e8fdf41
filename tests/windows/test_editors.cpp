// The notes and statistics editors: the text as the field holds it, the limit in
// characters with line breaks as CR LF, and the windows.

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/qtruntime.h"
#include "runtime/qt/windowparts.h"
#include "support/modalwindows.h"
#include "support/scriptedruntime.h"
#include "windows/editors.h"
#include "windows/qt/limitedtextedit.h"
#include "windows/qt/registerwindows.h"
#include "windows/qt/textfielddialog.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// Failures show texts as text.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace lark;

namespace {

// Tells a count in characters from a count by QString::size(): wherever the two are mixed up, this
// text makes the result differ by one.
const QString kWide = QString::fromUcs4(U"\U0001F3C8"); // one character, two UTF-16 units

// toUcs4 joins surrogate pairs, so a wide character counts once, while CR and LF count one each.
// On text in the field's form this agrees with storedLength on the box's form: "a\r\nb" gives 4
// here, and "a\nb" gives 4 there.
int codePoints(const QString& text)
{
    return int(text.toUcs4().size());
}

// ---- The text as the field holds it ------------------------------------------

TEST(EditorText, LineBreaksAreCrLfInTheFieldAndOneBreakInTheBox)
{
    struct Row
    {
        const char* name;
        QString field;
        QString shown;
    } rows[] = {
        { "CR LF", "one\r\ntwo", "one\ntwo" },
        { "lone LF, from an imported file", "one\ntwo", "one\ntwo" },
        { "lone CR", "one\rtwo", "one\ntwo" },
        { "an empty line", "one\r\n\r\ntwo", "one\n\ntwo" },
        { "nothing", "", "" },
    };
    // CR LF has to be taken as a pair before a lone CR or LF is looked at. Otherwise "one\r\ntwo"
    // would show an empty line that the card does not have.
    for (const Row& row : rows)
        EXPECT_EQ(editorText(row.field), row.shown) << row.name;
}

TEST(EditorText, TheFieldStoresCrLfCutToItsWidthInCharacters)
{
    // With width 4, "abc\ndef" uses 3 for the letters and would need 5 with the break, so the
    // result ends at "abc" and no later letter is pulled into the free place. "ab\ncd" comes to
    // exactly 4 with its break, and that break stays although it ends the text, unlike trailing
    // blanks.
    struct Row
    {
        const char* name;
        QString shown;
        int width;
        QString stored;
    } rows[] = {
        { "two lines", "one\ntwo", 100, "one\r\ntwo" },
        { "cut", "abcdef", 4, "abcd" },
        { "a line break is two characters and is never split", "abc\ndef", 4, "abc" },
        { "the break fits exactly", "ab\ncd", 4, "ab\r\n" },
        { "a wide character is one", "ab" + kWide + "c", 3, "ab" + kWide },
        { "trailing blanks dropped", "card  ", 100, "card" },
        { "blanks before a break kept", "card  \nnext", 100, "card  \r\nnext" },
        { "width 0", "abc", 0, "" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(fieldText(row.shown, row.width), row.stored) << row.name;
}

TEST(EditorText, StoredLengthCountsCharactersAndBreaksAsTwo)
{
    EXPECT_EQ(storedLength(u""), 0);
    EXPECT_EQ(storedLength(u"abc"), 3);
    EXPECT_EQ(storedLength(u"a\nb"), 4);
    EXPECT_EQ(storedLength(kWide), 1);
    EXPECT_EQ(storedLength(u"\n\n"), 4);

    // The room is counted in stored characters, but the text given and the text returned have the
    // box's single line feeds. In "a\nb" with room 2, the letter takes 1 and the break would bring
    // it to 3, so just "a" fits. A negative room gives an empty text, the same as zero.
    struct Row
    {
        QString text;
        int room;
        QString fits;
    } rows[] = {
        { "abc", 2, "ab" },
        { "a\nb", 2, "a" },
        { "a\nb", 3, "a\n" },
        { kWide + "x", 1, kWide },
        { "abc", 0, "" },
        { "abc", -3, "" },
        { "abc", 10, "abc" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(fitStoredLength(row.text, row.room), row.fits)
            << row.text.toStdString() << " in " << row.room;
}

// ---- The windows ----------------------------------------------------------------

struct EditorRow
{
    const char* name;
    const TextFieldWindow& window;
    // A pointer to member lets one test body read and write either field, as record.*row.field, so
    // both editors go through the same checks.
    QString CardRecord::*field;
    // Counted in characters as they are stored: a line break takes two, a wide character one.
    int limit;
    const char* title;
};

const EditorRow kEditors[] = {
    { "notes", CommentWindow::definition(), &CardRecord::notes, 1500, "Sports Card Notes Page" },
    { "statistics", StatisticsWindow::definition(), &CardRecord::statistics, 2000, "Larkspur Stats" },
};

// sendEvent delivers the event before it returns, so the record can be checked on the caller's
// next line. Just the key press is sent, without a release.
void press(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &event);
}

void type(QWidget* widget, const QString& text)
{
    // Going by code points sends a wide character as one key press that carries both its UTF-16
    // units. Going by QChar would send two halves, neither of them a character.
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        // Qt's key codes for letters are the upper-case ASCII values, so "x" is sent with the code
        // of "X" and the text "x". Beyond ASCII the code is 0 and the text alone tells what was
        // typed.
        press(widget, c < 128 ? int(QChar(c).toUpper().unicode()) : 0, one);
    }
}

// Goes by way of the application's clipboard and replaces whatever it held.
void paste(LimitedTextEdit* edit, const QString& text)
{
    QApplication::clipboard()->setText(text);
    edit->paste();
}

// An input method hands over finished text without key presses, so a limit kept in the key
// handling alone would let this text through.
void commit(QWidget* widget, const QString& text)
{
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(widget, &event);
}

class Editors : public ::testing::Test
{
protected:
    // A dialog on `record` whose field holds `text`, the cursor at its end.
    std::unique_ptr<TextFieldDialog> open(const EditorRow& row, const QString& text)
    {
        // The text has to be in the record before the dialog is built, because the box is filled
        // from it then. The dialog goes on working on this same record, which is why the tests
        // read their results from the record.
        record.*row.field = text;
        auto dialog = std::make_unique<TextFieldDialog>(row.window, record);
        dialog->textBox()->moveCursor(QTextCursor::End);
        return dialog;
    }
    // Belongs to the fixture, so it outlives the dialogs that the tests hold as locals. The rows
    // of kEditors use different fields of it, so one pass of a loop does not disturb the next.
    CardRecord record;
};

TEST_F(Editors, TheLastCharacterGoesInAndTheOneAfterIsRefused)
{
    for (const EditorRow& row : kEditors) {
        // One short of the limit: 1499 characters for the notes, 1999 for the statistics.
        const auto dialog = open(row, QString(row.limit - 1, QLatin1Char('n')));
        LimitedTextEdit* box = dialog->textBox();
        EXPECT_EQ(box->limit(), row.limit) << row.name;

        type(box, "x");
        EXPECT_EQ(record.*row.field, QString(row.limit - 1, QLatin1Char('n')) + "x") << row.name;
        // The field is full now, so a narrow and a wide character are each offered in all three
        // ways: by key, by paste and by input method.
        for (const QString& more : { QStringLiteral("y"), kWide }) {
            type(box, more);
            paste(box, more);
            commit(box, more);
        }
        // A line break needs two places and there is none, so Return must be refused as well.
        press(box, Qt::Key_Return, "\r");
        EXPECT_EQ(codePoints(record.*row.field), row.limit) << row.name;
        // The "x" is still last: what was refused neither replaced it nor pushed it out.
        EXPECT_TRUE((record.*row.field).endsWith("nx")) << row.name;
        EXPECT_EQ(box->text(), editorText(record.*row.field))
            << row.name << ": the box shows what the field holds";
    }
}

TEST_F(Editors, AWideCharacterCountsOnceAndFillsTheField)
{
    for (const EditorRow& row : kEditors) {
        const auto dialog = open(row, QString(row.limit - 1, QLatin1Char('n')));
        type(dialog->textBox(), kWide);
        EXPECT_EQ(codePoints(record.*row.field), row.limit) << row.name;
        // For the notes this means 1500 characters in 1501 UTF-16 units. A limit kept with
        // QString::size() would have refused the wide character.
        EXPECT_EQ((record.*row.field).size(), row.limit + 1)
            << row.name << ": more UTF-16 units than the limit";
        EXPECT_TRUE((record.*row.field).endsWith(kWide)) << row.name;
        type(dialog->textBox(), "z");
        EXPECT_FALSE(dialog->textBox()->text().endsWith("z")) << row.name;
        EXPECT_EQ(dialog->textBox()->storedLength(), row.limit) << row.name;
    }
}

TEST_F(Editors, WhatFitsOfAPasteOrAnInputMethodTextGoesIn)
{
    struct Row
    {
        const char* name;
        // Places left in the field, in stored characters, before the text is offered.
        int room;
        QString offered;
        QString stored; // at the end of the field
        bool inputMethod = false;
    } rows[] = {
        { "paste", 2, "xyz", "xy" },
        { "paste a wide character", 1, kWide + "x", kWide },
        { "paste accents", 2, QStringLiteral("éüö"), QStringLiteral("éü") },
        { "paste lines: the break needs two", 2, "a\r\nb", "a" },
        { "paste lines: the break fits", 3, "a\r\nb", "a\r\n" },
        { "input method", 1, "ab", "a", true },
        { "input method, a wide character", 1, kWide + kWide, kWide, true },
    };
    for (const EditorRow& editor : kEditors) {
        for (const Row& row : rows) {
            // Leaves exactly the row's room: with room 2 the notes start with 1498 letters.
            const auto dialog = open(editor, QString(editor.limit - row.room, QLatin1Char('n')));
            if (row.inputMethod)
                commit(dialog->textBox(), row.offered);
            else
                paste(dialog->textBox(), row.offered);
            const QString stored = record.*editor.field;
            // The filler letter in front pins down where the new text begins, and endsWith pins
            // down its end. For "xyz" in room for two the field must end in "nxy", so neither "nx"
            // nor "nxyz" would pass.
            EXPECT_TRUE(stored.endsWith("n" + row.stored)) << editor.name << ", " << row.name;
            EXPECT_LE(codePoints(stored), editor.limit) << editor.name << ", " << row.name;
            // The box holds one line feed for each break and the field holds CR LF, so the two
            // counts agree only if the box counts a break as two.
            EXPECT_EQ(dialog->textBox()->storedLength(), codePoints(stored))
                << editor.name << ", " << row.name;
        }
    }
}

TEST_F(Editors, ALineBreakTakesTwoCharacters)
{
    for (const EditorRow& row : kEditors) {
        {
            // One place is free and a break takes two, so the box must not even start a second
            // block: it would then show a line that the field cannot hold.
            const auto dialog = open(row, QString(row.limit - 1, QLatin1Char('n')));
            press(dialog->textBox(), Qt::Key_Return, "\r");
            EXPECT_EQ(dialog->textBox()->document()->blockCount(), 1) << row.name;
            EXPECT_EQ(record.*row.field, QString(row.limit - 1, QLatin1Char('n'))) << row.name;
        }
        {
            // Two places are free, which the break fills exactly.
            const auto dialog = open(row, QString(row.limit - 2, QLatin1Char('n')));
            press(dialog->textBox(), Qt::Key_Return, "\r");
            EXPECT_EQ(record.*row.field, QString(row.limit - 2, QLatin1Char('n')) + "\r\n") << row.name;
        }
    }
}

TEST_F(Editors, TextThatComesInAnotherWayIsCutBackToTheLimit)
{
    for (const EditorRow& row : kEditors) {
        const auto dialog = open(row, QString(row.limit - 3, QLatin1Char('n')));
        // insertPlainText is neither a key press, a paste nor an input method event, so the text
        // is cut back after it has gone in. Three of the six letters fit.
        dialog->textBox()->insertPlainText(QStringLiteral("abcdef"));
        EXPECT_EQ(record.*row.field, QString(row.limit - 3, QLatin1Char('n')) + "abc") << row.name;

        dialog->textBox()->moveCursor(QTextCursor::Start);
        // The field is full, so both letters have to go again. Cutting at the end of the text
        // instead would keep "XY" and lose the last letters the card had, and then the field would
        // not start with "nnn".
        dialog->textBox()->insertPlainText(QStringLiteral("XY"));
        EXPECT_EQ(codePoints(record.*row.field), row.limit) << row.name;
        EXPECT_TRUE((record.*row.field).startsWith("nnn")) << row.name << ": what was inserted goes";
    }
}

TEST_F(Editors, ANoteOfSeveralLinesIsStoredWithCrLfAndShownAgainTheSame)
{
    for (const EditorRow& row : kEditors) {
        {
            // The inner block destroys this dialog before the field is checked, without OK having
            // been pressed: the text must have reached the record by then.
            const auto dialog = open(row, QString());
            type(dialog->textBox(), "Rookie card");
            press(dialog->textBox(), Qt::Key_Return, "\r");
            press(dialog->textBox(), Qt::Key_Return, "\r");
            type(dialog->textBox(), "Mint");
        }
        EXPECT_EQ(record.*row.field, "Rookie card\r\n\r\nMint") << row.name;

        TextFieldDialog again(row.window, record);
        EXPECT_EQ(again.textBox()->text(), "Rookie card\n\nMint") << row.name;
        // Three blocks: the first line, the empty one and the last. If CR and LF each counted as a
        // break there would be five.
        EXPECT_EQ(again.textBox()->document()->blockCount(), 3) << row.name;
    }
}

// The keyboard alone: typed lines, Return a line break in the box, Tab to OK,
// and Return there closes the window with the text in the field.
TEST_F(Editors, TheKeyboardAloneTypesLinesAndLeavesByOk)
{
    for (const EditorRow& row : kEditors) {
        SCOPED_TRACE(row.name);
        const auto dialog = open(row, QString());
        dialog->show();
        ASSERT_EQ(dialog->focusWidget(), dialog->textBox());
        QTest::keyClicks(dialog->textBox(), QStringLiteral("Mint"));
        // Return must break the line here although the dialog has an OK button. The check below
        // that the window is still visible would fail if Return pressed OK.
        QTest::keyClick(dialog->textBox(), Qt::Key_Return);
        QTest::keyClicks(dialog->textBox(), QStringLiteral("Rookie"));
        EXPECT_TRUE(dialog->isVisible());

        // Tab has to leave the box rather than put a tab character into the text, or the keyboard
        // could not reach OK.
        QTest::keyClick(dialog->textBox(), Qt::Key_Tab);
        ASSERT_EQ(dialog->focusWidget(), dialog->okButton());
        QTest::keyClick(dialog->okButton(), Qt::Key_Return);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->result(), QDialog::Accepted);
        EXPECT_EQ(record.*row.field, "Mint\r\nRookie");
    }
}

// Opened on a card that has notes (or statistics) of several lines, the
// window puts what the collector types after them, not before.
TEST_F(Editors, TypingGoesAfterTheTextTheCardHolds)
{
    for (const EditorRow& row : kEditors) {
        SCOPED_TRACE(row.name);
        record.*row.field = QStringLiteral("Rookie card\r\nCorner ding");
        // Built directly and not with open(), which moves the cursor to the end itself and would
        // hide where the window puts it.
        TextFieldDialog dialog(row.window, record);
        dialog.show();
        ASSERT_EQ(dialog.focusWidget(), dialog.textBox());
        QTest::keyClicks(dialog.textBox(), QStringLiteral(", signed"));
        EXPECT_EQ(record.*row.field, "Rookie card\r\nCorner ding, signed");
    }
}

TEST_F(Editors, TheFullFieldIsShownWhole)
{
    for (const EditorRow& row : kEditors) {
        // The break counts as two and the wide character as one, so the notes come to 1497 + 2 + 1
        // = 1500, exactly full although size() gives 1501.
        const QString full = QString(row.limit - 3, QLatin1Char('n')) + "\r\n" + kWide;
        record.*row.field = full;
        TextFieldDialog dialog(row.window, record);
        EXPECT_EQ(dialog.textBox()->storedLength(), row.limit) << row.name;
        // Converting the box's text back must give the field again. A character lost on loading
        // would show here.
        EXPECT_EQ(fieldText(dialog.textBox()->text(), row.limit), full) << row.name;
    }
}

TEST_F(Editors, LayoutTitleAndHeading)
{
    const DialogUnits du;
    // The heading is made from the card's name and brand, so it is the same for both editors.
    record.cardName = QStringLiteral("T206 Wagner");
    record.brand = QStringLiteral("Piedmont");
    for (const EditorRow& row : kEditors) {
        TextFieldDialog dialog(row.window, record);
        EXPECT_EQ(dialog.windowTitle(), row.title);
        EXPECT_FALSE(dialog.windowIcon().isNull());
        EXPECT_EQ(dialog.size(), du.size(230, 147)) << row.name;
        EXPECT_EQ(dialog.heading()->text(), "T206 Wagner (Piedmont)") << row.name;
        EXPECT_EQ(dialog.heading()->pos(), du.point(10, 5)) << row.name;
        EXPECT_TRUE(dialog.heading()->font().bold());
        EXPECT_EQ(dialog.heading()->font().pointSize(), 10);
        EXPECT_EQ(dialog.heading()->palette().color(QPalette::WindowText), kNavyText);
        EXPECT_EQ(dialog.textBox()->geometry(), du.rect(10, 25, 210, 95)) << row.name;
        EXPECT_TRUE(dialog.textBox()->font().bold());
        EXPECT_EQ(dialog.textBox()->font().pointSize(), 8);
        EXPECT_EQ(dialog.okButton()->geometry(), du.rect(100, 129, 30, 14)) << row.name;
        EXPECT_EQ(dialog.okButton()->text(), "OK");
    }
}

// ---- The procedures --------------------------------------------------------------

TEST(EditorProcedures, EachOpensItsWindowOnTheCardRecord)
{
    ScriptedRuntime rt;
    CardRecord record;
    CardRecord* seen = nullptr;
    // The answer changes the record through the window's pointer, as a collector's typing would,
    // so the checks below see whether the change reaches the caller's card.
    rt.answerWindow<CommentWindow>([&](CommentWindow& w) {
        seen = w.record;
        w.record->notes = QStringLiteral("Signed");
        return WindowResult::Completed;
    });
    rt.answerWindow<StatisticsWindow>([&](StatisticsWindow& w) {
        w.record->statistics = QStringLiteral(".312 avg");
        return WindowResult::Completed;
    });
    commentWindow(rt, record);
    statisticsWindow(rt, record);
    // The same address, not just equal contents: the window works on the caller's record and not
    // on a copy.
    EXPECT_EQ(seen, &record);
    EXPECT_EQ(record.notes, "Signed");
    EXPECT_EQ(record.statistics, ".312 avg");
    // In the order of the calls. The statistics window goes by the name SONGSWINDOW in the
    // runtime's record.
    EXPECT_EQ(rt.windowsShown(), QStringList({ "COMMENTWINDOW", "SONGSWINDOW" }));
}

TEST(EditorsUnderQt, OkWithoutTypingLeavesTheTextAsItWas)
{
    QtRuntime rt;
    registerStandardWindows(rt);
    CardRecord record;
    // The lone LF is the point of this text. Writing the box's text back on OK would turn it into
    // CR LF, and the comparison with the earlier copy would fail.
    record.notes = QStringLiteral("line one\nline two, as an imported file wrote it");
    record.statistics = QStringLiteral("HR 61\r\nRBI 141");
    const CardRecord before = record;
    QStringList titles;
    for (int i = 0; i < 2; ++i) {
        // Set up anew for each of the two calls, and before the call, because the procedure does
        // not return while its window is open.
        test::whenModalShown([&](QWidget* modal) {
            titles << modal->windowTitle();
            auto* dialog = qobject_cast<TextFieldDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            dialog->okButton()->click();
        });
        if (i == 0)
            commentWindow(rt, record);
        else
            statisticsWindow(rt, record);
    }
    EXPECT_EQ(titles, QStringList({ "Sports Card Notes Page", "Larkspur Stats" }));
    EXPECT_EQ(record, before);
}

TEST(EditorsUnderQt, ClosingWithoutOkKeepsWhatWasTyped)
{
    QtRuntime rt;
    registerStandardWindows(rt);
    CardRecord record;
    record.notes = QStringLiteral("Graded");
    test::whenModalShown([&](QWidget* modal) {
        auto* dialog = qobject_cast<TextFieldDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->textBox()->moveCursor(QTextCursor::End);
        type(dialog->textBox(), " 9");
        // Escape closes the window without OK. The text is kept all the same, because it goes into
        // the record while it is typed and not when the window closes.
        press(dialog, Qt::Key_Escape);
    });
    commentWindow(rt, record);
    EXPECT_EQ(record.notes, "Graded 9");
}

} // namespace
