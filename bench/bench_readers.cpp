// Measures how long the batch readers hold the catalogue's read lock, at
// 100,000 cards (and 1,000,000 with --large; --cards N measures N alone,
// --reader NAME one reader; --make PATH N only writes a catalogue of N such
// cards at PATH, to try the readers on by hand):
// the custom report sorted by team and by condition (a key no index holds),
// the card-name and card-number short reports (the card numbers in the
// program's order), the CSV export and the sheet export, each run as its
// command line runs it, in a child process (this program started again with
// --child).
//
// For each reader, twice:
//  - alone: its total time, its peak memory and, for the reports, pages per
//    second;
//  - while this process saves a card every 100 ms, as the window's save does
//    (one transaction that marks the old version deleted and adds the new one,
//    waiting at most one second for the lock): the longest time the reader
//    held its read lock (aim: under 200 ms), the longest save (aim: under 1 s),
//    how many saves failed (aim: 0), and the reader's total time then.
//
// The read lock is watched from outside: a thread of this process asks the
// system (F_GETLK) every 50 microseconds whether another process holds a read
// lock on the bytes SQLite locks for its readers, and times each stretch. Prints
// one "name: value unit" line per figure, the aim beside it.

#include "benchsupport.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "csv/batch.h"
#include "csv/sheetbatch.h"
#include "reports/batch.h"
#include "runtime/formats.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace lark;
using namespace lark::bench;

namespace {

// SQLite's lock bytes (os_unix.c): readers hold a read lock on these.
constexpr off_t kPendingByte = 0x40000000;
constexpr off_t kSharedFirst = kPendingByte + 2;
constexpr off_t kSharedSize = 510;

CardMix readCards()
{
    CardMix mix;
    mix.brands = sevenBrands();
    mix.categories = sixSports();
    mix.teams = { "Hawks", "Bears", "Comets", "Rivermen", "Pilots", "Miners", "Royals", "Saints" };
    mix.cardNumbers = true;
    mix.seriesCount = 40;
    mix.conditions = { "Near mint", "Mint" };
    mix.cardDates = true;
    mix.notesBelow = 300;
    return mix;
}

struct Reader
{
    const char* name;
    bool report; // prints "N pages written"
};

constexpr Reader kReaders[] = {
    { "custom_report_by_team", true },
    { "custom_report_by_condition", true }, // a key no index holds: sorted in the program
    { "short_report_by_card_name", true },
    { "short_report_by_card_number", true }, // the program's order: a sort, then reads by position
    { "to_csv", false },
    { "export_sheet", false },
};

// ---- The child: one reader, as its command line runs it ----------------------

int childRead(const QString& reader, const QString& catalogue, const QString& out)
{
    QElapsedTimer timer;
    timer.start();
    QString text;
    QString errors;
    QTextStream o(&text);
    QTextStream e(&errors);
    int status = 1;
    if (reader == u"custom_report_by_team") {
        report::ReportBatchOptions options { QStringLiteral("custom-report"), out, {}, catalogue, {} };
        options.fields = QStringLiteral("TITLE,ARTIST,LABEL,CATEGORY");
        options.sort = QStringLiteral("Team");
        status = report::runReportBatch(options, o, e);
    } else if (reader == u"custom_report_by_condition") {
        report::ReportBatchOptions options { QStringLiteral("custom-report"), out, {}, catalogue, {} };
        options.fields = QStringLiteral("TITLE,ARTIST,LABEL,CONDITION");
        options.sort = QStringLiteral("Condition");
        status = report::runReportBatch(options, o, e);
    } else if (reader == u"short_report_by_card_name") {
        status
            = report::runReportBatch({ QStringLiteral("short-by-card-name"), out, {}, catalogue, {} }, o, e);
    } else if (reader == u"short_report_by_card_number") {
        status = report::runReportBatch(
            { QStringLiteral("short-by-card-number"), out, {}, catalogue, {} }, o, e);
    } else if (reader == u"to_csv") {
        CsvBatchOptions options;
        options.replace = true;
        status = convertCsvFile(CsvDirection::ToCsv, catalogue, out, options, e);
    } else if (reader == u"export_sheet") {
        LabelSlots slots;
        slots.setDefaults();
        slots.resetToDefaults();
        status = exportSheetFile(catalogue, out, true, slots, e);
    }
    o.flush();
    e.flush();
    if (status != 0) {
        std::fprintf(stderr, "%s", qPrintable(errors));
        return 1;
    }
    static const QRegularExpression pagesWritten(QStringLiteral(R"((\d+) pages? written)"));
    const auto match = pagesWritten.match(text);
    std::printf("%.4f %.1f %d\n", timer.nsecsElapsed() / 1e9, peakMegabytes(),
        match.hasMatch() ? match.captured(1).toInt() : 0);
    return 0;
}

// ---- The parent: the lock watch and the saves --------------------------------

// Times each stretch in which another process holds a read lock on the file.
class LockWatch
{
public:
    explicit LockWatch(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~LockWatch()
    {
        m_stop = true;
        m_thread.join();
        if (m_fd >= 0)
            ::close(m_fd); // after the saving connection has closed: see the caller
    }
    double longestMs() const { return m_longest.load() / 1e6; }
    long holds() const { return m_holds.load(); }

private:
    bool readLockHeld() const
    {
        struct flock lock
        {
        };
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = kSharedFirst;
        lock.l_len = kSharedSize;
        return ::fcntl(m_fd, F_GETLK, &lock) == 0 && lock.l_type == F_RDLCK;
    }
    void watch()
    {
        using Clock = std::chrono::steady_clock;
        bool held = false;
        Clock::time_point since;
        while (!m_stop) {
            const bool now = readLockHeld();
            if (now && !held) {
                since = Clock::now();
                ++m_holds;
            } else if (!now && held) {
                const long long ns
                    = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since).count();
                if (ns > m_longest)
                    m_longest = ns;
            }
            held = now;
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    }

    int m_fd;
    std::thread m_thread;
    std::atomic<bool> m_stop { false };
    std::atomic<long long> m_longest { 0 };
    std::atomic<long> m_holds { 0 };
};

struct Saves
{
    std::vector<double> ms;
    int failed = 0;
};

// One save as the window makes it: the displayed version marked deleted and the
// edited one added, in one transaction.
bool saveOne(CatalogueFile& file, qint32& position, int round)
{
    if (!file.begin())
        return false;
    if (!file.get(position)) {
        file.rollback();
        return false;
    }
    CardRecord edited = file.record;
    file.record.deleted = 1;
    if (!file.put()) {
        file.rollback();
        return false;
    }
    edited.team = QStringLiteral("Edited %1").arg(round);
    buildKeys(edited);
    file.record = edited;
    if (!file.add() || !file.commit()) {
        file.rollback();
        return false;
    }
    position = file.position();
    return true;
}

std::vector<double> runReader(const QString& reader, const QString& catalogue, const QString& out, int cards,
    Saves* saves, double* longestLockMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(
        QCoreApplication::applicationFilePath(), { QStringLiteral("--child"), reader, catalogue, out });
    if (!child.waitForStarted())
        return {};
    if (saves) {
        CatalogueFile file(catalogue);
        if (file.open()) {
            LockWatch watch(catalogue);
            std::mt19937 random(7);
            int round = 0;
            while (child.state() != QProcess::NotRunning) {
                qint32 position = 2 + qint32(random() % cards);
                QElapsedTimer timer;
                timer.start();
                if (saveOne(file, position, ++round))
                    saves->ms.push_back(timer.nsecsElapsed() / 1e6);
                else
                    ++saves->failed;
                child.waitForFinished(100);
            }
            file.close(); // before the watch closes its descriptor: see LockWatch
            *longestLockMs = watch.longestMs();
        }
    }
    child.waitForFinished(-1);
    std::vector<double> numbers;
    for (const QString& word :
        QString::fromLatin1(child.readAllStandardOutput()).split(u' ', Qt::SkipEmptyParts))
        numbers.push_back(word.trimmed().toDouble());
    if (child.exitCode() != 0)
        return {};
    return numbers;
}

bool measure(const QTemporaryDir& dir, int cards, const QString& only)
{
    const QString catalogue = dir.filePath(QStringLiteral("readers%1.lkp").arg(cards));
    if (!makeCatalogue(catalogue, cards, readCards()))
        return false;
    const std::string size = sizeName(cards);
    for (const Reader& reader : kReaders) {
        const QString name = QString::fromLatin1(reader.name);
        if (!only.isEmpty() && only != name)
            continue;
        const QString out
            = dir.filePath(name + (reader.report ? QStringLiteral(".pdf") : QStringLiteral(".csv")));
        const std::vector<double> alone = runReader(name, catalogue, out, cards, nullptr, nullptr);
        if (alone.size() < 3)
            return false;
        const std::string prefix = std::string(reader.name) + "_" + size;
        print(prefix + "_time", alone[0], "s");
        print(prefix + "_peak_memory", alone[1], "MB");
        if (reader.report)
            print(prefix + "_pages_per_second", alone[2] / alone[0], "pages/s");

        Saves saves;
        double longestLock = 0;
        const std::vector<double> busy = runReader(name, catalogue, out, cards, &saves, &longestLock);
        if (busy.size() < 3 || saves.ms.empty())
            return false;
        print(prefix + "_longest_read_lock", longestLock, "ms", "under 200 ms");
        print(prefix + "_longest_save", *std::max_element(saves.ms.begin(), saves.ms.end()), "ms",
            "under 1000 ms");
        print(prefix + "_median_save", median(saves.ms), "ms");
        print(prefix + "_saves_failed", saves.failed, "saves", "0");
        print(prefix + "_saves_made", double(saves.ms.size()), "saves");
        print(prefix + "_time_while_saving", busy[0], "s");
        QFile::remove(out);
    }
    QFile::remove(catalogue);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    drawOffscreenUnlessChosen();
    QGuiApplication app(argc, argv); // the reports measure their fonts
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() == 5 && arguments[1] == u"--child")
        return childRead(arguments[2], arguments[3], arguments[4]);
    if (arguments.size() == 4 && arguments[1] == u"--make")
        return makeCatalogue(arguments[2], arguments[3].toInt(), readCards()) ? 0 : 1;

    std::vector<int> sizes { 100000 };
    if (arguments.contains(QStringLiteral("--large")))
        sizes.push_back(1000000);
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--cards"));
        at > 0 && at + 1 < arguments.size())
        sizes = { arguments[at + 1].toInt() };
    QString only; // --reader NAME: that reader alone
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--reader"));
        at > 0 && at + 1 < arguments.size())
        only = arguments[at + 1];
    QTemporaryDir dir;
    for (int cards : sizes) {
        if (!measure(dir, cards, only)) {
            std::fprintf(stderr, "bench_readers failed at %d cards\n", cards);
            return 1;
        }
    }
    return 0;
}
