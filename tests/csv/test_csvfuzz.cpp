// The CSV reader against random input from a seeded generator: it always ends,
// with the end or a clear error, every record it yields fits the layout, and it
// reads the same whatever sizes the device hands its bytes over in. Random
// records written and read back come back unchanged.

#include "csv/csvtesting.h"
#include "csv/csvwriter.h"
#include "runtime/formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace lark;
using namespace lark::test;

namespace {

// Hands its bytes over in pieces of 1 to `largest` bytes.
class ChunkDevice : public QIODevice
{
public:
    ChunkDevice(QByteArray bytes, int largest, unsigned seed)
        : m_bytes(std::move(bytes))
        , m_largest(largest)
        , m_random(seed)
    {
        // Unbuffered keeps QIODevice from gathering the pieces in a read-ahead buffer of its own,
        // which would hide the short reads from the reader.
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        // The draw starts at 1, so a read of nonzero size moves on until the bytes are used up.
        const qint64 piece = std::uniform_int_distribution<qint64>(1, m_largest)(m_random);
        // With 10 bytes, m_at at 8 and a piece of 3, n is 2. Once everything has been handed over
        // n is 0, so the end shows as an empty read and not as -1.
        const qint64 n = std::min({ size, piece, m_bytes.size() - m_at });
        std::memcpy(data, m_bytes.constData() + m_at, static_cast<size_t>(n));
        m_at += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    int m_largest;
    std::mt19937 m_random;
    qint64 m_at = 0;
};

// Leaves `last` at Record only when the cap on the number of records stopped the loop. End and
// Failed mean the reader stopped by itself, and records read before a failure are kept.
ReadOutcome readFrom(QIODevice& device, qsizetype inputSize)
{
    CsvReader reader(device);
    ReadOutcome outcome;
    CardRecord record;
    // Every record takes at least one byte of input, so a reader yielding more
    // records than bytes would be going round in circles.
    while ((outcome.last = reader.next(record)) == CsvReader::Result::Record
        && qsizetype(outcome.records.size()) <= inputSize)
        outcome.records.push_back(record);
    outcome.error = reader.errorString();
    return outcome;
}

// The values depend on the seed and on the order of the draws, so adding or moving a draw changes
// the input that a seed stands for.
class Generator
{
public:
    explicit Generator(unsigned seed)
        : m_random(seed)
    {
    }

    // Gives 0 to n - 1, so n must be at least 1.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    bool chance(int percent) { return below(100) < percent; }

    // Bytes that look like CSV now and then and like anything else otherwise.
    QByteArray bytes(int size)
    {
        // The NUL has to stay last, because it is recognised by its position. Taken as a C string
        // it would add nothing, so it is appended with an explicit length of 1.
        static const char* pieces[] = { "\"", ",", "\r\n", "\r", "\n", " ", "\t", "\"\"", "0", "12.345", "-",
            ".", "e5", "\x1A", "\xC3\xA9", "\xE9", "\x80", "\xF0\x9F", "abc", "1,234", "\xEF\xBB\xBF", "\0" };
        QByteArray out;
        // Whole pieces are added, so the result can run past `size`: with 9 of 10 bytes filled,
        // "12.345" brings it to 15.
        while (out.size() < size) {
            const int pick = below(int(std::size(pieces)));
            if (pick == int(std::size(pieces)) - 1 && !chance(3))
                continue; // NUL bytes rarely, so that most inputs get past them
            out += pick == int(std::size(pieces)) - 1 ? QByteArray(1, '\0') : QByteArray(pieces[pick]);
        }
        return out;
    }

    QString text(int width)
    {
        // Held as UTF-32 so that a character beyond U+FFFF is one entry, though it takes two units
        // in a QString.
        static const char32_t pool[]
            = { U'a', U'Z', U'7', U' ', U'"', U',', U'\r', U'\n', U'\t', U'é', U'€', U'“', U'\U0001F3D2' };
        // One text in ten gets the full width, to reach the limit. The others have 0 to 40
        // characters, or 0 to `width` where that is smaller.
        const int length = chance(10) ? width : below(std::min(width, 40) + 1);
        std::u32string points;
        for (int i = 0; i < length; ++i)
            points += pool[below(int(std::size(pool)))];
        // `length` counts code points, so ten characters beyond U+FFFF make 20 QString units
        // before clip.
        return clip(QString::fromStdU32String(points));
    }

    template <class T> T number()
    {
        return std::uniform_int_distribution<T>(std::numeric_limits<T>::min(), std::numeric_limits<T>::max())(
            m_random);
    }

    CardRecord record()
    {
        CardRecord r;
        for (const FieldDef* def : storedFields()) {
            // The type of the member pointer selects the branch at compile time, as the
            // assignments would not compile for one another's types. A field of a type without a
            // branch keeps its default, so a new type needs one here.
            std::visit(
                [&](auto member) {
                    using M = decltype(member);
                    if constexpr (std::is_same_v<M, QString CardRecord::*>)
                        r.*member = chance(40) ? QString() : text(def->width);
                    else if constexpr (std::is_same_v<M, qint64 CardRecord::*>)
                        r.*member = std::uniform_int_distribution<qint64>(-kMoneyMax, kMoneyMax)(m_random);
                    else if constexpr (std::is_same_v<M, quint8 CardRecord::*>)
                        r.*member = static_cast<quint8>(below(256));
                    else if constexpr (std::is_same_v<M, qint32 CardRecord::*>)
                        r.*member = number<qint32>();
                },
                def->member);
        }
        return r;
    }

    // `bytes` with a few bytes changed, dropped or added.
    QByteArray mutated(QByteArray bytes)
    {
        // A removal can empty the array before the rounds are over, and below(0) has no valid
        // range.
        for (int n = 1 + below(4); n > 0 && !bytes.isEmpty(); --n) {
            const int at = below(int(bytes.size()));
            switch (below(3)) {
            case 0:
                bytes[at] = static_cast<char>(below(256));
                break;
            case 1:
                // QByteArray::remove stops at the end of the array, so the count may reach past
                // it.
                bytes.remove(at, 1 + below(8));
                break;
            default:
                // The parameter hides the method of the same name, hence `this->`.
                bytes.insert(at, this->bytes(1 + below(6)));
                break;
            }
        }
        return bytes;
    }

private:
    std::mt19937 m_random;
};

// Reads the input in one buffer first and takes that outcome as the measure for the read in
// pieces. A failed ASSERT leaves only this function, so the calling loop goes on with the next
// seed.
void expectWellFormed(const QByteArray& input, unsigned seed, const char* kind)
{
    QByteArray copy = input;
    QBuffer whole(&copy);
    whole.open(QIODevice::ReadOnly);
    const ReadOutcome outcome = readFrom(whole, input.size());
    ASSERT_NE(outcome.last, CsvReader::Result::Record)
        << kind << " seed " << seed << ": more records than bytes";
    if (outcome.last == CsvReader::Result::Failed) {
        EXPECT_FALSE(outcome.error.isEmpty()) << kind << " seed " << seed;
    }
    for (const CardRecord& record : outcome.records) {
        const QString faults = layoutFaults(record);
        ASSERT_TRUE(faults.isEmpty()) << kind << " seed " << seed << ": " << faults.toStdString();
    }

    // Pieces are at most 1 to 7 bytes. Seed 7 gives single bytes, which splits each line ending
    // and each multibyte character across reads.
    ChunkDevice pieces(input, 1 + int(seed % 7), seed);
    const ReadOutcome again = readFrom(pieces, input.size());
    EXPECT_EQ(again.last, outcome.last) << kind << " seed " << seed;
    EXPECT_EQ(again.error, outcome.error) << kind << " seed " << seed;
    // Equal counts are required before the loop indexes both lists.
    ASSERT_EQ(again.records.size(), outcome.records.size()) << kind << " seed " << seed;
    for (size_t i = 0; i < outcome.records.size(); ++i)
        ASSERT_EQ(again.records[i], outcome.records[i]) << kind << " seed " << seed << ", record " << i + 1;
}

TEST(CsvFuzz, RandomBytesEndWellAndYieldOnlyRecordsThatFit)
{
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        Generator random(seed);
        expectWellFormed(random.bytes(random.below(3000)), seed, "random bytes");
    }
}

TEST(CsvFuzz, DamagedExportsEndWellAndYieldOnlyRecordsThatFit)
{
    for (unsigned seed = 1; seed <= 400; ++seed) {
        Generator random(seed);
        QByteArray file;
        // Counting down to 0 inclusive gives one to four records, so there is something to damage.
        for (int n = random.below(4); n >= 0; --n)
            file += csvLine(random.record());
        expectWellFormed(random.mutated(file), seed, "damaged export");
    }
}

TEST(CsvFuzz, RandomRecordsComeBackAsTheyWereWritten)
{
    for (unsigned seed = 1; seed <= 300; ++seed) {
        Generator random(seed);
        std::vector<CardRecord> records;
        QByteArray file;
        for (int n = random.below(5); n >= 0; --n) {
            records.push_back(random.record());
            file += csvLine(records.back());
        }
        ChunkDevice pieces(file, 1 + random.below(64), seed);
        const ReadOutcome outcome = readFrom(pieces, file.size());
        // Undamaged output has to be read through to End. Here a failed ASSERT ends the whole
        // test, and later seeds are not tried.
        ASSERT_EQ(outcome.last, CsvReader::Result::End)
            << "seed " << seed << ": " << outcome.error.toStdString();
        ASSERT_EQ(outcome.records.size(), records.size()) << "seed " << seed;
        for (size_t i = 0; i < records.size(); ++i)
            ASSERT_EQ(outcome.records[i], records[i]) << "seed " << seed << ", record " << i + 1;
    }
}

} // namespace
