// Catalogues damaged, or made by another tool, whose record positions do not
// grow: a scan in record order would start over at every batch and never end
// (found by the catalogue fuzzer). The scan ends with an error instead, and the
// window's open leaves such a file as it was.

#include "reliability.h"
#include "support/listfixture.h"

#include "mainwindow/mainwindow.h"
#include "mainwindow/window.h"
#include "runtime/errorstate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

using namespace lark;
using namespace lark::test;

namespace {

struct Damage
{
    const char* name;
    std::function<void(const QString& path)> make;
};

// The file the fuzzer found: its table holds positions 1, 2, 3, 0, 0 in that order.
void copyFixture(const QString& path)
{
    const QString fixture = QStringLiteral(LARKSPUR_FUZZ_CORPUS "/catalogue/positions-run-backwards.lkp");
    ASSERT_TRUE(QFile::copy(fixture, path)) << fixture.toStdString();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Its keys are damaged too: built anew, as the program offers, the file opens.
    CatalogueFile file(path);
    ASSERT_TRUE(file.rebuildKeys()) << describeError().toStdString();
}

// A sound SQLite file whose third record sits at a position no 32-bit number
// holds, with cards a scan would remove.
void positionPast32Bits(const QString& path)
{
    makeCatalogue(path, numberedCards(300));
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const char* sql = "UPDATE cards SET position = 3000000000 WHERE position = 3; "
                      "UPDATE cards SET deleted = 1 WHERE position % 10 = 0;";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

const Damage kDamages[] = {
    { "PositionsRunBackwards", copyFixture },
    { "APositionPast32Bits", positionPast32Bits },
};

void PrintTo(const Damage& damage, std::ostream* out)
{
    *out << damage.name;
}

class PositionsThatDoNotGrow : public ::testing::TestWithParam<Damage>
{
};

TEST_P(PositionsThatDoNotGrow, EndTheRecordOrderScan)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged.lkp"));
    GetParam().make(path);
    CatalogueFile file(path);
    ASSERT_TRUE(file.open()) << describeError().toStdString();
    file.set();
    int records = 0;
    while (records <= 1000 && file.next())
        ++records;
    EXPECT_LE(records, 1000) << "the scan does not end";
    EXPECT_EQ(errorCode(), Err::FileSystemError) << describeError().toStdString();
}

TEST_P(PositionsThatDoNotGrow, AnOpenInTheWindowLeavesTheFileAsItWas)
{
    Session s;
    const QString path = s.path(QString::fromLatin1(kExampleCatalogue));
    GetParam().make(path);
    const std::vector<Row> before = rowsOfFile(path);
    s.start();
    EXPECT_TRUE(s.file.isOpen());
    s.file.close();
    EXPECT_EQ(rowsOfFile(path), before);
}

INSTANTIATE_TEST_SUITE_P(DamagedCatalogues, PositionsThatDoNotGrow, ::testing::ValuesIn(kDamages),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
