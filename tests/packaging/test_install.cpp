// `cmake --install` into a temporary prefix (the fixture step before these
// tests): exactly the expected files, a program that runs without a display, a
// launcher and an AppStream entry the desktop's validators accept, and a file
// type that tells a Larkspur catalogue by its name and by its contents, but
// takes no other program's SQLite file for one.

#include "expectedfiles.h"
#include "packagingtools.h"

#include "catalogue/cardrecord.h"
#include "catalogue/cataloguefile.h"
#include "runtime/errorstate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace lark;
using namespace lark::test;

namespace {

const QString kPrefix = QStringLiteral(LARKSPUR_TEST_PREFIX);
const QString kAppId = QStringLiteral(LARKSPUR_TEST_APP_ID);
const QString kCatalogueType = QStringLiteral("application/x-larkspur-catalogue");

// Takes a path relative to the prefix, the same form expectedInstalledFiles() uses.
QString installed(const QString& path)
{
    return kPrefix + QLatin1Char('/') + path;
}

// Compares in both directions and collects the differences, so a failure names the files concerned
// and does not print two long lists. The two checks are independent, and a renamed file shows up
// in both.
TEST(Install, HoldsExactlyTheExpectedFiles)
{
    const QStringList files = filesUnder(kPrefix);
    const QStringList expected = expectedInstalledFiles();
    QStringList extra, missing;
    for (const QString& f : files) {
        if (!expected.contains(f))
            extra << f;
    }
    for (const QString& f : expected) {
        if (!files.contains(f))
            missing << f;
    }
    EXPECT_TRUE(extra.isEmpty()) << "installed but not expected:\n  "
                                 << extra.join(QStringLiteral("\n  ")).toStdString();
    EXPECT_TRUE(missing.isEmpty()) << "expected but not installed:\n  "
                                   << missing.join(QStringLiteral("\n  ")).toStdString();
}

TEST(Install, TheProgramRunsWithoutADisplay)
{
    const ProgramRun run = runProgram(
        installed(QStringLiteral("bin/larkspur")), { QStringLiteral("--version") }, withoutDisplay());
    // Asserted first because a program that could not be started has no output to compare; err
    // then holds the reason.
    ASSERT_TRUE(run.started) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
    EXPECT_EQ(run.out.trimmed(), QStringLiteral("Larkspur " LARKSPUR_TEST_VERSION));
}

// The launcher's keys, as the desktop reads them.
std::map<QString, QString> desktopEntry(const QString& path)
{
    // Each line is cut at its first equals sign, so Exec=larkspur %f gives the key Exec and the
    // value larkspur %f, and a value may itself hold further equals signs. Groups are not told
    // apart: a key that occurs again replaces the earlier value. A file that cannot be opened
    // gives an empty map.
    std::map<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Requiring a position above 0 drops blank lines, group headings such as [Desktop Entry]
        // and lines with an empty key.
        if (eq > 0 && !line.startsWith(QLatin1Char('#')))
            keys[line.left(eq)] = line.mid(eq + 1);
    }
    return keys;
}

TEST(Install, TheLauncherIsValidAndOpensCatalogues)
{
    const QString launcher = installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId));
    // Without the validator the whole test is skipped, the checks of the keys below included.
    if (!haveProgram(QStringLiteral("desktop-file-validate")))
        GTEST_SKIP() << "desktop-file-validate is not installed (desktop-file-utils)";
    const ProgramRun run = runProgram(QStringLiteral("desktop-file-validate"), { launcher });
    EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
    // The validator can print warnings and still exit with 0, so its silence is required as well.
    EXPECT_TRUE(run.out.trimmed().isEmpty() && run.err.trimmed().isEmpty()) << run.describe().toStdString();

    // Not const, because operator[] adds an empty value for a key that is not there. A missing key
    // therefore fails its comparison with an empty string.
    auto keys = desktopEntry(launcher);
    EXPECT_EQ(keys[QStringLiteral("Exec")], QStringLiteral("larkspur %f"));
    EXPECT_EQ(keys[QStringLiteral("Categories")], QStringLiteral("Office;Database;Qt;"));
    // The list is split and searched for a whole entry, so a longer type that merely contains this
    // one would not pass.
    EXPECT_TRUE(keys[QStringLiteral("MimeType")].split(QLatin1Char(';')).contains(kCatalogueType));
    EXPECT_EQ(keys[QStringLiteral("Icon")], kAppId);
    const QStringList keywords = keys[QStringLiteral("Keywords")].split(QLatin1Char(';'));
    for (const char* word : { "cards", "collection", "catalogue", "inventory" })
        EXPECT_TRUE(keywords.contains(QLatin1String(word))) << word;
    // The icon the launcher names is installed in the theme, scalable too.
    EXPECT_TRUE(
        QFile::exists(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId))));
    EXPECT_TRUE(
        QFile::exists(installed(QStringLiteral("share/icons/hicolor/48x48/apps/%1.png").arg(kAppId))));
}

TEST(Install, TheAppStreamEntryValidatesAndNamesTheRelease)
{
    const QString metainfo = installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId));
    if (!haveProgram(QStringLiteral("appstreamcli")))
        GTEST_SKIP() << "appstreamcli is not installed (appstream)";
    // With --no-net the addresses in the entry are not looked up, so the result does not depend on
    // a connection.
    const ProgramRun run = runProgram(
        QStringLiteral("appstreamcli"), { QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo });
    EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();

    QFile file(metainfo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The closing quote belongs to the text searched for: without it, version 1.2 would also be
    // found in 1.20. This is a plain text search, so version has to be the first attribute of the
    // release element.
    EXPECT_TRUE(text.contains(QStringLiteral("<release version=\"" LARKSPUR_TEST_VERSION "\"")))
        << text.toStdString();
    // Ties the entry to the launcher by its file name, which is built from the same application
    // id.
    EXPECT_TRUE(
        text.contains(QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(kAppId)));
    EXPECT_TRUE(text.contains(QStringLiteral("<mediatype>%1</mediatype>").arg(kCatalogueType)));
}

// ---- The file type ------------------------------------------------------------

void makeCatalogue(const QString& path)
{
    // A real catalogue written by the program's own code, so the file type is tested against what
    // Larkspur writes. The file is created, then opened, then given one record. A failed ASSERT
    // returns from this helper but does not stop the test that called it.
    CatalogueFile file(path);
    ASSERT_TRUE(file.create()) << describeError().toStdString();
    ASSERT_TRUE(file.open()) << describeError().toStdString();
    file.record = headerRecord(80000, 1);
    ASSERT_TRUE(file.add()) << describeError().toStdString();
    file.close();
}

// An SQLite database of another program, marked with `applicationId` (0: none).
void makeSqliteFile(const QString& path, int applicationId)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    // SQLite writes nothing to a new file until something is stored, so the table and row make
    // sure there is a database to recognise. The application id is kept in the file's header,
    // where a content rule can read it.
    const QByteArray sql
        = QByteArray("CREATE TABLE notes(x); INSERT INTO notes VALUES('hello'); PRAGMA application_id=")
        + QByteArray::number(applicationId) + ";";
    // EXPECT and not ASSERT, so that the connection is closed even when the statements fail.
    EXPECT_EQ(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The installed file type in a MIME database of its own, as the desktop builds
// it, with the system's types beside it; `gio info` asks it about files.
class FileType : public ::testing::Test
{
protected:
    // Copies the installed type definition into a temporary data folder, builds the MIME database
    // there and prepares the environment that makes gio read it. The system's own database is not
    // changed.
    void SetUp() override
    {
        for (const char* tool : { "update-mime-database", "gio" }) {
            if (!haveProgram(QLatin1String(tool)))
                GTEST_SKIP() << tool << " is not installed (shared-mime-info, libglib2.0-bin)";
        }
        ASSERT_TRUE(dir.isValid());
        const QString packages = dir.filePath(QStringLiteral("share/mime/packages"));
        ASSERT_TRUE(QDir().mkpath(packages));
        // The same relative path serves on both sides: below the install prefix as the source and
        // below the temporary folder as the target.
        const QString xml = QStringLiteral("share/mime/packages/%1.xml").arg(kAppId);
        ASSERT_TRUE(QFile::copy(installed(xml), dir.filePath(xml)));
        const ProgramRun update = runProgram(
            QStringLiteral("update-mime-database"), { dir.filePath(QStringLiteral("share/mime")) });
        ASSERT_EQ(update.exitCode, 0) << update.describe().toStdString();

        environment = QProcessEnvironment::systemEnvironment();
        // The temporary folder comes first, and the system folders follow because the SQLite type
        // the tests expect is defined there, not in Larkspur's file.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"),
            dir.filePath(QStringLiteral("share")) + QStringLiteral(":/usr/local/share:/usr/share"));
        // Points to a folder that is never created, so types the user has added at home cannot
        // change the answers.
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("home")));
        // Keeps gio to plain local file access, without the desktop's file services.
        environment.insert(QStringLiteral("GIO_USE_VFS"), QStringLiteral("local"));
    }

    QString contentType(const QString& file) const
    {
        const ProgramRun run = runProgram(QStringLiteral("gio"),
            { QStringLiteral("info"), QStringLiteral("-a"), QStringLiteral("standard::content-type"), file },
            environment);
        EXPECT_EQ(run.exitCode, 0) << run.describe().toStdString();
        // Picks out the line with the wanted attribute and returns what follows the colon,
        // trimmed: "standard::content-type: application/vnd.sqlite3" gives
        // application/vnd.sqlite3. Without such a line the result is empty and matches none of the
        // expected types.
        for (const QString& line : run.out.split(QLatin1Char('\n'))) {
            const QString key = QStringLiteral("standard::content-type:");
            if (line.trimmed().startsWith(key))
                return line.trimmed().mid(key.size()).trimmed();
        }
        return {};
    }

    // Test files live in files/, apart from the MIME database in share/. An empty name gives the
    // folder itself, which is how the test below creates it.
    QString file(const QString& name) const { return dir.filePath(QStringLiteral("files/") + name); }

    QTemporaryDir dir;
    QProcessEnvironment environment;
};

TEST_F(FileType, IsASubClassOfSqlite)
{
    // update-mime-database writes this file, one pair to a line: the type, a space and its parent
    // type. The line is compared whole.
    QFile subclasses(dir.filePath(QStringLiteral("share/mime/subclasses")));
    ASSERT_TRUE(subclasses.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(subclasses.readAll())
                    .split(QLatin1Char('\n'))
                    .contains(kCatalogueType + QStringLiteral(" application/vnd.sqlite3")));
}

TEST_F(FileType, TellsCataloguesByNameAndContentAndNothingElse)
{
    ASSERT_TRUE(QDir().mkpath(file({})));
    makeCatalogue(file(QStringLiteral("Cards.lkp")));
    // Without an extension there is no name to go by, so this copy has to be recognised by its
    // contents. The same is done with the other program's database below.
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("Cards.lkp")), file(QStringLiteral("Cards"))));
    makeSqliteFile(file(QStringLiteral("notes.sqlite3")), 0);
    ASSERT_TRUE(QFile::copy(file(QStringLiteral("notes.sqlite3")), file(QStringLiteral("notes"))));
    // Carries an application id that is not zero, to show that having one is not enough: the type
    // must look for Larkspur's own.
    makeSqliteFile(file(QStringLiteral("marked")), 0x12345678);

    const struct
    {
        const char* name;
        const char* type;
    } cases[] = {
        { "Cards.lkp", "application/x-larkspur-catalogue" }, // a catalogue Larkspur made
        { "Cards", "application/x-larkspur-catalogue" }, // the same, renamed without its extension
        { "notes.sqlite3", "application/vnd.sqlite3" }, // another program's database
        { "notes", "application/vnd.sqlite3" }, // the same without its extension
        { "marked", "application/vnd.sqlite3" }, // another program's application id
    };
    // EXPECT lets the remaining cases run after a mismatch, and the name printed tells which file
    // was taken for the wrong type.
    for (const auto& c : cases)
        EXPECT_EQ(contentType(file(QLatin1String(c.name))), QLatin1String(c.type)) << c.name;
}

} // namespace
