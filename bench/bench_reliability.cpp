// Measures what reliability costs. The backup before a purge: opening a
// catalogue of 100,000 cards (1,000 of them superseded versions the scan
// purges) in the main window, drawn offscreen, with and without the backup, in
// turns, and the backup's two steps on their own: the check whether the scan
// would remove anything, and the copy. Then the CSV reader's throughput on
// inputs from a seeded generator, as a fuzzer would feed it. Prints one
// "name: value unit" line per figure.

#include "benchsupport.h"
#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "csv/csvreader.h"
#include "csv/csvwriter.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/opencatalogue.h"
#include "mainwindow/qt/mainview.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace lark;

using bench::median;
using bench::print;

namespace {

constexpr int kCards = 100000;
constexpr int kDead = 1000;
constexpr int kTurns = 3;
constexpr int kFuzzInputs = 20000;

CardRecord benchCard(std::mt19937& random, int i)
{
    static const char* brands[]
        = { "Acme", "Topline", "Fleetwood", "Upper Shelf", "Dunmore", "Score", "Pinnacle" };
    static const char* categories[] = { "Baseball", "Football", "Basketball", "Hockey", "Soccer", "Golf" };
    CardRecord r;
    r.title = QStringLiteral("Player %1 Rookie %2").arg(random() % 50000).arg(1950 + i % 70);
    r.artist = QString::fromLatin1(brands[random() % 7]);
    r.category = QString::fromLatin1(categories[random() % 6]);
    r.label = QStringLiteral("Team %1").arg(random() % 30);
    r.value = static_cast<qint64>(random() % 100000);
    r.contents = QString(static_cast<int>(random() % 300), QLatin1Char('n'));
    r.createdDate = r.changedDate = 82000;
    r.createdTime = r.changedTime = 1 + static_cast<qint32>(random() % 8640000);
    buildKeys(r);
    return r;
}

double seconds(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return timer.nsecsElapsed() / 1e9;
}

// Bytes that look like CSV now and then, and damaged exports of random cards.
class Inputs
{
public:
    explicit Inputs(unsigned seed)
        : m_random(seed)
    {
    }

    QByteArray next() { return below(2) == 0 ? pieces(below(3000)) : damagedExport(); }

private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }

    QByteArray pieces(int size)
    {
        static const char* parts[] = { "\"", ",", "\r\n", "\r", "\n", " ", "\t", "\"\"", "0", "12.345", "-",
            ".", "\x1A", "\xC3\xA9", "\xE9", "\x80", "abc", "1,234", "\xEF\xBB\xBF" };
        QByteArray out;
        while (out.size() < size)
            out += parts[below(int(std::size(parts)))];
        return out;
    }

    QByteArray damagedExport()
    {
        QByteArray file;
        for (int n = below(4); n >= 0; --n) {
            CardRecord r = benchCard(m_random, n);
            r.title += QStringLiteral(" \"%1\", é").arg(below(1000));
            file += csvLine(r);
        }
        for (int n = 1 + below(4); n > 0 && !file.isEmpty(); --n) {
            const int at = below(int(file.size()));
            if (below(2) == 0)
                file[at] = static_cast<char>(below(256));
            else
                file.insert(at, pieces(1 + below(6)));
        }
        return file;
    }

    std::mt19937 m_random;
};

void measureCsvReader()
{
    Inputs inputs(20261220);
    std::vector<QByteArray> batch;
    qint64 bytes = 0;
    for (int i = 0; i < kFuzzInputs; ++i) {
        batch.push_back(inputs.next());
        bytes += batch.back().size();
    }
    qint64 records = 0;
    const double elapsed = seconds([&] {
        for (QByteArray& input : batch) {
            QBuffer buffer(&input);
            buffer.open(QIODevice::ReadOnly);
            CsvReader reader(buffer);
            CardRecord record;
            while (reader.next(record) == CsvReader::Result::Record)
                ++records;
        }
    });
    print("csv_fuzz_inputs_per_s", kFuzzInputs / elapsed, "inputs/s");
    print("csv_fuzz_input_bytes_mean", double(bytes) / kFuzzInputs, "bytes");
    print("csv_fuzz_records_per_s", records / elapsed, "records/s");
}

// The cards, one in every (kCards + kDead) / kDead marked deleted.
CardRecord benchCardOrDead(std::mt19937& random, int i)
{
    CardRecord card = benchCard(random, i);
    card.deleted = i % ((kCards + kDead) / kDead) == 0 ? 1 : 0;
    return card;
}

bool makeCatalogue(const QString& path) { return bench::makeCatalogue(path, kCards + kDead, benchCardOrDead); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QtRuntime runtime;
    ScopedRuntime installed(runtime);

    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("master.lkp"));
    const QString path = dir.filePath(QStringLiteral("cards.lkp"));
    const QString backups = dir.filePath(QStringLiteral("backups"));
    if (!makeCatalogue(master))
        return 1;
    print("catalogue_size", QFileInfo(master).size() / (1024.0 * 1024.0), "MB");

    SettingsFile settings(dir.filePath(QStringLiteral("Larkspur.ini")));
    LabelSlots slots;
    slots.setDefaults();
    CatalogueFile file;
    QtMainView view(runtime);
    MainWindow w(view, runtime, file, settings, slots);
    w.state.quenbyFile = path;
    view.open();
    QApplication::processEvents();

    // The same open of a fresh copy, with and without a backup folder, in turns.
    std::vector<double> plain;
    std::vector<double> backedUp;
    for (int turn = 0; turn < kTurns; ++turn) {
        for (bool withBackup : { false, true }) {
            file.close();
            QFile::remove(path);
            if (!QFile::copy(master, path))
                return 1;
            setBackupFolder(withBackup ? backups : QString());
            const double s = seconds([&] { openCatalogue(w); });
            if (w.state.allQueue.count() != kCards)
                return 1;
            (withBackup ? backedUp : plain).push_back(s);
        }
    }
    if (backupsOf(path, backups).size() != kTurns)
        return 1;
    print("open_100k_without_backup", median(plain), "s");
    print("open_100k_with_backup", median(backedUp), "s");
    print("backup_adds_to_open_100k", median(backedUp) - median(plain), "s");

    // The steps on their own, on the purged file: the check finds nothing to
    // remove (what every open pays), and a copy of the whole file.
    std::vector<double> checks;
    std::vector<double> copies;
    for (int turn = 0; turn < kTurns; ++turn) {
        checks.push_back(seconds([&] { wouldPurge(file, {}); }));
        copies.push_back(seconds([&] { writeBackup(file, backups, QDateTime::currentDateTime()); }));
    }
    print("purge_check_100k", median(checks), "s");
    print("backup_copy_100k", median(copies), "s");
    file.close();

    measureCsvReader();
    return 0;
}
