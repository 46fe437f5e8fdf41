// A process saving cards in a loop, killed at random moments (seeded, so every
// run kills at the same moments): after each kill the catalogue opens, passes
// SQLite's integrity check and holds every card once, none lost or doubled.
// The backups the helper's opens wrote are whole catalogues too, holding
// what the opens removed.

#include "reliability.h"
#include "support/session.h"

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "runtime/errorstate.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <thread>

using namespace lark;
using namespace lark::test;

namespace {

constexpr int kCards = 12;
constexpr int kKills = 60;
constexpr int kLeastKills = 50;
constexpr qint64 kBudgetMs = 17000; // the test stops killing here, however far it got

// What a look at the catalogue after a kill found; empty when all is well.
QString checkCatalogue(const QString& path, const QMap<QString, int>& expected)
{
    CatalogueFile file(path);
    if (!file.open())
        return QStringLiteral("the catalogue does not open: ") + describeError();
    const QString integrity = integrityOf(file.handle());
    if (integrity != QStringLiteral("ok"))
        return QStringLiteral("integrity check: ") + integrity;
    const std::vector<Row> rows = rowsOf(file.handle());
    if (liveCardNames(rows) != expected)
        return QStringLiteral("cards lost or doubled: ") + describe(rows);
    return {};
}

TEST(KilledWhileSaving, EveryKillLeavesEachCardOnceInAWholeCatalogue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString catalogue = dir.filePath(QStringLiteral("cards.lkp"));
    const QString backups = dir.filePath(QStringLiteral("backups"));
    makeCatalogue(catalogue, numberedCards(kCards));
    const QMap<QString, int> expected = liveCardNames(rowsOfFile(catalogue));
    ASSERT_EQ(expected.size(), kCards);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(
        QStringLiteral("TMPDIR"), dir.path()); // what a killed helper leaves goes with the test's folder

    std::mt19937 random(20261220);
    QElapsedTimer budget;
    budget.start();
    int kills = 0;
    int killedWhileSaving = 0;
    int hotJournals = 0; // kills that caught a transaction half way
    while (kills < kKills && budget.elapsed() < kBudgetMs) {
        SCOPED_TRACE(testing::Message() << "kill " << kills + 1);
        QProcess saver;
        saver.setProcessEnvironment(env);
        saver.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        saver.start(QStringLiteral(LARKSPUR_SAVER), { catalogue, backups });
        ASSERT_TRUE(saver.waitForStarted(5000));
        // One kill in four lands anywhere in the start-up (the purging scan and
        // its backup among it); the others once the saving has begun.
        const bool duringStartUp = random() % 4 == 0;
        if (!duringStartUp) {
            while (!saver.canReadLine() && saver.state() == QProcess::Running)
                saver.waitForReadyRead(5000);
            ASSERT_EQ(saver.readLine(), QByteArray("ready\n"));
        }
        const int delayUs = int(random() % (duringStartUp ? 80000 : 30000));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ASSERT_EQ(saver.state(), QProcess::Running) << "the helper ended by itself";
        ::kill(pid_t(saver.processId()), SIGKILL);
        saver.waitForFinished(5000);
        ++kills;
        if (saver.readAll().contains("saved"))
            ++killedWhileSaving;

        if (QFileInfo::exists(catalogue + QStringLiteral("-journal")))
            ++hotJournals;
        const QString problem = checkCatalogue(catalogue, expected);
        ASSERT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
    EXPECT_GE(kills, kLeastKills);
    EXPECT_GT(hotJournals, 0) << "no kill caught a save half way";
    RecordProperty("kills", kills);
    RecordProperty("halfWayThroughATransaction", hotJournals);
    EXPECT_GE(killedWhileSaving, kills / 2);

    // The open's backups: never more than ten, each a whole catalogue. A
    // purge's backup holds the catalogue's header record and old versions
    // only, at least one; a whole copy (of a journal rolled back) every card.
    const QStringList written = backupsOf(catalogue, backups);
    EXPECT_GT(written.size(), 0);
    EXPECT_LE(written.size(), kBackupsKept);
    const Row header = rowsOfFile(catalogue).front();
    for (const QString& backup : written) {
        SCOPED_TRACE(backup.toStdString());
        EXPECT_EQ(integrityOfFile(backup), QStringLiteral("ok"));
        const std::vector<Row> rows = rowsOfFile(backup);
        if (kindOf(backup) == BackupKind::RemovedRecords) {
            ASSERT_GE(rows.size(), 2u) << describe(rows).toStdString();
            EXPECT_EQ(rows.front(), header);
            EXPECT_TRUE(liveCardNames(rows).isEmpty()) << describe(rows).toStdString();
        } else {
            EXPECT_EQ(liveCardNames(rows), expected);
        }
    }
}

} // namespace
