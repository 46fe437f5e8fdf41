/*
 * Makes the input of the CSV tests and reads results back for comparison. CSV lines are put
 * together from raw column values, and readAll() runs such bytes through a CsvReader until it
 * stops giving records. The small devices stand between test and reader or writer to force short
 * reads, short writes and errors at a chosen point. ConversionFolder works on real files in a
 * temporary folder: it fills catalogues through CatalogueFile, lists them again in storage order,
 * and clears injected faults before and after a test.
 */
#include "csv/csvtesting.h"

#include "catalogue/cataloguefile.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "runtime/formats.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>

namespace lark::test {

// Values are copied raw, so a caller supplies any quotes itself. Columns missing from the map
// still get their comma: a map with just column 2 set to "A" gives one comma, the value, then 29
// commas. Keys outside 1 to 31 are ignored.
QByteArray lineOf(const std::map<int, QByteArray>& columns)
{
    QByteArray line;
    for (int column = 1; column <= 31; ++column) {
        if (column > 1)
            line += ',';
        if (const auto it = columns.find(column); it != columns.end())
            line += it->second;
    }
    return line + "\r\n";
}

QByteArray blankLineWith(const std::map<int, QByteArray>& columns)
{
    // Columns 3 and 12 are money, 21 to 25 and 28 whole numbers, the rest texts.
    std::map<int, QByteArray> all;
    for (int column = 1; column <= 31; ++column) {
        if (column == 3 || column == 12)
            all[column] = "0.00";
        else if ((column >= 21 && column <= 25) || column == 28)
            all[column] = "0";
        else
            all[column] = "\"\"";
    }
    // The given columns go in last so that they replace the defaults, even with a value that does
    // not suit the column's kind.
    for (const auto& [column, value] : columns)
        all[column] = value;
    return lineOf(all);
}

TrickleDevice::TrickleDevice(QByteArray bytes, qint64 chunk)
    : m_bytes(std::move(bytes))
    , m_chunk(chunk)
{
    open(QIODevice::ReadOnly);
}

qint64 TrickleDevice::readData(char* data, qint64 size)
{
    // The smallest of what is asked for, the chunk and what is left. Ten bytes with a chunk of 4
    // come as 4, 4 and 2, then 0. The chunk must be above zero or nothing would ever be handed on.
    const qint64 n = std::min({ size, m_chunk, qint64(m_bytes.size()) - m_at });
    std::memcpy(data, m_bytes.constData() + m_at, static_cast<size_t>(n));
    m_at += n;
    return n;
}

ReadOutcome readAll(const QByteArray& bytes, qint64 chunk)
{
    // QBuffer needs a pointer to a byte array it may change, and `bytes` is const.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TrickleDevice trickle(bytes, chunk);
    // The cast gives both branches the common type QIODevice&; neither device class derives from
    // the other, so the expression would not compile without it.
    CsvReader reader(chunk > 0 ? static_cast<QIODevice&>(trickle) : buffer);
    ReadOutcome outcome;
    CardRecord record;
    // The loop ends on the first result that is not a record. That result is kept in `last`, so a
    // test can tell a normal end from an error, and the records read before an error are kept too.
    while ((outcome.last = reader.next(record)) == CsvReader::Result::Record)
        outcome.records.push_back(record);
    outcome.error = reader.errorString();
    return outcome;
}

CardRecord recordWith(const std::function<void(CardRecord&)>& change)
{
    CardRecord record;
    change(record);
    return record;
}

FailDevice::FailDevice(qint64 capacity)
    : m_capacity(capacity)
{
    open(QIODevice::WriteOnly);
}

qint64 FailDevice::readData(char*, qint64)
{
    return -1;
}

qint64 FailDevice::writeData(const char* data, qint64 size)
{
    // The write that crosses the limit is cut short, and the error comes with the next one. With a
    // capacity of 10 and writes of 8 bytes, the first takes 8, the second 2, and the third returns
    // -1.
    const qint64 room = m_capacity - written.size();
    if (room <= 0) {
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }
    const qint64 taken = std::min(room, size);
    written.append(data, taken);
    return taken;
}

FailingReadDevice::FailingReadDevice(QByteArray bytes)
    : m_bytes(std::move(bytes))
{
    // Unbuffered keeps QIODevice from reading ahead into a buffer of its own, so reads go straight
    // to readData().
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 FailingReadDevice::readData(char* data, qint64 size)
{
    // All bytes are handed out before the failure; with an empty array the very first read fails.
    if (m_at >= m_bytes.size()) {
        setErrorString(QStringLiteral("Input/output error"));
        return -1;
    }
    const qint64 n = std::min(size, m_bytes.size() - m_at);
    std::memcpy(data, m_bytes.constData() + m_at, static_cast<size_t>(n));
    m_at += n;
    return n;
}

QString layoutFaults(const CardRecord& record)
{
    QString faults;
    for (const FieldDef* def : storedFields()) {
        if (def->kind != FieldKind::Text)
            continue;
        const QString& text = textOf(record, *def);
        // The width is held against codePointCount(), not the QString's size, which counts UTF-16
        // units and would count some characters twice.
        if (codePointCount(text) > def->width)
            faults += QStringLiteral("%1 longer than %2; ").arg(QLatin1String(def->name)).arg(def->width);
        if (text.endsWith(QLatin1Char(' ')))
            faults += QStringLiteral("%1 keeps trailing blanks; ").arg(QLatin1String(def->name));
    }
    // The limits themselves are allowed: exactly kMoneyMax or -kMoneyMax is no fault.
    if (record.buyPrice > kMoneyMax || record.buyPrice < -kMoneyMax || record.value > kMoneyMax
        || record.value < -kMoneyMax)
        faults += QStringLiteral("money out of range; ");
    return faults;
}

void ConversionFolder::SetUp()
{
    // A fatal failure here makes googletest skip the test body.
    ASSERT_TRUE(dir.isValid());
    faults::reset();
}

void ConversionFolder::TearDown()
{
    // A test that leaves early on a failed ASSERT may not have reached its own reset; without this
    // one its fault would carry over into the next test.
    faults::reset();
}

std::vector<CardRecord> ConversionFolder::sampleRecords()
{
    std::vector<CardRecord> records { headerRecord(81521, 3921544) };
    const char* titles[]
        = { "Tobias Wrenfield", "\"Lefty\" Joe Marrow", "Rookie Card, Gold Foil", "René Dufresne" };
    int n = 0;
    for (const char* title : titles) {
        CardRecord card;
        card.cardName = QString::fromUtf8(title);
        card.brand = n % 2 ? QStringLiteral("Crestline") : QString();
        card.category = QStringLiteral("Baseball");
        card.buyDate = QString::number(79000 + n);
        // Gives -200, -75, 50 and 175 over the four cards, so both signs occur.
        card.buyPrice = 125 * n - 200;
        card.value = 25050 + n;
        card.notes = QStringLiteral("Corner ding.\r\nSigned, in blue.");
        card.statistics = QStringLiteral("1989  .291  18\r\n1990  .301  22");
        card.createdDate = card.changedDate = 81522 + n;
        card.createdTime = card.changedTime = 1 + n * 1000;
        // The third card, "Rookie Card, Gold Foil", is the deleted one.
        card.deleted = n == 2 ? 1 : 0;
        card.listByBrand = static_cast<quint8>(n);
        // Called once all other fields are set, so that it works on the finished card.
        buildKeys(card);
        records.push_back(card);
        ++n;
    }
    return records;
}

// An ASSERT that fails in here returns from this helper only; the calling test runs on with an
// incomplete catalogue or none.
void ConversionFolder::makeCatalogue(const QString& file, const std::vector<CardRecord>& records)
{
    CatalogueFile catalogue(file);
    ASSERT_TRUE(catalogue.create()) << describeError().toStdString();
    ASSERT_TRUE(catalogue.open()) << describeError().toStdString();
    ASSERT_TRUE(catalogue.begin());
    for (const CardRecord& record : records) {
        catalogue.record = record;
        ASSERT_TRUE(catalogue.add()) << describeError().toStdString();
    }
    ASSERT_TRUE(catalogue.commit());
}

std::vector<CardRecord> ConversionFolder::recordsOf(const QString& file)
{
    std::vector<CardRecord> records;
    CatalogueFile catalogue(file);
    // A catalogue that cannot be opened and one without records give the same empty result, so a
    // test expecting no records needs another check.
    if (!catalogue.open(OpenMode::ReadOnly))
        return records;
    catalogue.set();
    while (catalogue.next())
        records.push_back(catalogue.record);
    return records;
}

void ConversionFolder::writeFile(const QString& file, const QByteArray& bytes)
{
    // WriteOnly empties a file that already exists, so old contents never remain behind shorter
    // new ones.
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    ASSERT_EQ(out.write(bytes), bytes.size());
}

QByteArray ConversionFolder::bytesOf(const QString& file)
{
    QFile in(file);
    // A missing file looks the same as an empty one here.
    return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
}

QStringList ConversionFolder::entries() const
{
    // Hidden and System are included so that a stray temporary file cannot go unnoticed. Sorting
    // by name gives a fixed order in which upper case comes before lower: "cards.CSV" before
    // "cards.lkp". Subfolders are not listed.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace lark::test
