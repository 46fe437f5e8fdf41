// Every write and sync of the editing cycle's operations, and of the import,
// the export and the report to PDF, failed once on purpose, one after another.
// After each: the operation said so in the program's own words, the catalogue
// passes SQLite's integrity check and holds what it held before or what the
// operation makes of it (never a mix), the window lists what the file holds,
// and a failed conversion or PDF leaves the file of its target's name as it was.

#include "reliability.h"
#include "support/editfixture.h"

#include "catalogue/errorcheck.h"
#include "csv/batch.h"
#include "csv/csvwriter.h"
#include "mainwindow/mainwindow.h"
#include "reports/batch.h"
#include "runtime/faultvfs.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace lark;
using namespace lark::test;

namespace {

using faults::Op;

const char* opName(Op op)
{
    return op == Op::Write ? "write" : op == Op::Sync ? "sync" : "read";
}

// ---- The editing cycle ----

struct EditOperation
{
    const char* name;
    std::function<void(Session&)> before; // what leads up to it, with no fault
    std::function<void(Session&)> act; // the operation the faults hit
    const char* caption; // the message a failure shows; null: the program shows none for it
};

void PrintTo(const EditOperation& value, std::ostream* out)
{
    *out << value.name;
}

void editFirstCard(Session& s)
{
    clickLine(s, 1);
    enter(s, Control::Team);
    type(s, Control::Team, QStringLiteral("Hawks"));
}

void saveFirstCard(Session& s)
{
    editFirstCard(s);
    press(s, Control::Save);
}

void deleteSecondCard(Session& s)
{
    clickLine(s, 2);
    press(s, Control::Delete);
}

const EditOperation kEditOperations[] = {
    { "Save", editFirstCard, [](Session& s) { press(s, Control::Save); }, CantCaption::AddSavedRecord },
    { "SaveOnAClick", editFirstCard, [](Session& s) { clickLine(s, 3); }, CantCaption::AddSavedRecord },
    { "Delete", [](Session& s) { clickLine(s, 2); }, [](Session& s) { press(s, Control::Delete); }, nullptr },
    { "UndoOfASave", saveFirstCard, [](Session& s) { press(s, Control::Undo); },
        CantCaption::PutUndoSaveRecord },
    { "UndoOfADelete", deleteSecondCard, [](Session& s) { press(s, Control::Undo); }, nullptr },
    { "RedoOfASave",
        [](Session& s) {
            saveFirstCard(s);
            press(s, Control::Undo);
        },
        [](Session& s) { press(s, Control::CardRedo); }, CantCaption::PutUndoSaveRecord },
    { "RedoOfADelete",
        [](Session& s) {
            deleteSecondCard(s);
            press(s, Control::Undo);
        },
        [](Session& s) { press(s, Control::CardRedo); }, nullptr },
    { "NewEntry", [](Session& s) { clickLine(s, 1); }, [](Session& s) { press(s, Control::New); }, nullptr },
    // Delete while a new entry is pending discards it.
    { "DiscardOfANewEntry", [](Session& s) { press(s, Control::New); },
        [](Session& s) { press(s, Control::Delete); }, nullptr },
};

void startSession(Session& s)
{
    std::vector<CardRecord> cards
        = { card("Ace", "Acme", "Rookies"), card("Bat", "Bolt"), card("Cap"), card("Dot") };
    startWith(s, cards);
}

// The positions the window lists, and those the file says it should: every
// record not marked deleted after the header record, and a pending new entry.
std::pair<std::vector<qint32>, std::vector<qint32>> listedAndLive(Session& s, const std::vector<Row>& rows)
{
    std::vector<qint32> listed;
    for (const IndexRow& row : s.w->state.allQueue.rows())
        listed.push_back(row.pointer);
    std::vector<qint32> live;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i].deleted == 0 || rows[i].position == s.w->state.pendingAdd)
            live.push_back(rows[i].position);
    }
    std::sort(listed.begin(), listed.end());
    return { listed, live };
}

class EditFaults : public ::testing::TestWithParam<EditOperation>
{
protected:
    void TearDown() override { faults::reset(); }
};

// One run of the operation with `arm` making it fail somewhere: the window and
// the file hold the old or the new state, never a mix, and a failure that
// kept the old one said so. Returns whether the old state was kept.
bool checkFailedEdit(const EditOperation& op, const std::vector<Row>& oldRows,
    const std::vector<Row>& newRows, const std::function<void()>& arm, const std::function<void()>& disarm)
{
    Session s;
    startSession(s);
    op.before(s);
    const size_t shownBefore = s.rt.messages().size();
    faults::reset();
    arm();
    op.act(s);
    disarm();
    faults::reset();

    const std::vector<Row> rows = rowsOf(s.file.handle());
    EXPECT_EQ(integrityOf(s.file.handle()), QStringLiteral("ok"));
    const bool kept = rows == oldRows;
    EXPECT_TRUE(kept || rows == newRows) << describe(rows).toStdString();
    for (auto [name, times] : liveCardNames(rows).asKeyValueRange())
        EXPECT_EQ(times, 1) << name.toStdString();
    const auto [listed, live] = listedAndLive(s, rows);
    EXPECT_EQ(listed, live) << "the window lists other cards than the file holds";

    std::vector<RuntimeCall> shown = s.rt.messages();
    shown.erase(shown.begin(), shown.begin() + qsizetype(shownBefore));
    if (kept && op.caption) {
        EXPECT_EQ(shown.size(), 1u) << s.rt.transcript().toStdString();
        if (!shown.empty()) {
            EXPECT_EQ(shown.front().caption, QString::fromLatin1(op.caption));
            EXPECT_FALSE(shown.front().text.trimmed().isEmpty());
        }
    } else {
        EXPECT_TRUE(shown.empty()) << s.rt.transcript().toStdString();
    }
    return kept;
}

// The rows of the file before and after the operation, run once with no fault.
struct EditOutcome
{
    std::vector<Row> oldRows;
    std::vector<Row> newRows;
    int writes = 0;
    int syncs = 0;
};

EditOutcome cleanRun(const EditOperation& op)
{
    EditOutcome outcome;
    Session s;
    startSession(s);
    op.before(s);
    outcome.oldRows = rowsOf(s.file.handle());
    faults::reset();
    op.act(s);
    outcome.writes = faults::count(Op::Write);
    outcome.syncs = faults::count(Op::Sync);
    outcome.newRows = rowsOf(s.file.handle());
    EXPECT_TRUE(s.rt.messages().empty()) << s.rt.transcript().toStdString();
    return outcome;
}

TEST_P(EditFaults, EveryWriteAndSyncFailedLeavesTheOldOrTheNewState)
{
    const EditOperation& op = GetParam();
    const EditOutcome clean = cleanRun(op);
    RecordProperty("writes", clean.writes);
    RecordProperty("syncs", clean.syncs);
    ASSERT_NE(clean.oldRows, clean.newRows) << "the operation changes nothing";
    ASSERT_GT(clean.writes, 0);
    ASSERT_GT(clean.syncs, 0);

    int failures = 0;
    for (Op kind : { Op::Write, Op::Sync }) {
        for (int n = 1; n <= (kind == Op::Write ? clean.writes : clean.syncs); ++n) {
            SCOPED_TRACE(testing::Message() << op.name << ": " << opName(kind) << " " << n << " fails");
            failures += checkFailedEdit(
                op, clean.oldRows, clean.newRows, [kind, n] { faults::failAt(kind, n); }, [] {});
        }
    }
    EXPECT_GT(failures, 0);
}

// The same operations on the program's own file layer (SQLite's, with no
// fault layer in between), failed by the system: a full disk after so many
// bytes of any file the operation writes.
TEST_P(EditFaults, OnTheProgramsOwnLayerAFullDiskLeavesTheOldOrTheNewState)
{
    const faults::ScopedLayer programsOwnLayer { false };
    const EditOperation& op = GetParam();
    const EditOutcome clean = cleanRun(op);
    ASSERT_NE(clean.oldRows, clean.newRows) << "the operation changes nothing";
    std::shared_ptr<ScopedFileSizeLimit> limit;
    int failures = 0;
    // The journal is the first file an operation writes, from its first byte.
    for (rlim_t bytes : { rlim_t(0), rlim_t(512), rlim_t(4096), rlim_t(8192) }) {
        SCOPED_TRACE(testing::Message() << op.name << ": the disk full after " << bytes << " bytes");
        failures += checkFailedEdit(
            op, clean.oldRows, clean.newRows,
            [&limit, bytes] { limit = std::make_shared<ScopedFileSizeLimit>(bytes); },
            [&limit] { limit.reset(); });
    }
    EXPECT_GT(failures, 0);
}

INSTANTIATE_TEST_SUITE_P(EditingCycle, EditFaults, ::testing::ValuesIn(kEditOperations),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Import, export and the report to PDF ----

// A folder with a source and an old target of the operation's kind.
struct Files
{
    QTemporaryDir dir;
    QString source;
    QString target;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

struct FileOperation
{
    const char* name;
    std::function<void(Files&)> prepare; // makes the source and the old target
    std::function<int(Files&, QString& messages)> run; // the exit status
    const char* failureText; // how the message begins
};

void PrintTo(const FileOperation& value, std::ostream* out)
{
    *out << value.name;
}

QByteArray csvOf(const std::vector<CardRecord>& records)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CsvWriter writer(buffer);
    for (const CardRecord& r : records)
        writer.write(r);
    writer.flush();
    return buffer.data();
}

std::vector<CardRecord> catalogueCards()
{
    std::vector<CardRecord> records = numberedCards(20);
    records.insert(records.begin(), headerRecord(80000, 1));
    return records;
}

int convert(CsvDirection direction, Files& f, QString& messages)
{
    QTextStream stream(&messages);
    CsvBatchOptions options;
    options.replace = true;
    return convertCsvFile(direction, f.source, f.target, options, stream);
}

const FileOperation kFileOperations[] = {
    { "Import",
        [](Files& f) {
            f.source = f.path("cards.CSV");
            writeFile(f.source, csvOf(catalogueCards()));
            f.target = f.path("cards.LKP");
            makeCatalogue(f.target, numberedCards(3));
        },
        [](Files& f, QString& messages) { return convert(CsvDirection::FromCsv, f, messages); }, "Error: " },
    { "Export",
        [](Files& f) {
            f.source = f.path("cards.lkp");
            makeCatalogue(f.source, numberedCards(20));
            f.target = f.path("cards.CSV");
            writeFile(f.target, "\"the export of last week\"\r\n");
        },
        [](Files& f, QString& messages) { return convert(CsvDirection::ToCsv, f, messages); }, "Error: " },
    { "ReportToPdf",
        [](Files& f) {
            f.source = f.path("cards.lkp");
            makeCatalogue(f.source, numberedCards(20));
            f.target = f.path("cards.pdf");
            writeFile(f.target, "%PDF-1.4 the report of last week\n");
        },
        [](Files& f, QString& messages) {
            QString out;
            QTextStream o(&out);
            QTextStream e(&messages);
            return report::runReportBatch(
                { QStringLiteral("justtitlereport"), f.target, {}, f.source, {} }, o, e);
        },
        "Can't write " },
};

// One way to make an operation fail: the nth write or sync of the store, or
// the disk full after so many bytes of any file.
struct Fault
{
    QString name;
    std::function<void()> arm;
    std::function<void()> disarm;
};

class FileFaults : public ::testing::TestWithParam<FileOperation>
{
protected:
    void TearDown() override { faults::reset(); }
};

// One run of the operation with `fault` armed: a message in the program's
// words, the target as it was, nothing of the output left, catalogues whole.
void checkFailedFileOperation(const FileOperation& op, const Fault& fault)
{
    SCOPED_TRACE(fault.name.toStdString());
    Files f;
    op.prepare(f);
    const QByteArray oldTarget = readFile(f.target);
    const QStringList oldFiles = filesIn(f.dir.path());
    QString messages;
    faults::reset();
    fault.arm();
    const int status = op.run(f, messages);
    fault.disarm();

    EXPECT_NE(status, 0);
    EXPECT_TRUE(messages.startsWith(QLatin1String(op.failureText))) << messages.toStdString();
    EXPECT_EQ(readFile(f.target), oldTarget);
    EXPECT_EQ(filesIn(f.dir.path()), oldFiles) << "a piece of the output was left behind";
    for (const QString& catalogue : { f.source, f.target }) {
        if (catalogue.endsWith(QStringLiteral(".lkp"), Qt::CaseInsensitive)) {
            EXPECT_EQ(integrityOfFile(catalogue), QStringLiteral("ok"));
        }
    }
}

struct FileOutcome
{
    int writes = 0;
    int syncs = 0;
    qint64 outputSize = 0;
};

FileOutcome cleanFileRun(const FileOperation& op)
{
    FileOutcome outcome;
    Files f;
    op.prepare(f);
    QString messages;
    faults::reset();
    EXPECT_EQ(op.run(f, messages), 0) << messages.toStdString();
    outcome.writes = faults::count(Op::Write);
    outcome.syncs = faults::count(Op::Sync);
    outcome.outputSize = readFile(f.target).size();
    return outcome;
}

// A full disk after no byte, one byte, and a third, two thirds and all but one of the output.
std::vector<Fault> fullDisks(qint64 outputSize, std::shared_ptr<ScopedFileSizeLimit>& limit)
{
    std::vector<Fault> table;
    for (qint64 bytes : { qint64(0), qint64(1), outputSize / 3, 2 * outputSize / 3, outputSize - 1 }) {
        table.push_back({ QStringLiteral("the disk full after %1 bytes").arg(bytes),
            [&limit, bytes] { limit = std::make_shared<ScopedFileSizeLimit>(rlim_t(bytes)); },
            [&limit] { limit.reset(); } });
    }
    return table;
}

TEST_P(FileFaults, EveryFailureIsReportedAndTheTargetStaysAsItWas)
{
    const FileOperation& op = GetParam();
    const FileOutcome clean = cleanFileRun(op);
    RecordProperty("writes", clean.writes);
    RecordProperty("syncs", clean.syncs);

    std::vector<Fault> table;
    for (Op kind : { Op::Write, Op::Sync }) {
        for (int n = 1; n <= (kind == Op::Write ? clean.writes : clean.syncs); ++n)
            table.push_back({ QStringLiteral("%1 %2 of the store").arg(QLatin1String(opName(kind))).arg(n),
                [kind, n] { faults::failAt(kind, n); }, [] { faults::reset(); } });
    }
    std::shared_ptr<ScopedFileSizeLimit> limit;
    for (Fault& fault : fullDisks(clean.outputSize, limit))
        table.push_back(std::move(fault));
    for (const Fault& fault : table)
        checkFailedFileOperation(op, fault);
}

// The same on the program's own file layer (SQLite's), failed by the system.
TEST_P(FileFaults, OnTheProgramsOwnLayerAFullDiskIsReportedAndTheTargetStaysAsItWas)
{
    const faults::ScopedLayer programsOwnLayer { false };
    const FileOperation& op = GetParam();
    const FileOutcome clean = cleanFileRun(op);
    EXPECT_EQ(clean.writes, 0) << "the fault layer was in between";
    std::shared_ptr<ScopedFileSizeLimit> limit;
    for (const Fault& fault : fullDisks(clean.outputSize, limit))
        checkFailedFileOperation(op, fault);
}

INSTANTIATE_TEST_SUITE_P(Conversions, FileFaults, ::testing::ValuesIn(kFileOperations),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
