// The settings file: hand-written lines, bad files, writing without losing
// anything, failures reported once, and the label slots read from it.

#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "support/scriptedruntime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;

namespace {

class SettingsTest : public ::testing::Test
{
protected:
    // The Larkspur folder isn't there at first. A test that writes through `settings` without
    // calling writeFile() therefore also shows that the folder gets created.
    QString path() const { return dir.filePath(QStringLiteral("Larkspur/Larkspur.ini")); }

    void writeFile(const QByteArray& bytes) const
    {
        // QFile creates a file but not the folders above it.
        QDir().mkpath(QFileInfo(path()).absolutePath());
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    QByteArray fileBytes() const
    {
        QFile file(path());
        // A file that can't be opened gives the same empty bytes as an empty one, so this alone
        // doesn't show that a file exists.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Must stay ahead of `settings`, whose initializer calls path() and so needs the folder to
    // exist.
    QTemporaryDir dir;
    SettingsFile settings { path() };
};

// ---- The path ----

class EnvironmentVariable
{
public:
    // Remembers the variable as it was, and the destructor puts it back even when a test ends
    // early. Whether it was set is kept apart from its value, because set but empty and not set
    // are two different states. Only the pointer to the name is kept, so the name must outlive the
    // object, as a literal does.
    explicit EnvironmentVariable(const char* name)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_value(qgetenv(name))
    {
    }
    ~EnvironmentVariable()
    {
        if (m_had)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    void set(const QByteArray& value) const
    {
        // A null array removes the variable, while an empty one that isn't null sets it to
        // nothing. The table below uses QByteArray() for the first and "" for the second.
        if (value.isNull())
            qunsetenv(m_name);
        else
            qputenv(m_name, value);
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_value;
};

TEST(SettingsPath, FollowsXdgConfigHomeWhenItIsAnAbsolutePath)
{
    EnvironmentVariable xdg("XDG_CONFIG_HOME");
    const QString home = QDir::homePath() + QStringLiteral("/.config/Larkspur/Larkspur.ini");
    struct Row
    {
        QByteArray value;
        QString expected;
    };
    // A slash at the end of the value must not be doubled. Unset, empty and relative values fall
    // back to .config under the home folder.
    for (const Row& row : { Row { "/srv/cfg", "/srv/cfg/Larkspur/Larkspur.ini" },
             Row { "/srv/cfg/", "/srv/cfg/Larkspur/Larkspur.ini" }, Row { QByteArray(), home },
             Row { "", home }, Row { "relative/cfg", home } }) {
        xdg.set(row.value);
        EXPECT_EQ(defaultSettingsPath(), row.expected) << row.value.constData();
    }
}

// ---- Reading what collectors wrote by hand ----

struct HandWritten
{
    const char* name;
    QByteArray file;
    QString expected; // [field1] f1
};

class HandWrittenSettings : public SettingsTest, public ::testing::WithParamInterface<HandWritten>
{
};

TEST_P(HandWrittenSettings, ReadAsTheLineShowsThemAndLeaveTheNextLinesAlone)
{
    // A section after the value under test: no value may run on into it.
    writeFile(GetParam().file + "\n[field2]\nf2=After\n");
    EXPECT_EQ(readLabelSlot(settings, 1), GetParam().expected);
    // Shows that reading slot 1 stopped at the end of its line. An unmatched quote or a backslash
    // at the end is where a reader with quoting or escapes would run on into [field2].
    EXPECT_EQ(readLabelSlot(settings, 2), QStringLiteral("After"));
}

// Values stand as typed: quotes, commas, semicolons and backslashes have no meaning, blanks after
// the equals sign stay, and blanks and tabs at the end go. The byte FC alone is not valid UTF-8,
// so that file is read as Latin-1. Of two equal entries the first wins, yet a section that lacks
// the entry doesn't end the search: a later [field1] is still looked at. The name [field10] must
// not match [field1].
INSTANTIATE_TEST_SUITE_P(Lines, HandWrittenSettings,
    ::testing::Values(HandWritten { "Comma", "[field1]\nf1=Card, Name", QStringLiteral("Card, Name") },
        HandWritten { "Commas", "[field1]\nf1=a,b , c", QStringLiteral("a,b , c") },
        HandWritten { "QuotedWhole", "[field1]\nf1=\"Rookie\"", QStringLiteral("\"Rookie\"") },
        HandWritten { "UnmatchedQuote", "[field1]\nf1=6\" card", QStringLiteral("6\" card") },
        HandWritten { "Apostrophe", "[field1]\nf1=Joe's", QStringLiteral("Joe's") },
        HandWritten { "Semicolon", "[field1]\nf1=Card;Name", QStringLiteral("Card;Name") },
        HandWritten { "Hash", "[field1]\nf1=No #1", QStringLiteral("No #1") },
        HandWritten { "LeadingBlanks", "[field1]\nf1=   Lead", QStringLiteral("   Lead") },
        HandWritten { "TrailingBlanksAndTabs", "[field1]\nf1=Card \t ", QStringLiteral("Card") },
        HandWritten { "Backslashes", "[field1]\nf1=A\\B\\\\C\\n", QStringLiteral("A\\B\\\\C\\n") },
        HandWritten { "EqualsInValue", "[field1]\nf1=a=b", QStringLiteral("a=b") },
        HandWritten { "AtSign", "[field1]\nf1=@Variant(x)", QStringLiteral("@Variant(x)") },
        HandWritten { "Utf8", "[field1]\nf1=M\xc3\xbcller \xe2\x9a\xbe", QStringLiteral("Müller ⚾") },
        HandWritten { "Latin1File", "[field1]\nf1=M\xfcller", QStringLiteral("Müller") },
        HandWritten { "ByteOrderMark", "\xEF\xBB\xBF[field1]\nf1=Mark", QStringLiteral("Mark") },
        HandWritten { "CrLf", "[field1]\r\nf1=Windows\r\n", QStringLiteral("Windows") },
        HandWritten { "NamesIgnoreCaseAndBlanks", "  [ FIELD1 ]  \n F1 =x", QStringLiteral("x") },
        HandWritten { "FirstOfTwoEntries", "[field1]\nf1=first\nf1=second", QStringLiteral("first") },
        HandWritten {
            "SectionTwice", "[field1]\nother=1\n[field9]\n[field1]\nf1=later", QStringLiteral("later") },
        HandWritten { "CommentLine", "[field1]\n;f1=commented\nf1=live", QStringLiteral("live") },
        HandWritten { "EntryBeforeAnySection", "f1=nowhere\n[field1]", QString() },
        HandWritten { "OtherSectionsEntry", "[field10]\nf1=wrong", QString() },
        HandWritten { "Empty", "[field1]\nf1=", QString() }),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Bad files ----

struct BadFile
{
    const char* name;
    // Called with the path inside the test, because the temporary folder doesn't exist yet when
    // the table is built.
    std::function<void(const QString& path)> make;
};

class BadSettingsFile : public SettingsTest, public ::testing::WithParamInterface<BadFile>
{
};

TEST_P(BadSettingsFile, GivesTheDefaultsAndNoCatalogue)
{
    GetParam().make(path());
    LabelSlots slots;
    loadLabelSlots(slots, settings);
    for (int slot = 1; slot <= kLabelSlotCount; ++slot)
        EXPECT_EQ(slots.caption(slot), defaultCaption(slot)) << slot;
    EXPECT_EQ(readCurrentFile(settings), QString());
}

// Does the work of the fixture's writeFile() as a free function, since the lambdas in the table
// have no fixture to call it on.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile,
    ::testing::Values(BadFile { "Missing", [](const QString&) {} },
        BadFile { "Empty", [](const QString& p) { writeBytes(p, {}); } },
        BadFile { "BlankValues",
            [](const QString& p) { writeBytes(p, "[field1]\nf1=   \n[CurrentFile]\nQuenbyFile=  \n"); } },
        BadFile { "Garbage",
            [](const QString& p) {
                QByteArray bytes;
                // 7919 is odd, so every run of 256 steps yields each byte value once: zero bytes,
                // line ends and brackets are all among them, and the content is the same on each
                // run.
                for (int i = 0; i < 4096; ++i)
                    bytes.append(char((i * 7919) % 256));
                writeBytes(p, bytes);
            } },
        BadFile { "FolderInTheWay", [](const QString& p) { QDir().mkpath(p); } },
        BadFile { "TooLarge",
            [](const QString& p) {
                // A good entry stands before the two megabytes of blanks. The test expects the
                // default caption, not "Big", so an oversized file is refused whole and not read
                // up to a limit.
                writeBytes(p, "[field1]\nf1=Big\n" + QByteArray(2 * 1024 * 1024, ' ') + "\n");
            } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, AFileTooLargeToBeSettingsIsNeverRewritten)
{
    const QByteArray big = "[field1]\nf1=Big\n" + QByteArray(2 * 1024 * 1024, 'x');
    writeFile(big);
    // A write keeps the other lines of the file, which it can't do for a file it refuses to read.
    // It must fail and leave the bytes alone.
    EXPECT_FALSE(writeCurrentFile(settings, QStringLiteral("/cards/a.lkp")));
    EXPECT_EQ(fileBytes(), big);
    EXPECT_TRUE(settings.hasFailed());
}

// ---- Writing ----

TEST_F(SettingsTest, ValuesWrittenReadBackAsTheyWereAndStandAsTyped)
{
    const std::vector<QString> values {
        QStringLiteral("Card, Name"),
        QStringLiteral("\"Rookie\""),
        QStringLiteral("6\" card"),
        QStringLiteral("Card;Name"),
        QStringLiteral("  Lead"),
        QStringLiteral("A\\B"),
        QStringLiteral("Müller ⚾"),
        QStringLiteral("@Variant(x)"),
        QStringLiteral("a=b"),
    };
    std::vector<SettingsEntry> entries;
    // Slots count from 1 and the list from 0, so values[6], "Müller ⚾", becomes f7 in the check of
    // the bytes below.
    for (size_t i = 0; i < values.size(); ++i)
        entries.push_back(labelSlotEntry(int(i) + 1, values[i]));
    ASSERT_TRUE(settings.setValues(entries));
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(readLabelSlot(settings, int(i) + 1), values[i]) << i;
    // In the classic form a collector reads and edits.
    EXPECT_TRUE(fileBytes().startsWith("[field1]\nf1=Card, Name\n\n[field2]\nf2=\"Rookie\"\n"));
    EXPECT_TRUE(fileBytes().contains("f7=M\xc3\xbcller \xe2\x9a\xbe\n"));
}

TEST_F(SettingsTest, WritingKeepsEveryOtherLineAndReplacesInPlace)
{
    // Uses CR LF throughout, so the comparison at the end also shows that lines added later take
    // on the line ends of the file.
    const QByteArray before = "; my settings\r\n"
                              "[Web]\r\n"
                              "ProductPage=\"https://example.org/?a=1,b=2\"\r\n"
                              "\r\n"
                              "[field3]\r\n"
                              "note=kept\r\n"
                              "\r\n"
                              "[CurrentFile]\r\n"
                              "QuenbyFile=/old/cards.lkp\r\n";
    writeFile(before);
    // The section exists without this entry: the new line goes after note=kept and before the
    // blank line, not to the end of the file.
    ASSERT_TRUE(settings.setValue(QStringLiteral("field3"), QStringLiteral("f3"), QStringLiteral("Maker")));
    ASSERT_TRUE(writeCurrentFile(settings, QStringLiteral("/new/cards, 2024.lkp")));
    // Written twice so that a second line would show up: the entry is replaced where it stands.
    ASSERT_TRUE(writeCurrentFile(settings, QStringLiteral("/newer/cards.lkp")));
    // There is no such section yet, so it is added at the end with a blank line before it.
    ASSERT_TRUE(settings.setValue(QStringLiteral("field4"), QStringLiteral("f4"), QStringLiteral("Place")));
    EXPECT_EQ(fileBytes(),
        QByteArray("; my settings\r\n"
                   "[Web]\r\n"
                   "ProductPage=\"https://example.org/?a=1,b=2\"\r\n"
                   "\r\n"
                   "[field3]\r\n"
                   "note=kept\r\n"
                   "f3=Maker\r\n"
                   "\r\n"
                   "[CurrentFile]\r\n"
                   "QuenbyFile=/newer/cards.lkp\r\n"
                   "\r\n"
                   "[field4]\r\n"
                   "f4=Place\r\n"));
}

TEST_F(SettingsTest, ALineBreakInAValueCannotAddLinesToTheFile)
{
    ASSERT_TRUE(settings.setValue(
        QStringLiteral("field1"), QStringLiteral("f1"), QStringLiteral("Card\n[field2]\nf2=Sneaked\r")));
    // Each line break inside the value became a blank, and the one at the end was dropped as a
    // trailing blank. Written as given, the value would have put a [field2] section into the file,
    // and slot 2 would read "Sneaked".
    EXPECT_EQ(readLabelSlot(settings, 1), QStringLiteral("Card [field2] f2=Sneaked"));
    EXPECT_EQ(readLabelSlot(settings, 2), QString());
}

TEST_F(SettingsTest, TheCurrentCatalogueIsKeptWholeHoweverLong)
{
    EXPECT_EQ(readCurrentFile(settings), QString());
    // Over 300 characters, with a blank, a comma, a semicolon and quotes in it: none of these may
    // cut the path short when it is read back. Only the trailing blanks added below are lost.
    const QString longPath = QStringLiteral("/home/collector/") + QString(300, QLatin1Char('d'))
        + QStringLiteral("/My Cards, 2024; \"best\".lkp");
    ASSERT_TRUE(writeCurrentFile(settings, longPath + QStringLiteral("   ")));
    EXPECT_EQ(readCurrentFile(settings), longPath);
    EXPECT_TRUE(fileBytes().contains("[CurrentFile]\nQuenbyFile=/home/collector/"));
}

TEST(SettingsWithoutAFile, AnEmptyPathReadsEmptyAndWritesNothing)
{
    SettingsFile none;
    EXPECT_EQ(readLabelSlot(none, 1), QString());
    // With no path there is nothing to write, and that counts as success: a failure would leave a
    // notice to show the user.
    EXPECT_TRUE(writeCurrentFile(none, QStringLiteral("/cards/a.lkp")));
    EXPECT_EQ(readCurrentFile(none), QString());
    EXPECT_FALSE(none.takeFailureNotice());
}

// ---- A folder that cannot be written ----

TEST_F(SettingsTest, AnUnwritableFolderFailsEachWriteButIsReportedOnce)
{
    // A plain file where the settings folder should be: no one can create it.
    QFile blocker(dir.filePath(QStringLiteral("Larkspur")));
    // Opening for writing creates the file, and mkpath can't make a folder where a file of that
    // name stands. This works for any user, unlike taking away permissions, which doesn't stop
    // root.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    ScriptedRuntime rt;
    EXPECT_FALSE(settings.takeFailureNotice());
    EXPECT_FALSE(writeCurrentFile(settings, QStringLiteral("/cards/a.lkp")));
    // Each of the three writes fails and is followed by a report, but only the first report may
    // show a box, as the count of 1 below checks.
    reportSettingsFailure(rt, settings);
    EXPECT_FALSE(writeCurrentFile(settings, QStringLiteral("/cards/b.lkp")));
    reportSettingsFailure(rt, settings);
    LabelSlots slots;
    EXPECT_FALSE(saveLabelSlots(slots, settings));
    reportSettingsFailure(rt, settings);

    ASSERT_EQ(rt.messages().size(), 1u) << rt.transcript().toStdString();
    EXPECT_EQ(rt.messages()[0].caption, QStringLiteral("Larkspur Settings"));
    EXPECT_EQ(rt.messages()[0].icon, MessageIcon::Exclamation);
    EXPECT_TRUE(rt.messages()[0].text.contains(path())) << rt.messages()[0].text.toStdString();
    // The program goes on with what it has.
    loadLabelSlots(slots, settings);
    EXPECT_EQ(slots.caption(1), QStringLiteral("Card Name"));
    EXPECT_EQ(readCurrentFile(settings), QString());
}

TEST_F(SettingsTest, AFileThatCannotBeReadIsNotReplaced)
{
    QDir().mkpath(path()); // a folder in the way of the file
    QFile inside(path() + QStringLiteral("/keep.txt"));
    // Puts something in the folder, so that replacing the folder would lose a file whose absence
    // the check below notices.
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.close();
    EXPECT_FALSE(writeCurrentFile(settings, QStringLiteral("/cards/a.lkp")));
    EXPECT_TRUE(QFileInfo(path()).isDir());
    EXPECT_TRUE(QFile::exists(path() + QStringLiteral("/keep.txt")));
    EXPECT_TRUE(settings.takeFailureNotice().has_value());
}

// ---- Label slots ----

TEST(LabelSlotDefaults, AreTheBuiltInCaptionsWithTheirWidths)
{
    const char* expected[kLabelSlotCount] = { "Card Name", "Category", "Brand", "Location", "Series", "Theme",
        "Card #", "Value", "Team", "Card Date", "Aquired", "Drafted", "Condition", "Buy Price", "Position",
        "Buy Date", "Custom1", "Custom2" };
    LabelSlots slots;
    slots.setDefaults();
    for (int slot = 1; slot <= kLabelSlotCount; ++slot) {
        EXPECT_EQ(slots.defaultOf(slot), QLatin1String(expected[slot - 1])) << slot;
        // Slot 10, the card date, is the one wide slot: 15 characters against 9 for the others.
        EXPECT_EQ(labelSlotWidth(slot), slot == 10 ? 15 : 9) << slot;
    }
    EXPECT_EQ(labelSlots().caption(1), QStringLiteral("Card Name"));
}

struct StoredCaption
{
    const char* name;
    int slot;
    QString stored;
    QString shown;
};

class StoredCaptions : public SettingsTest, public ::testing::WithParamInterface<StoredCaption>
{
};

TEST_P(StoredCaptions, AreCutToTheirSlotAndBlankMeansTheDefault)
{
    const StoredCaption& row = GetParam();
    // Stores the full text in the file. The cut to the slot's width happens on loading, so it
    // applies to captions typed by hand as well.
    ASSERT_TRUE(settings.setValue(
        QStringLiteral("field%1").arg(row.slot), QStringLiteral("f%1").arg(row.slot), row.stored));
    LabelSlots slots;
    loadLabelSlots(slots, settings);
    EXPECT_EQ(slots.caption(row.slot), row.shown);
}

// "Player Names" has 12 characters and shows 9 in slot 1, but fits whole in slot 10. The first
// nine of "Big Sets  Extra" end in a blank, which is dropped after the cut. The footballs take two
// UTF-16 units each: the width counts characters, so nine of the ten remain, while a cut at nine
// units would split the fifth.
INSTANTIATE_TEST_SUITE_P(Captions, StoredCaptions,
    ::testing::Values(StoredCaption { "TwelveCharactersShowNine", 1, QStringLiteral("Player Names"),
                          QStringLiteral("Player Na") },
        StoredCaption { "NineCharactersWhole", 3, QStringLiteral("Maker Co."), QStringLiteral("Maker Co.") },
        StoredCaption { "DateSlotKeepsFifteen", 10, QStringLiteral("Date of Release"),
            QStringLiteral("Date of Release") },
        StoredCaption { "DateSlotCutAtFifteen", 10, QStringLiteral("Date of Releases"),
            QStringLiteral("Date of Release") },
        StoredCaption {
            "TwelveInDateSlotWhole", 10, QStringLiteral("Player Names"), QStringLiteral("Player Names") },
        StoredCaption {
            "CutLeavesNoTrailingBlank", 2, QStringLiteral("Big Sets  Extra"), QStringLiteral("Big Sets") },
        StoredCaption { "CutNeverSplitsACharacter", 4,
            QStringLiteral("\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8"
                           "\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8"),
            QStringLiteral("\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8\U0001F3C8"
                           "\U0001F3C8\U0001F3C8") },
        StoredCaption { "LeadingBlanksKept", 5, QStringLiteral("  Set"), QStringLiteral("  Set") },
        StoredCaption { "BlankIsTheDefault", 6, QStringLiteral("     "), QStringLiteral("Theme") },
        StoredCaption { "EmptyIsTheDefault", 18, QString(), QStringLiteral("Custom2") }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, SavedCaptionsGoSlotOneFirstAndABlankOneIsTheDefaultNextStart)
{
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    slots.caption(1) = QString();
    slots.caption(2) = QStringLiteral("Sport, Yr");
    ASSERT_TRUE(saveLabelSlots(slots, settings));

    const QString text = QString::fromUtf8(fileBytes());
    // Starts below 0, because slot 1 is expected at position 0 and EXPECT_GT needs a position
    // greater than the last.
    qsizetype last = -1;
    for (int slot = 1; slot <= kLabelSlotCount; ++slot) {
        // arg() fills in both places marked %1. The closing bracket is part of the text searched
        // for, so slot 1 can't match [field10].
        const qsizetype at = text.indexOf(QStringLiteral("[field%1]\nf%1=").arg(slot));
        EXPECT_GT(at, last) << slot;
        last = at;
    }
    // The blank caption is saved as an empty value and not as the default's text. The default
    // comes in only on loading, which the second LabelSlots object shows.
    EXPECT_TRUE(text.startsWith(QStringLiteral("[field1]\nf1=\n")));

    LabelSlots nextStart;
    loadLabelSlots(nextStart, settings);
    EXPECT_EQ(nextStart.caption(1), QStringLiteral("Card Name"));
    EXPECT_EQ(nextStart.caption(2), QStringLiteral("Sport, Yr"));
    EXPECT_EQ(nextStart.caption(3), QStringLiteral("Brand"));
}

} // namespace
