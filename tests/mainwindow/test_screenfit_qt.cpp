// The screen fitting on the Qt window, under the offscreen platform: a window
// wider than the layout really moves and sizes its controls, one at the layout's
// own width leaves them where they are.

#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "catalogue/sharedcatalogue.h"
#include "mainwindow/captions.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "support/scriptedruntime.h"
#include "windows/picturebox.h"

#include <QLayout>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;

namespace {

class QtScreenFitTest : public ::testing::Test
{
protected:
    void SetUp() override { settings.setPath(dir.filePath(QStringLiteral("Larkspur.ini"))); }

    // Shows the window `widthUnits` by `heightUnits` dialog units large (the menu
    // and status bars included), not maximized.
    void showWindow(int widthUnits, int heightUnits = 300)
    {
        const DialogUnits& du = view.dialogUnits();
        view.resize(du.x(widthUnits), du.y(heightUnits));
        view.show();
        view.layout()->activate();
    }

    QRect geometry(Control control) const { return view.widget(control)->geometry(); }

    QTemporaryDir dir;
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    SettingsFile settings;
    LabelSlots slots;
    QtMainView view { rt };
    MainWindow w { view, rt, sharedCatalogue(), settings, slots };
};

TEST_F(QtScreenFitTest, AWideWindowMovesAndSizesItsControls)
{
    showWindow(700, 480);
    ASSERT_GT(view.widthInDialogUnits(), 654);
    ASSERT_GT(view.heightInDialogUnits(), 393);
    const DialogUnits& du = view.dialogUnits();

    fitToScreen(w);

    EXPECT_EQ(rt.exclamationSounds(), 1);
    EXPECT_EQ(view.sheet()->geometry(), du.rect(4, 4, 646, 385));
    EXPECT_EQ(geometry(Control::CardName), du.rect(370, 97, 232, 18));
    EXPECT_EQ(geometry(Control::CardList), du.rect(13, 32, 286, 232));
    // Moved, keeping their widths (and the radios and buttons their heights) in dialog units.
    EXPECT_EQ(geometry(Control::LetterA), du.rect(29, 364, 13, 13));
    EXPECT_EQ(geometry(Control::New), du.rect(317, 34, 22, 22));
    EXPECT_EQ(geometry(Control::StatisticsButton), du.rect(588, 34, 22, 22));
    EXPECT_EQ(geometry(prompt(1)), du.rect(314, 100, 35, 18));
    // The picture box keeps the size of "noimage.gif".
    EXPECT_EQ(geometry(Control::Image), QRect(du.point(201, 271), kPictureBoxSize));
}

TEST_F(QtScreenFitTest, AWindowAtTheLayoutsWidthStaysAsDrawn)
{
    showWindow(424);
    ASSERT_LE(view.widthInDialogUnits(), 429);
    const DialogUnits& du = view.dialogUnits();

    fitToScreen(w);

    EXPECT_EQ(rt.exclamationSounds(), 0);
    EXPECT_EQ(view.sheet()->geometry(), du.rect(3, 3, 417, 249));
    EXPECT_EQ(geometry(Control::CardName), du.rect(239, 63, 150, 12));
}

} // namespace
