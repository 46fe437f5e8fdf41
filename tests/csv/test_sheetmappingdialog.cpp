// The spreadsheet import's mapping window as Qt shows it, driven by real key
// and mouse input: choosing another field for a column, then Import; Escape.

#include "catalogue/cardrecord.h"
#include "catalogue/labelslots.h"
#include "csv/qt/registercsvwindows.h"
#include "csv/qt/sheetmappingdialog.h"
#include "csv/sheetheadings.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lark;

namespace {

// Shows the mapping window on a small model and works it with key and mouse events. model() gives
// three columns and two rows, with the targets matched from the default captions. Each test
// registers its callback with whenModalShown before runWindow, which returns only after the window
// has closed; the callback finds its widgets and sends them events. Import must leave the new
// target in the model, while Escape must leave the targets as they were.
SheetMappingWindow model()
{
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    SheetMappingWindow m;
    m.fileName = QStringLiteral("/tmp/cards.csv");
    m.headings = QStringList { "Player", "Binder Page", "Value" };
    m.targets = sheet::matchHeadings(m.headings, slots);
    m.rows = { { "Ann Lee", "p. 4", "$12.50" }, { "Bo Tan", "p. 9", "7" } };
    m.choices = mappingChoices(slots);
    return m;
}

// Finds a box by the name a screen reader would announce, and returns null when none matches, so
// callers check before use.
QComboBox* boxNamed(QWidget* window, const QString& name)
{
    for (QComboBox* box : window->findChildren<QComboBox*>())
        if (box->accessibleName() == name)
            return box;
    return nullptr;
}

// Compares the whole text exactly, including an ampersand that marks a shortcut key.
QPushButton* buttonNamed(QWidget* window, const QString& text)
{
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == text)
            return button;
    return nullptr;
}

// A left click in the middle of `widget`, as the window system delivers it.
void click(QWidget* widget)
{
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF global = widget->mapToGlobal(centre);
    QMouseEvent press(
        QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    // `buttons` is empty here because it tells what is still held down after the event, while
    // `button` names the one let go.
    QMouseEvent release(
        QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

void key(QWidget* widget, int key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

TEST(SheetMappingDialog, ChoosingAnotherFieldThenImportTakesTheChoice)
{
    QtRuntime rt;
    registerCsvWindows(rt);
    SheetMappingWindow m = model();
    ASSERT_EQ(m.targets[1], sheet::kToNotes);

    QString before;
    QString after;
    QStringList shownChoices;
    test::whenModalShown([&](QWidget* window) {
        EXPECT_EQ(window->windowTitle(), importSheetTitle());
        // The object name gives column 1, then row 0: Binder Page of the first row, the cell with
        // p. 4.
        auto* preview = window->findChild<QLabel*>(QStringLiteral("preview-1-0"));
        ASSERT_NE(preview, nullptr);
        before = preview->text();
        QComboBox* box = boxNamed(window, QStringLiteral("Goes to, for Binder Page"));
        ASSERT_NE(box, nullptr);
        shownChoices << box->currentText();
        // The collector goes to the drop-down and types the start of "Location".
        box->setFocus(Qt::TabFocusReason);
        // The letters arrive one by one and the box searches for what has been typed so far. Qt's
        // codes for letter keys are those of the capitals, hence toUpper(); the text keeps the
        // letter as typed.
        for (const QChar c : QStringLiteral("Locat"))
            key(box, c.toUpper().unicode(), QString(c));
        shownChoices << box->currentText();
        after = preview->text();
        QPushButton* import = buttonNamed(window, importButtonText());
        ASSERT_NE(import, nullptr);
        click(import);
    });
    EXPECT_EQ(rt.runWindow(m), WindowResult::Completed);
    EXPECT_EQ(m.targets[1], F::Location);
    EXPECT_EQ(m.targets[0], F::CardName);
    EXPECT_EQ(shownChoices, QStringList({ notesChoiceText(), "Location" }));
    EXPECT_EQ(before, QStringLiteral("Binder Page: p. 4"));
    EXPECT_EQ(after, QStringLiteral("p. 4")) << "the first rows follow the choice";
}

TEST(SheetMappingDialog, EscapeCancelsAndKeepsTheChoices)
{
    QtRuntime rt;
    registerCsvWindows(rt);
    SheetMappingWindow m = model();
    // A copy, because runWindow works on `m` itself.
    const std::vector<int> targets = m.targets;
    test::whenModalShown([&](QWidget* window) { key(window, Qt::Key_Escape); });
    EXPECT_EQ(rt.runWindow(m), WindowResult::Cancelled);
    EXPECT_EQ(m.targets, targets);
}

} // namespace
