// Backups: their names, the whole copy and the copy of the records a purge
// removes, the bounds each catalogue's backups keep (ten at most, twice the
// catalogue's size in all), and the scan that makes them: one backup holding
// what a purge removes, none when nothing would be removed, an open that goes
// on when no backup can be written, and a card got back from a backup by the
// steps the README gives.

#include "reliability.h"
#include "support/editfixture.h"

#include "catalogue/backup.h"
#include "catalogue/settings.h"
#include "csv/csvreader.h"
#include "csv/csvwriter.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/window.h"
#include "runtime/faultvfs.h"
#include "runtime/formats.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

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
    EXPECT_EQ(kindOf(name), BackupKind::WholeCatalogue);
    const QString removed = backupName(QStringLiteral("/home/ann/cards.lkp"),
        QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7, 890)), BackupKind::RemovedRecords);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^cards_[0-9a-f]{8}_2026-03-04_05-06-07-89_removed\\.lkp$"))
                    .match(removed)
                    .hasMatch())
        << removed.toStdString();
    EXPECT_EQ(kindOf(removed), BackupKind::RemovedRecords);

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

TEST_F(BackupFolder, RemovedRecordsHoldTheHeaderAndThoseRecordsAsStored)
{
    std::vector<CardRecord> cards = numberedCards(6);
    cards[1].deleted = 1;
    cards[3].cardName.clear();
    const QString path = catalogueWith(QStringLiteral("cards.lkp"), cards);
    {
        // A text another program stored as bytes that are not UTF-8 is kept byte for byte.
        CatalogueFile file(path);
        ASSERT_TRUE(file.open());
        ASSERT_EQ(sqlite3_exec(file.handle(),
                      "UPDATE cards SET contents = CAST(X'E94E4F54C0' AS TEXT) WHERE position = 3", nullptr,
                      nullptr, nullptr),
            SQLITE_OK);
    }
    const std::vector<StoredRow> stored = storedRowsOfFile(path);
    ASSERT_EQ(stored.size(), 7u); // the header record and six cards, at positions 1 to 7
    const QByteArray before = readFile(path);
    CatalogueFile file(path);
    ASSERT_TRUE(file.open());

    // Positions 3 and 5 hold the deleted card and the one without a name; 99 holds nothing.
    const BackupOutcome outcome = writeRemovedRecords(file, { 3, 5, 99 }, folder, kNoon);
    ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
    EXPECT_EQ(QFileInfo(outcome.path).fileName(), backupName(path, kNoon, BackupKind::RemovedRecords));
    EXPECT_EQ(kindOf(outcome.path), BackupKind::RemovedRecords);
    EXPECT_EQ(backupsOf(path, folder), QStringList { outcome.path });
    EXPECT_EQ(filesIn(folder), QStringList { QFileInfo(outcome.path).fileName() }); // no temporary file left
    EXPECT_EQ(integrityOfFile(outcome.path), QStringLiteral("ok"));
    EXPECT_EQ(storedRowsOfFile(outcome.path), (std::vector<StoredRow> { stored[0], stored[2], stored[4] }));
    file.close();
    EXPECT_EQ(readFile(path), before);

    // An ordinary catalogue, keys and all: the program opens it and reads it in key order.
    CatalogueFile copy(outcome.path);
    ASSERT_TRUE(copy.open(OpenMode::ReadOnly)) << describeError().toStdString();
    CatalogueFile::View byCardName(copy, Key::CardName);
    ASSERT_TRUE(byCardName.open()) << describeError().toStdString();
    QStringList names;
    while (byCardName.next())
        names << clip(copy.record.cardName);
    EXPECT_EQ(names, (QStringList { QString(), clip(cards[1].cardName) }));
}

// Backups of a catalogue of some size: the records removed from it take a small part of it.
class BackupBounds : public BackupFolder
{
protected:
    QString bulkyCatalogue(const QString& name)
    {
        std::vector<CardRecord> cards = numberedCards(40);
        for (CardRecord& c : cards)
            c.notes = QString(3000, QLatin1Char('n'));
        cards[0].deleted = 1;
        return catalogueWith(name, cards);
    }

    // The backups' sizes together, journal copies included.
    qint64 sizeOfAll(const QStringList& backups)
    {
        qint64 size = 0;
        for (const QString& backup : backups)
            size += QFileInfo(backup).size() + QFileInfo(journalCopyOf(backup)).size();
        return size;
    }
};

TEST_F(BackupBounds, KeepsTheNewestTenOfEachCatalogue)
{
    const QString cards = bulkyCatalogue(QStringLiteral("cards.lkp"));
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
        const BackupOutcome outcome = writeRemovedRecords(file, { 2 }, folder, kNoon.addSecs(60 * i));
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        made.prepend(outcome.path);
    }
    const QStringList kept = backupsOf(cards, folder);
    EXPECT_EQ(kept, made.mid(0, kBackupsKept)); // newest first; the first one made is gone
    EXPECT_LE(sizeOfAll(kept), kBackupRoom * QFileInfo(cards).size()) << "ten fit in the room";
    EXPECT_EQ(backupsOf(other, folder).size(), 1); // another catalogue's backups are its own
    EXPECT_EQ(filesIn(folder).size(), kBackupsKept + 1); // and the leftover went
}

// Whole copies and the records of purges in turns: all of them together never
// take more than twice the catalogue's size, the newest is always there, and
// a whole copy gives way to the records purges removed.
TEST_F(BackupBounds, KeepTwiceTheCataloguesSizeInAll)
{
    enum Made
    {
        Whole,
        Removed
    };
    struct Case
    {
        const char* name;
        std::vector<Made> made; // oldest first
        std::vector<int> kept; // which of them stay (indexes into made), newest first
    };
    const std::vector<Case> cases = {
        { "two whole copies fill the room", { Whole, Whole, Whole }, { 2, 1 } },
        { "a whole copy stays beside the records of later purges",
            { Whole, Removed, Removed, Removed, Removed, Removed }, { 5, 4, 3, 2, 1, 0 } },
        { "an older whole copy gives way to the newest one and the purges' records",
            { Removed, Whole, Removed, Whole }, { 3, 2, 0 } },
        { "the newest is kept even where it is a whole copy after many purges",
            { Removed, Removed, Removed, Removed, Whole }, { 4, 3, 2, 1, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(folder).removeRecursively();
        const QString path = bulkyCatalogue(QStringLiteral("cards.lkp"));
        CatalogueFile file(path);
        ASSERT_TRUE(file.open());
        QStringList made;
        for (size_t i = 0; i < c.made.size(); ++i) {
            const QDateTime when = kNoon.addSecs(60 * qint64(i));
            const BackupOutcome outcome = c.made[i] == Whole ? writeBackup(file, folder, when)
                                                             : writeRemovedRecords(file, { 2 }, folder, when);
            ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
            made << outcome.path;
            EXPECT_EQ(backupsOf(path, folder).value(0), outcome.path) << "the newest is there";
            EXPECT_LE(sizeOfAll(backupsOf(path, folder)), kBackupRoom * QFileInfo(path).size());
        }
        QStringList expected;
        for (int i : c.kept)
            expected << made[i];
        EXPECT_EQ(backupsOf(path, folder), expected);
        file.close();
        QFile::remove(path);
    }
}

// A copy of the file as it was before a journal was rolled back into it is
// nowhere else: later backups never push it out for room, only the count does.
TEST_F(BackupBounds, ACopyMadeBeforeARecoveryGivesWayOnlyToTheCount)
{
    const QString path = bulkyCatalogue(QStringLiteral("cards.lkp"));
    writeFile(path + QStringLiteral("-journal"), QByteArray(4096, 'j'));
    const BackupOutcome beforeRecovery = backupBeforeRollback(path, folder, kNoon);
    ASSERT_TRUE(beforeRecovery.ok) << beforeRecovery.error.toStdString();
    QFile::remove(path + QStringLiteral("-journal"));

    CatalogueFile file(path);
    ASSERT_TRUE(file.open());
    for (int i = 1; i <= 3; ++i)
        ASSERT_TRUE(writeBackup(file, folder, kNoon.addSecs(60 * i)).ok);
    QStringList kept = backupsOf(path, folder);
    EXPECT_TRUE(kept.contains(beforeRecovery.path)) << "pushed out by whole copies";
    EXPECT_TRUE(QFile::exists(journalCopyOf(beforeRecovery.path)));
    kept.removeAll(beforeRecovery.path);
    EXPECT_LE(sizeOfAll(kept), kBackupRoom * QFileInfo(path).size()) << "the others keep to the room";

    for (int i = 4; i < 4 + kBackupsKept; ++i)
        ASSERT_TRUE(writeRemovedRecords(file, { 2 }, folder, kNoon.addSecs(60 * i)).ok);
    EXPECT_FALSE(backupsOf(path, folder).contains(beforeRecovery.path)) << "kept past the count";
    EXPECT_FALSE(QFile::exists(journalCopyOf(beforeRecovery.path)));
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

// The open's purge backs up exactly what it removes: the catalogue afterwards
// and the backup together hold every record the file held before, as stored.
// On SQLite's own file layer, as the program runs, the backup goes to the
// disk on a thread of its own while the purge removes the records; under the
// tests' fault layer, in line.
TEST_F(ScanBackup, APurgeBacksUpTheRecordsItRemoves)
{
    for (const bool faultLayer : { true, false }) {
        SCOPED_TRACE(faultLayer ? "the fault layer" : "SQLite's own layer");
        const faults::ScopedLayer layer { faultLayer };
        QDir(folder).removeRecursively();
        Session s;
        makeCatalogue(
            exampleIn(s), { card("Ace"), deadCard("Old Ace"), card("Bat"), card(""), deadCard("Cap") });
        const std::vector<StoredRow> before = storedRowsOfFile(exampleIn(s));
        ASSERT_EQ(before.size(), 6u);
        s.start();

        const QStringList backups = backupsOf(exampleIn(s), folder);
        ASSERT_EQ(backups.size(), 1) << filesIn(folder).join(u' ').toStdString();
        EXPECT_EQ(kindOf(backups.first()), BackupKind::RemovedRecords);
        EXPECT_EQ(integrityOfFile(backups.first()), QStringLiteral("ok"));
        // The header record, "Old Ace", the card without a name and "Cap".
        EXPECT_EQ(storedRowsOfFile(backups.first()),
            (std::vector<StoredRow> { before[0], before[2], before[4], before[5] }));
        EXPECT_EQ(liveCardNames(rowsOf(s.file.handle())).keys(), (QList<QString> { "Ace", "Bat" }));
        EXPECT_EQ(rowsOf(s.file.handle()).size(), 3u); // the header record and the two cards
        EXPECT_TRUE(s.view.status.isEmpty()) << s.view.status.toStdString();
        s.file.close();
        EXPECT_EQ(
            storedRowsOfFile(exampleIn(s)), (std::vector<StoredRow> { before[0], before[1], before[3] }));
    }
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
                enter(s, Control::Team);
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
        bool faultLayer;
        std::function<void()> breakIt;
    };
    const auto noFolder = [this] {
        writeFile(dir.filePath(QStringLiteral("plain")), "a file, not a folder");
        setBackupFolder(dir.filePath(QStringLiteral("plain/backups")));
    };
    const std::vector<Case> cases = {
        { "the folder cannot be made", true, noFolder },
        { "the folder cannot be made, on SQLite's own layer", false, noFolder },
        { "the disk fails under the copy", true, [] { faults::failAt(faults::Op::Write, 1); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const faults::ScopedLayer layer { c.faultLayer };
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

// ---- Getting a card back, as the README tells it ----

// The card "Bat" with something in many fields, then deleted: the open after
// removes it and writes it to a backup.
CardRecord deletedBat()
{
    CardRecord bat = card(QStringLiteral("Bat"), QStringLiteral("Acme"), QStringLiteral("Baseball"));
    bat.team = QStringLiteral("Hawks");
    bat.series = QStringLiteral("Series 3");
    bat.value = 123450;
    bat.buyPrice = 9900;
    bat.buyDate = QStringLiteral("72687");
    bat.condition = QStringLiteral("Mint");
    bat.notes = QStringLiteral("Signed on the back,\nin blue \"ink\"");
    bat.statistics = QStringLiteral("AVG .301");
    bat.createdDate = bat.changedDate = 82000;
    bat.createdTime = bat.changedTime = 4242;
    bat.deleted = 1;
    return bat;
}

// Runs the program as a collector would in a terminal; its exit status, -1 when it did not end.
int runProgram(const QTemporaryDir& dir, const QStringList& arguments, QString& err)
{
    QProcess p;
    p.setProgram(QStringLiteral(LARKSPUR_PROGRAM));
    p.setArguments(arguments);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(dir.path());
    p.start();
    if (!p.waitForFinished(60000))
        return -1;
    err = QString::fromLocal8Bit(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Opens `catalogue` in the window; the record of the line titled `title`, if one is listed.
std::optional<CardRecord> listedCard(const QString& catalogue, const QString& title)
{
    Session s;
    writeCurrentFile(s.settings, catalogue);
    s.start();
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    for (int line = 1; line <= s.view.listRowCount(); ++line) {
        clickLine(s, line);
        if (clip(s.file.record.cardName) == title)
            return s.file.record;
    }
    return std::nullopt;
}

class GettingACardBack : public ScanBackup
{
protected:
    void SetUp() override
    {
        ScanBackup::SetUp();
        Session s;
        makeCatalogue(exampleIn(s), { card("Ace"), deletedBat(), card("Cap") });
        {
            CatalogueFile before(exampleIn(s));
            ASSERT_TRUE(before.open());
            ASSERT_TRUE(before.get(3));
            bat = before.record;
        }
        s.start(); // the open removes "Bat", and backs it up first
        ASSERT_EQ(s.view.listRowCount(), 2);
        const QStringList backups = backupsOf(exampleIn(s), folder);
        ASSERT_EQ(backups.size(), 1);
        // Step 1: a copy of the backup next to the catalogues.
        rescue = dir.filePath(QStringLiteral("rescue.lkp"));
        ASSERT_TRUE(QFile::copy(backups.first(), rescue));
        bat.deleted = 0; // what the collector wants back
    }

    CardRecord bat;
    QString rescue;
};

TEST_F(GettingACardBack, ThroughACsvFile)
{
    // Step 2: the copy to CSV.
    QString err;
    ASSERT_EQ(runProgram(dir, { QStringLiteral("--to-csv"), rescue }, err), 0) << err.toStdString();
    const QString csv = dir.filePath(QStringLiteral("rescue.CSV"));
    ASSERT_TRUE(QFileInfo::exists(csv));

    // Step 3: the card found by its name, its Deleted column set to 0, in a
    // spreadsheet (here the program's own reader and writer).
    QByteArray text = readFile(csv);
    QBuffer in(&text);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    CsvReader reader(in);
    QByteArray edited;
    CardRecord record;
    int found = 0;
    while (reader.next(record) == CsvReader::Result::Record) {
        if (clip(record.cardName) == QStringLiteral("Bat")) {
            EXPECT_EQ(record.deleted, 1);
            record.deleted = 0;
            ++found;
        }
        edited += csvLine(record);
    }
    EXPECT_EQ(reader.failure(), CsvReader::Failure::None);
    EXPECT_EQ(found, 1);
    writeFile(csv, edited);

    // Step 4: back to a catalogue, which lists the card with every field as it was.
    ASSERT_EQ(runProgram(dir, { QStringLiteral("--from-csv"), csv }, err), 0) << err.toStdString();
    const std::optional<CardRecord> back
        = listedCard(dir.filePath(QStringLiteral("rescue.LKP")), QStringLiteral("Bat"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bat);
}

TEST_F(GettingACardBack, WithTheSqliteShell)
{
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed";
    QProcess p;
    p.start(shell, { rescue, QStringLiteral("UPDATE cards SET deleted = 0 WHERE title = 'Bat'") });
    ASSERT_TRUE(p.waitForFinished(30000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    const std::optional<CardRecord> back = listedCard(rescue, QStringLiteral("Bat"));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, bat);
}

} // namespace
