// The About box.

#include "runtime/qt/dialogunits.h"
#include "runtime/qt/qtruntime.h"
#include "support/modalwindows.h"
#include "support/plaintext.h"
#include "support/scriptedruntime.h"
#include "windows/qt/aboutdialog.h"
#include "windows/qt/registerwindows.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace lark;

namespace {

// The caption, the accessible name and the opened addresses are all compared with this one value.
// It holds no ampersand, so the caption can be compared directly, without undoing the doubling
// that other tests here allow for.
const QString kMaker = QStringLiteral("https://fennick.example.org/");

class AboutDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { dialog.show(); }
    // Declared before the dialog because the dialog is built on it. Members are destroyed in
    // reverse order, so the dialog goes first and the runtime outlives it.
    ScriptedRuntime rt;
    AboutDialog dialog { rt, AboutWindow { kMaker } };
};

TEST_F(AboutDialogTest, WebButtonOpensTheMakersPageEachTimeAndTheBoxStaysOpen)
{
    EXPECT_EQ(dialog.webButton()->text(), kMaker);
    dialog.webButton()->click();
    dialog.webButton()->click();
    // Two clicks must leave two entries: a second request for the same address is not swallowed.
    EXPECT_EQ(rt.openedUrls(), QStringList({ kMaker, kMaker }));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(rt.callsOf(RuntimeCall::Kind::RunDetached).empty()); // never a shell

    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(rt.openedUrls().size(), 2);
}

// The keyboard alone: Return on the address the focus was moved to opens the
// page and leaves the box open; Return on OK closes it.
TEST_F(AboutDialogTest, ReturnOnTheButtonWithTheFocusIsThatButtons)
{
    for (QPushButton* button : { dialog.webButton(), dialog.okButton() }) {
        // At most four Tabs, so a button outside the tab order fails the assertion below instead
        // of looping for ever. The second round starts from the web button, where the first one
        // left the focus.
        for (int k = 0; k < 4 && dialog.focusWidget() != button; ++k)
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Tab);
        ASSERT_EQ(dialog.focusWidget(), button) << "Tab never reaches " << button->text().toStdString();
        QTest::keyClick(button, Qt::Key_Return);
        if (button == dialog.webButton()) {
            EXPECT_EQ(rt.openedUrls(), QStringList { kMaker });
            EXPECT_TRUE(dialog.isVisible());
        }
    }
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Still one address: Return on OK did not also press the web button.
    EXPECT_EQ(rt.openedUrls().size(), 1);
}

TEST_F(AboutDialogTest, TextsTitleAndSize)
{
    EXPECT_EQ(dialog.windowTitle(), "About Larkspur");
    EXPECT_FALSE(dialog.windowIcon().isNull());
    // 240 by 160 are dialog units. Converting them here keeps the expectation free of fixed pixel
    // counts.
    EXPECT_EQ(dialog.size(), DialogUnits().size(240, 160));
    QStringList texts;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const char* text : { "Larkspur v5.1", "Written by:", "Fennick" })
        EXPECT_TRUE(texts.contains(text)) << text;
    EXPECT_EQ(dialog.okButton()->text(), "OK");
    EXPECT_EQ(dialog.okButton()->accessibleName(), "OK");
    EXPECT_EQ(dialog.webButton()->accessibleName(), kMaker);
}

TEST(AboutDialogCaption, AnAmpersandInTheAddressIsShownNotAShortcut)
{
    ScriptedRuntime rt;
    const QString page = QStringLiteral("https://example.org/?a=1&b=2");
    AboutDialog dialog(rt, AboutWindow { page });
    // Qt takes a single ampersand in a button's text as a shortcut mark, so the caption is
    // compared with its mnemonic escaping undone. The address that is opened must be the plain
    // one.
    EXPECT_EQ(withoutMnemonic(dialog.webButton()->text()), page);
    dialog.webButton()->click();
    EXPECT_EQ(rt.openedUrls(), QStringList({ page }));
}

TEST(AboutWindowProcedure, HandsTheMakersPageFromTheSettingsToTheWindow)
{
    ScriptedRuntime rt;
    WebLinks links;
    links.makerPage = QStringLiteral("https://maker.example.com/");
    QString shown;
    // This answer runs in place of a real window. It copies the address out so that it can be
    // checked once the procedure has returned.
    rt.answerWindow<AboutWindow>([&](AboutWindow& about) {
        shown = about.makerPage;
        return WindowResult::Completed;
    });
    aboutWindow(rt, links);
    EXPECT_EQ(shown, "https://maker.example.com/");
    EXPECT_EQ(rt.windowsShown(), QStringList({ "ABOUTWINDOW" }));
}

TEST(AboutUnderQt, RegisteredProcedureRunsModallyUntilOk)
{
    QtRuntime rt;
    registerStandardWindows(rt);
    QString title;
    // Set up before the procedure is called, because that call runs the box modally and returns
    // once it is closed. The click on OK in here is what ends it.
    test::whenModalShown([&](QWidget* modal) {
        title = modal->windowTitle();
        auto* about = qobject_cast<AboutDialog*>(modal);
        ASSERT_NE(about, nullptr);
        about->okButton()->click();
    });
    aboutWindow(rt, WebLinks {});
    EXPECT_EQ(title, "About Larkspur");
}

// The maker's page comes from the settings file: its button and tooltip show
// the address as written, whatever markup it holds.
TEST(AboutDialogAddress, AnAddressThatReadsAsMarkupShowsAsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString big = test::writeMarkupPicture(dir.path());
    ASSERT_FALSE(big.isEmpty());
    for (const QString& markup : test::markupTexts(big)) {
        const QString address = QStringLiteral("https://fennick.example.org/") + markup;
        SCOPED_TRACE(address.toStdString());
        ScriptedRuntime rt;
        AboutDialog dialog { rt, AboutWindow { address } };
        dialog.show();
        EXPECT_EQ(dialog.webButton()->text(), QString(address).replace(u'&', QStringLiteral("&&")));
        const test::ShownToolTip tip = test::showToolTip(dialog.webButton());
        EXPECT_EQ(tip.text, address);
        // A tooltip that rendered the markup would have to make room for the picture, so a height
        // below the picture's shows that the address was treated as plain text.
        EXPECT_LT(tip.height, test::kMarkupPicturePixels);
    }
}

} // namespace
