// The first-use notices: their exact texts, sizes and positions.

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"
#include "support/scriptedruntime.h"
#include "windows/qt/noticedialog.h"
#include "windows/qt/registerwindows.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace lark;

namespace {

// Compares the two first-use notices with a table of their expected texts, positions and sizes,
// then checks that they close on OK and that their procedures open them. The table is in dialog
// units, and DialogUnits turns it into pixels before each comparison with a real dialog. Labels
// are matched to table rows by index, so the order of the texts matters as much as their wording.
// The procedures run once against a ScriptedRuntime, which notes the window names, and once
// modally under Qt.
struct Placed
{
    QString text;
    int y; // dialog units
};

struct NoticeRow
{
    const char* name;
    const NoticeLayout& layout;
    QString title;
    QSize size;
    std::vector<Placed> texts; // heading first
    QRect button;
};

// Lines are 10 units apart, and a blank line is only a wider gap, as from 37 to 57, with no label
// of its own. An entry for it here would upset the label count and the pairing by index.
std::vector<NoticeRow> noticeRows()
{
    return {
        { "NEWFILEOPENED", NewFileOpenedNotice::layout(), "New File Opened", { 202, 180 },
            {
                { "First Time User", 8 },
                { "A New Larkspur File was opened using", 27 },
                { "the name 'Newfile.lkp'.  ", 37 },
                // a blank line
                { "If you would like to rename this file, use the File", 57 },
                { "Menu command 'Save Larkspur File As..'", 67 },
                { "and give the file a different name.", 77 },
                // a blank line
                { "If you would like to open an existing file, use the", 97 },
                { "File Menu command 'Open Larkspur File'.", 107 },
                // a blank line
                { "When you open this program in the future, it will", 127 },
                { "automatically open the last Larkspur", 137 },
                { "file you used.", 147 },
            },
            { 80, 157, 40, 14 } },
        { "PRESSADD", PressAddNotice::layout(), "How to Add Card Entries", { 155, 65 },
            { { "Please press ADD to enter new cards.", 14 } }, { 57, 45, 40, 14 } },
    };
}

TEST(Notices, WindowsShowTheirTextsWhereTheyBelong)
{
    const DialogUnits du;
    for (const NoticeRow& row : noticeRows()) {
        NoticeDialog dialog(row.layout);
        EXPECT_EQ(dialog.windowTitle(), row.title) << row.name;
        EXPECT_EQ(dialog.size(), du.size(row.size.width(), row.size.height())) << row.name;

        // Only labels directly in the dialog count, in the order of its child list, which has to
        // be the reading order for the index below to pair them with the texts.
        const QList<QLabel*> labels = dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        // Must stop the test on a mismatch, because the loop indexes `labels` by the number of
        // expected texts.
        ASSERT_EQ(size_t(labels.size()), row.texts.size()) << row.name;
        for (size_t i = 0; i < row.texts.size(); ++i) {
            const QLabel* label = labels[qsizetype(i)];
            EXPECT_EQ(label->text(), row.texts[i].text) << row.name << " line " << i;
            EXPECT_EQ(label->pos().y(), du.y(row.texts[i].y)) << row.name << " line " << i;
            // The label keeps its trailing blanks, as in "the name 'Newfile.lkp'.  ", while the
            // accessible name has them trimmed.
            EXPECT_EQ(label->accessibleName(), row.texts[i].text.trimmed()) << row.name << " line " << i;
            // Nothing is cut: each text fits inside the window.
            EXPECT_LE(label->geometry().right(), dialog.width()) << row.name << " line " << i;
        }
        // The lines start at x = 12, the heading where it is placed.
        EXPECT_EQ(labels.back()->pos().x(), du.x(12)) << row.name;

        ASSERT_NE(dialog.button(), nullptr);
        // The '&' makes O the shortcut letter and is not displayed; the accessible name has to
        // come without it.
        EXPECT_EQ(dialog.button()->text(), "&OK") << row.name;
        EXPECT_EQ(dialog.button()->accessibleName(), "OK") << row.name;
        EXPECT_EQ(dialog.button()->geometry(), du.rect(row.button)) << row.name;
    }
}

TEST(Notices, HeadingIsBold)
{
    NoticeDialog dialog(NewFileOpenedNotice::layout());
    const QLabel* heading = dialog.findChildren<QLabel*>(Qt::FindDirectChildrenOnly).front();
    EXPECT_EQ(heading->text(), "First Time User");
    EXPECT_TRUE(heading->font().bold());
    // The heading has its own x of 60, while the last line of each notice is checked at 12.
    EXPECT_EQ(heading->pos(), DialogUnits().point(60, 8));
}

TEST(Notices, OkClosesTheNotice)
{
    NoticeDialog dialog(PressAddNotice::layout());
    dialog.show();
    dialog.button()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(Notices, ProceduresShowTheirWindows)
{
    ScriptedRuntime rt;
    newFileOpened(rt);
    pressAdd(rt);
    EXPECT_EQ(rt.windowsShown(), QStringList({ "NEWFILEOPENED", "PRESSADD" }));
}

TEST(Notices, UnderQtEachRunsModallyUntilOk)
{
    QtRuntime rt;
    registerStandardWindows(rt);
    QStringList titles;
    // Notes the title before looking at the type, so the list shows which windows came up and in
    // what order. The click on OK is what lets the waiting procedure return.
    const auto closeIt = [&](QWidget* modal) {
        titles << modal->windowTitle();
        if (auto* notice = qobject_cast<NoticeDialog*>(modal))
            notice->button()->click();
    };
    test::whenModalShown(closeIt);
    newFileOpened(rt);
    // Handed over again for the second notice, and before pressAdd, which blocks until its window
    // is closed.
    test::whenModalShown(closeIt);
    pressAdd(rt);
    EXPECT_EQ(titles, QStringList({ "New File Opened", "How to Add Card Entries" }));
}

} // namespace
