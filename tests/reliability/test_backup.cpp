// Backups before a purge: their names, the copy itself, the ten kept per
// catalogue, and the scan that makes them: one backup holding the state before
// a purge, none when nothing would be removed, and an open that goes on when
// no backup can be written.

#include "editfixture.h"
#include "reliability.h"

#include "catalogue/backup.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/startup.h"
#include "runtime/faultvfs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lark;
using namespace lark::test;

namespace {

const QDateTime kNoon(QDate(2026, 12, 20), QTime(12, 0, 0));

// A folder for the backups, handed to the program for the test.
class BackupFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        folder = dir.filePath(QStringLiteral("data/Larkspur/backups"));
        setBackupFolder(folder);
        faults::reset();
    }
    void TearDown() override
    {
        setBackupFolder({});
        faults::reset();
    }

    QString catalogueWith(const QString& name, const std::vector<CardRecord>& cards)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        makeCatalogue(path, cards);
        return path;
    }

    QTemporaryDir dir;
    QString folder;
};

TEST(BackupNames, NameTheCatalogueItsFolderAndTheTime)
{
    const QString name = backupName(
        QStringLiteral("/home/ann/cards.lkp"), QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^cards_[0-9a-f]{8}_2026-03-04_05-06-07-89\\.lkp$"))
                    .match(name)
                    .hasMatch())
        << name.toStdString();

    struct Case
    {
        const char* name;
        QString first;
        QString second;
        bool same;
    };
    const std::vector<Case> cases = {
        { "one catalogue", "/home/ann/cards.lkp", "/home/ann/cards.lkp", true },
        { "the same file name in two folders", "/home/ann/cards.lkp", "/home/bob/cards.lkp", false },
        { "two catalogues in one folder", "/home/ann/cards.lkp", "/home/ann/Cards.lkp", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(backupName(c.first, kNoon) == backupName(c.second, kNoon), c.same);
    }

    // A file name near the system's limit still leaves room for the hash and the time.
    const QString longName = QStringLiteral("/tmp/") + QString(240, QChar(0x00e9)) + QStringLiteral(".lkp");
    EXPECT_LE(backupName(longName, kNoon).toUtf8().size() + 8, 255);
}

TEST_F(BackupFolder, CopiesTheWholeCatalogueAndLeavesItAsItWas)
{
    std::vector<CardRecord> cards = numberedCards(5);
    cards[2].deleted = 1;
    const QString path = catalogueWith(QStringLiteral("cards.lkp"), cards);
    const QByteArray before = readFile(path);
    CatalogueFile file(path);
    ASSERT_TRUE(file.open());

    const BackupOutcome outcome = writeBackup(file, folder, kNoon);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(QFileInfo(outcome.path).fileName(), backupName(path, kNoon));
    EXPECT_EQ(backupsOf(path, folder), QStringList { outcome.path });
    EXPECT_EQ(filesIn(folder), QStringList { QFileInfo(outcome.path).fileName() }); // no temporary file left
    EXPECT_EQ(integrityOfFile(outcome.path), QStringLiteral("ok"));
    EXPECT_EQ(rowsOfFile(outcome.path), rowsOf(file.handle()));
    file.close();
    EXPECT_EQ(readFile(path), before);

    // A backup is a catalogue the program opens like any other.
    CatalogueFile copy(outcome.path);
    EXPECT_TRUE(copy.open()) << describeError().toStdString();
}

TEST_F(BackupFolder, KeepsTheNewestTenOfEachCatalogue)
{
    const QString cards = catalogueWith(QStringLiteral("cards.lkp"), numberedCards(2));
    const QString other = catalogueWith(QStringLiteral("other/cards.lkp"), numberedCards(2));
    CatalogueFile otherFile(other);
    ASSERT_TRUE(otherFile.open());
    ASSERT_TRUE(writeBackup(otherFile, folder, kNoon).ok);
    otherFile.close();
    // What a backup killed half way leaves: a temporary file of the same catalogue.
    writeFile(
        QDir(folder).filePath(QStringLiteral(".") + backupName(cards, kNoon) + QStringLiteral(".a1B2c3")),
        "half a backup");

    CatalogueFile file(cards);
    ASSERT_TRUE(file.open());
    QStringList made;
    for (int i = 0; i < kBackupsKept + 1; ++i) {
        const BackupOutcome outcome = writeBackup(file, folder, kNoon.addSecs(60 * i));
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        made.prepend(outcome.path);
    }
    const QStringList kept = backupsOf(cards, folder);
    EXPECT_EQ(kept, made.mid(0, kBackupsKept)); // newest first; the first one made is gone
    EXPECT_EQ(backupsOf(other, folder).size(), 1); // another catalogue's backups are its own
    EXPECT_EQ(filesIn(folder).size(), kBackupsKept + 1); // and the leftover went
}

TEST_F(BackupFolder, TwoBackupsInTheSameMomentBothStay)
{
    const QString path = catalogueWith(QStringLiteral("cards.lkp"), numberedCards(2));
    CatalogueFile file(path);
    ASSERT_TRUE(file.open());
    const BackupOutcome first = writeBackup(file, folder, kNoon);
    const BackupOutcome second = writeBackup(file, folder, kNoon);
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_NE(first.path, second.path);
    EXPECT_EQ(backupsOf(path, folder), (QStringList { second.path, first.path }));
}

TEST_F(BackupFolder, AFolderThatCannotBeMadeIsReportedAndNothingChanges)
{
    const QString path = catalogueWith(QStringLiteral("cards.lkp"), numberedCards(2));
    writeFile(dir.filePath(QStringLiteral("plain")), "a file, not a folder");
    CatalogueFile file(path);
    ASSERT_TRUE(file.open());
    setError(Err::RecordNotAvailable); // what the caller had before
    const BackupOutcome outcome = writeBackup(file, dir.filePath(QStringLiteral("plain/backups")), kNoon);
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(errorCode(), Err::RecordNotAvailable);
}

// ---- The scan's backup ----

using ScanBackup = BackupFolder;

QString exampleIn(const Session& s)
{
    return s.path(QString::fromLatin1(kExampleCatalogue));
}

TEST_F(ScanBackup, APurgeLeavesOneBackupOfTheStateBeforeIt)
{
    Session s;
    makeCatalogue(exampleIn(s), { card("Ace"), deadCard("Old Ace"), card("Bat"), card("") });
    const std::vector<Row> before = rowsOfFile(exampleIn(s));
    s.start();

    const QStringList backups = backupsOf(exampleIn(s), folder);
    ASSERT_EQ(backups.size(), 1) << filesIn(folder).join(u' ').toStdString();
    EXPECT_EQ(rowsOfFile(backups.first()), before);
    EXPECT_EQ(integrityOfFile(backups.first()), QStringLiteral("ok"));
    EXPECT_EQ(liveTitles(rowsOf(s.file.handle())).keys(), (QList<QString> { "Ace", "Bat" }));
    EXPECT_EQ(rowsOf(s.file.handle()).size(), 3u); // the header record and the two cards
    EXPECT_TRUE(s.view.status.isEmpty()) << s.view.status.toStdString();
}

TEST_F(ScanBackup, NothingToRemoveMakesNoBackup)
{
    struct Case
    {
        const char* name;
        std::function<void(Session&)> act;
    };
    const std::vector<Case> cases = {
        { "an open with every card live", [](Session&) {} },
        // The undo list holds the deleted card and the superseded version, so the scan keeps them.
        { "a sort toggle after a delete and a save",
            [](Session& s) {
                clickLine(s, 1);
                press(s, Control::Delete);
                enter(s, Control::Label);
                press(s, Control::Save);
                tickSortByBrand(s, true);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        makeCatalogue(exampleIn(s), { card("Ace"), card("Bat"), card("Cap") });
        s.start();
        c.act(s);
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(u' ').toStdString();
    }
}

TEST_F(ScanBackup, AnOpenGoesOnWhenNoBackupCanBeWritten)
{
    struct Case
    {
        const char* name;
        std::function<void()> breakIt;
    };
    const std::vector<Case> cases = {
        { "the folder cannot be made",
            [this] {
                writeFile(dir.filePath(QStringLiteral("plain")), "a file, not a folder");
                setBackupFolder(dir.filePath(QStringLiteral("plain/backups")));
            } },
        { "the disk fails under the copy", [] { faults::failAt(faults::Op::Write, 1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session s;
        makeCatalogue(exampleIn(s), { card("Ace"), deadCard("Old Ace"), card("Bat") });
        setBackupFolder(folder);
        faults::reset();
        c.breakIt();
        s.start();

        EXPECT_TRUE(s.file.isOpen());
        EXPECT_EQ(s.view.rows, (QStringList { "Ace ()", "Bat ()" }));
        EXPECT_EQ(rowsOf(s.file.handle()).size(), 3u); // the purge went ahead
        EXPECT_EQ(integrityOf(s.file.handle()), QStringLiteral("ok"));
        EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
        const QString status = s.view.status;
        EXPECT_TRUE(status.startsWith(QStringLiteral("Can't write a backup of Example.lkp")))
            << status.toStdString();
        EXPECT_EQ(int(s.view.log.count(QStringLiteral("setStatusText ") + status)), 1);
        EXPECT_TRUE(backupsOf(exampleIn(s), folder).isEmpty());
        if (QFileInfo::exists(folder)) {
            EXPECT_TRUE(filesIn(folder).isEmpty()) << filesIn(folder).join(u' ').toStdString();
        }
    }
}

} // namespace
