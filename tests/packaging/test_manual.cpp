// The manual built into the program: it names every menu command of the main
// window and of the print preview as the Qt windows show them, its search finds
// a command by the words of its text, its links and pictures all lead
// somewhere, and the program's icon is the picture the installed icons show.

#include "catalogue/labelslots.h"
#include "mainwindow/captions.h"
#include "mainwindow/qt/mainview.h"
#include "reports/qt/previewdialog.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/svgicon.h"
#include "support/scriptedruntime.h"
#include "windows/helpmanual.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace lark;

namespace {

// The pointers pageTitled returns lead into this manual's own topics, so they are good only while
// the built-in manual stays loaded.
const HelpManual& manual()
{
    return HelpManual::builtIn();
}

// Qt marks a menu's keyboard letter with an ampersand, so "D&uplicate" is shown as "Duplicate".
// The manual is written with the shown form, and the two are compared letter for letter.
QString withoutAmpersands(QString text)
{
    return text.remove(QLatin1Char('&'));
}

// One command as a menu shows it: its menu's title, its text and its shortcut.
struct MenuCommand
{
    QString menu; // "Card"
    QString text; // "Duplicate"
    QString shortcut; // "Ctrl+M", or empty
};

// Goes one level deep, in the order of the bar: each menu's direct items and nothing below them.
// The tests that use it check how many commands came back, because an empty list would let their
// loops pass without checking anything.
std::vector<MenuCommand> commandsOf(const QMenuBar& bar)
{
    std::vector<MenuCommand> out;
    for (QAction* menuAction : bar.actions()) {
        // An entry of the bar that opens no menu has no commands to collect.
        QMenu* menu = menuAction->menu();
        if (!menu)
            continue;
        for (QAction* item : menu->actions()) {
            // An item that opens a submenu is passed over together with what the submenu holds, so
            // the manual is not asked for headings for those.
            if (item->isSeparator() || item->menu())
                continue;
            // The portable form spells a shortcut the same on every platform and in every
            // language, as the manual's headings do. An item without a shortcut gives an empty
            // string, which headingOf relies on.
            out.push_back({ withoutAmpersands(menu->title()), withoutAmpersands(item->text()),
                item->shortcut().toString(QKeySequence::PortableText) });
        }
    }
    return out;
}

// The main window as the collector sees it, its report items named by the default captions.
class MainWindowMenus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The slots get their captions before the view is handed them, because the texts of the
        // Reports menu are made from these captions.
        slots.setDefaults();
        slots.resetToDefaults();
        showFieldPrintMenu(view, slots);
    }
    std::vector<MenuCommand> commands() const { return commandsOf(*view.menuBar()); }

    // The order of these members matters. The view and the installed runtime are both built from
    // rt, so rt comes first, and as members are destroyed in reverse, the view is gone before
    // either of them.
    ScriptedRuntime rt;
    ScopedRuntime installed { rt };
    QtMainView view { rt };
    LabelSlots slots;
};

// Only a topic of level 1, the title of a page, can match, and the title must be the same to the
// letter. Returns null when there is none, so callers assert before they use the page.
const HelpTopic* pageTitled(const QString& title)
{
    for (const HelpTopic& topic : manual().topics()) {
        if (topic.level == 1 && topic.title == title)
            return &topic;
    }
    return nullptr;
}

// The heading that names a command on its menu's page: its text, followed by
// its shortcut in brackets when it has one ("Duplicate (Ctrl+M)").
QString headingOf(const MenuCommand& command)
{
    return command.shortcut.isEmpty() ? command.text
                                      : QStringLiteral("%1 (%2)").arg(command.text, command.shortcut);
}

TEST(Manual, IsBuiltIntoTheProgramWithAPageForEveryMenu)
{
    ASSERT_FALSE(manual().isEmpty());
    EXPECT_EQ(manual().pages().first(), QStringLiteral("index.html"));
    // The menus are listed by hand here, so a lost page shows up without any window being built.
    // The next test starts from the window's real menus instead.
    for (const char* menu : { "File", "Card", "Graphics", "Labels", "Reports", "Custom Fields", "Help" })
        EXPECT_NE(pageTitled(QStringLiteral("The %1 Menu").arg(QLatin1String(menu))), nullptr) << menu;
}

TEST_F(MainWindowMenus, EveryCommandHasItsHeadingOnItsMenusPage)
{
    const std::vector<MenuCommand> all = commands();
    // Without this floor a window with empty menus would pass, since nothing would be found
    // missing.
    ASSERT_GE(all.size(), 40u) << "the window's menus are not all there";
    // Misses are gathered and reported together, so one run shows every heading still to be
    // written.
    QStringList missing;
    for (const MenuCommand& command : all) {
        const HelpTopic* page = pageTitled(QStringLiteral("The %1 Menu").arg(command.menu));
        ASSERT_NE(page, nullptr) << "no page for the menu " << command.menu.toStdString();
        const QString heading = headingOf(command);
        // For Duplicate in the Card menu this looks for the heading "Duplicate (Ctrl+M)" on the
        // page "The Card Menu". The same heading on another page does not count, nor does the
        // page's own title, which has level 1. A changed shortcut therefore fails here until the
        // manual follows.
        const bool named = std::any_of(manual().topics().begin(), manual().topics().end(),
            [&](const HelpTopic& t) { return t.page == page->page && t.level >= 2 && t.title == heading; });
        if (!named)
            missing << QStringLiteral("%1 > %2").arg(command.menu, heading);
    }
    EXPECT_TRUE(missing.isEmpty()) << "commands the manual does not explain:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}

// The menu's texts follow the captions: the names the reports carry are the defaults'.
TEST_F(MainWindowMenus, ReportHeadingsAreTheDefaultCaptionsTexts)
{
    QStringList reports;
    for (const MenuCommand& command : commands()) {
        if (command.menu == QLatin1String("Reports"))
            reports << command.text;
    }
    // The list is searched for whole entries, so a caption that differs by one letter or by case
    // fails.
    EXPECT_TRUE(reports.contains(QStringLiteral("Print Card Name List")));
    EXPECT_TRUE(reports.contains(QStringLiteral("Print Sorted by Brand - Short Report")));
    EXPECT_TRUE(reports.contains(QStringLiteral("Print Sorted by Card Name - Notes Included")));
}

TEST_F(MainWindowMenus, SearchFindsEveryCommandByTheWordsOfItsText)
{
    QStringList missed;
    for (const MenuCommand& command : commands()) {
        // The search gets the text without its shortcut, but the hit must carry the full heading.
        // Any place in the results will do here; which topic comes first is the matter of
        // ManualSearch below.
        const auto found = manual().search(command.text);
        const bool hit = std::any_of(
            found.begin(), found.end(), [&](const HelpTopic* t) { return t->title == headingOf(command); });
        if (!hit)
            missed << command.text;
    }
    EXPECT_TRUE(missed.isEmpty()) << "not found by their own words:\n  "
                                  << missed.join(QStringLiteral("\n  ")).toStdString();
}

TEST(Manual, NamesEveryCommandOfThePreviewsMenus)
{
    ScriptedRuntime rt;
    ScopedRuntime installed(rt);
    // The pages are declared before the dialog that is built from them, so they outlive it.
    const report::Pages pages(3);
    report::PreviewDialog preview(rt, pages);
    const QMenuBar* bar = preview.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    const std::vector<MenuCommand> commands = commandsOf(*bar);
    ASSERT_GE(commands.size(), 10u);
    const HelpTopic* page = pageTitled(QStringLiteral("Printing and the Report Preview"));
    ASSERT_NE(page, nullptr);
    QString pageText;
    // Titles and texts of the whole page are joined, with line breaks between them so that no
    // match can run from one into the next. This asks less than the main window's test: a command
    // must be mentioned somewhere on the page, without a heading of its own and without its
    // shortcut.
    for (const HelpTopic& topic : manual().topics()) {
        if (topic.page == page->page)
            pageText += topic.title + QLatin1Char('\n') + topic.text + QLatin1Char('\n');
    }
    for (const MenuCommand& command : commands)
        EXPECT_TRUE(pageText.contains(command.text))
            << command.menu.toStdString() << " > " << command.text.toStdString();
}

struct SearchCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits without spaces.
    const char* name;
    const char* words;
    const char* firstTitle; // null: nothing found
};

class ManualSearch : public ::testing::TestWithParam<SearchCase>
{
};

TEST_P(ManualSearch, FindsTheTopicBestFirst)
{
    const SearchCase& c = GetParam();
    const auto found = manual().search(QString::fromUtf8(c.words));
    if (!c.firstTitle) {
        // The message is built only when the expectation fails, that is when there is a result, so
        // front() is not called on an empty list.
        EXPECT_TRUE(found.empty()) << found.front()->title.toStdString();
        return;
    }
    // Must stop the test, because front() below needs at least one result.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front()->title, QString::fromUtf8(c.firstTitle));
}

// "zeppelin duplicate" finds nothing although "duplicate" alone does, so a topic needs all the
// words. The last case holds punctuation only, which leaves no word to look for, and that must
// give no topics and not all of them.
INSTANTIATE_TEST_SUITE_P(Words, ManualSearch,
    ::testing::Values(SearchCase { "OneWord", "duplicate", "Duplicate (Ctrl+M)" },
        SearchCase { "CapitalsIgnored", "DUPLICATE", "Duplicate (Ctrl+M)" },
        SearchCase { "TheStartOfAWord", "dupl", "Duplicate (Ctrl+M)" },
        SearchCase { "EveryWordMustOccur", "business cards", "Print Business Cards (2\" x 3.5\")" },
        SearchCase { "ATopicOfAWindow", "thumbnails", "The Report Preview window" },
        SearchCase { "AWordOfTheTextOnly", "insurance", "Print Sorted by Value - Short Report" },
        SearchCase { "NoSuchWord", "zeppelin", nullptr },
        SearchCase { "WordsThatNeverMeet", "zeppelin duplicate", nullptr },
        SearchCase { "NoWordsAtAll", " .,; ", nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Manual, KeywordIndexListsEverySectionAlphabetically)
{
    const auto index = manual().keywordIndex();
    ASSERT_GT(index.size(), 60u);
    // Compares each title with the one before it, in lower case and by the rules of the current
    // locale. Equal neighbours are allowed, as two pages may have a heading in common.
    for (std::size_t i = 1; i < index.size(); ++i)
        EXPECT_LE(QString::localeAwareCompare(index[i - 1]->title.toLower(), index[i]->title.toLower()), 0)
            << index[i]->title.toStdString();
    EXPECT_TRUE(std::none_of(index.begin(), index.end(), [](const HelpTopic* t) { return t->level == 1; }));
}

// Every page the resource holds is reached from the contents, every link of a
// page leads to a page and heading that exist, and every picture is there.
TEST(Manual, LinksAndPicturesAllLeadSomewhere)
{
    const QDir folder(QStringLiteral(":/manual"));
    const QStringList pages = folder.entryList({ QStringLiteral("*.html") }, QDir::Files, QDir::Name);
    // The manual lists its pages in its own order, with index.html first, while the folder is
    // listed by name. Sorting a copy lets one comparison show a page missing on either side.
    QStringList linked = manual().pages();
    linked.sort();
    EXPECT_EQ(linked, pages) << "pages the contents does not reach, or that are not built in";

    QStringList broken;
    for (const QString& page : pages) {
        QFile file(folder.filePath(page));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QTextDocument document;
        // Qt's own parser splits the page into blocks and fragments, and a fragment's format tells
        // whether it is a picture, a link or both. That is why the picture check below goes on to
        // the link check.
        document.setHtml(QString::fromUtf8(file.readAll()));
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                if (format.isImageFormat()) {
                    const QString image = format.toImageFormat().name();
                    if (!QFile::exists(folder.filePath(image)))
                        broken << page + QStringLiteral(": picture ") + image;
                }
                // An anchor without an address is only a place to jump to, so there is nothing to
                // follow.
                if (!format.isAnchor() || format.anchorHref().isEmpty())
                    continue;
                const QUrl link(format.anchorHref());
                // A link with a scheme, such as https, leaves the manual and is not checked.
                if (!link.scheme().isEmpty())
                    continue;
                // A link like "#part" has no path and means the page it stands on. One like
                // "other.html#part" needs both the page and the heading, and one without a
                // fragment needs only the page.
                const QString target = link.path().isEmpty() ? page : link.path();
                if (!pages.contains(target))
                    broken << page + QStringLiteral(": page ") + format.anchorHref();
                else if (link.hasFragment() && !manual().topicAt(target, link.fragment()))
                    broken << page + QStringLiteral(": heading ") + format.anchorHref();
            }
        }
    }
    EXPECT_TRUE(broken.isEmpty()) << broken.join(QLatin1Char('\n')).toStdString();
}

TEST(Manual, EveryPageHasOneTitleAndHeadingsWithAnchors)
{
    for (const QString& page : manual().pages()) {
        int titles = 0;
        for (const HelpTopic& topic : manual().topics()) {
            if (topic.page != page)
                continue;
            // Level 1 is the page's title. The sum must come to exactly one, as pageTitled finds a
            // page by it.
            titles += topic.level == 1 ? 1 : 0;
            EXPECT_FALSE(topic.anchor.isEmpty()) << page.toStdString() << ": " << topic.title.toStdString();
            // The topic's address must end in its own anchor, or opening it would not land on the
            // heading.
            EXPECT_EQ(topic.url.fragment(), topic.anchor);
        }
        EXPECT_EQ(titles, 1) << page.toStdString();
    }
}

TEST(Manual, ReadsAFolderWithoutAContentsPageAsEmpty)
{
    // A missing folder gives an empty manual that can still be asked for pages and searched.
    const HelpManual none = HelpManual::load(QStringLiteral("/nonexistent/manual"));
    EXPECT_TRUE(none.isEmpty());
    EXPECT_TRUE(none.pages().isEmpty());
    EXPECT_TRUE(none.search(QStringLiteral("card")).empty());
}

TEST(Manual, WordsAreRunsOfLettersAndDigitsInLowerCase)
{
    EXPECT_EQ(HelpManual::words(QStringLiteral("Print Sorted by Card # - Short Report")),
        QStringList({ "print", "sorted", "by", "card", "short", "report" }));
    // The point in 2.63 parts it into "2" and "63", and the plus sign parts "Ctrl+M" in the same
    // way. The accented letter is a letter like others and stays in its word.
    EXPECT_EQ(HelpManual::words(QStringLiteral("(1\" x 2.63\") Ctrl+M Café")),
        QStringList({ "1", "x", "2", "63", "ctrl", "m", "café" }));
}

// The window icon and the installed PNGs are one picture, rendered from one drawing.
TEST(ProgramIcon, IsThePictureOfTheInstalledIcons)
{
    const QIcon icon = programIcon();
    ASSERT_FALSE(icon.isNull());
    for (const QString& size : QStringLiteral(LARKSPUR_TEST_ICON_SIZES).split(QLatin1Char(','))) {
        const int pixels = size.toInt();
        // Both places marked %1 take the same number, so size 48 leads to the folder 48x48.
        const QString png
            = QStringLiteral(LARKSPUR_TEST_ICON_DIR "/%1x%1/apps/" LARKSPUR_TEST_APP_ID ".png").arg(pixels);
        const QImage installed(png);
        ASSERT_FALSE(installed.isNull()) << png.toStdString();
        EXPECT_EQ(installed.size(), QSize(pixels, pixels));
        // Images of different formats do not compare equal even when they look alike, so both
        // sides are brought to the same format first.
        const QImage window
            = icon.pixmap(QSize(pixels, pixels)).toImage().convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(window, installed.convertToFormat(QImage::Format_ARGB32)) << pixels;
    }
}

TEST(ProgramIcon, AnUnreadableDrawingGivesNoPicture)
{
    // Three ways to get no picture: a file that is there but is no drawing, a size of zero, and a
    // file that does not exist.
    EXPECT_TRUE(renderSvg(QStringLiteral(":/manual/index.html"), 32).isNull());
    EXPECT_TRUE(renderSvg(QString::fromLatin1(kProgramIconFile), 0).isNull());
    EXPECT_TRUE(svgIcon(QStringLiteral("/nonexistent.svg")).isNull());
    const QImage drawn = renderSvg(QString::fromLatin1(kProgramIconFile), 64);
    ASSERT_FALSE(drawn.isNull());
    // Alpha runs from 0, fully clear, to 255, fully opaque. The second point lies in the middle
    // near the lower edge of the 64 pixel picture.
    EXPECT_EQ(drawn.pixelColor(0, 0).alpha(), 0) << "the corner is transparent";
    EXPECT_EQ(drawn.pixelColor(32, 60).alpha(), 255) << "the card is opaque";
}

} // namespace
