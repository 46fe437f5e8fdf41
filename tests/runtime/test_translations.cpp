// The program's texts go through Qt's translation: with a translator installed
// that marks every text it is asked for, the texts a user reads come out
// marked, from each part of the program, and the names the program matches or
// stores do not. A text written without its translation shows unmarked here.

#include "catalogue/errorcheck.h"
#include "catalogue/labelslots.h"
#include "csv/csvcommands.h"
#include "csv/qt/sheetmappingdialog.h"
#include "csv/sheetimport.h"
#include "mainwindow/qt/mainview.h"
#include "mainwindow/window.h"
#include "reports/menutexts.h"
#include "reports/shortreports.h"
#include "runtime/errorstate.h"
#include "runtime/translations.h"
#include "support/scriptedruntime.h"
#include "windows/about.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTranslator>

#include <functional>
#include <gtest/gtest.h>

using namespace lark;

namespace {

// Answers every text as "[text]", as a translation would answer it translated.
class MarkingTranslator : public QTranslator
{
public:
    // The context, the disambiguation and the count are ignored, so a text is marked whichever
    // class asks for it. Values are filled in after translation, so the brackets enclose the whole
    // sentence, and a part translated by itself brings its own pair.
    QString translate(const char*, const char* sourceText, const char*, int) const override
    {
        // A null string tells Qt that this translator has no answer, so an empty text stays empty
        // instead of showing as "[]".
        if (!sourceText || !*sourceText)
            return {};
        return u'[' + QString::fromUtf8(sourceText) + u']';
    }
    // A QTranslator that has loaded no file counts as empty, and Qt then reports its installation
    // as failed. Saying otherwise here is what lets the assertion in SetUp() pass.
    bool isEmpty() const override { return false; }
};

// The marking translator, installed while the case runs.
class MarkedTexts : public ::testing::Test
{
protected:
    // The translator is in place before a test body starts, so windows built there take their
    // captions through it.
    void SetUp() override { ASSERT_TRUE(QCoreApplication::installTranslator(&marking)); }
    // Translators apply to the whole application. It is removed before the member is destroyed, so
    // later tests read plain texts and Qt keeps no pointer to a dead object.
    void TearDown() override { QCoreApplication::removeTranslator(&marking); }

    MarkingTranslator marking;
};

QString menuTitle(const QtMainView& view, int index)
{
    // An index past the last menu gives an empty text, so a missing menu shows as a failed
    // comparison and not as a crash.
    const QList<QAction*> menus = view.menuBar()->actions();
    return index < menus.size() ? menus.at(index)->text() : QString();
}

QString labelStartingWith(QWidget& window, const QString& start)
{
    // The first label that matches is returned, and an empty string if none does. The start passed
    // in must include the opening bracket, as the label's text is already marked.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (label->text().startsWith(start))
            return label->text();
    }
    return {};
}

struct TextCase
{
    const char* kind;
    // The text is fetched by a function so that it is produced in the loop, in the order of the
    // rows. Several rows act on the shared runtime and then read its latest message.
    std::function<QString()> shown;
    QString expected;
};

TEST_F(MarkedTexts, EveryKindOfTextIsTranslated)
{
    ScriptedRuntime rt;
    // Routines that are not handed a runtime, such as standardWarning(), reach this one through
    // the installed pointer, so their boxes land in the same log.
    ScopedRuntime installed(rt);
    QtMainView view(rt);
    SheetMappingWindow sheet;
    // The name is set before the dialog is built, because the dialog puts it into its text. Only
    // the last part of the path shows there, "cards.csv".
    sheet.fileName = QStringLiteral("/tmp/cards.csv");
    SheetMappingDialog sheetDialog(sheet);

    SheetSummary added;
    added.added = 2;
    const LabelSlots slots = defaultLabelSlots();
    const report::Layout shortReport = report::shortReportLayout(report::shortReports().front(), slots);

    const TextCase cases[] = {
        { "a menu's title", [&] { return menuTitle(view, 0); }, "[&File]" },
        { "a menu item", [&] { return view.action(Control::FileNew)->text(); }, "[&New Larkspur File...]" },
        { "a label sheet's menu item, shared with the batch form",
            [&] { return view.action(Control::Avery5160)->text(); },
            "[Print Address Labels (1\" x 2.63\")]" },
        { "a button's caption",
            [&] { return static_cast<QPushButton*>(view.widget(Control::AddButton))->text(); },
            "[Add Graphic]" },
        { "an accessible name", [&] { return view.widget(Control::TotalEntries)->accessibleName(); },
            "[Total Cards: 0]" },
        { "a halt's caption, shown through the runtime",
            [&] {
                // A halt ends by throwing, so the exception is swallowed here and the caption is
                // read from the box that was logged before it.
                try {
                    rt.halt(QStringLiteral("Disk Error"));
                } catch (const Halted&) {
                }
                return rt.messages().empty() ? QString() : rt.messages().back().caption;
            },
            "[Halt]" },
        { "a warning's caption, shown through the runtime",
            [&] {
                // The warning takes its reason from the current error, so the error is set first.
                // It is cleared afterwards so that it does not carry over into later rows.
                setError(Err::AccessDenied);
                standardWarning(Warning::FileAccessError, QStringLiteral("cards.lkp"));
                clearError();
                return rt.messages().back().caption;
            },
            "[File Access Error]" },
        { "a warning's text, the file and the error filled in",
            [&] {
                // Two translations meet in this text. The error's standard text is marked by
                // itself and then put into the marked sentence, which gives the inner "[Access
                // Denied]" followed by the error's number, 5.
                setError(Err::AccessDenied);
                standardWarning(Warning::FileAccessError, QStringLiteral("cards.lkp"));
                clearError();
                return rt.messages().back().text;
            },
            "[File (cards.lkp) could not be opened.  Error: [Access Denied] (5).]" },
        { "a file dialog's filter: its labels, never its patterns", [] { return toCsvFilter(); },
            "[Larkspur]|*.lkp|[ALL]|*.*" },
        { "a small window's title", [] { return aboutTitle(); }, "[About Larkspur]" },
        { "an error's standard text", [] { return standardErrorText(Err::AccessDenied); },
            "[Access Denied]" },
        { "a report's heading", [&] { return shortReport.header->band.items.front().text; },
            "[Larkspur sorted by -]" },
        { "a report menu text, its caption filled in", [&] { return fieldPrintMenu(slots).at(1).text; },
            "[Print Sorted by Card Name - Short Report]" },
        { "a CSV window's text",
            [&] { return labelStartingWith(sheetDialog, QStringLiteral("[Each column")); },
            "[Each column of cards.csv goes to the field beside it. Choose another field, or the notes, for "
            "any "
            "column; the rows show the first cards as they will be stored.]" },
        { "a CSV window's button",
            [&] {
                // The button is found by part of its caption, since the marked text is "[Import]"
                // and not "Import". If there is none, the empty string fails the row.
                for (const QPushButton* button : sheetDialog.findChildren<QPushButton*>()) {
                    if (button->text().contains(QStringLiteral("Import")))
                        return button->text();
                }
                return QString();
            },
            "[Import]" },
        { "a CSV import's summary, its numbers filled in",
            [&] { return summaryLines(added, "Cards.lkp").front(); }, "[2 cards were added to Cards.lkp.]" },
    };
    // The strings are converted so that a failure prints readable text, and the row's kind says
    // which part of the program was missed.
    for (const TextCase& c : cases)
        EXPECT_EQ(c.shown().toStdString(), c.expected.toStdString()) << c.kind;
}

// What the program finds its controls by stays as it is written.
TEST_F(MarkedTexts, NamesTheProgramMatchesAreNotTranslated)
{
    ScriptedRuntime rt;
    ScopedRuntime installed(rt);
    QtMainView view(rt);
    const QList<QAction*> menus = view.menuBar()->actions();
    ASSERT_FALSE(menus.isEmpty());
    // The same menu shows "[&File]" to the user. Its object name stays untranslated, so code that
    // looks it up works in any language.
    EXPECT_EQ(menus.at(0)->menu()->objectName(), "File");
    EXPECT_EQ(view.action(Control::FileNew)->objectName(), "FILENEW");
    // The first tab shows "ALL" translated; the logic, which compares tab
    // captions with the cards' categories, knows it as written.
    EXPECT_EQ(view.findChild<QTabWidget*>()->tabText(0), "[ALL]");
    // This is the same tab as above: Qt counts tabs from 0, tabCaption() from 1.
    EXPECT_EQ(view.tabCaption(1), "ALL");
}

// A translation file that holds no message: only the format's mark.
void writeEmptyTranslation(const QString& path)
{
    static const unsigned char kMagic[]
        = { 0x3C, 0xB8, 0x64, 0x18, 0xCA, 0xEF, 0x9C, 0x95, 0xCD, 0x21, 0x1C, 0xBF, 0x60, 0xA1, 0xBD, 0xDD };
    QFile file(path);
    // A failed ASSERT leaves only this helper. The test goes on and then fails where the file is
    // expected.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The length is given outright because the data is binary and not a terminated string.
    file.write(reinterpret_cast<const char*>(kMagic), sizeof kMagic);
}

// A translation is looked for in the folders given, in their order, for the
// locale's language and then the language alone; none found, nothing is
// installed and every text shows as written.
TEST(ProgramTranslations, TheFirstFolderWithTheLanguageServes)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(first.isValid() && second.isValid());
    // German lies only in the second folder and French in both, so the cases can tell a search
    // that goes on to the next folder from one that stops at the first match.
    writeEmptyTranslation(second.filePath(QStringLiteral("larkspur_de.qm")));
    writeEmptyTranslation(second.filePath(QStringLiteral("larkspur_fr.qm")));
    writeEmptyTranslation(first.filePath(QStringLiteral("larkspur_fr.qm")));

    struct Case
    {
        QLocale locale;
        QString expected;
    };
    // Austrian German has no file of its own and falls back to larkspur_de.qm in the second
    // folder. French stops at the first folder although the second has it too. Italian and the C
    // locale find nothing and give an empty name.
    const Case cases[] = {
        { QLocale(QLocale::German, QLocale::Austria), second.filePath(QStringLiteral("larkspur_de.qm")) },
        { QLocale(QLocale::French, QLocale::France), first.filePath(QStringLiteral("larkspur_fr.qm")) },
        { QLocale(QLocale::Italian, QLocale::Italy), QString() },
        { QLocale::c(), QString() },
    };
    for (const Case& c : cases) {
        const ProgramTranslations loaded(c.locale, { first.path(), second.path() });
        EXPECT_EQ(loaded.programFile(), c.expected) << c.locale.name().toStdString();
        // The text stays as written in every case, even with a file loaded, because those files
        // hold no messages.
        EXPECT_EQ(standardErrorText(Err::AccessDenied), "Access Denied");
    }
}

// Beside the program, then where it is installed (<prefix>/bin/larkspur finds <prefix>/share).
TEST(ProgramTranslations, FoldersBesideAndUnderTheProgram)
{
    const QString program = QCoreApplication::applicationDirPath();
    // The order matters, as the first folder that has the language serves. The second path is
    // compared in its cleaned form: a program in /opt/bin gives /opt/share/larkspur/translations,
    // without the "..".
    EXPECT_EQ(translationFolders(),
        QStringList({ program + QStringLiteral("/translations"),
            QDir::cleanPath(program + QStringLiteral("/../share/larkspur/translations")) }));
}

} // namespace
