// The CSV format: what the writer gives for a record and what the reader makes
// of the bytes of a file, each as one table of cases.

#include "csv/csvtesting.h"
#include "csv/csvvalues.h"
#include "csv/csvwriter.h"
#include "runtime/formats.h"

#include <gtest/gtest.h>

#include <limits>

using namespace lark;
using namespace lark::test;

namespace {

QString repeated(char c, int n)
{
    return QString(n, QLatin1Char(c));
}

// ---- Writing -----------------------------------------------------------------

TEST(CsvWriter, WritesEachRecordAsOneLineOfItsValues)
{
    struct Row
    {
        const char* name;
        CardRecord record;
        QByteArray line;
    };
    // recordWith changes a cleared record and blankLineWith replaces columns in the line such a
    // record gives, so a row shows just its difference. The header row is written out in full: it
    // fixes which of the 31 columns are bare numbers, 3 and 12 for money, 21 to 25 and 28 for
    // whole numbers, and that the others are quoted even when empty.
    const Row rows[] = {
        { "header record: 31 values, texts empty and quoted, 0.00, stamps as stored",
            headerRecord(81521, 3921544),
            "\"\",\"\",0.00,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",0.00,\"\",\"\",\"\",\"\",\"\",\"\",\"\","
            "\"\",0,"
            "81521,3921544,81521,3921544,\"\",\"\",0,\"\",\"\",\"\"\r\n" },
        { "double quotes doubled",
            recordWith([](CardRecord& r) { r.cardName = QStringLiteral("\"Lefty\" Joe"); }),
            blankLineWith({ { 1, "\"\"\"Lefty\"\" Joe\"" } }) },
        { "commas kept inside the quotes",
            recordWith([](CardRecord& r) { r.cardName = QStringLiteral("Smith, Jr."); }),
            blankLineWith({ { 1, "\"Smith, Jr.\"" } }) },
        { "multi-line notes in one value, the line ended only after the statistics",
            recordWith([](CardRecord& r) {
                // The CR LF inside the notes goes out unchanged between the quotes. A reader
                // therefore cannot find the records by splitting the file at line ends.
                r.notes = QStringLiteral("Corner ding.\r\nSigned.");
                // Trailing blanks are dropped, but this final line break is not a blank and stays.
                r.statistics = QStringLiteral("1989 .291\r\n");
            }),
            blankLineWith({ { 29, "\"Corner ding.\r\nSigned.\"" }, { 31, "\"1989 .291\r\n\"" } }) },
        { "trailing blanks dropped, leading ones kept",
            recordWith([](CardRecord& r) { r.brand = QStringLiteral("  Crestline   "); }),
            blankLineWith({ { 7, "\"  Crestline\"" } }) },
        { "negative, zero and whole-number money with two places", recordWith([](CardRecord& r) {
             // Money is held in whole cents: -325 is written -3.25, and 25050 keeps its last zero
             // as 250.50.
             r.buyPrice = -325;
             r.value = 25050;
         }),
            blankLineWith({ { 3, "-3.25" }, { 12, "250.50" } }) },
        { "cents below a dollar", recordWith([](CardRecord& r) {
             // Dividing -5 by 100 gives 0 and loses the sign, so -0.05 comes out right only if the
             // minus is written apart from the whole part.
             r.buyPrice = -5;
             r.value = 7;
         }),
            blankLineWith({ { 3, "-0.05" }, { 12, "0.07" } }) },
        { "the widest amount", recordWith([](CardRecord& r) { r.value = kMoneyMax; }),
            blankLineWith({ { 12, "9999999999999.99" } }) },
        { "bytes and longs as stored, a negative long with its sign", recordWith([](CardRecord& r) {
             r.deleted = 1;
             r.listByBrand = 255;
             r.createdDate = -7;
             r.changedTime = std::numeric_limits<qint32>::max();
         }),
            blankLineWith({ { 21, "1" }, { 22, "-7" }, { 25, "2147483647" }, { 28, "255" } }) },
        { "text written as UTF-8, no byte-order mark", recordWith([](CardRecord& r) {
             r.cardName = QStringLiteral("René Dufresne");
             // Outside the basic plane: two UTF-16 units in the QString, one character of four
             // bytes in the file.
             r.team = QString::fromUcs4(U"\U0001F3D2 Owls");
         }),
            blankLineWith({ { 1, "\"Ren\xC3\xA9 Dufresne\"" }, { 13, "\"\xF0\x9F\x8F\x92 Owls\"" } }) },
    };
    for (const Row& row : rows)
        EXPECT_EQ(csvLine(row.record), row.line) << row.name;
}

TEST(CsvWriter, ReportsTheDeviceFailingPartWay)
{
    FailDevice device(5000);
    CsvWriter writer(device);
    const CardRecord card = recordWith([](CardRecord& r) { r.notes = repeated('n', 1500); });
    bool ok = true;
    // Lines are collected before they reach the device, so the failure need not show at the record
    // that overruns the 5000 bytes, which is the fourth of about 1600 bytes. The loop goes on
    // until write returns false; 2000 records make some 3 MB.
    for (int i = 0; i < 2000 && ok; ++i)
        ok = writer.write(card);
    // Covers the case that no block was handed over in the loop; after a failed write, flush is
    // not called.
    ok = ok && writer.flush();
    EXPECT_FALSE(ok);
    EXPECT_TRUE(writer.failed());
    EXPECT_EQ(writer.errorString(), QStringLiteral("No space left on device"));
    EXPECT_FALSE(writer.write(card)) << "a failed writer writes nothing more";
}

TEST(CsvWriter, HandsTheLinesToTheDeviceOnFlush)
{
    FailDevice device(1 << 30);
    CsvWriter writer(device);
    ASSERT_TRUE(writer.write(headerRecord(1, 1)));
    EXPECT_TRUE(device.written.isEmpty()) << "lines are collected in blocks";
    ASSERT_TRUE(writer.flush());
    EXPECT_EQ(device.written, csvLine(headerRecord(1, 1)));
}

// ---- Reading -----------------------------------------------------------------

struct ReadRow
{
    const char* name;
    QByteArray bytes;
    std::vector<CardRecord> records;
};

// Needed for texts with a NUL, at which QByteArray would end a plain literal. The size leaves out
// the NUL that the compiler appends: a quote, A, a quote, CR, LF, B, NUL, CR and LF are 9.
QByteArray bytesOf(const char* text, size_t size)
{
    return QByteArray(text, static_cast<qsizetype>(size));
}

TEST(CsvReader, ReadsEachLineByTheReadingRules)
{
    const QString name101 = repeated('x', 101);
    // The rows give raw bytes and the fields they must turn into; columns a row does not mention
    // are expected cleared. In the literals a hex escape takes in every hex digit that follows it,
    // which is why the 5 after \x80 is written \x35: \x805 would be one escape.
    const ReadRow rows[] = {
        { "an empty file holds no record", "", {} },
        { "an empty line is a cleared record", "\r\n", { CardRecord {} } },
        { "blank lines between lines are records too", "\"A\"\r\n\r\n\"B\"\r\n",
            { recordWith([](CardRecord& r) { r.cardName = "A"; }), CardRecord {},
                recordWith([](CardRecord& r) { r.cardName = "B"; }) } },
        { "only blanks and tabs after the last line end: no record", "\"A\"\r\n  \t",
            { recordWith([](CardRecord& r) { r.cardName = "A"; }) } },
        { "the last line without its CR LF", "\"A\",\"B\"", { recordWith([](CardRecord& r) {
             // The end of the file ends a record just as a line break does, provided something
             // other than blanks and tabs stood on the line.
             r.cardName = "A";
             r.buyDate = "B";
         }) } },
        { "doubled quotes stand for one", "\"Say \"\"Hey\"\"\"\r\n",
            { recordWith([](CardRecord& r) { r.cardName = "Say \"Hey\""; }) } },
        { "commas and CR LF inside quotes belong to the value",
            lineOf({ { 1, "\"Smith, Jr.\"" }, { 29, "\"a\r\nb,c\"" } }), { recordWith([](CardRecord& r) {
                // A comma or CR LF counts as a separator outside quotes alone, so this is one
                // record.
                r.cardName = "Smith, Jr.";
                r.notes = "a\r\nb,c";
            }) } },
        { "blanks and tabs before a value are skipped; inside quotes blanks stay", " \t\"A\", \t \"  B\"\r\n",
            { recordWith([](CardRecord& r) {
                r.cardName = "A";
                r.buyDate = "  B";
            }) } },
        { "an unquoted text runs to the comma; its trailing blanks go", "Ace of Hearts  ,Crestline\r\n",
            { recordWith([](CardRecord& r) {
                r.cardName = "Ace of Hearts";
                r.buyDate = "Crestline";
            }) } },
        { "what follows a closing quote up to the comma is ignored", "\"A\" junk,\"B\"\r\n",
            { recordWith([](CardRecord& r) {
                r.cardName = "A";
                r.buyDate = "B";
            }) } },
        { "a short line leaves the other fields cleared", "\"A\"\r\n\"B\",\"\",1.50\r\n",
            { recordWith([](CardRecord& r) { r.cardName = "A"; }), recordWith([](CardRecord& r) {
                 r.cardName = "B";
                 r.buyPrice = 150;
             }) } },
        { "values past the last are skipped, quoted ones with their line breaks",
            lineOf({ { 1, "\"A\"" }, { 31, "\"S\"" } }).chopped(2)
                + ",\"extra\",\"more,\r\nstill\"\r\n\"Next\"\r\n",
            { recordWith([](CardRecord& r) {
                 // The two values after column 31 are passed over but still parsed: the CR LF
                 // inside the second is quoted and must not start a record, or its second half
                 // would become one.
                 r.cardName = "A";
                 r.statistics = "S";
             }),
                recordWith([](CardRecord& r) { r.cardName = "Next"; }) } },
        { "money: -3.25, 0.00 and 250.50",
            lineOf({ { 3, "-3.25" }, { 12, "250.50" } }) + lineOf({ { 3, "0.00" }, { 12, "250.5" } }),
            { recordWith([](CardRecord& r) {
                 r.buyPrice = -325;
                 r.value = 25050;
             }),
                recordWith([](CardRecord& r) { r.value = 25050; }) } },
        { "money rounds half away from zero, in decimal", lineOf({ { 3, "2.345" }, { 12, "-2.345" } }),
            { recordWith([](CardRecord& r) {
                // Exactly half a cent goes up in size: 234.5 becomes 235, and -234.5 becomes -235
                // rather than -234.
                r.buyPrice = 235;
                r.value = -235;
            }) } },
        { "quoted numbers read as 0",
            lineOf({ { 3, "\"12.50\"" }, { 12, "\"1,234.50\"" }, { 21, "\"1\"" }, { 22, "\"81000\"" } }),
            { CardRecord {} } },
        { "a thousands separator splits the price and shifts every later column",
            "\"Card\",\"\",1,234.50,\"Gift\",\"Baseball\"\r\n", { recordWith([](CardRecord& r) {
                r.cardName = "Card";
                // The amount 1,234.50 is two values to the reader: 1 becomes 100 cents in column 3
                // and 234.50 the text of column 4. Gift, meant for column 4, moves to 5, and
                // Baseball from 5 to 6.
                r.buyPrice = 100;
                r.givenTo = "234.50";
                r.dateGiven = "Gift";
                r.category = "Baseball";
            }) } },
        { "numbers read up to the first other character",
            lineOf({ { 3, " 12.5abc" }, { 21, "1x" }, { 22, "+81000 days" } }),
            { recordWith([](CardRecord& r) {
                r.buyPrice = 1250;
                r.deleted = 1;
                r.createdDate = 81000;
            }) } },
        { "numbers out of their field's range are clamped",
            lineOf({ { 3, "99999999999999" }, { 12, "-1e20" }, { 21, "300" }, { 22, "99999999999" },
                { 23, "-99999999999" }, { 28, "-4" } }),
            { recordWith([](CardRecord& r) {
                r.buyPrice = kMoneyMax;
                r.value = -kMoneyMax;
                r.deleted = 255;
                r.createdDate = std::numeric_limits<qint32>::max();
                // Column 28 is clamped as well, from -4 to 0. That is what a cleared record holds,
                // so listByBrand needs no line here.
                r.createdTime = std::numeric_limits<qint32>::min();
            }) } },
        { "a 101-character name is cut to 100, unquoted too",
            lineOf({ { 1, "\"" + name101.toLatin1() + "\"" }, { 2, "next" } }) + name101.toLatin1() + "\r\n",
            { recordWith([&](CardRecord& r) {
                 // The cut drops the 101st character alone; reading goes on to the closing quote,
                 // so next is still column 2.
                 r.cardName = repeated('x', 100);
                 r.buyDate = "next";
             }),
                recordWith([&](CardRecord& r) { r.cardName = repeated('x', 100); }) } },
        { "doubled quotes past the width do not end the value",
            "\"" + QByteArray(100, 'a') + "\"\"b\"\",\"c\",\"next\"\r\n", { recordWith([](CardRecord& r) {
                // Beyond the 100 characters kept, the reader still has to pair quotes. The pairs
                // around b are text, the comma after them too, and the value closes at the single
                // quote before c. What follows up to the comma is ignored, so next is column 2.
                r.cardName = repeated('a', 100);
                r.buyDate = "next";
            }) } },
        { "the width counts characters, not bytes", "\"" + QByteArray(20, 'a') + "\xC3\xA9\xC3\xA9\"\r\n",
            { recordWith([](CardRecord& r) { r.cardName = repeated('a', 20) + QStringLiteral("éé"); }) } },
        { "a Windows-1252 e-acute and a UTF-8 one both arrive as UTF-8", "\"Caf\xE9\",\"Caf\xC3\xA9\"\r\n",
            { recordWith([](CardRecord& r) {
                r.cardName = QStringLiteral("Café");
                r.buyDate = QStringLiteral("Café");
            }) } },
        { "Windows-1252, not Latin-1: euro sign and curly quotes", "\"\x80\x35 \x93Mint\x94\"\r\n",
            { recordWith([](CardRecord& r) { r.cardName = QStringLiteral("€5 “Mint”"); }) } },
        { "one stray byte garbles no other value",
            "\"Ren\xC3\xA9\",\"Ren\xE9\",\"\",\"\xC3\xA9t\xC3\xA9\"\r\n", { recordWith([](CardRecord& r) {
                // The encoding is chosen for each value: a lone E9 is not valid UTF-8 and is read
                // as Windows-1252. Chosen for the whole line, it would turn the C3 A9 of the other
                // values into two characters each.
                r.cardName = QStringLiteral("René");
                r.buyDate = QStringLiteral("René");
                r.givenTo = QStringLiteral("été");
            }) } },
        { "NUL, control-Z and every other control character inside quotes belong to the text",
            bytesOf("\"a\0b\",\"\x1A\",,\"\x01\x07\x08\x0B\x0C\x1B\x1F\x7F\",\"\0\"\r\n\"\x1A\"\r\n", 32),
            { recordWith([](CardRecord& r) {
                 // The length is given because the text holds a NUL. The bytes leave column 3
                 // empty, so the control characters of the third quoted value land in givenTo,
                 // column 4.
                 r.cardName = QString::fromUtf8("a\0b", 3);
                 r.buyDate = QStringLiteral("\x1A");
                 r.givenTo = QStringLiteral("\x01\x07\x08\x0B\x0C\x1B\x1F\x7F");
                 r.dateGiven = QString(QChar(0));
             }),
                recordWith([](CardRecord& r) { r.cardName = QStringLiteral("\x1A"); }) } },
        { "a UTF-8 byte-order mark at the start is skipped", "\xEF\xBB\xBF\"A\"\r\n",
            { recordWith([](CardRecord& r) { r.cardName = "A"; }) } },
    };
    for (const ReadRow& row : rows) {
        const ReadOutcome outcome = readAll(row.bytes);
        EXPECT_EQ(outcome.last, CsvReader::Result::End) << row.name << ": " << outcome.error.toStdString();
        ASSERT_EQ(outcome.records.size(), row.records.size()) << row.name;
        for (size_t i = 0; i < row.records.size(); ++i)
            EXPECT_EQ(outcome.records[i], row.records[i]) << row.name << ", record " << i + 1;
    }
}

// Files saved on Windows end their lines with CR LF, on Linux and macOS with LF,
// on old Macs with CR; a file edited on several holds a mix. Outside quotes each
// of them ends a record; inside quotes each stays in the text as it stands.
TEST(CsvReader, EndsARecordAtEveryKindOfLineEnd)
{
    const auto card = [](const char* name, const char* buyDate = "", const char* notes = "") {
        return recordWith([=](CardRecord& r) {
            r.cardName = QString::fromUtf8(name);
            r.buyDate = QString::fromUtf8(buyDate);
            r.notes = QString::fromUtf8(notes);
        });
    };
    // CR LF is the one pair that counts as a single end. LF CR is an LF and then a CR, so the line
    // between them is an empty record; likewise the second LF of a doubled one ends a cleared
    // record, at the end of the file too. A trailing comma opens one more value, which is empty,
    // so the record equals one without it.
    const ReadRow rows[] = {
        { "CR LF", "\"A\",\"B\"\r\n\"C\",\"D\"\r\n", { card("A", "B"), card("C", "D") } },
        { "LF", "\"A\",\"B\"\n\"C\",\"D\"\n\"E\"\n", { card("A", "B"), card("C", "D"), card("E") } },
        { "CR", "\"A\"\r\"B\"\r", { card("A"), card("B") } },
        { "mixed, one of each", "\"A\"\r\n\"B\"\n\"C\"\r\"D\"",
            { card("A"), card("B"), card("C"), card("D") } },
        { "after an unquoted value", "A,B\nC,D\rE\r\n", { card("A", "B"), card("C", "D"), card("E") } },
        { "after what follows a closing quote", "\"A\" x\n\"B\"\t\r", { card("A"), card("B") } },
        { "after a trailing comma", "\"A\",\n\"B\",\r", { card("A"), card("B") } },
        { "LF CR is two line ends around an empty record", "\"A\"\n\r\"B\"\n",
            { card("A"), CardRecord {}, card("B") } },
        { "empty LF lines are cleared records", "\"A\"\n\n\"B\"\n\n",
            { card("A"), CardRecord {}, card("B"), CardRecord {} } },
        { "LF after a UTF-8 byte-order mark", "\xEF\xBB\xBF\"A\"\n\"B\"\n", { card("A"), card("B") } },
        { "quoted CR LF, LF and CR stay as they are",
            lineOf({ { 1, "\"A\"" }, { 29, "\"one\r\ntwo\nthree\rfour\"" } }).chopped(2) + "\n\"B\"\n",
            { card("A", "", "one\r\ntwo\nthree\rfour"), card("B") } },
        { "a quoted line break in an LF file, and one that ends the value", "\"A\",\"x\ny\"\n\"B\",\"\n\"\n",
            { card("A", "x\ny"), card("B", "\n") } },
        { "quoted line breaks in a CR file", "\"A\",\"x\ry\r\n\"\r\"B\"\r",
            { card("A", "x\ry\r\n"), card("B") } },
    };
    // Whole, and a byte at a time so that every line end also falls across a read.
    for (const qint64 chunk : { qint64(0), qint64(1) }) {
        // Read one byte at a time, the reader sees a CR before it can know whether an LF follows,
        // and the result must not change.
        for (const ReadRow& row : rows) {
            const ReadOutcome outcome = readAll(row.bytes, chunk);
            EXPECT_EQ(outcome.last, CsvReader::Result::End)
                << row.name << ": " << outcome.error.toStdString();
            ASSERT_EQ(outcome.records.size(), row.records.size()) << row.name << ", chunk " << chunk;
            for (size_t i = 0; i < row.records.size(); ++i)
                EXPECT_EQ(outcome.records[i], row.records[i]) << row.name << ", record " << i + 1;
        }
    }
}

// A CR that ends one block of the file and the LF that starts the next are one line end.
TEST(CsvReader, TakesACrLfAcrossTwoBlocksAsOneLineEnd)
{
    // Has to match the size of the blocks the reader takes, or the CR LF no longer falls on a
    // boundary.
    const qsizetype block = qsizetype(1) << 20;
    // The four bytes of the first value and its comma plus block - 5 make block - 1, so the CR is
    // the last byte of the first block and the LF the first of the second.
    QByteArray bytes = "\"A\"," + QByteArray(block - 5, 'x');
    ASSERT_EQ(bytes.size(), block - 1);
    bytes += "\r\n\"B\"\r\n";
    const ReadOutcome outcome = readAll(bytes);
    // Taken apart, the two would end an empty record between A and B and give 3.
    ASSERT_EQ(outcome.records.size(), 2u);
    EXPECT_EQ(outcome.records[1].cardName, QStringLiteral("B"));
}

// What a spreadsheet writes that the fields cannot take as it stands is read by
// the rules all the same, and counted and named: record, column, text.
TEST(CsvReader, CountsAndNamesTheValuesItCannotRead)
{
    // A value as the reader names it: record and column count from 1, column 32 stands for the
    // first value past the layout, and text keeps the quotes the value had.
    struct Unread
    {
        qint64 record;
        int column;
        const char* text;
    };
    struct Row
    {
        const char* name;
        QByteArray lines; // after a first line of column names, which is never counted
        // The full total, which may be larger than the list below: in the last row seven values
        // are counted and five shown.
        qint64 count;
        std::vector<Unread> shown;
    };
    const QByteArray full = lineOf({ { 1, "\"A\"" }, { 31, "\"S\"" } }).chopped(2);
    // What counts depends on the column. Money may have an exponent, so 1.5e2 is fine in column
    // 12, while 1e3 in whole-number column 23 is counted. A number in quotes is counted in such
    // columns, but an empty pair of quotes is not. Day numbers stand in text columns and may be
    // quoted; there 0 is counted and 4 is not. Values past column 31 count once a record, and not
    // at all when they are empty.
    const Row rows[] = {
        { "a clean file",
            csvLine(recordWith([](CardRecord& r) {
                r.cardName = QStringLiteral("Tobias Wrenfield");
                // The writer puts this text column in quotes, so a quoted day number must pass
                // here, or the program's own exports would be reported on their way back.
                r.buyDate = QStringLiteral("79000");
                r.cardDate = QStringLiteral("4");
                r.buyPrice = -75;
                r.createdDate = 81522;
            }))
                + lineOf({ { 3, "12.50  " }, { 12, "1.5e2" }, { 2, "\"72680\"" }, { 14, "  " }, { 21, "+1" },
                    { 22, "\"\"" } }),
            0, {} },
        { "spreadsheet money: the sign, and the comma shifting every later column",
            "\"Card\",\"\",$1,234.50" + QByteArray(27, ',') + ",\"S\"\r\n", 2,
            { { 2, 3, "$1" }, { 2, 32, "\"S\"" } } },
        { "a number in quotes", lineOf({ { 12, "\"1234.50\"" }, { 22, "\"81000\"" } }), 2,
            { { 2, 12, "\"1234.50\"" }, { 2, 22, "\"81000\"" } } },
        { "text after a number", lineOf({ { 3, "12 cards" }, { 21, "1x" }, { 23, "1e3" } }), 3,
            { { 2, 3, "12 cards" }, { 2, 21, "1x" }, { 2, 23, "1e3" } } },
        { "numbers beyond their field", lineOf({ { 21, "300" }, { 28, "-1" }, { 24, "99999999999" } }), 3,
            { { 2, 21, "300" }, { 2, 24, "99999999999" }, { 2, 28, "-1" } } },
        { "dates that are not day numbers",
            lineOf({ { 2, "\"12/25/1999\"" }, { 14, "0" } }) + lineOf({ { 14, "\"1999\"" } }), 2,
            { { 2, 2, "\"12/25/1999\"" }, { 2, 14, "0" } } },
        { "more than 31 values, counted once a record",
            full + ",\"extra\",\"more\"\r\n" + full + ",,\"\"\r\n", 1, { { 2, 32, "\"extra\"" } } },
        { "a long value is cut for showing, line breaks shown as blanks",
            lineOf({ { 2, "\"" + QByteArray(50, 'd') + "\"" }, { 14, "\"12\r\n25\"" } }), 2,
            { { 2, 2, "\"dddddddddddddddddddddddddddddddddddddddd\u2026\"" }, { 2, 14, "\"12  25\"" } } },
        { "seven, the first five shown",
            lineOf({ { 3, "a" }, { 12, "b" } }) + lineOf({ { 3, "c" }, { 12, "d" } })
                + lineOf({ { 3, "e" }, { 12, "f" } }) + lineOf({ { 21, "g" } }),
            7, { { 2, 3, "a" }, { 2, 12, "b" }, { 3, 3, "c" }, { 3, 12, "d" }, { 4, 3, "e" } } },
    };
    for (const Row& row : rows) {
        // The third value, Buy Price, is text in a money column, yet the first line goes uncounted
        // whatever it holds. It is still record 1, so the rows' own records start at 2.
        QByteArray bytes = "Card Name,Buy Date,Buy Price,$,\"12/25/1999\"\n" + row.lines;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer);
        CardRecord record;
        CsvReader::Result result;
        while ((result = reader.next(record)) == CsvReader::Result::Record) { }
        EXPECT_EQ(result, CsvReader::Result::End) << row.name;
        EXPECT_EQ(reader.unreadCount(), row.count) << row.name;
        const auto& shown = reader.firstUnread();
        ASSERT_EQ(shown.size(), row.shown.size()) << row.name;
        for (size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].record, row.shown[i].record) << row.name << ", " << i;
            EXPECT_EQ(shown[i].column, row.shown[i].column) << row.name << ", " << i;
            // The text is prepared for showing: a long value is cut and given an ellipsis, and a
            // CR and an LF become one blank each, so 12 CR LF 25 shows two blanks.
            EXPECT_EQ(shown[i].text, QString::fromUtf8(row.shown[i].text)) << row.name << ", " << i;
        }
    }
}

TEST(CsvValues, NamesEveryColumnByItsCaption)
{
    EXPECT_EQ(csv::columnName(1), QStringLiteral("column 1 (Card Name)"));
    EXPECT_EQ(csv::columnName(3), QStringLiteral("column 3 (Buy Price)"));
    EXPECT_EQ(csv::columnName(4), QStringLiteral("column 4"));
    EXPECT_EQ(csv::columnName(14), QStringLiteral("column 14 (Card Date)"));
    EXPECT_EQ(csv::columnName(22), QStringLiteral("column 22 (created: day number)"));
    EXPECT_EQ(csv::columnName(29), QStringLiteral("column 29 (Notes)"));
    EXPECT_EQ(csv::columnName(31), QStringLiteral("column 31 (Statistics)"));
    EXPECT_EQ(csv::columnName(32), QStringLiteral("column 32"));
}

TEST(CsvReader, RefusesWhatIsNotACsvFileWithAClearMessage)
{
    struct Row
    {
        const char* name;
        QByteArray bytes;
        CsvReader::Failure failure;
        const char* message;
    };
    // Positions count from 1: in the first row A in quotes and CR LF are bytes 1 to 5, B is 6 and
    // the NUL 7. The catalogue and the UTF-16 text hold NULs too, but are named for what they are.
    // In the last row the control-Z stands inside an open quote and is text, so the failure
    // reported is the missing quote, opened at byte 9.
    const Row rows[] = {
        { "a NUL byte outside quotes", bytesOf("\"A\"\r\nB\0\r\n", 9), CsvReader::Failure::NotText,
            "NUL byte (byte 7) in record 2" },
        { "a NUL byte after a closing quote", bytesOf("\"A\",\"B\"\0\r\n", 10), CsvReader::Failure::NotText,
            "NUL byte (byte 8) in record 1" },
        { "a picture", bytesOf("\xFF\xD8\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 20),
            CsvReader::Failure::NotText, "NUL byte (byte 5) in record 1" },
        { "a catalogue", bytesOf("SQLite format 3\0\x10\0\x01\x01", 20), CsvReader::Failure::NotText,
            "catalogue or another database" },
        { "UTF-16 text", bytesOf("\xFF\xFE\"\0A\0\"\0", 8), CsvReader::Failure::NotText, "UTF-16" },
        { "a quote never closed", "\"A\"\r\n\"B\"\r\n\"Notes, cut short", CsvReader::Failure::UnclosedQuote,
            "quoted value of record 3, column 1 (Card Name), whose quote opens at byte 11: a closing quote "
            "is "
            "missing" },
        { "a quote never closed, a control-Z inside it", "\"A\"\r\n\"\",\"B\x1A\r\n",
            CsvReader::Failure::UnclosedQuote, "record 2, column 2 (Buy Date), whose quote opens at byte 9" },
    };
    for (const Row& row : rows) {
        QByteArray bytes = row.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer);
        CardRecord record;
        CsvReader::Result result;
        while ((result = reader.next(record)) == CsvReader::Result::Record) { }
        EXPECT_EQ(result, CsvReader::Result::Failed) << row.name;
        EXPECT_EQ(reader.failure(), row.failure) << row.name;
        EXPECT_TRUE(reader.errorString().contains(QLatin1String(row.message)))
            << row.name << ": " << reader.errorString().toStdString();
        EXPECT_EQ(reader.next(record), CsvReader::Result::Failed)
            << row.name << ": a failed reader stays failed";
    }
}

// Old programs ended a file with a control-Z, or padded its last block with
// them: such a file reads up to that byte. A control-Z outside quotes with
// anything else after it is no such text (a picture's signature holds one),
// and the file is refused, not read only up to it.
TEST(CsvReader, EndsAtAControlZOnlyWhenNothingButPaddingFollowsIt)
{
    const auto card = [](const QString& name, const char* buyDate = "") {
        return recordWith([=](CardRecord& r) {
            r.cardName = name;
            r.buyDate = QString::fromUtf8(buyDate);
        });
    };
    struct Row
    {
        const char* name;
        QByteArray bytes;
        std::vector<CardRecord> records; // read before the end or the failure
        const char* message; // in the failure; none when the file reads to its end
    };
    // The position is that of the first control-Z, even when padding lies between it and the text
    // that gets the file refused. Records completed before it have already been delivered: the
    // picture's signature gives one, its byte 89 read as the per mille sign of Windows-1252,
    // before byte 7 fails. A record with the control-Z in its middle is not delivered, so those
    // rows list none.
    const Row rows[] = {
        { "one after the last line", "\"A\"\r\n\x1A", { card("A") }, nullptr },
        { "several, with line ends and blanks among them", "\"A\"\r\n\x1A\x1A \x1A\r\n\t\x1A\x1A\n",
            { card("A") }, nullptr },
        { "one followed by CR LF", "\"A\"\r\n\x1A\r\n", { card("A") }, nullptr },
        { "one ending the last line half-way", "\"A\",B\x1A\r\n", { card("A", "B") }, nullptr },
        { "one after a closing quote at the end", "\"A\",\"B\"\x1A\x1A", { card("A", "B") }, nullptr },
        { "inside quotes it is text, and the file goes on", "\"A\x1A\",\"\x1A\"\r\n\"C\"\r\n",
            { card(QStringLiteral("A\x1A"), "\x1A"), card("C") }, nullptr },
        { "a line after it", "\"A\"\r\n\x1A\"B\"\r\n", { card("A") }, "control-Z (byte 6) in record 2" },
        { "the rest of its line after it", "\"A\",B\x1A,\"C\"\r\n", {}, "control-Z (byte 6) in record 1" },
        { "more values after it, behind a closing quote", "\"A\"\x1A,\"B\"\r\n\"C\"\r\n", {},
            "control-Z (byte 4) in record 1" },
        { "padding, then a line", "\"A\"\r\n\x1A\x1A\r\n\r\nB\r\n", { card("A") },
            "control-Z (byte 6) in record 2" },
        { "a NUL after it", bytesOf("\"A\"\r\n\x1A\0", 7), { card("A") }, "control-Z (byte 6) in record 2" },
        { "a picture's signature", bytesOf("\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x06", 26),
            { card(QStringLiteral("\u2030PNG")) }, "control-Z (byte 7) in record 2" },
    };
    // Whole and a byte at a time, as records and as a spreadsheet's plain values.
    for (const Row& row : rows) {
        for (const qint64 chunk : { qint64(0), qint64(1) }) {
            SCOPED_TRACE(std::string(row.name) + (chunk ? ", a byte at a time" : ""));
            const ReadOutcome outcome = readAll(row.bytes, chunk);
            EXPECT_EQ(outcome.records, row.records);
            if (!row.message) {
                EXPECT_EQ(outcome.last, CsvReader::Result::End) << outcome.error.toStdString();
                continue;
            }
            EXPECT_EQ(outcome.last, CsvReader::Result::Failed);
            EXPECT_TRUE(outcome.error.contains(QLatin1String(row.message))) << outcome.error.toStdString();
        }
        SCOPED_TRACE(std::string(row.name) + ", as plain values");
        QByteArray bytes = row.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        CsvReader reader(buffer);
        std::vector<CsvReader::Value> values;
        CsvReader::Result result;
        // nextValues hands out plain values instead of a card, but has to end or refuse the file
        // by the same rule.
        while ((result = reader.nextValues(values, 100)) == CsvReader::Result::Record) { }
        EXPECT_EQ(result, row.message ? CsvReader::Result::Failed : CsvReader::Result::End);
        if (row.message) {
            EXPECT_EQ(reader.failure(), CsvReader::Failure::NotText);
            EXPECT_TRUE(reader.errorString().contains(QLatin1String(row.message)))
                << reader.errorString().toStdString();
        }
    }
}

TEST(CsvReader, SaysWhyAControlZWithMoreAfterItIsRefused)
{
    QByteArray bytes = "\"A\"\r\n\x1A\"B\"\r\n";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    CsvReader reader(buffer);
    CardRecord record;
    ASSERT_EQ(reader.next(record), CsvReader::Result::Record);
    EXPECT_EQ(reader.next(record), CsvReader::Result::Failed);
    EXPECT_EQ(reader.failure(), CsvReader::Failure::NotText);
    // The control-Z follows the 5 bytes of the first line, so it is byte 6, and the record it
    // would have begun is record 2.
    EXPECT_EQ(reader.errorString(),
        QStringLiteral("The file holds a control-Z (byte 6) in record 2, outside any quoted value, with more "
                       "after it, so it is not a CSV text file"));
    EXPECT_EQ(reader.next(record), CsvReader::Result::Failed) << "a failed reader stays failed";
}

TEST(CsvReader, ReportsAFailedReadOfTheDevice)
{
    // The text stops in a line without its line end. At a true end of file that B would be a valid
    // last record, so the failed read must not be mistaken for the end.
    FailingReadDevice device("\"Alpha Card\"\r\n\"B\"");
    CsvReader reader(device);
    CardRecord record;
    ASSERT_EQ(reader.next(record), CsvReader::Result::Record);
    EXPECT_EQ(record.cardName, QStringLiteral("Alpha Card"));
    EXPECT_EQ(reader.next(record), CsvReader::Result::Failed) << "the failure, not the end of the file";
    EXPECT_EQ(reader.failure(), CsvReader::Failure::Device);
    EXPECT_EQ(reader.errorString(), QStringLiteral("Input/output error"));
}

TEST(CsvReader, KeepsLinesAndValuesOfAnySizeWithinTheLayout)
{
    // Ten mebibytes in a column of 100 characters: the rest has to be skipped up to the closing
    // quote, or after would not land in column 2.
    QByteArray bytes = "\"" + QByteArray(10 * 1024 * 1024, 'v') + "\",\"after\"\r\n";
    // 10,000 values and then last make 10,001 on one line; column 31 is still one of the loop's,
    // and third must begin a new record.
    for (int i = 0; i < 10000; ++i)
        bytes += "\"value\",";
    bytes += "\"last\"\r\n\"third\"\r\n";
    const ReadOutcome outcome = readAll(bytes);
    ASSERT_EQ(outcome.last, CsvReader::Result::End) << outcome.error.toStdString();
    ASSERT_EQ(outcome.records.size(), 3u);
    EXPECT_EQ(outcome.records[0].cardName, repeated('v', 100)) << "a 10 MB value, cut at the width";
    EXPECT_EQ(outcome.records[0].buyDate, QStringLiteral("after"));
    EXPECT_EQ(outcome.records[1].cardName, QStringLiteral("value")) << "10,000 values on one line";
    EXPECT_EQ(outcome.records[1].statistics, QStringLiteral("value"));
    EXPECT_EQ(outcome.records[2].cardName, QStringLiteral("third"));
}

TEST(CsvReader, ReadsWhatTheWriterWrote)
{
    CardRecord card;
    // Quotes, a comma, leading blanks, negative numbers and line breaks are what the two sides
    // have to agree on. No text here ends in a blank, because the writer drops trailing blanks and
    // the record could not come back equal.
    card.cardName = QStringLiteral("\"Lefty\" Joe, Jr.");
    card.buyDate = QStringLiteral("79832");
    card.buyPrice = -325;
    card.brand = QStringLiteral("  Crestline");
    card.value = kMoneyMax;
    card.deleted = 1;
    card.createdDate = -1;
    card.changedTime = 8640000;
    card.listByBrand = 255;
    card.notes = QStringLiteral("Line one\r\nLine \"two\"\r\n");
    card.statistics = repeated('s', 2000);
    // Comes after the last field is set, since the keys are built from the fields.
    buildKeys(card);
    const QByteArray bytes = csvLine(headerRecord(81521, 1)) + csvLine(card);
    const ReadOutcome outcome = readAll(bytes);
    ASSERT_EQ(outcome.records.size(), 2u);
    EXPECT_EQ(outcome.records[0], headerRecord(81521, 1));
    EXPECT_EQ(outcome.records[1], card);
}

// ---- Values ------------------------------------------------------------------

TEST(CsvValues, ReadsMoneyAsDecimalText)
{
    struct Row
    {
        const char* text;
        qint64 cents;
    };
    // Rounding works on the decimal digits: 1.005 is 101 cents, though as a double it lies just
    // below and would give 100. It is done once, so 2.3449 is 234 and does not climb over 2.345 to
    // 235. An exponent moves the point before rounding: 2.5e-3 is a quarter of a cent and gives 0,
    // 5e-3 is half a cent and gives 1. An e without digits is ignored. Exponents too large for 32
    // bits have to end at the limit or at 0.
    const Row rows[] = {
        { "0", 0 },
        { "12", 1200 },
        { "12.5", 1250 },
        { ".5", 50 },
        { "-.05", -5 },
        { "0.005", 1 },
        { "0.0049", 0 },
        { "-0.005", -1 },
        { "2.345", 235 },
        { "2.3449", 234 },
        { "1.005", 101 },
        { "1e2", 10000 },
        { "1.5E-1", 15 },
        { "2.5e-3", 0 },
        { "5e-3", 1 },
        { "1e", 100 },
        { "-", 0 },
        { ".", 0 },
        { "abc", 0 },
        { "", 0 },
        { "9999999999999.99", kMoneyMax },
        { "9999999999999.995", kMoneyMax },
        { "1e9999999999", kMoneyMax },
        { "-1e13", -kMoneyMax },
        { "1e-9999999999", 0 },
        { "000000000000000000000012.34", 1234 },
        { "0.1000000000000000000000000001", 10 },
    };
    for (const Row& row : rows)
        EXPECT_EQ(csv::readCents(row.text), row.cents) << row.text;
}

TEST(CsvValues, ReadsIntegersClampedToTheirRange)
{
    EXPECT_EQ(csv::readInteger("255", 0, 255), 255);
    EXPECT_EQ(csv::readInteger("256", 0, 255), 255);
    EXPECT_EQ(csv::readInteger("-1", 0, 255), 0);
    // Too long for a 64-bit integer: the number must be clamped, not allowed to wrap around.
    EXPECT_EQ(csv::readInteger("99999999999999999999999", -5, 5), 5);
    EXPECT_EQ(csv::readInteger("-99999999999999999999999", -5, 5), -5);
    EXPECT_EQ(csv::readInteger("12ab", 0, 100), 12);
    EXPECT_EQ(csv::readInteger("x12", 0, 100), 0);
    // The digits have to follow the sign directly.
    EXPECT_EQ(csv::readInteger("- 3", -9, 9), 0);
}

TEST(CsvValues, TellsUtf8FromOtherBytes)
{
    struct Row
    {
        QByteArray bytes;
        // The value was cut at its column's width, so its last character may be unfinished.
        bool cut;
        bool utf8;
    };
    // An unfinished character is forgiven at the end of a cut value alone: E2 82 are two bytes of
    // a three-byte character. A lone 80 fails even then, because it can continue a character but
    // not begin one.
    const Row rows[] = {
        { "plain", false, true },
        { "\xC3\xA9", false, true },
        { "\xF0\x9F\x8F\x92", false, true },
        { "\xE9", false, false },
        { "\xC0\xAF", false, false }, // an overlong slash
        { "\xED\xA0\x80", false, false }, // a surrogate
        { "\xF4\x90\x80\x80", false, false }, // past U+10FFFF
        { "ab\xE2\x82", false, false }, // unfinished
        { "ab\xE2\x82", true, true }, // unfinished where the value was cut
        { "\x80", true, false },
    };
    for (const Row& row : rows)
        EXPECT_EQ(csv::isUtf8(std::string_view(row.bytes.constData(), row.bytes.size()), row.cut), row.utf8)
            << row.bytes.toHex().toStdString();
}

} // namespace
