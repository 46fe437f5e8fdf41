// Measures the CSV conversions at 10,000 and 100,000 cards (and 1,000,000
// with --large; --cards N measures N alone, --sheets or --conversions one
// part): the fixed-column export and
// import beside the sqlite3 shell doing the same work on the same rows in the
// same run (a ".mode csv" export of the card table; the shell's fastest
// import of the same CSV file, ".import" into a table with the same columns
// and then the 22 keys a catalogue used to hold created over it, with as many
// sorter threads as the program's key build takes; and the floor, the same
// import with no key at all), and the spreadsheet forms.
// Prints "name: value unit" lines, each with its aim; each time is the best
// of a few runs, the two programs' runs taken in turns so that a busy machine
// slows both alike.

#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/schema.h"
#include "csv/conversion.h"
#include "csv/sheetexport.h"
#include "csv/sheetheadings.h"
#include "csv/sheetimport.h"
#include "csv/sheetreader.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sched.h>
#include <string>

using namespace lark;
using lark::bench::CardMix;
using lark::bench::print;
using lark::bench::sixSports;
using lark::bench::sizeName;

namespace {

// Varied cards, with the texts a CSV file must quote: six brands, sports and
// teams, every field the conversions carry filled.
CardMix variedCards()
{
    CardMix mix;
    mix.brands = { "Crestline", "Pennant Press", "Bluefield", "Northstar", "Halcyon", "Ironbridge" };
    mix.categories = sixSports();
    mix.teams = { "Harbor City Gulls", "Redwater Stallions", "Fairmont Flyers", "Northgate Huskies",
        "Westbury Rovers", "Iron Lake Blades" };
    mix.cardNumbers = true;
    mix.seriesCount = 40;
    mix.conditions = { "Near \"mint\"", "Mint" };
    mix.locations = true;
    mix.buyPricesBelow = 50000;
    mix.buyDates = true;
    mix.cardDates = true;
    mix.notesBelow = 300;
    mix.notesEnd = QStringLiteral("\r\nSigned.");
    mix.statistics = QStringLiteral("Year  G  AVG\r\n1989 142 .291");
    return mix;
}

// The best time of each of up to three contenders, measured in turns.
struct Best
{
    double seconds[3] = { 1e9, 1e9, 1e9 };
    bool time(int contender, const std::function<bool()>& run)
    {
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return false;
        seconds[contender] = std::min(seconds[contender], timer.nsecsElapsed() / 1e9);
        return true;
    }
};

bool runSqlite(const QString& shell, const QStringList& arguments)
{
    QProcess process;
    process.start(shell, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", process.readAllStandardError().constData());
        return false;
    }
    return true;
}

// The sorter threads the program's key build takes on this process's cores.
int keyBuildThreads()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    return cores > 2 ? std::min(cores, 4) : 0;
}

// The columns of the card table, as the catalogue holds them.
bool readSchema(const QString& catalogue, QByteArray& columns)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(catalogue).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK)
        return false;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name, type FROM pragma_table_info('cards') WHERE name <> 'position'", -1,
        &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW) {
        if (!columns.isEmpty())
            columns += ", ";
        columns += QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))) + ' '
            + reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
    }
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return !columns.isEmpty();
}

bool makeImportTable(const QString& file, const QByteArray& columns)
{
    QFile::remove(file);
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(file).constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray sql = "CREATE TABLE cards (" + columns + ");\n";
    const bool ok = sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

// A spreadsheet of `count` cards as collectors keep them: a heading line of
// their own words, money with signs and separators, dates month first, a
// column Larkspur keeps in the notes.
QByteArray spreadsheet(int count)
{
    std::mt19937 random(7);
    QByteArray sheet(
        "Player,Year,Set,Card #,Team,Condition,Value,Price Paid,Date Bought,Notes,Binder Page\r\n");
    sheet.reserve(qsizetype(count) * 160);
    for (int i = 0; i < count; ++i) {
        const unsigned cents = random() % 500000;
        sheet += "\"Player " + QByteArray::number(random() % 50000) + ", Jr.\","
            + QByteArray::number(1950 + i % 70) + ",Series " + QByteArray::number(random() % 40) + ","
            + QByteArray::number(random() % 800) + ",Harbor City Gulls,Near Mint,\"$"
            + QByteArray::number(cents / 100000) + "," + QByteArray::number(100 + cents / 100 % 900) + "."
            + QByteArray::number(10 + cents % 90) + "\"," + QByteArray::number(random() % 900) + ".50,"
            + QByteArray::number(1 + random() % 12) + "/" + QByteArray::number(1 + random() % 28) + "/"
            + QByteArray::number(1990 + random() % 30) + ",\"Corner ding.\nSigned \"\"in blue\"\".\",p. "
            + QByteArray::number(random() % 40) + "\r\n";
    }
    return sheet;
}

// "10k", "100k", "1m": the size as the figures' names carry it.
void printTime(const std::string& name, double seconds, const char* aim)
{
    print(name, seconds, "s", aim);
}

enum class Part
{
    Both,
    Sheets, // only the spreadsheet forms
    Conversions, // only the fixed-column conversions beside the shell
};

// Every figure at one size; false when a run failed.
bool measure(const QString& shell, int cards, Part part)
{
    const std::string size = sizeName(cards);
    const int runs = cards >= 1000000 ? 2 : 3;
    QTemporaryDir dir;
    const QString catalogue = dir.filePath(QStringLiteral("cards.lkp"));
    if (!bench::makeCatalogue(catalogue, cards, variedCards()))
        return false;

    // The spreadsheet forms: the whole catalogue out in the list's order, and a
    // sheet of as many cards into an empty catalogue.
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    const QString sheetOut = dir.filePath(QStringLiteral("out.csv"));
    const QString sheetIn = dir.filePath(QStringLiteral("in.csv"));
    {
        QFile file(sheetIn);
        if (!file.open(QIODevice::WriteOnly) || file.write(spreadsheet(cards)) < 0)
            return false;
    }
    const QString target = dir.filePath(QStringLiteral("sheet.lkp"));
    qint64 added = 0;
    const auto exportSheetRun = [&] {
        CatalogueFile file(catalogue);
        if (!file.open(OpenMode::ReadOnly))
            return false;
        const auto positions = liveCardsInListOrder(file);
        return positions && exportSheet(file, *positions, sheetOut, slots) == SheetExport::Written;
    };
    const auto importSheetRun = [&] {
        CatalogueFile file(target);
        if (!file.create() || !file.open())
            return false;
        file.record = headerRecord(82000, 1);
        if (!file.add())
            return false;
        SheetReader sheet(sheetIn);
        if (!sheet.open())
            return false;
        const SheetCards mapping(sheet.headings(), sheet::matchHeadings(sheet.headings(), slots), 82000, 1);
        SheetSummary summary;
        if (!addSheetCards(file, sheet, mapping, summary))
            return false;
        added = summary.added;
        return summary.unreadable == 0;
    };
    // The same cards as a fixed-column CSV file, made once from a sheet import,
    // for the CSV import to take in beside the sheet import.
    const QString sameCards = dir.filePath(QStringLiteral("samecards.CSV"));
    const QString sameCardsImported = dir.filePath(QStringLiteral("samecards.LKP"));
    const auto importSameCardsRun = [&] {
        QFile::remove(sameCardsImported);
        CsvImport job(sameCards, sameCardsImported);
        if (!job.openSource() || !job.claimTarget() || !job.openTarget())
            return false;
        while (job.running())
            job.step(5000);
        return job.done();
    };
    Best sheets;
    for (int run = 0; run < runs && part != Part::Conversions; ++run) {
        if (!sheets.time(0, exportSheetRun) || !sheets.time(1, importSheetRun))
            return false;
        if (run == 0) {
            CsvExport job(target, sameCards);
            if (!job.openSource() || !job.openTarget())
                return false;
            while (job.running())
                job.step(5000);
            if (!job.done())
                return false;
        }
        if (!sheets.time(2, importSameCardsRun))
            return false;
    }
    if (part != Part::Conversions) {
        if (added != cards)
            return false;
        char aim[80];
        std::snprintf(aim, sizeof aim, "under %g s on 2 cores", 2.0 * cards / 100000);
        printTime("export_sheet_" + size, sheets.seconds[0], aim);
        printTime("import_sheet_" + size, sheets.seconds[1], aim);
        printTime("import_same_cards_csv_" + size, sheets.seconds[2], "the CSV import of the sheet's cards");
        print(("import_sheet_ratio_to_csv_import_" + size).c_str(), sheets.seconds[1] / sheets.seconds[2],
            "x (aim: at most 1.1x)");
    }
    if (part == Part::Sheets)
        return true;

    const QString csv = dir.filePath(QStringLiteral("cards.CSV"));
    const QString imported = dir.filePath(QStringLiteral("imported.LKP"));
    const auto larkspurExport = [&] {
        QFile::remove(csv);
        CsvExport job(catalogue, csv);
        if (!job.openSource() || !job.openTarget())
            return false;
        while (job.running())
            job.step(5000);
        return job.done();
    };
    const auto larkspurImport = [&] {
        QFile::remove(imported); // an import never replaces a catalogue it was not told it may
        CsvImport job(csv, imported);
        if (!job.openSource() || !job.claimTarget() || !job.openTarget())
            return false;
        while (job.running())
            job.step(5000);
        return job.done();
    };
    const std::string exportName = "csv_export_" + size;
    const std::string importName = "csv_import_" + size;
    if (shell.isEmpty()) {
        Best alone;
        for (int run = 0; run < runs; ++run) {
            if (!alone.time(0, larkspurExport) || !alone.time(1, larkspurImport))
                return false;
        }
        printTime(exportName + "_larkspur", alone.seconds[0], "at most 0.5x the sqlite3 shell's export");
        printTime(
            importName + "_larkspur", alone.seconds[1], "at most 0.8x the sqlite3 shell's import and index");
        return true;
    }

    QByteArray columns;
    if (!readSchema(catalogue, columns))
        return false;
    QByteArray names;
    for (const QByteArray& column : columns.split(',')) {
        if (!names.isEmpty())
            names += ", ";
        names += column.trimmed().split(' ').first();
    }
    const QString sqliteCsv = dir.filePath(QStringLiteral("sqlite3.csv"));
    const auto sqliteExport = [&] {
        QFile::remove(sqliteCsv);
        return runSqlite(shell,
            { catalogue, QStringLiteral(".mode csv"), QStringLiteral(".output ") + sqliteCsv,
                QStringLiteral("SELECT %1 FROM cards ORDER BY position;").arg(QString::fromLatin1(names)) });
    };
    const QString table = dir.filePath(QStringLiteral("sqlite3.db"));
    // Every key a catalogue held before it kept only those something reads.
    QString createIndexes = QStringLiteral("PRAGMA threads=%1;\n").arg(keyBuildThreads());
    for (const KeyDef& key : kKeys)
        if (key.built)
            createIndexes += QString::fromUtf8(createIndexSql(key)) + QStringLiteral(";\n");
    const auto sqliteImport = [&](bool keyed) {
        return runSqlite(shell,
            { table, QStringLiteral(".import --csv %1 cards").arg(csv), keyed ? createIndexes : QString() });
    };

    Best exports, imports;
    for (int run = 0; run < runs; ++run) {
        if (!exports.time(0, larkspurExport) || !exports.time(1, sqliteExport))
            return false;
    }
    for (int run = 0; run < runs; ++run) {
        if (!imports.time(0, larkspurImport) || !makeImportTable(table, columns)
            || !imports.time(1, [&] { return sqliteImport(true); }) || !makeImportTable(table, columns)
            || !imports.time(2, [&] { return sqliteImport(false); }))
            return false;
    }
    printTime(exportName + "_larkspur", exports.seconds[0], "see the ratio");
    printTime(exportName + "_sqlite3", exports.seconds[1], "the yardstick");
    print((exportName + "_ratio_larkspur_to_sqlite3").c_str(), exports.seconds[0] / exports.seconds[1],
        "x (aim: at most 0.5x)");
    printTime(importName + "_larkspur", imports.seconds[0], "see the ratio");
    print(("csv_import_sorter_threads_" + size).c_str(), keyBuildThreads(), "threads",
        "as many for both; 0 on two cores", 0);
    printTime(
        importName + "_sqlite3", imports.seconds[1], "the yardstick: the same rows and the 22 older keys");
    print((importName + "_ratio_larkspur_to_sqlite3").c_str(), imports.seconds[0] / imports.seconds[1],
        "x (aim: at most 0.8x)");
    printTime(importName + "_floor", imports.seconds[2], "the shell's import with no key at all");
    print((importName + "_ratio_larkspur_to_floor").c_str(), imports.seconds[0] / imports.seconds[2],
        "x (no aim: what no key build can beat)");
    print(("csv_file_size_" + size).c_str(), QFile(csv).size() / 1e6, "MB (no aim)");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes = { 10000, 100000 };
    Part part = Part::Both;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0) {
            sizes.push_back(1000000);
        } else if (std::strcmp(argv[i], "--cards") == 0 && i + 1 < argc) {
            sizes = { std::max(1, std::atoi(argv[++i])) };
        } else if (std::strcmp(argv[i], "--sheets") == 0) {
            part = Part::Sheets;
        } else if (std::strcmp(argv[i], "--conversions") == 0) {
            part = Part::Conversions;
        } else {
            std::fprintf(stderr, "usage: bench_csv [--large] [--cards N] [--sheets | --conversions]\n");
            return 2;
        }
    }
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        std::fprintf(stderr, "sqlite3 shell not found: no comparison (apt-get install sqlite3)\n");
    for (int cards : sizes) {
        if (!measure(shell, cards, part)) {
            std::fprintf(stderr, "bench_csv: a run at %d cards failed\n", cards);
            return 1;
        }
    }
    return 0;
}
