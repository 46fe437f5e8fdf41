// The two web addresses are settings with defaults.

#include "catalogue/settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace lark;

namespace {

// googletest builds a new fixture object per test, so each test gets its own temporary folder,
// which goes away with the fixture.
class WebLinksTest : public ::testing::Test
{
protected:
    // The file closes as the function returns, so the bytes are on disk before a caller hands the
    // path to SettingsFile. The open is checked with EXPECT because an ASSERT cannot be used in a
    // function that returns a value.
    QString writeIni(const QByteArray& text)
    {
        const QString path = dir.filePath("Larkspur.ini");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(WebLinksTest, DefaultsWithoutASettingsFile)
{
    // Two ways of having no file: a null path, and a path in the folder where nothing was written.
    for (const QString& path : { QString(), dir.filePath("missing.ini") }) {
        const WebLinks links = readWebLinks(SettingsFile(path));
        EXPECT_EQ(links.productPage, kDefaultProductPage) << path.toStdString();
        EXPECT_EQ(links.makerPage, kDefaultMakerPage) << path.toStdString();
    }
}

TEST_F(WebLinksTest, ReadsTheAddressesFromTheSettingsFile)
{
    const QString path = writeIni("[CurrentFile]\nQuenbyFile=cards.lkp\n"
                                  "[Web]\nProductPage=https://cards.example.net/larkspur\n"
                                  "MakerPage=https://example.net/?a=1,b=2\n");
    const WebLinks links = readWebLinks(SettingsFile(path));
    EXPECT_EQ(links.productPage, "https://cards.example.net/larkspur");
    EXPECT_EQ(links.makerPage, "https://example.net/?a=1,b=2"); // a comma is not a list here
}

TEST_F(WebLinksTest, BlankEntryFallsBackToTheDefault)
{
    // One entry holds three blanks and the other nothing after the equals sign; both must count as
    // not set.
    const WebLinks links = readWebLinks(SettingsFile(writeIni("[Web]\nProductPage=   \nMakerPage=\n")));
    EXPECT_EQ(links.productPage, kDefaultProductPage);
    EXPECT_EQ(links.makerPage, kDefaultMakerPage);
}

TEST_F(WebLinksTest, AHandWrittenLineWithAnUnmatchedQuoteSpoilsNothingAfterIt)
{
    // The quote in f7 has no partner. If a quoted value could run on past its line, it would
    // swallow the [Web] heading and the address below it, and MakerPage would come back as the
    // default.
    const SettingsFile settings(
        writeIni("[field7]\nf7=6\" card\n[Web]\nMakerPage=https://maker.example.net/\n"));
    EXPECT_EQ(readWebLinks(settings).makerPage, "https://maker.example.net/");
}

TEST(WebAddress, OnlyHttpAndHttpsWithAHost)
{
    const struct
    {
        const char* address;
        bool web;
    } rows[] = {
        { "https://larkspur.example.org/", true },
        { "http://example.org/a?b=1#c", true },
        { "HTTPS://EXAMPLE.ORG/", true },
        { "  https://example.org/  ", true },
        { "example.org", false },
        { "https://", false },
        { "file:///etc/passwd", false },
        { "/etc/passwd", false },
        { "mailto:a@example.org", false },
        { "javascript:alert(1)", false },
        { "ftp://example.org/", false },
        { "data:text/html,<b>x</b>", false },
        { "x-scheme-handler://run", false },
    };
    for (const auto& row : rows)
        EXPECT_EQ(isWebAddress(QString::fromLatin1(row.address)), row.web) << row.address;
}

TEST_F(WebLinksTest, AnEntryThatIsNoWebAddressIsIgnoredAndKeptToBeNamed)
{
    const WebLinks links = readWebLinks(SettingsFile(
        writeIni("[Web]\nProductPage=file:///etc/passwd\nMakerPage=https://maker.example.net/\n")));
    EXPECT_EQ(links.productPage, kDefaultProductPage);
    // The refused text is handed back as written while productPage takes the default. The two
    // entries are judged apart, so the good MakerPage is kept and its ignored text stays empty.
    EXPECT_EQ(links.ignoredProductPage, "file:///etc/passwd");
    EXPECT_EQ(links.makerPage, "https://maker.example.net/");
    EXPECT_TRUE(links.ignoredMakerPage.isEmpty());
}

} // namespace
