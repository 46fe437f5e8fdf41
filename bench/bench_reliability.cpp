// Measures what reliability costs. The backup before a purge, at 10,000 and
// 100,000 cards (and 1,000,000 with --large): the open after an edit session
// (one card in a hundred saved, so its old version is purged) in the main
// window, drawn offscreen, with and without the backup, in turns; then twelve
// such sessions and opens, with a whole copy among them as New, Save As or an
// import would write, and the size of the backups they leave against the
// catalogue's. Then the CSV reader's throughput on inputs from a seeded
// generator, as a fuzzer would feed it. Prints one "name: value unit (aim)"
// line per figure. Last, the open of a catalogue that a crash left with its
// own journal, as SQLite alone rolls it back and as Larkspur does (the
// journal tried on a copy first, the file and the journal backed up).
//
//     bench_reliability [--large]

#include "benchsupport.h"
#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "catalogue/settings.h"
#include "csv/csvreader.h"
#include "csv/csvwriter.h"
#include "mainwindow/filecommands.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/qt/mainview.h"
#include "runtime/qt/qtruntime.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <random>
#include <unistd.h>
#include <vector>

using namespace lark;

using namespace lark::bench;

namespace {

constexpr int kDeadPerHundred = 1; // the cards an edit session saves, each leaving its old version
constexpr int kSessions = 12;
constexpr int kFuzzInputs = 20000;

// A figure's name at a size: "_N" becomes "_10k", "_100k", ...
std::string sized(const char* name, int cards)
{
    return QByteArray(name).replace("_N", QByteArray("_") + bench::sizeName(cards).c_str()).toStdString();
}

// Cards of seven brands in six sports and thirty teams, with notes.
CardMix reliabilityCards()
{
    CardMix mix;
    mix.brands = sevenBrands();
    mix.categories = sixSports();
    mix.teams = bench::numbered(QStringLiteral("Team"), 30);
    mix.notesBelow = 300;
    return mix;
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
            CardRecord r = makeCard(m_cards, m_random, n);
            r.cardName += QStringLiteral(" \"%1\", é").arg(below(1000));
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
    const CardMix m_cards = reliabilityCards();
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

// An edit session on the open catalogue: one card in a hundred saved, as the
// window saves it (the old version marked deleted, the new one added).
bool editSession(CatalogueFile& file, const Queue<IndexRow>& listed, std::mt19937& random, qint32 time)
{
    const std::vector<IndexRow>& rows = listed.rows();
    if (rows.empty() || !file.begin())
        return false;
    const size_t saves = rows.size() * kDeadPerHundred / 100;
    for (size_t i = 0; i < saves; ++i) {
        if (!file.get(rows[random() % rows.size()].pointer))
            continue; // saved twice already in this session
        if (file.record.deleted != 0)
            continue;
        file.record.deleted = 1;
        if (!file.put())
            return false;
        file.record.deleted = 0;
        file.record.team = QStringLiteral("Team %1").arg(random() % 30);
        file.record.changedTime = time;
        if (!file.add())
            return false;
    }
    return file.commit();
}

struct Window
{
    Window(QtRuntime& runtime, const QString& folder, const QString& path)
        : settings(folder + QStringLiteral("/Larkspur.ini"))
        , view(runtime)
        , w(view, runtime, file, settings, slots)
    {
        slots.setDefaults();
        w.state.cataloguePath = path;
        view.open();
        QApplication::processEvents();
    }

    SettingsFile settings;
    LabelSlots slots;
    CatalogueFile file;
    QtMainView view;
    MainWindow w;
};

// A collector's catalogue was written long before it is opened: the fresh
// copy goes to the disk first, so that no open pays for writing it.
bool syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

qint64 sizeOfAll(const QStringList& paths)
{
    qint64 size = 0;
    for (const QString& path : paths)
        size += QFileInfo(path).size() + QFileInfo(journalCopyOf(path)).size();
    return size;
}

// The open after an edit session with and without the backup, and the
// backups' size after many sessions, at `cards` cards.
bool measureBackups(QtRuntime& runtime, int cards)
{
    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("master.lkp"));
    const QString path = dir.filePath(QStringLiteral("cards.lkp"));
    const QString backups = dir.filePath(QStringLiteral("backups"));
    // The session's old versions are spread through the file, as saves leave them.
    const int total = cards + cards * kDeadPerHundred / 100;
    CardMix mix = reliabilityCards();
    mix.deadEvery = 100 / kDeadPerHundred + 1;
    mix.deadAt = 0;
    if (!bench::makeCatalogue(master, total, mix))
        return false;
    Window window(runtime, dir.path(), path);
    MainWindow& w = window.w;
    CatalogueFile& file = window.file;

    // The same open of a fresh copy, with and without a backup folder, in turns.
    std::vector<double> plain;
    std::vector<double> backedUp;
    qint32 listed = 0;
    // More turns where an open is short, so that the medians hold still.
    const int turns = cards <= 10000 ? 9 : cards <= 100000 ? 5 : 3;
    for (int turn = 0; turn < turns; ++turn) {
        for (bool withBackup : { false, true }) {
            file.close();
            QFile::remove(path);
            if (!QFile::copy(master, path) || !syncFile(path))
                return false;
            setBackupFolder(withBackup ? backups : QString());
            const double s = seconds([&] { openCatalogue(w); });
            if (turn == 0 && !withBackup)
                listed = w.state.allQueue.count();
            if (w.state.allQueue.count() != listed || listed == 0)
                return false;
            (withBackup ? backedUp : plain).push_back(s);
        }
    }
    const QStringList written = backupsOf(path, backups);
    if (written.size() != turns)
        return false;
    print(sized("open_N_without_backup", cards), median(plain), "s");
    print(sized("open_N_with_backup", cards), median(backedUp), "s");
    print(sized("backup_adds_to_open_N", cards), 100.0 * (median(backedUp) - median(plain)) / median(plain),
        "%", "under 10 %");
    print(sized("backup_of_one_session_N", cards), QFileInfo(written.first()).size() / 1e6, "MB");

    // Sessions and opens one after the other, a whole copy among them.
    std::mt19937 random(20261221);
    for (int session = 1; session <= kSessions; ++session) {
        if (!editSession(file, w.state.allQueue, random, 100 * session))
            return false;
        if (session == kSessions / 2) {
            const double s = seconds([&] { writeBackup(file, backups, QDateTime::currentDateTime()); });
            print(sized("whole_copy_N", cards), s, "s");
        }
        file.close();
        openCatalogue(w);
        if (w.state.allQueue.count() != listed)
            return false;
    }
    const QStringList kept = backupsOf(path, backups);
    const double catalogueSize = double(QFileInfo(path).size());
    int whole = 0;
    for (const QString& backup : kept)
        whole += kindOf(backup) == BackupKind::WholeCatalogue ? 1 : 0;
    print(sized("catalogue_N", cards), catalogueSize / 1e6, "MB");
    print(sized("backups_N", cards), sizeOfAll(kept) / 1e6, "MB");
    print(sized("backups_to_catalogue_N", cards), sizeOfAll(kept) / catalogueSize, "times", "at most 2");
    print(sized("backups_kept_N", cards), kept.size(), "files", "at most 10");
    print(sized("whole_copies_kept_N", cards), whole, "files");
    setBackupFolder({});
    file.close();
    return true;
}

// A crash in the middle of a save that touched one card in a hundred: the
// file with the change's pages in it and its own journal, copied to `image`
// and `image`-journal.
bool crashImage(const QString& master, const QString& image, int cards)
{
    const QString live = image + QStringLiteral(".live");
    QFile::remove(live);
    if (!QFile::copy(master, live))
        return false;
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(live).constData(), &db) != SQLITE_OK)
        return false;
    const QByteArray change = "PRAGMA cache_size=1; BEGIN; UPDATE cards SET contents = hex(randomblob(200)) "
                              "WHERE position % 100 = 7 AND position <= "
        + QByteArray::number(cards) + ";";
    bool made = sqlite3_exec(db, change.constData(), nullptr, nullptr, nullptr) == SQLITE_OK
        && QFileInfo(live + QStringLiteral("-journal")).size() > 0;
    made = made && QFile::copy(live, image)
        && QFile::copy(live + QStringLiteral("-journal"), image + QStringLiteral("-journal"));
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    QFile::remove(live);
    return made;
}

bool measureRecovery(int cards)
{
    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("master.lkp"));
    const QString image = dir.filePath(QStringLiteral("image.lkp"));
    const QString path = dir.filePath(QStringLiteral("cards.lkp"));
    const QString backups = dir.filePath(QStringLiteral("backups"));
    if (!bench::makeCatalogue(master, cards, reliabilityCards()) || !crashImage(master, image, cards))
        return false;
    const auto place = [&] {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        return QFile::copy(image, path)
            && QFile::copy(image + QStringLiteral("-journal"), path + QStringLiteral("-journal"))
            && syncFile(path) && syncFile(path + QStringLiteral("-journal"));
    };
    std::vector<double> bySqlite;
    std::vector<double> byLarkspur;
    const int turns = cards <= 10000 ? 9 : cards <= 100000 ? 5 : 3;
    for (int turn = 0; turn < turns; ++turn) {
        // SQLite alone: the first read of an open for writing rolls the journal back.
        if (!place())
            return false;
        bool rolledBack = false;
        bySqlite.push_back(seconds([&] {
            sqlite3* db = nullptr;
            rolledBack = sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK
                && sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr) == SQLITE_OK;
            sqlite3_close(db);
        }));
        if (!rolledBack || QFile::exists(path + QStringLiteral("-journal")))
            return false;
        // Larkspur: tried on a copy, backed up, rolled back.
        if (!place())
            return false;
        QDir(backups).removeRecursively();
        setBackupFolder(backups);
        CatalogueFile file(path);
        bool opened = false;
        byLarkspur.push_back(
            seconds([&] { opened = file.open(OpenMode::ReadWrite) && file.recordCount() > 0; }));
        const bool recovered = file.recovery().happened && !file.recovery().backup.isEmpty();
        file.close();
        setBackupFolder({});
        if (!opened || !recovered || QFile::exists(path + QStringLiteral("-journal")))
            return false;
    }
    print(sized("recovering_open_N_sqlite_alone", cards), median(bySqlite), "s");
    print(sized("recovering_open_N_larkspur", cards), median(byLarkspur), "s", "under 1 s at 100k cards");
    print(sized("recovering_open_N_to_sqlite", cards), median(byLarkspur) / median(bySqlite), "times");
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    drawOffscreenUnlessChosen();
    QApplication app(argc, argv);
    QtRuntime runtime;
    ScopedRuntime installed(runtime);
    for (int cards : sizesToRun(argc, argv)) {
        if (!measureBackups(runtime, cards)) {
            std::fprintf(stderr, "the backup measurement at %d cards failed\n", cards);
            return 1;
        }
    }

    measureCsvReader();
    for (int cards : sizesToRun(argc, argv)) {
        if (!measureRecovery(cards)) {
            std::fprintf(stderr, "the recovery measurement at %d cards failed\n", cards);
            return 1;
        }
    }
    return 0;
}
