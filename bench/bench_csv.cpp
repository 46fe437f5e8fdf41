// Measures the CSV conversions at 10,000 and 100,000 cards (and 1,000,000
// with --large; --cards N measures N alone, --sheets, --conversions or --wide
// one part): the refusal of a sheet with one line of millions of values, the
// fixed-column export and
// import beside the sqlite3 shell doing the same work on the same rows in the
// same run (a ".mode csv" export of the card table; the shell's fastest
// import of the same CSV file, ".import" into a table with the same columns
// and then the 22 keys a catalogue used to hold created over it, with as many
// sorter threads as the program's key build takes; and the floor, the same
// import with no key at all), and the spreadsheet forms (the export of an
// ordinary catalogue and of one whose cards have long notes, each beside the
// fixed-column export of the same catalogue).
// Prints "name: value unit" lines, each with its aim; each time is the best
// of a few runs, the two programs' runs taken in turns so that a busy machine
// slows both alike.

#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/schema.h"
#include "csv/conversion.h"
#include "csv/sheetbatch.h"
#include "csv/sheetexport.h"
#include "csv/sheetheadings.h"
#include "csv/sheetimport.h"
#include "csv/sheetreader.h"

#include "benchsupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <random>
#include <sched.h>
#include <string>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace lark;
using lark::bench::CardMix;
using lark::bench::peakMegabytes;
using lark::bench::print;
using lark::bench::resetPeak;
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

// The same cards with notes that run long, up to the field's 1,500 letters
// (750 on average): most of each record is its notes.
CardMix longNotesCards()
{
    CardMix mix = variedCards();
    mix.notesBelow = 1490; // and "\r\nSigned.": within the width
    return mix;
}

// The best time of each of up to four contenders, measured in turns.
struct Best
{
    double seconds[4] = { 1e9, 1e9, 1e9, 1e9 };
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
    Wide, // only the sheets wider than a card can use
};

// The spreadsheet export of a catalogue, as --export-sheet makes it, beside
// the fixed-column export of the same catalogue, in turns, the best of three
// runs each (the figures' names take `kind` after "export_sheet_"), and its
// memory in a process of its own. With no `catalogue`, one of long notes is
// made for it and removed after.
bool measureSheetExport(const QTemporaryDir& dir, QString catalogue, int cards, const std::string& kind)
{
    const std::string size = sizeName(cards);
    const bool own = catalogue.isEmpty();
    if (own) {
        catalogue = dir.filePath(QStringLiteral("longnotes.lkp"));
        if (!bench::makeCatalogue(catalogue, cards, longNotesCards()))
            return false;
    }
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    const QString sheetOut = dir.filePath(QStringLiteral("out.csv"));
    const QString toCsv = dir.filePath(QStringLiteral("tocsv.CSV"));
    const auto exportSheetRun = [&] {
        QString errors;
        QTextStream stream(&errors);
        return exportSheetFile(catalogue, sheetOut, true, slots, stream) == 0;
    };
    const auto toCsvRun = [&] {
        QFile::remove(toCsv);
        CsvExport job(catalogue, toCsv);
        if (!job.openSource() || !job.openTarget())
            return false;
        while (job.running())
            job.step(5000);
        return job.done();
    };
    Best best;
    for (int run = 0; run < 3; ++run)
        if (!best.time(0, exportSheetRun) || !best.time(1, toCsvRun))
            return false;
    const qint64 sheetBytes = QFileInfo(sheetOut).size();
    QFile::remove(sheetOut);
    QFile::remove(toCsv);
    char aim[80];
    std::snprintf(aim, sizeof aim, "under %g s on 2 cores", (kind.empty() ? 2.0 : 4.0) * cards / 100000);
    printTime("export_sheet_" + kind + size, best.seconds[0], aim);
    printTime("to_csv_same_catalogue_" + kind + size, best.seconds[1], "the fixed-column export of it");
    print("export_sheet_" + kind + "ratio_to_csv_export_" + size, best.seconds[0] / best.seconds[1],
        "x (aim: at most 1.3x; 1.5x at worst)");
    print("export_sheet_" + kind + "file_size_" + size, double(sheetBytes) / 1e6, "MB (no aim)");
    // Its memory, in a process of its own.
    bench::inChild([&] {
        bench::resetPeak();
        const double before = bench::residentMegabytes();
        if (!exportSheetRun())
            return 1;
        std::printf("export_sheet_%speak_%s: %.1f MB (aim: under 100 MB at 1m; %.1f MB before it)\n",
            kind.c_str(), size.c_str(), bench::peakMegabytes(), before);
        std::fflush(stdout);
        return 0;
    });
    QFile::remove(sheetOut);
    if (own)
        QFile::remove(catalogue);
    return true;
}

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
    const QString sheetIn = dir.filePath(QStringLiteral("in.csv"));
    {
        QFile file(sheetIn);
        if (!file.open(QIODevice::WriteOnly) || file.write(spreadsheet(cards)) < 0)
            return false;
    }
    const QString target = dir.filePath(QStringLiteral("sheet.lkp"));
    qint64 added = 0;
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
    if (part != Part::Conversions
        && (!measureSheetExport(dir, catalogue, cards, "")
            || !measureSheetExport(dir, {}, cards, "long_notes_")))
        return false;
    Best sheets;
    for (int run = 0; run < runs && part != Part::Conversions; ++run) {
        if (!sheets.time(1, importSheetRun))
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

// ---- Sheets wider than a card can use ----------------------------------------

// Writes a sheet whose one long line holds `values` values: the heading line
// itself ("c,c,c..."), or the line after a heading line "Player" ("Ann,1,1...").
// Written in pieces, so the benchmark itself never holds the line.
bool writeWideSheet(const QString& path, qint64 values, bool headingLine)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray piece = QByteArray(headingLine ? "c," : "1,").repeated(1 << 16);
    if (file.write(headingLine ? "c" : "Player\r\nAnn") < 0)
        return false;
    qint64 left = (values - 1) * 2; // each further value and the separator before it
    while (left > 0) {
        const qint64 n = std::min<qint64>(left, piece.size());
        // ",1,1..." rather than "1,1,...": the piece is written from its second byte on.
        if (file.write(QByteArray(",") + piece.left(n - 1)) != n)
            return false;
        left -= n;
    }
    return file.write("\r\n") == 2 && file.flush();
}

// The most the sqlite3 shell held, in MB, and its time, refusing or reading
// the same sheet. ru_maxrss counts at least what this process held when it
// forked, so the shell's figure is an upper bound. A shell still busy after
// `limit` seconds is stopped: `seconds` is then the limit and `finished` false.
bool shellRun(const QString& shell, const QStringList& arguments, double limit, double& seconds, double& peak,
    bool& finished)
{
    std::vector<QByteArray> bytes { QFile::encodeName(shell) };
    for (const QString& argument : arguments)
        bytes.push_back(argument.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& b : bytes)
        argv.push_back(b.data());
    argv.push_back(nullptr);
    QElapsedTimer timer;
    timer.start();
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0)
        return false;
    int status = 0;
    rusage usage {};
    finished = true;
    for (;;) {
        const pid_t done = wait4(child, &status, WNOHANG, &usage);
        if (done == child)
            break;
        if (done < 0)
            return false;
        if (finished && timer.nsecsElapsed() / 1e9 > limit) {
            finished = false;
            kill(child, SIGKILL);
        }
        usleep(2000);
    }
    seconds = finished ? timer.nsecsElapsed() / 1e9 : limit;
    peak = usage.ru_maxrss / 1024.0;
    return !finished || (WIFEXITED(status) && WEXITSTATUS(status) != 127);
}

// A sheet with one line of 2.5 or 25 million values (a 5 or a 50 MB line),
// heading line or not: the time to refuse it and the most memory the reading
// took (in a child process, so it is the reading's own), beside the sqlite3
// shell's ".import" of the same file.
bool measureWide(const QString& shell)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return false;
    const QString sheet = dir.filePath(QStringLiteral("wide.csv"));
    for (const qint64 values : { qint64(2500000), qint64(25000000) }) {
        for (const bool headingLine : { false, true }) {
            if (!writeWideSheet(sheet, values, headingLine))
                return false;
            const std::string name = std::string("sheet_wide_") + (headingLine ? "heading_" : "line_")
                + (values == 2500000 ? "2.5m" : "25m");
            const int refused = bench::inChild([&] {
                resetPeak();
                const double before = peakMegabytes();
                QElapsedTimer timer;
                timer.start();
                SheetReader reader(sheet);
                bool failed = !reader.open();
                QStringList row;
                while (!failed && reader.next(row) == SheetReader::Result::Row) { }
                failed = failed || reader.failed();
                const double seconds = timer.nsecsElapsed() / 1e9;
                if (!failed || !reader.errorString().contains(QLatin1String("columns in row")))
                    return 1;
                print(name + "_seconds", seconds, "s", "at most 0.5 s a 50 MB line, and at most the shell's");
                print(name + "_peak_added", peakMegabytes() - before, "MB",
                    "at most 16 MB, the same at both sizes: bounded, not by the line");
                return 0;
            });
            if (refused != 0)
                return false;
            if (!shell.isEmpty()) {
                double seconds = 0;
                double peak = 0;
                bool finished = true;
                constexpr double kShellLimit = 10;
                QFile::remove(dir.filePath(QStringLiteral("wide.db")));
                if (!shellRun(shell,
                        { dir.filePath(QStringLiteral("wide.db")),
                            QStringLiteral(".import --csv %1 t").arg(sheet) },
                        kShellLimit, seconds, peak, finished))
                    return false;
                print(name + "_sqlite3_seconds", seconds, "s",
                    finished ? "the yardstick" : "the yardstick: stopped after 10 s, still busy");
                print(name + "_sqlite3_peak", peak, "MB",
                    finished ? "the yardstick (an upper bound)" : "the yardstick, when it was stopped");
            }
            print(name + "_file_size", QFileInfo(sheet).size() / 1e6, "MB", "no aim");
        }
    }
    // Matching the headings to fields: the time a heading, at the limit and far past it.
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    for (const int count : { SheetReader::kMostColumns, 100000 }) {
        QStringList headings;
        for (int i = 0; i < count; ++i)
            headings << (i % 3 == 0 ? QStringLiteral("Price Paid") : QStringLiteral("Extra %1").arg(i));
        QElapsedTimer timer;
        timer.start();
        const std::vector<int> targets = sheet::matchHeadings(headings, slots);
        const double seconds = timer.nsecsElapsed() / 1e9;
        if (targets.size() != size_t(count))
            return false;
        print("sheet_heading_match_" + sizeName(count) + "_per_heading", seconds / count * 1e6, "us",
            "the same at both sizes: linear");
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<int> sizes = { 10000, 100000 };
    Part part = Part::Both;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--make-catalogue") == 0 && i + 2 < argc) {
            // A catalogue of the benchmark's cards to time whole commands on.
            const QString path = QString::fromLocal8Bit(argv[i + 1]);
            const int count = std::max(1, std::atoi(argv[i + 2]));
            const bool longNotes = i + 3 < argc && std::strcmp(argv[i + 3], "--long-notes") == 0;
            return bench::makeCatalogue(path, count, longNotes ? longNotesCards() : variedCards()) ? 0 : 1;
        }
        if (std::strcmp(argv[i], "--large") == 0) {
            sizes.push_back(1000000);
        } else if (std::strcmp(argv[i], "--cards") == 0 && i + 1 < argc) {
            sizes = { std::max(1, std::atoi(argv[++i])) };
        } else if (std::strcmp(argv[i], "--sheets") == 0) {
            part = Part::Sheets;
        } else if (std::strcmp(argv[i], "--conversions") == 0) {
            part = Part::Conversions;
        } else if (std::strcmp(argv[i], "--wide") == 0) {
            part = Part::Wide;
        } else {
            std::fprintf(stderr,
                "usage: bench_csv [--large] [--cards N] [--sheets | --conversions | --wide]\n"
                "       bench_csv --make-catalogue PATH N [--long-notes]\n");
            return 2;
        }
    }
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        std::fprintf(stderr, "sqlite3 shell not found: no comparison (apt-get install sqlite3)\n");
    if ((part == Part::Both || part == Part::Wide) && !measureWide(shell)) {
        std::fprintf(stderr, "bench_csv: a wide sheet was not refused as it should be\n");
        return 1;
    }
    for (int cards : sizes) {
        if (part == Part::Wide)
            break;
        if (!measure(shell, cards, part)) {
            std::fprintf(stderr, "bench_csv: a run at %d cards failed\n", cards);
            return 1;
        }
    }
    return 0;
}
