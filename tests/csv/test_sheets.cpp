// Spreadsheet CSV files with a heading line: the headings matched to fields,
// values as spreadsheets write them, every separator, encoding and line end,
// the cards added to an open catalogue in one transaction, the export and the
// round trip through both.

#include "catalogue/backup.h"
#include "catalogue/cataloguefile.h"
#include "catalogue/labelslots.h"
#include "csv/csvtesting.h"
#include "csv/sheetcells.h"
#include "csv/sheetexport.h"
#include "csv/sheetheadings.h"
#include "csv/sheetimport.h"
#include "csv/sheetreader.h"
#include "csv/sheetvalues.h"
#include "runtime/errorstate.h"
#include "runtime/faultvfs.h"
#include "runtime/formats.h"
#include "support/catalogues.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <limits>
#include <numeric>
#include <random>

using namespace lark;
using namespace lark::test;

namespace {

// Returned by value, so a test that renames a caption on its copy changes nothing for the tests
// after it. The import and export fixture starts its own `slots` member from the same captions.
LabelSlots defaultSlots()
{
    LabelSlots slots;
    slots.setDefaults();
    slots.resetToDefaults();
    return slots;
}

// ---- Headings ----------------------------------------------------------------

TEST(SheetHeadings, AreMatchedToFieldsAsTheTableSays)
{
    using namespace lark::sheet;
    struct Row
    {
        // Each row is one whole sheet heading line with one expected field number for each
        // heading, in the same order. `kToNotes` stands for a column that gets no field of its
        // own.
        const char* name;
        QStringList headings;
        std::vector<int> expected;
        // Left empty by the rows that use the default captions. The loop tests it before the call,
        // because calling an empty std::function throws.
        std::function<void(LabelSlots&)> rename = {};
    };
    // A field is given to one column at most, and the rows depend on it. "Grade" goes to the notes
    // in the first sheet because "Condition" has taken that field, yet reaches Condition in the
    // last one, where nothing else asks for it. With slot 17 captioned "Team", the first "Team"
    // takes the Team field, the second takes Custom1, and "Custom1" then finds its field taken.
    // The slot numbers count the export's columns from 1: 10 is Card Date, 17 Custom1, 18 Custom2.
    const std::vector<Row> rows = {
        { "the collector's usual sheet",
            { "Player", "Year", "Set", "Card #", "Team", "Condition", "Grade", "Value", "Price Paid",
                "Date Bought", "Notes" },
            { F::CardName, F::CardDate, F::Series, F::CardNumber, F::Team, F::Condition, kToNotes, F::Value,
                F::BuyPrice, F::BuyDate, F::Notes } },
        { "default captions, any case, blanks and punctuation",
            { "card name", "BUY-PRICE", "Card_Date", "cardno" },
            { F::CardName, F::BuyPrice, F::CardDate, F::CardNumber } },
        { "stored field names", { "title", "media", "artist", "songs", "graphicfile" },
            { F::CardName, F::Series, F::Brand, F::Statistics, F::PictureFile } },
        { "other programs' headings",
            { "Name", "Manufacturer", "Series", "No", "Sport", "Cost", "Purchase Date", "Club", "RC",
                "Binder", "Stats", "Image" },
            { F::CardName, F::Brand, F::Series, F::CardNumber, F::Theme, F::BuyPrice, F::BuyDate, F::Team,
                F::Custom1, F::Location, F::Statistics, F::PictureFile } },
        { "# alone is the card number", { "#", "Title" }, { F::CardNumber, F::CardName } },
        { "two columns for one field: the first wins", { "Date", "Year", "Player", "Name" },
            { F::CardDate, kToNotes, F::CardName, kToNotes } },
        { "nothing matched, blank headings too", { "Binder Page", "", "???" },
            { kToNotes, kToNotes, kToNotes } },
        { "a renamed caption matches its field first", { "Rookie Year", "Card Date" },
            { F::CardDate, kToNotes },
            [](LabelSlots& s) { s.setCaption(10, QStringLiteral("Rookie Year")); } },
        { "a caption renamed to another field's default caption", { "Team", "Team", "Custom1" },
            { F::Team, F::Custom1, kToNotes },
            [](LabelSlots& s) { s.setCaption(17, QStringLiteral("Team")); } },
        { "a renamed caption still finds its default", { "Custom2", "Grade" }, { F::Custom2, F::Condition },
            [](LabelSlots& s) { s.setCaption(18, QStringLiteral("Signed")); } },
    };
    for (const Row& row : rows) {
        // Made anew for each row, since `rename` changes it and a caption left over would alter
        // the matches of the next row.
        LabelSlots slots = defaultSlots();
        if (row.rename)
            row.rename(slots);
        EXPECT_EQ(matchHeadings(row.headings, slots), row.expected) << row.name;
    }
}

// ---- Values ------------------------------------------------------------------

TEST(SheetValues, AmountsAreReadAsSpreadsheetsWriteThem)
{
    struct Row
    {
        const char* text;
        // The amount in hundredths. No value means the text could not be read, which differs from
        // a blank cell or a lone currency sign, both of which read as 0.
        std::optional<qint64> cents;
    };
    // The hard cases are single separators before three digits. "1,234" is grouped thousands,
    // giving 123400, while "1.234" is a decimal fraction rounded to 123, unless a euro sign makes
    // its point a grouping one, giving 123400 again. Halves round away from zero on both sides:
    // 2.345 gives 235 and -2.345 gives -235. Groups of the wrong size, as in "12,34,567", are
    // refused instead of guessed at, and so is a number too large, such as 99999999999999999.
    const Row rows[] = {
        { "", 0 },
        { "  ", 0 },
        { "1234.50", 123450 },
        { "1234.5", 123450 },
        { "$1,234.50", 123450 },
        { "1.234,50 €", 123450 },
        { "€1.234,50", 123450 },
        { "1 234,50", 123450 },
        { "1'234.50", 123450 },
        { "USD 12.30", 1230 },
        { "12,30 EUR", 1230 },
        { "1,5", 150 },
        { ".5", 50 },
        { "1,234", 123400 },
        { "1.234", 123 },
        { "1.234 €", 123400 },
        { "1,234,567", 123456700 },
        { "1.234.567,891", 123456789 },
        { "2.345", 235 },
        { "-2.345", -235 },
        { "-$5.00", -500 },
        { "$-5.00", -500 },
        { "(12.30)", -1230 },
        { "5-", -500 },
        { "abc", std::nullopt },
        { "12abc", std::nullopt },
        { "1,2,3", std::nullopt },
        { "12,34,567", std::nullopt },
        { "1.2,3.4", std::nullopt },
        { "$", 0 },
        { "99999999999999999", std::nullopt },
        { "9999999999999.99", 999999999999999 },
    };
    // The table's texts are UTF-8 bytes, which matters for the euro signs; decoding them as
    // Latin-1 would give other characters.
    for (const Row& row : rows)
        EXPECT_EQ(sheet::readAmount(QString::fromUtf8(row.text)), row.cents) << row.text;
}

TEST(SheetValues, DatesAreReadInTheirThreeFormsAndAYearIsKeptAsWritten)
{
    // A full date is stored as its day number written in decimal digits, so the forms that mean
    // the same day must all give this one text.
    const QString christmas = QString::number(dayNumber(QDate(1999, 12, 25)));
    struct Row
    {
        const char* text;
        // There are three outcomes: an empty text for a blank cell, a text to store, and no value
        // where the cell is not a date. The last lets the caller count the cell as not read.
        std::optional<QString> stored;
    };
    // Slashes after a short first number mean month, day, year; points mean day, month, year; a
    // four-digit first number means year, month, day, even with mixed separators as in
    // "1999-12/25". A time after the date is checked and then dropped, so "12:30 PM" passes while
    // "12:3", a lone "pm" and "10:30 P" spoil the whole cell. A day that does not exist, such as
    // 2/30/2020, is refused and not moved into March.
    const Row rows[] = {
        { "", QString() },
        { "12/25/1999", christmas },
        { "1/5/2001", QString::number(dayNumber(QDate(2001, 1, 5))) },
        { "1999-12-25", christmas },
        { "1999/12/25", christmas },
        { "25.12.1999", christmas },
        { " 12/25/1999 ", christmas },
        { "1999-12-25 00:00:00", christmas },
        { "12/25/1999 12:30 PM", christmas },
        { "1989", QStringLiteral("1989") },
        { "1999-12-25T10:30", christmas },
        { "1999-12/25", christmas },
        { "25.12.1999 1:05:09.25 am", christmas },
        { "12/25/1999 12:3", std::nullopt },
        { "12/25/1999 pm", std::nullopt },
        { "12/25/1999 10:30 P", std::nullopt },
        { "12/25/1999 10:30:5", std::nullopt },
        { "12/25/19999", std::nullopt },
        { "123/5/1999", std::nullopt },
        { "\u0661\u0669\u0668\u0669", std::nullopt }, // digits of another script
        { "2/30/2020", std::nullopt },
        { "12/25/99", christmas }, // a two-digit year: the latest such year up to now
        { "1700-01-01", std::nullopt },
        { "Summer 1990", std::nullopt },
    };
    // A null and an empty QString compare equal, so the blank row asks for an empty text without
    // saying which of the two it is.
    for (const Row& row : rows)
        EXPECT_EQ(sheet::readDate(QString::fromUtf8(row.text)), row.stored) << row.text;
}

TEST(SheetValues, TheExportWritesPlainAmountsAndIsoDates)
{
    // There is no grouping and no currency sign, and the point is the decimal mark. For -5
    // hundredths the whole part is 0, so the minus sign has to come from the amount itself and not
    // from the whole part.
    EXPECT_EQ(sheet::amountText(123450), QStringLiteral("1234.50"));
    EXPECT_EQ(sheet::amountText(-5), QStringLiteral("-0.05"));
    // The reverse of reading a date: the stored day number becomes a year-first date, one of the
    // forms `readDate` takes. Texts that are no day number pass through unchanged.
    EXPECT_EQ(sheet::dateText(QString::number(dayNumber(QDate(1999, 12, 25)))), QStringLiteral("1999-12-25"));
    EXPECT_EQ(sheet::dateText(QString()), QString());
    EXPECT_EQ(sheet::dateText(QStringLiteral("1989")), QStringLiteral("1989"))
        << "a year is no day number here";
    EXPECT_EQ(sheet::dateText(QStringLiteral("Summer 1990")), QStringLiteral("Summer 1990"));
    // Digits that are not the day's own would come back from the sheet as other
    // digits; a day before 1801 ("1" is 29 December 1800) would not be read as a date.
    for (const char* text : { "00001989", "082000", " 82000", "1", "3" })
        EXPECT_EQ(sheet::dateText(QString::fromLatin1(text)), QString::fromLatin1(text)) << text;
    // The first day number written as a date: 1, 2 and 3 are the last three days of December 1800,
    // so 4 is 1 January 1801.
    EXPECT_EQ(sheet::dateText(QStringLiteral("4")), QStringLiteral("1801-01-01"));
}

// ---- Reading the file ----------------------------------------------------------

struct SheetRead
{
    // What one reading of a sheet gave. An empty `error` means the file was read to its end; after
    // a failure further down, the rows read before it are still here.
    QStringList headings;
    std::vector<QStringList> rows;
    // Rows count from 1 with the heading line as row 1. Blank lines are counted although they give
    // no row, and a line break inside quotes does not start a new one.
    std::vector<qint64> rowNumbers;
    // Stays 0 when the sheet is refused on opening, since the separator is taken over only after
    // that.
    char separator = 0;
    QString error;
};

SheetRead readSheet(const QByteArray& bytes)
{
    // Declared before the reader that reads from it, so it is destroyed after the reader.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    SheetReader reader(buffer);
    SheetRead read;
    // A sheet refused here gives its message and no headings or rows; a failure found in a later
    // line is picked up after the loop.
    if (!reader.open()) {
        read.error = reader.errorString();
        return read;
    }
    read.headings = reader.headings();
    read.separator = reader.separator();
    // The same list is handed to each call of `next`, so values left over from a longer line would
    // show up in the shorter line after it.
    QStringList values;
    // Declared outside the loop because the loop stops both at the end of the sheet and on a
    // failure, and the check after it has to tell the two apart.
    SheetReader::Result result;
    while ((result = reader.next(values)) == SheetReader::Result::Row) {
        read.rows.push_back(values);
        read.rowNumbers.push_back(reader.row());
    }
    if (result == SheetReader::Result::Failed)
        read.error = reader.errorString();
    return read;
}

TEST(SheetReading, EverySeparatorEncodingAndLineEndReadsTheSame)
{
    // The expected headings and rows are the same for all 27 sheets: three separators, three line
    // ends, and three encodings (plain UTF-8, UTF-8 with a byte order mark, Windows-1252).
    const QStringList headings { "Player", "Team", "Notes" };
    const std::vector<QStringList> expected {
        { QString::fromUtf8("René Dufresne"), "Gulls; North", "Signed,\nin blue" },
        { "Joe \"Ace\" Smith", "", "" },
    };
    // The sheet with its separator and line end, each text in the given encoding.
    const auto sheetIn = [](char separator, const QByteArray& lineEnd, bool windows1252, bool bom) {
        // Latin-1 can stand in for Windows-1252 here because the two differ only in the bytes 0x80
        // to 0x9F, and the é of this sheet is 0xE9 in both.
        const auto text = [&](const QString& s) { return windows1252 ? s.toLatin1() : s.toUtf8(); };
        const QByteArray sep(1, separator);
        QByteArray bytes = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        bytes += "Player" + sep + "Team" + sep + "Notes" + lineEnd;
        // "Gulls; North" is quoted whatever the separator, since in the semicolon sheet it would
        // otherwise fall into two values. The break inside the notes stays a bare line feed even
        // where lines end in a carriage return, and must come back as it is.
        bytes += text(QString::fromUtf8("René Dufresne")) + sep + "\"Gulls; North\"" + sep
            + "\"Signed,\nin blue\"" + lineEnd;
        bytes += lineEnd; // a blank line is skipped
        // Doubled quotes inside a quoted value stand for one quote each. The two separators after
        // the name end the line, so two empty values must follow the name rather than be dropped.
        bytes += "\"Joe \"\"Ace\"\" Smith\"" + sep + sep + lineEnd;
        return bytes;
    };
    for (char separator : { ',', ';', '\t' })
        for (const QByteArray& lineEnd : { QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r") })
            for (bool windows1252 : { false, true })
                for (bool bom : { false, true }) {
                    // The mark announces UTF-8, so a Windows-1252 text after it would contradict
                    // itself and has no right reading to expect.
                    if (windows1252 && bom)
                        continue;
                    const std::string name = std::string("separator ") + separator + ", line end "
                        + lineEnd.toHex().toStdString() + (windows1252 ? ", Windows-1252" : ", UTF-8")
                        + (bom ? " with BOM" : "");
                    const SheetRead read = readSheet(sheetIn(separator, lineEnd, windows1252, bom));
                    EXPECT_TRUE(read.error.isEmpty()) << name << ": " << read.error.toStdString();
                    EXPECT_EQ(read.separator, separator) << name;
                    EXPECT_EQ(read.headings, headings) << name;
                    EXPECT_EQ(read.rows, expected) << name;
                    // The heading is row 1, the first card row 2 although its notes break over two
                    // lines, the blank line row 3, and the second card row 4.
                    EXPECT_EQ(read.rowNumbers, std::vector<qint64>({ 2, 4 })) << name;
                }
}

TEST(SheetReading, LinesOfEveryLengthGiveTheirOwnValuesOnly)
{
    // The lines shrink and grow on purpose: the one value of "d" follows a line of three, so
    // anything kept from the line before would show. The line of separators alone counts as blank
    // and is skipped, but it still uses up row number 4.
    const SheetRead read = readSheet("A,B,C\r\n"
                                     "\"a long first value\",b,c\r\n"
                                     "d\r\n"
                                     ",,\r\n"
                                     "e,\"\"\r\n"
                                     "g,h,i,j\r\n");
    EXPECT_TRUE(read.error.isEmpty()) << read.error.toStdString();
    // Rows are neither padded nor trimmed to the three headings: "d" stays one value and the last
    // line keeps its fourth. A quoted empty value at the end of a line counts as a value.
    const std::vector<QStringList> expected {
        { "a long first value", "b", "c" },
        { "d" },
        { "e", "" },
        { "g", "h", "i", "j" },
    };
    EXPECT_EQ(read.rows, expected);
    EXPECT_EQ(read.rowNumbers, std::vector<qint64>({ 2, 3, 5, 6 }));
}

TEST(SheetReading, WhatIsNoSheetIsRefusedWithAClearMessage)
{
    // An empty file gets a message of its own, told apart from a file that holds something other
    // than a sheet.
    EXPECT_EQ(readSheet({}).error, QStringLiteral("The file holds no heading line: it is empty"));
    EXPECT_TRUE(
        readSheet(QByteArray("SQLite format 3\0xxxxxxxxxxxxxxxxxxxx", 36)).error.contains("database"));
    // The quote opens in the last line and the file ends before another one, so the reader cannot
    // know where the value was meant to stop.
    EXPECT_TRUE(readSheet("Player\r\n\"open quote\r\n").error.contains("closing quote is missing"));
    // The sheet's column, counted as its user counts it, with no field's caption.
    EXPECT_EQ(readSheet("Player,Year,Value,Notes\nA One,1990,5.00,fine\nB Two,\"1991,6.00,ok\nC Three,1992\n")
                  .error,
        QStringLiteral("The file ends inside a quoted value of record 3, column 2, whose quote opens at byte "
                       "52: a closing quote is missing"));
}

// A sheet of more columns than a card can use is refused at the first line
// that has them, heading line or not, with the count; a line of exactly the
// limit still reads.
TEST(SheetReading, ALineOfMoreColumnsThanTheLimitIsRefusedWithItsCount)
{
    const int most = SheetReader::kMostColumns;
    // Builds a line of exactly `values` values: the first one given, then c1, c2 and so on. For
    // example, `line(3)` is "Player,c1,c2" and its line end.
    const auto line = [](int values, char separator = ',', const char* first = "Player") {
        QByteArray bytes(first);
        for (int i = 1; i < values; ++i)
            bytes += separator + QByteArray("c") + QByteArray::number(i);
        return bytes + "\r\n";
    };
    struct Row
    {
        const char* name;
        QByteArray bytes;
        // The rows read before the refusal, if there is one. A sheet refused in its heading line
        // gives none, while one refused further down keeps those above.
        size_t rowsRead;
        QString error;
    };
    // A line of n separators holds n + 1 values, so "Player" with `most - 1` commas is just at the
    // limit and `most` commas alone are one over it. That last line is refused though all its
    // values are blank, so the count comes before the skipping of blank lines. The line of 250,000
    // shows that the message gives the full count and not the point where the limit was passed.
    const Row rows[] = {
        { "a heading line just under", line(most - 1) + "Ann\r\n", 1, {} },
        { "a heading line at the limit", line(most) + "Ann\r\n", 1, {} },
        { "a data line at the limit", "Player\r\n" + line(most, ',', "Ann"), 1, {} },
        { "empty values count", "Player" + QByteArray(most - 1, ',') + "\r\nAnn\r\n", 1, {} },
        { "a heading line over", line(most + 1) + "Ann\r\n", 0,
            "The sheet has 1,001 columns in row 1: a spreadsheet may have at most 1,000 columns" },
        { "a heading line of tabs far over", line(250000, '\t'), 0,
            "The sheet has 250,000 columns in row 1: a spreadsheet may have at most 1,000 columns" },
        { "a data line over, after a blank line", "Player\r\nAnn\r\n\r\n" + line(most + 1) + "Bo\r\n", 1,
            "The sheet has 1,001 columns in row 4: a spreadsheet may have at most 1,000 columns" },
        { "empty values over", "Player\r\n" + QByteArray(most, ',') + "\r\n", 0,
            "The sheet has 1,001 columns in row 2: a spreadsheet may have at most 1,000 columns" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const SheetRead read = readSheet(row.bytes);
        EXPECT_EQ(read.error, row.error);
        EXPECT_EQ(read.rows.size(), row.rowsRead);
        // Skipped for a refused sheet, which may have no row at all; `back()` on an empty vector
        // is undefined.
        if (row.error.isEmpty() && read.error.isEmpty()) {
            EXPECT_LE(read.headings.size(), most);
            // Each accepted sheet has a single data line whose first value is "Ann", so this finds
            // a long line that was shifted or split.
            EXPECT_EQ(read.rows.back().value(0), QStringLiteral("Ann"));
        }
    }
}

// ---- Cards from lines ------------------------------------------------------------

TEST(SheetCardsTest, AColumnThatMatchesNothingArrivesInTheNotes)
{
    const QStringList headings { "Player", "Binder Page", "Notes", "Signed by" };
    // The targets say, column by column, which field a value goes to. The two numbers are the day
    // and the time the cards are stamped with, fixed here so that the test can compare them.
    const SheetCards cards(headings, sheet::matchHeadings(headings, defaultSlots()), 82000, 100);
    SheetSummary summary;
    // The 2 is the sheet's row number, which the summary uses to say where a value was cut or not
    // read.
    const CardRecord card = cards.card({ "Ann Lee", "p. 4", "Corner ding.", "" }, 2, summary);
    EXPECT_EQ(card.cardName, QStringLiteral("Ann Lee"));
    // The text of the Notes column comes first, although "Binder Page" stands before it in the
    // sheet. Each unmatched column then adds a line of its heading and its value.
    EXPECT_EQ(card.notes, QStringLiteral("Corner ding.\nBinder Page: p. 4")) << "a blank value adds no line";
    // The title key is the card's name with its brand in brackets, and the brackets stay when
    // there is no brand.
    EXPECT_EQ(card.cardNameKey, QStringLiteral("Ann Lee ()"));
    EXPECT_EQ(card.createdDate, 82000);
    EXPECT_EQ(card.changedTime, 100);
    EXPECT_EQ(card.deleted, 0);
    // This list follows from the headings alone, so "Signed by" is in it although this card has no
    // value there.
    EXPECT_EQ(cards.notesHeadings(), QStringList({ "Binder Page", "Signed by" }));
    EXPECT_EQ(summary.cut + summary.unreadable, 0);
}

TEST(SheetCardsTest, TextsAreCutAndValuesNotReadAreCountedAndKept)
{
    // Two values here cannot be read, and they end up in different places. An amount field holds a
    // number, so "about ten" leaves it at 0 and moves to the notes; a date field holds text and
    // can keep "Summer 1990" itself.
    const QStringList headings { "Player", "Value", "Year", "Team" };
    const SheetCards cards(headings, sheet::matchHeadings(headings, defaultSlots()), 82000, 100);
    SheetSummary summary;
    const CardRecord card
        = cards.card({ QString(120, QLatin1Char('x')), "about ten", "Summer 1990", "Gulls" }, 7, summary);
    // The name field holds 100 characters, so the last 20 of the 120 are lost and the cut is
    // counted once, for the value and not for each character.
    EXPECT_EQ(card.cardName, QString(100, QLatin1Char('x')));
    EXPECT_EQ(card.value, 0);
    EXPECT_EQ(card.notes, QStringLiteral("Value: about ten")) << "an amount not read is kept in the notes";
    EXPECT_EQ(card.cardDate, QStringLiteral("Summer 1990")) << "a date not read is kept as written";
    EXPECT_EQ(summary.cut, 1);
    // Stops the test here if the list is short, since the lines after it index into the list.
    ASSERT_EQ(summary.cutAt.size(), 1u);
    EXPECT_EQ(summary.cutAt[0].row, 7);
    EXPECT_EQ(summary.cutAt[0].heading, QStringLiteral("Player"));
    EXPECT_EQ(summary.unreadable, 2);
    ASSERT_EQ(summary.unreadableAt.size(), 2u);
    // The places are listed in the order of the columns, so the Value column is entry 0 and Year
    // is entry 1.
    EXPECT_EQ(summary.unreadableAt[1].heading, QStringLiteral("Year"));
    EXPECT_EQ(summary.unreadableAt[1].value, QStringLiteral("Summer 1990"));
    const QStringList lines = summaryLines(summary, QStringLiteral("Baseball.lkp"));
    // `value(1)` gives an empty text if the line is missing, so the comparison fails instead of
    // reading past the list. The wording changes with the count: "1 value was" here, "2 values"
    // below.
    EXPECT_EQ(lines.value(1), QStringLiteral("1 value was cut to fit its field: row 7 Player."));
    EXPECT_EQ(lines.value(2),
        QStringLiteral("2 values could not be read: row 7 Value \"about ten\", row 7 Year \"Summer 1990\"."));
}

TEST(SheetCardsTest, ThePreviewShowsValuesAsTheyWillBeStored)
{
    // A preview is shown the way the program displays the field and not the way the export writes
    // it: the amount gets its sign and grouping, and the date below turns from year-first into
    // month/day/year.
    EXPECT_EQ(storedPreview(QStringLiteral("$1,234.50"), F::BuyPrice, "Paid"), QStringLiteral("$1,234.50"));
    EXPECT_EQ(storedPreview(QStringLiteral("abc"), F::Value, "Value"), QStringLiteral("(not readable)"));
    EXPECT_EQ(storedPreview(QStringLiteral("1999-12-25"), F::CardDate, "Year"), QStringLiteral("12/25/1999"));
    EXPECT_EQ(storedPreview(QStringLiteral("1989"), F::CardDate, "Year"), QStringLiteral("1989"));
    // For a column that goes to the notes, the preview carries the heading in front, just as the
    // line in the notes will.
    EXPECT_EQ(storedPreview(QStringLiteral("p. 4"), sheet::kToNotes, "Page"), QStringLiteral("Page: p. 4"));
    // The cut to the field's width shows in the preview too: Team holds 50 characters, so 10 of
    // the 60 are gone.
    EXPECT_EQ(storedPreview(QString(60, QLatin1Char('y')), F::Team, "Team"), QString(50, QLatin1Char('y')));
}

// ---- Into a catalogue ------------------------------------------------------------

class SheetImportTest : public ConversionFolder
{
protected:
    // Adds the sheet's cards to the catalogue at `catalogue`, as the command does.
    bool importInto(const QString& catalogue, const QByteArray& sheetBytes, SheetSummary& summary)
    {
        // The bytes go through a real file, so the reader is opened by path here and not on a
        // buffer.
        writeFile(path("sheet.csv"), sheetBytes);
        SheetReader sheet(path("sheet.csv"));
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns bool.
        EXPECT_TRUE(sheet.open()) << sheet.errorString().toStdString();
        // Made after the sheet is open, since the headings it is built from are read by `open`.
        // The matching uses the fixture's captions as they are at this moment.
        const SheetCards cards(sheet.headings(), sheet::matchHeadings(sheet.headings(), slots), 82000, 100);
        CatalogueFile file(catalogue);
        EXPECT_TRUE(file.open()) << describeError().toStdString();
        const bool ok = addSheetCards(file, sheet, cards, summary);
        // Taken before the catalogue is closed and put back afterwards, so that the tests that
        // look at `lastError()` or `errorText()` after this call see the error of the import and
        // not one left by the closing.
        const ErrorState error = lastError();
        file.close();
        restoreError(error);
        return ok;
    }

    // Shared by the import and the export of a test. A caption changed here before an export is
    // also the one the import then matches against, which the round trips rely on.
    LabelSlots slots = defaultSlots();
};

TEST_F(SheetImportTest, CardsAreAddedAfterTheCardsThereAndKeyed)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    SheetSummary summary;
    // Row 2 is a full card, row 3 is blank and skipped, row 4 has a brand but no name, and row 5
    // has a name alone. So two cards are added and row 4 is reported, its number still counting
    // the blank line above it.
    ASSERT_TRUE(importInto(path("cards.lkp"),
        "Player,Brand,Price Paid,Date Bought,Signed By\r\nAnn "
        "Lee,Crestline,\"$1,234.50\",3/4/2001,p4\r\n,,,,\r\n"
        ",Halcyon,,,\r\nBo Tan,,,,\r\n",
        summary))
        << describeError().toStdString();
    EXPECT_EQ(summary.added, 2);
    EXPECT_EQ(summary.withoutName, 1);
    EXPECT_EQ(summary.withoutNameRows, std::vector<qint64>({ 4 }));
    EXPECT_EQ(summary.toNotes, QStringList({ "Signed By" }));
    EXPECT_TRUE(summary.valuesUnread());

    const std::vector<CardRecord> records = recordsOf(path("cards.lkp"));
    ASSERT_EQ(records.size(), sampleRecords().size() + 2);
    // New cards are stored after those already there, so the two added are the last two records,
    // in the order of the sheet.
    const CardRecord& ann = records[records.size() - 2];
    EXPECT_EQ(ann.cardName, QStringLiteral("Ann Lee"));
    EXPECT_EQ(ann.brand, QStringLiteral("Crestline"));
    EXPECT_EQ(ann.buyPrice, 123450);
    EXPECT_EQ(ann.buyDate, QString::number(dayNumber(QDate(2001, 3, 4))));
    // The keys are made by the import itself; both put the field's own value first, with the brand
    // or the name in brackets after it.
    EXPECT_EQ(ann.cardNameKey, QStringLiteral("Ann Lee (Crestline)"));
    EXPECT_EQ(ann.brandKey, QStringLiteral("Crestline (Ann Lee)"));

    CatalogueFile file(path("cards.lkp"));
    ASSERT_TRUE(file.open(OpenMode::ReadOnly));
    // Walks the cards by title key instead of by position, so a card that was stored but left out
    // of the key order would be missed here.
    CatalogueFile::View view(file, Key::CardName);
    ASSERT_TRUE(view.open()) << "the keys were built again";
    QStringList names;
    // Each step loads the next card into the record of the file the view was opened on.
    while (view.next())
        names << file.record.cardName;
    EXPECT_TRUE(names.contains(QStringLiteral("Bo Tan")));
}

TEST_F(SheetImportTest, AFailureMidImportLeavesTheCatalogueAsItWas)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    // Taken before the import so that the file can be compared byte for byte, not just card by
    // card.
    const QByteArray before = bytesOf(path("cards.lkp"));
    QByteArray sheet("Player,Team,Notes\r\n");
    // Each line is about 320 bytes, so the sheet comes to nearly a megabyte, enough for the import
    // to be well under way when a write fails.
    for (int i = 0; i < 3000; ++i)
        sheet += "Player " + QByteArray::number(i) + ",Gulls," + QByteArray(300, 'n') + "\r\n";
    // Set after the catalogue has been made and its bytes kept, so that the fault meets the import
    // and not the preparation.
    faults::failAt(faults::Op::Write, 3);
    SheetSummary summary;
    EXPECT_FALSE(importInto(path("cards.lkp"), sheet, summary));
    EXPECT_FALSE(lastError().ok());
    // Cards that were added and then undone must not be reported as added.
    EXPECT_EQ(summary.added, 0);
    // Lifted before the file is read again, so that the checks below see the catalogue without
    // faults in the way.
    faults::reset();
    EXPECT_EQ(recordsOf(path("cards.lkp")), sampleRecords());
    EXPECT_EQ(bytesOf(path("cards.lkp")), before);
}

TEST_F(SheetImportTest, ASheetThatBreaksOffMidWayAddsNothing)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    SheetSummary summary;
    // Ann's line is complete and is read before the broken one. That she is missing afterwards
    // shows that the cards read so far are undone together with the rest.
    EXPECT_FALSE(importInto(path("cards.lkp"), "Player,Notes\r\nAnn,fine\r\nBo,\"never closed\r\n", summary));
    EXPECT_TRUE(errorText().contains(QStringLiteral("closing quote")));
    EXPECT_EQ(recordsOf(path("cards.lkp")), sampleRecords());
}

TEST_F(SheetImportTest, AStrayControlZInACellAddsNothing)
{
    makeCatalogue(path("cards.lkp"), sampleRecords());
    const QByteArray before = bytesOf(path("cards.lkp"));
    SheetSummary summary;
    // The heading line takes 18 bytes, the first card 13, and "B Two,1991,bad" 14, so the
    // control-Z is byte 46 and lies in record 3. The Z after it in the text is an ordinary letter:
    // it is no hexadecimal digit, so the escape ends before it.
    EXPECT_FALSE(importInto(path("cards.lkp"),
        "Player,Year,Notes\nA One,1990,x\nB Two,1991,bad\x1AZ\nC Three,1992,y\nD Four,1993,z\n", summary));
    EXPECT_EQ(lastError().code, Err::InvalidRecordDeclaration);
    EXPECT_EQ(errorText(),
        QStringLiteral(
            "The file holds a control-Z (byte 46) in record 3, outside any quoted value, with more "
            "after it, so it is not a CSV text file"));
    EXPECT_EQ(summary.added, 0);
    // The card before the bad record is not kept either, although it was read without trouble.
    EXPECT_EQ(recordsOf(path("cards.lkp")), sampleRecords());
    EXPECT_EQ(bytesOf(path("cards.lkp")), before);
}

TEST_F(SheetImportTest, AnEmptyCatalogueGetsItsHeaderRecordFirst)
{
    // Created without records, unlike the catalogues made with `headerRecord` in the other tests.
    CatalogueFile file(path("empty.lkp"));
    ASSERT_TRUE(file.create());
    SheetSummary summary;
    ASSERT_TRUE(importInto(path("empty.lkp"), "Player\r\nAnn\r\n", summary));
    const auto records = recordsOf(path("empty.lkp"));
    // One record more than the sheet has cards: the header record, which has no name, must be
    // first, because cards start at position 2.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_TRUE(records[0].cardName.isEmpty());
    EXPECT_EQ(records[1].cardName, QStringLiteral("Ann"));
}

// ---- Export and the round trip ------------------------------------------------

CardRecord generatedCard(std::mt19937& random, int i)
{
    // The names are chosen for what a sheet does with them: quotes and commas to be quoted,
    // letters outside ASCII, starts that need a guard, and a leading blank that must survive.
    static const char* names[] = { "Ann \"Ace\" Lee", "Bo, Jr.", "René Dufresne", "=SUM(A1)", "'quoted", "+1",
        " leading", "@home", "Plain" };
    CardRecord r;
    // The number makes each name unique. The round trip sorts both sides by name alone to pair the
    // cards, so two equal names could be paired wrongly.
    r.cardName = QString::fromUtf8(names[i % 9]) + QStringLiteral(" %1").arg(i);
    r.category = (random() % 2) ? QStringLiteral("Baseball") : QStringLiteral("Hockey; Ice");
    r.brand = i % 4 ? QStringLiteral("Crestline") : QString();
    r.location = QStringLiteral("Binder %1, page %2").arg(random() % 9).arg(random() % 40);
    r.series = QStringLiteral("Series\t%1").arg(random() % 40);
    r.theme = QString::fromUtf8("Insert – €");
    r.cardNumber = QString::number(random() % 800);
    // Runs from -1000 to 998999, so that negative amounts are among those generated.
    r.value = static_cast<qint64>(random() % 1000000) - 1000;
    r.buyPrice = static_cast<qint64>(random() % 50000);
    r.team = QStringLiteral("Gulls");
    // Takes turns by card: a day number, a bare year, and no date. The year must come back as
    // "1989" and not be taken for a day number.
    r.cardDate = i % 3 == 0 ? QString::number(40000 + random() % 45000)
                            : (i % 3 == 1 ? QStringLiteral("1989") : QString());
    r.buyDate = i % 2 ? QString::number(70000 + random() % 15000) : QString();
    r.acquired = QStringLiteral("Trade");
    r.drafted = QStringLiteral("1990 Round 7, Pick 22");
    r.condition = QStringLiteral("Near \"mint\"");
    r.position = QStringLiteral("Pitcher");
    r.custom1 = QStringLiteral("RC");
    r.custom2 = i % 5 ? QString() : QStringLiteral("2, signed");
    r.pictureFile = i % 6 ? QString() : QStringLiteral("/home/me/Pictures/card %1.jpg").arg(i);
    // Mixes both kinds of line break in one text, with a comma and quotes, so a reader or writer
    // that evened out line ends would change it.
    r.notes = QStringLiteral("Corner ding.\r\nSigned, in \"blue\".\nLast line");
    r.statistics = QStringLiteral("Year  G  AVG\r\n1989 142 .291");
    r.createdDate = r.changedDate = 81000;
    r.createdTime = r.changedTime = 5;
    // Comes after the fields are set, because the keys are built from their values.
    buildKeys(r);
    return r;
}

// A card's fields but for the stamps and keys, which the import makes itself.
CardRecord withoutStamps(CardRecord r)
{
    // Both sides of a comparison pass through here, so that cards which differ only in these four
    // stamps count as equal. The record is taken by value, and the caller's own stays as it was.
    r.createdDate = r.createdTime = r.changedDate = r.changedTime = 0;
    return r;
}

TEST_F(SheetImportTest, ExportThenImportGivesBackEveryLiveCard)
{
    // A fixed seed gives the same cards on each run, so a failure can be repeated.
    std::mt19937 random(20);
    std::vector<CardRecord> records { headerRecord(81000, 1) };
    for (int i = 0; i < 60; ++i)
        records.push_back(generatedCard(random, i));
    // Record 0 is the header, so this is the fifth generated card.
    records[5].deleted = 1; // not live: not exported
    makeCatalogue(path("cards.lkp"), records);

    CatalogueFile source(path("cards.lkp"));
    ASSERT_TRUE(source.open(OpenMode::ReadOnly));
    const std::optional<std::vector<qint32>> listed = liveCardsInListOrder(source);
    ASSERT_TRUE(listed.has_value()) << describeError().toStdString();
    const std::vector<qint32>& positions = *listed;
    // Of the 61 records, the header and the deleted card are left out, which leaves 59. Positions
    // count from 1 and include the header, so they are not indexes into `records`.
    ASSERT_EQ(positions.size(), records.size() - 2);
    ASSERT_EQ(exportSheet(source, positions, path("cards.csv"), slots), SheetExport::Written)
        << describeError().toStdString();
    source.close();

    const QByteArray bytes = bytesOf(path("cards.csv"));
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"
                                 "Card Name,Category,Brand,Location,Series,Theme,Card #,Value,Team,"
                                 "Card Date,Aquired,Drafted,Condition,Buy Price,Position,Buy Date,Custom1,"
                                 "Custom2,Notes,Statistics,Picture\r\n"));
    // The name at index 3 of the table with the card's number after it. It holds nothing that
    // needs quotes, so the guarding apostrophe is the first character of the cell.
    EXPECT_TRUE(bytes.contains("'=SUM(A1) 3,")) << "a formula is kept from the spreadsheet";

    // A new catalogue with a header record alone, so that each further record must come from the
    // sheet.
    makeCatalogue(path("new.lkp"), { headerRecord(82000, 1) });
    SheetSummary summary;
    ASSERT_TRUE(importInto(path("new.lkp"), bytes, summary)) << describeError().toStdString();
    EXPECT_EQ(summary.added, qint64(positions.size()));
    // None of the counts can be negative, so a sum of 0 means that each is 0: the export wrote
    // nothing the import had to cut, could not read or had to pass over.
    EXPECT_EQ(summary.cut + summary.unreadable + summary.withoutName, 0);
    EXPECT_TRUE(summary.toNotes.isEmpty());

    const std::vector<CardRecord> imported = recordsOf(path("new.lkp"));
    ASSERT_EQ(imported.size(), positions.size() + 1);
    std::vector<CardRecord> live;
    // Starts at 1 to pass over the header record, and leaves out the deleted card, which the
    // export did not write.
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].deleted == 0)
            live.push_back(withoutStamps(records[i]));
    std::vector<CardRecord> back;
    for (size_t i = 1; i < imported.size(); ++i)
        back.push_back(withoutStamps(imported[i]));
    // The sheet is in the list's order and `records` in the order of generation, so both are
    // sorted the same way before they are compared pair by pair.
    const auto byCardName = [](const CardRecord& a, const CardRecord& b) { return a.cardName < b.cardName; };
    std::sort(live.begin(), live.end(), byCardName);
    std::sort(back.begin(), back.end(), byCardName);
    ASSERT_EQ(back.size(), live.size());
    for (size_t i = 0; i < live.size(); ++i)
        EXPECT_EQ(back[i], live[i]) << live[i].cardName.toStdString();
    // The source cards carry 81000, so this value can only have come from the import. The
    // comparison above could not tell, as it clears the stamps.
    EXPECT_EQ(imported[1].createdDate, 82000) << "the import's own stamps";
}

// A value is quoted where the reader would otherwise not take it back as it
// was: a separator, a quote, a blank at either end, and every control
// character (outside quotes a NUL or a control-Z makes the file no CSV text).
TEST(SheetExportQuoting, ValuesThatWouldNotReadBackBareAreQuoted)
{
    struct Row
    {
        QString text;
        bool quoted;
    };
    // The semicolon and the tab are quoted although the export separates with commas, since the
    // reader also accepts sheets divided by those two. Blanks count only at the ends: "Plain text"
    // stays bare.
    const Row rows[] = {
        { QStringLiteral("Plain text"), false },
        { QString(), false },
        { QStringLiteral("-5.00"), false },
        { QStringLiteral("a,b"), true },
        { QStringLiteral("a;b"), true },
        { QStringLiteral("say \"hi\""), true },
        { QStringLiteral(" leading"), true },
        { QStringLiteral("trailing "), true },
        { QStringLiteral("two\nlines"), true },
        { QStringLiteral("a\tb"), true },
        { QString(QStringLiteral("nul")) + QChar(0) + QStringLiteral("inside"), true },
        { QStringLiteral("control-Z \x1A then more"), true },
        { QStringLiteral("bell\x07"), true },
    };
    for (const Row& row : rows)
        EXPECT_EQ(sheetNeedsQuotes(row.text), row.quoted) << row.text.toStdString();
}

// What a spreadsheet would run as a formula gets one apostrophe before it;
// numbers and plain texts stay bare, and the import takes exactly that
// apostrophe off again.
TEST(SheetGuard, CellsThatWouldRunAreGuardedNumbersStayBareAndTheGuardComesOff)
{
    struct Row
    {
        const char* text;
        const char* written;
    };
    // A minus sign is the case that needs care. "-5", "-5.00" and "-.5" are numbers and a lone "-"
    // is harmless, but "-." and "- 5" are neither and get a guard. An apostrophe already in the
    // text is doubled only where the import would remove it: "'=x" becomes "''=x", while "'quoted"
    // and "'-5" stay as they are.
    const Row rows[] = {
        // Starts a spreadsheet runs.
        { "=1+1", "'=1+1" },
        { "+1", "'+1" },
        { "@SUM(A1)", "'@SUM(A1)" },
        { "-cmd|' /C calc'!A0", "'-cmd|' /C calc'!A0" },
        { "-1+1", "'-1+1" },
        { "- 5", "'- 5" },
        { "-.", "'-." },
        { "\tTab", "'\tTab" },
        { "\rReturn", "'\rReturn" },
        // Numbers and texts that run nothing.
        { "-5", "-5" },
        { "-5.00", "-5.00" },
        { "-.5", "-.5" },
        { "-", "-" },
        { "5-3", "5-3" },
        { "Plain", "Plain" },
        { "", "" },
        // An apostrophe of the text's own that the import would take off is kept by a second one.
        { "'quoted", "'quoted" },
        { "'-5", "'-5" },
        { "'=x", "''=x" },
        { "'-cmd", "''-cmd" },
        { "'\tx", "''\tx" },
        { "''x", "'''x" },
        { "'", "'" },
    };
    for (const Row& row : rows) {
        const QString text = QString::fromUtf8(row.text);
        EXPECT_EQ(sheet::guardedCell(text), QString::fromUtf8(row.written)) << row.text;
        // The two functions must agree on which apostrophes are guards. If one changes without the
        // other, a text gains or loses an apostrophe on its way through a file.
        EXPECT_EQ(sheet::unguardedCell(sheet::guardedCell(text)), text) << row.text;
    }
}

// The same through the files: a card holding each start in its name, its team,
// its notes and a date field's text is written guarded and read back as it was;
// so is a caption that would run.
TEST_F(SheetImportTest, TextsThatWouldRunAreWrittenGuardedAndComeBackExactly)
{
    const QStringList starts { "-cmd|' /C calc'!A0", "=HYPERLINK(\"x\")", "+1", "@home", "\tTab", "\rReturn",
        "-5", "-5.00", "'=x", "''x", "Plain" };
    std::vector<CardRecord> cards { headerRecord(81000, 1) };
    for (const QString& start : starts) {
        // The qualified name is needed, because the variable being declared already hides a
        // function called `card` in its own initialiser.
        CardRecord card = test::card(start);
        card.team = start;
        card.notes = start;
        card.cardDate = start; // a date text that is no day number is written as it is
        // Built again because the fields were changed after `test::card` made the record.
        buildKeys(card);
        cards.push_back(card);
    }
    makeCatalogue(path("cards.lkp"), cards);
    // Slot 9 is the Team column. The new caption starts with a character that needs a guard, so
    // the heading line is put to the same test as the cells.
    slots.setCaption(9, QStringLiteral("@Club"));
    CatalogueFile source(path("cards.lkp"));
    ASSERT_TRUE(source.open(OpenMode::ReadOnly));
    ASSERT_EQ(exportSheet(source, liveCardsInListOrder(source).value(), path("out.csv"), slots),
        SheetExport::Written)
        << describeError().toStdString();
    source.close();

    const QByteArray bytes = bytesOf(path("out.csv"));
    EXPECT_TRUE(bytes.contains(",'@Club,")) << "the caption, guarded";
    // A line break before the cell ties the search to the first column, the card's name; a comma
    // before it, as in the next check, ties it to a later column.
    EXPECT_TRUE(bytes.contains("\r\n'-cmd|' /C calc'!A0,")) << bytes.toStdString();
    EXPECT_TRUE(bytes.contains(",'-cmd|' /C calc'!A0,"));
    // The tab makes the cell need quotes, and the guard belongs inside them, as part of the value.
    EXPECT_TRUE(bytes.contains("\r\n\"'\tTab\","));
    EXPECT_TRUE(bytes.contains("\r\n-5,")) << "a number stays a number";
    EXPECT_TRUE(bytes.contains("\r\n-5.00,"));
    EXPECT_TRUE(bytes.contains("\r\n'''x,"));
    // Looks for the unguarded text after a line break and after a comma, the two places where a
    // bare cell can start.
    EXPECT_FALSE(bytes.contains("\r\n-cmd")) << "no cell starts bare with what would run";
    EXPECT_FALSE(bytes.contains(",-cmd"));

    makeCatalogue(path("new.lkp"), { headerRecord(82000, 1) });
    SheetSummary summary;
    // The fixture still holds the "@Club" caption here, so the heading "'@Club" must lose its
    // guard before it is matched. Otherwise the teams would end up in the notes.
    ASSERT_TRUE(importInto(path("new.lkp"), bytes, summary)) << describeError().toStdString();
    EXPECT_EQ(summary.added, qint64(starts.size()));
    EXPECT_TRUE(summary.toNotes.isEmpty()) << "the guarded caption still names its field";
    std::vector<CardRecord> back = recordsOf(path("new.lkp"));
    ASSERT_EQ(back.size(), cards.size());
    // The two headers carry different stamps and no name, and are not part of what was exported.
    cards.erase(cards.begin()); // the header records
    back.erase(back.begin());
    const auto byCardName = [](const CardRecord& a, const CardRecord& b) { return a.cardName < b.cardName; };
    std::sort(cards.begin(), cards.end(), byCardName);
    std::sort(back.begin(), back.end(), byCardName);
    for (size_t i = 0; i < cards.size(); ++i)
        EXPECT_EQ(withoutStamps(back[i]), withoutStamps(cards[i])) << cards[i].cardName.toStdString();
}

TEST_F(SheetImportTest, TheExportUsesTheCurrentCaptionsAndTheListsOrder)
{
    // Stored in an order that is neither the expected one nor its reverse, so lines left in file
    // order would show.
    makeCatalogue(path("cards.lkp"),
        { headerRecord(81000, 1), test::card("Zed"), test::card("ann"), test::card("Bo") });
    slots.setCaption(1, QStringLiteral("Player"));
    CatalogueFile source(path("cards.lkp"));
    ASSERT_TRUE(source.open(OpenMode::ReadOnly));
    ASSERT_EQ(exportSheet(source, liveCardsInListOrder(source).value(), path("out.csv"), slots),
        SheetExport::Written);
    const QList<QByteArray> lines = bytesOf(path("out.csv")).split('\n');
    // A heading line, three cards and the empty piece after the last line feed. Splitting this way
    // works because no cell of these cards holds a line break.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("\xEF\xBB\xBFPlayer,Category,"));
    EXPECT_TRUE(lines[1].startsWith("Bo,"));
    EXPECT_TRUE(lines[2].startsWith("Zed,"));
    EXPECT_TRUE(lines[3].startsWith("ann,")) << "byte order, as the list sorts";
}

// The export reads the catalogue in the order it stores the cards and puts
// each line at its place in the list, one group of places at a time: whatever
// the order the cards arrive in and however many groups there are (each but a
// lone one kept in a temporary file), the lines come out in the list's order.
TEST(SheetLinesInOrder, PutEveryLineAtItsPlaceInAnyNumberOfGroups)
{
    // Each number is the place in the list of the card that arrives next, and is also in that
    // card's name, so the finished text shows where each line ended up.
    const std::vector<size_t> arrival { 4, 0, 6, 2, 5, 1, 3 }; // as the file stores them
    // Seven places make seven groups, then four, then three with the last one short, and then a
    // single group, once exactly full and once with far more room than needed.
    for (const size_t atOnce : { size_t(1), size_t(2), size_t(3), size_t(7), size_t(100) }) {
        SCOPED_TRACE(atOnce);
        SheetLinesInOrder lines(arrival.size(), atOnce);
        ASSERT_TRUE(lines.start());
        for (const size_t place : arrival)
            ASSERT_TRUE(lines.add(place, test::card(QStringLiteral("Card %1").arg(place))));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(lines.writeTo(out));
        // What the export writes of the cards in the list's order, after its heading line.
        QBuffer inOrder;
        inOrder.open(QIODevice::WriteOnly);
        // Advanced by the callback, which hands over one card for each call and returns false when
        // there are none left.
        size_t next = 0;
        ASSERT_TRUE(writeSheet(inOrder, defaultLabelSlots(), [&](CardRecord& card) {
            if (next == arrival.size())
                return false;
            card = test::card(QStringLiteral("Card %1").arg(next++));
            return true;
        }));
        // `writeSheet` puts a heading line first and the lines under test come without one, so the
        // text is taken from after the first line end.
        const QByteArray expected = inOrder.data().mid(inOrder.data().indexOf("\r\n") + 2);
        // Makes sure that the cut fell right after the heading line, so that a wrong expectation
        // is not mistaken for a wrong order.
        ASSERT_TRUE(expected.startsWith("Card 0,"));
        EXPECT_EQ(out.data(), expected);
    }
}

TEST(SheetLinesInOrder, APlaceNoCardCameToFailsTheWrite)
{
    // Place 1 is left out. With two at a time it is missing from the first of two groups, with 100
    // from a lone group, so both ways of keeping the lines have to notice the gap.
    for (const size_t atOnce : { size_t(2), size_t(100) }) {
        SheetLinesInOrder lines(3, atOnce);
        ASSERT_TRUE(lines.start());
        ASSERT_TRUE(lines.add(0, test::card(QStringLiteral("a"))));
        ASSERT_TRUE(lines.add(2, test::card(QStringLiteral("c"))));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        EXPECT_FALSE(lines.writeTo(out));
        EXPECT_EQ(errorCode(), Err::RecordNotAvailable);
    }
}

// The list sorts its lines as texts of UTF-16 units; the export holds the keys
// as UTF-8 and must give the same order, also where a character past U+FFFF
// meets one from U+E000 (the two encodings order those apart), and for a key
// too long for its width.
TEST_F(SheetImportTest, TheExportsOrderIsTheListsForEveryCharacter)
{
    // The cards get positions 2 to 9 in this order, the header being 1. The last two names differ
    // only past 60 letters, beyond where their keys are cut.
    const QStringList names { QStringLiteral("\U0001F600 face"), QStringLiteral("\uE000 private"),
        QStringLiteral("\uFF21 wide"), QStringLiteral("z"), QStringLiteral("\u00E9t\u00E9"),
        QStringLiteral("Z"), QString(60, QLatin1Char('k')) + QStringLiteral("a"),
        QString(60, QLatin1Char('k')) };
    std::vector<CardRecord> records { headerRecord(81000, 1) };
    for (const QString& name : names)
        records.push_back(test::card(name));
    makeCatalogue(path("cards.lkp"), records);
    CatalogueFile source(path("cards.lkp"));
    ASSERT_TRUE(source.open(OpenMode::ReadOnly));
    const std::optional<std::vector<qint32>> listed = liveCardsInListOrder(source);
    ASSERT_TRUE(listed.has_value());

    // The list's own order: by the title key as the file gives it back, then by position.
    std::vector<std::pair<QString, qint32>> expected;
    // Positions count from 1, so the last of the nine records is at position 9 and the bound is
    // one past it.
    for (qint32 position = 2; position < qint32(records.size()) + 1; ++position) {
        ASSERT_TRUE(source.get(position));
        // The key is taken as stored and not rebuilt from the name, because the cut to its width
        // is part of what decides the order.
        expected.emplace_back(source.record.cardNameKey, position);
    }
    std::stable_sort(
        expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<qint32> order;
    for (const auto& line : expected)
        order.push_back(line.second);
    EXPECT_EQ(*listed, order);
    const auto at
        = [&](qint32 position) { return std::find(order.begin(), order.end(), position) - order.begin(); };
    // Uncut, the shorter name at position 9 would sort before the longer one at 8, being its
    // beginning. Cut alike, the two keys are equal, and position 8 stays first.
    EXPECT_EQ(at(8) + 1, at(9)) << "the long keys are cut alike and keep their positions' order";
    // In UTF-16 the face starts with the unit 0xD83D, below 0xE000. In UTF-8 it starts with the
    // byte 0xF0, above the 0xEE of the other, so comparing plain bytes would turn the two round.
    EXPECT_LT(at(2), at(3)) << "a character past U+FFFF before one from U+E000, as in UTF-16";
}

// Title keys that order apart only past their first 24 bytes, keys alike
// to their ends, a NUL, characters whose UTF-8 and UTF-16 orders differ.
QStringList keysToOrder()
{
    const QString shared = QStringLiteral("PLAYER 12345 ROOKIE 1987"); // 24 bytes
    // Three keys appear twice, to show whether equal keys keep the order they came in. "a" with a
    // NUL after it must sort behind plain "a", and "PLAYER 1234" before "PLAYER 12345", so a key's
    // length counts where one key begins another.
    return { shared + QStringLiteral(" B"), shared, shared + QStringLiteral(" A"), QStringLiteral("z"),
        shared, QStringLiteral("\U0001F600 face"), QStringLiteral("\uE000 private"), QStringLiteral("Z"),
        QString(QChar(0)) + QStringLiteral("a"), QStringLiteral("z"), QString(),
        QStringLiteral("\u00E9t\u00E9"), QStringLiteral("a"), QStringLiteral("a") + QString(QChar(0)),
        shared + QStringLiteral(" A"), QStringLiteral("PLAYER 12345"), QStringLiteral("PLAYER 1234") };
}

// The one-read export holds each line with its key and sorts runs of them,
// spilling every run but the last: whatever the runs' size, the lines come
// out by key (as texts of UTF-16 units), lines of equal keys as they came.
TEST(SheetLinesByKey, PutEveryLineInKeyOrderWithAnySizeOfRun)
{
    const QStringList keys = keysToOrder();
    std::vector<size_t> order(size_t(keys.size()));
    std::iota(order.begin(), order.end(), 0);
    // Sorts the indexes and not the keys, so that the expected lines can name the card that came
    // at each place. The stable sort keeps equal keys in their order of arrival, and QString
    // compares by UTF-16 units.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    QBuffer inOrder;
    inOrder.open(QIODevice::WriteOnly);
    size_t next = 0;
    ASSERT_TRUE(writeSheet(inOrder, defaultLabelSlots(), [&](CardRecord& card) {
        if (next == order.size())
            return false;
        // The card's name holds its place of arrival and not its key, so two lines with equal keys
        // can still be told apart in the output.
        card = test::card(QStringLiteral("Card %1").arg(order[next++]));
        return true;
    }));
    const QByteArray expected = inOrder.data().mid(inOrder.data().indexOf("\r\n") + 2);

    // Runs of one line, of a few, and all in memory.
    for (const qsizetype runBytes : { qsizetype(1), qsizetype(300), SheetLinesByKey::kRunBytes }) {
        SCOPED_TRACE(runBytes);
        SheetLinesByKey lines(runBytes);
        for (qsizetype i = 0; i < keys.size(); ++i) {
            // A named variable, because the view handed over on the next line points into these
            // bytes.
            const QByteArray key = keys[i].toUtf8();
            // The length is given explicitly, since some of the keys hold a NUL and would end
            // early if taken as C strings.
            lines.add(std::string_view(key.constData(), size_t(key.size())),
                test::card(QStringLiteral("Card %1").arg(i)));
            // Asked after each line, as the caller is the one who lets a full run be written out;
            // a false here means that it could not be.
            ASSERT_TRUE(lines.spillFull()) << describeError().toStdString();
        }
        EXPECT_EQ(lines.count(), size_t(keys.size()));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        ASSERT_TRUE(lines.writeTo(out)) << describeError().toStdString();
        EXPECT_EQ(out.data(), expected);
    }
}

// So many runs that each is read back through a small buffer, and a line
// longer than that buffer.
TEST(SheetLinesByKey, ALineLongerThanARunsBufferComesOutWhole)
{
    // With a run size of one byte each line fills a run by itself, so 300 lines make about as many
    // runs to merge.
    SheetLinesByKey lines(1);
    QBuffer inOrder;
    inOrder.open(QIODevice::WriteOnly);
    const auto cardAt = [](int i) {
        CardRecord card = test::card(QStringLiteral("Card %1").arg(i, 3, 10, QLatin1Char('0')));
        // One card in the middle gets a line of over 200,000 bytes, so that the merge has to carry
        // on correctly both before and after it.
        if (i == 150)
            card.notes = QString(200000, QLatin1Char('n'));
        return card;
    };
    // Coming in reverse, the line that must be written first sits in the run made last.
    for (int i = 299; i >= 0; --i) { // the last key first
        // Padded to three digits so that the order of the texts is the order of the numbers;
        // without it "10" would sort before "9".
        const QByteArray key = QByteArray::number(i).rightJustified(3, '0');
        lines.add(std::string_view(key.constData(), size_t(key.size())), cardAt(i));
        ASSERT_TRUE(lines.spillFull()) << describeError().toStdString();
    }
    int next = 0;
    ASSERT_TRUE(writeSheet(inOrder, defaultLabelSlots(), [&](CardRecord& card) {
        if (next == 300)
            return false;
        card = cardAt(next++);
        return true;
    }));
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ASSERT_TRUE(lines.writeTo(out)) << describeError().toStdString();
    EXPECT_EQ(out.data(), inOrder.data().mid(inOrder.data().indexOf("\r\n") + 2));
}

// While it lives, temporary files go to a folder that is a file, where none can be made.
class TemporaryFolderIsAFile
{
public:
    // `m_dir` is declared first and so is made while TMPDIR still has its old value. Were it
    // initialised after the change, its own folder could not be created.
    TemporaryFolderIsAFile()
        : m_had(qEnvironmentVariableIsSet("TMPDIR"))
        , m_was(qgetenv("TMPDIR"))
    {
        const QString file = m_dir.filePath(QStringLiteral("file"));
        // Opening for writing creates the empty file, and the temporary QFile closes it at the end
        // of the statement.
        QFile(file).open(QIODevice::WriteOnly);
        qputenv("TMPDIR", QFile::encodeName(file));
    }
    // Runs before the members are destroyed, so TMPDIR is back in place by the time the folder is
    // removed.
    ~TemporaryFolderIsAFile()
    {
        // An unset variable and an empty one both read as an empty text, so whether it was set is
        // kept separately and an unset one is removed again.
        if (m_had)
            qputenv("TMPDIR", m_was);
        else
            qunsetenv("TMPDIR");
    }
    // A copy would put the environment back a second time, possibly in the middle of another test.
    TemporaryFolderIsAFile(const TemporaryFolderIsAFile&) = delete;
    TemporaryFolderIsAFile& operator=(const TemporaryFolderIsAFile&) = delete;

private:
    QTemporaryDir m_dir;
    bool m_had;
    QByteArray m_was;
};

// Lines that cannot be kept aside, by key or by place, fail naming the
// temporary files' folder and why.
TEST(SheetLines, LinesThatCannotBeKeptAsideFailWithWhy)
{
    // Both need a temporary file at once: a run of one byte is full after a single line, and 100
    // places taken 10 at a time make more than one group, for which `start` already fails.
    const std::pair<const char*, std::function<bool()>> keepers[] = {
        { "by key",
            [] {
                SheetLinesByKey lines(1);
                lines.add("a", test::card(QStringLiteral("Ann")));
                return lines.spillFull();
            } },
        { "by place", [] { return SheetLinesInOrder(100, 10).start(); } },
    };
    for (const auto& [name, keep] : keepers) {
        SCOPED_TRACE(name);
        ErrorState error;
        // Starts as true, so that the check below passes only if the call really reported a
        // failure.
        bool kept = true;
        {
            const TemporaryFolderIsAFile noTemporaryFiles;
            kept = keep();
            // Copied while the block is still open, before the environment is put back and the
            // folder removed.
            error = lastError();
        }
        EXPECT_FALSE(kept);
        EXPECT_NE(error.code, 0);
        EXPECT_TRUE(error.detail.startsWith(QStringLiteral("Can't write a temporary file ")))
            << error.detail.toStdString();
        EXPECT_TRUE(error.detail.contains(QStringLiteral("/file")))
            << "its folder named: " << error.detail.toStdString();
        EXPECT_TRUE(error.detail.contains(QStringLiteral("not a folder"))) << error.detail.toStdString();
    }
}

// The batch export reads the catalogue once and sorts as it goes; it writes
// what the list's order and a read of those positions write: not the header
// record, no deleted card or card without a name, every other in order.
TEST_F(SheetImportTest, TheOneReadExportWritesTheListOrderExport)
{
    std::vector<CardRecord> records { headerRecord(81000, 1) };
    for (const QString& key : keysToOrder()) {
        // The card with the empty key still needs a name, as a card without one is not listed and
        // the empty key would go untested.
        CardRecord r = test::card(key.isEmpty() ? QStringLiteral("blank key") : key);
        r.notes = QStringLiteral("Notes of %1, \"quoted\"\r\nand on").arg(records.size());
        buildKeys(r);
        // Set after `buildKeys`, which would overwrite it. The order then depends on these keys
        // and not on the names.
        r.cardNameKey = key; // as another program may have keyed it
        records.push_back(r);
    }
    // Both cards lie among the others, so that leaving them out must not disturb the order of
    // those around them.
    records[3].deleted = 1;
    records[6].cardName = QStringLiteral("   "); // no name: not listed
    makeCatalogue(path("cards.lkp"), records);

    CatalogueFile source(path("cards.lkp"));
    ASSERT_TRUE(source.open(OpenMode::ReadOnly));
    const std::optional<std::vector<qint32>> listed = liveCardsInListOrder(source);
    ASSERT_TRUE(listed.has_value()) << describeError().toStdString();
    // Seventeen cards and the header make 18 records; without the header, the deleted card and the
    // nameless one, 15 are left.
    EXPECT_EQ(listed->size(), records.size() - 3);
    // This file, written from the list's positions, is the yardstick for the exports by a single
    // read below.
    ASSERT_EQ(exportSheet(source, *listed, path("listed.csv"), slots), SheetExport::Written)
        << describeError().toStdString();
    // All in memory, and in runs of a few lines merged.
    for (const qsizetype runBytes : { SheetLinesByKey::kRunBytes, qsizetype(1000), qsizetype(1) }) {
        SCOPED_TRACE(runBytes);
        ASSERT_EQ(exportLiveCards(source, path("once.csv"), slots, Replacing::anything(), runBytes),
            SheetExport::Written)
            << describeError().toStdString();
        // Each pass replaces the file of the pass before, so the three run sizes are each compared
        // with the same yardstick.
        EXPECT_EQ(bytesOf(path("once.csv")), bytesOf(path("listed.csv")));
        // Nothing but the finished files may be left in the folder, whether or not lines had to be
        // kept in temporary files.
        EXPECT_EQ(entries(), QStringList({ "cards.lkp", "listed.csv", "once.csv" }));
    }
    source.close();
}

TEST_F(SheetImportTest, AOneReadExportThatFailsLeavesTheFileItWasToReplace)
{
    makeCatalogue(path("cards.lkp"), { headerRecord(81000, 1), test::card("Ann") });
    writeFile(path("out.csv"), "old contents");
    CatalogueFile source(path("cards.lkp"));
    ASSERT_TRUE(source.open(OpenMode::ReadOnly));
    EXPECT_EQ(
        exportLiveCards(source, path("out.csv"), slots, Replacing::nothing()), SheetExport::SheetUnwritten)
        << "not told it may replace the file";
    {
        const TemporaryFolderIsAFile noTemporaryFiles;
        // The run size of 1 forces the single card out to a temporary file; at the default size it
        // would fit in memory, and the failure would not happen.
        EXPECT_EQ(exportLiveCards(source, path("out.csv"), slots, Replacing::anything(), 1),
            SheetExport::TemporaryUnwritten);
        EXPECT_TRUE(lastError().detail.startsWith(QStringLiteral("Can't write a temporary file ")))
            << "the file that failed is named, not the CSV file: " << lastError().detail.toStdString();
    }
    source.close();
    EXPECT_EQ(exportLiveCards(source, path("out.csv"), slots), SheetExport::CatalogueUnread) << "closed";
    // Checked once after all three failures, each with its own cause, so none of them may have
    // touched the old file.
    EXPECT_EQ(bytesOf(path("out.csv")), QByteArray("old contents"));
    EXPECT_EQ(entries(), QStringList({ "cards.lkp", "out.csv" }));
}

TEST_F(SheetImportTest, AFailedExportLeavesTheFileItWasToReplace)
{
    makeCatalogue(path("cards.lkp"), { headerRecord(81000, 1), test::card("Ann") });
    writeFile(path("out.csv"), "old contents");
    CatalogueFile source(path("cards.lkp"));
    ASSERT_TRUE(source.open(OpenMode::ReadOnly));
    // Position 2 is Ann's card and can be read, so the export has something to write when it meets
    // the position that does not exist.
    EXPECT_EQ(exportSheet(source, { 2, 99 }, path("out.csv"), slots), SheetExport::CatalogueUnread)
        << "record 99 is not there";
    EXPECT_EQ(bytesOf(path("out.csv")), QByteArray("old contents"));
    // The unfinished export must not leave a partly written file beside the old one.
    EXPECT_EQ(entries(), QStringList({ "cards.lkp", "out.csv" }));
}

} // namespace

// ---- Cells from the stored bytes ----------------------------------------------

// Texts that meet every rule of a cell, as a catalogue may store them (another
// tool may have put any bytes there, over the field's width too).
std::vector<QByteArray> trickyTexts(int width)
{
    // Lengths are given where a text holds a NUL. The broken UTF-8 includes a byte that can start
    // nothing, a character cut off after its first byte, an encoded surrogate and a value past
    // U+10FFFF. The digit texts lie around the limits of a day number: leading zeros, blanks,
    // signs and too many digits all decide whether a date is written or the text itself.
    std::vector<QByteArray> texts {
        "",
        "plain text",
        "   ",
        "  leading blanks",
        "trailing blanks   ",
        "inner  blanks",
        "=SUM(A1)",
        "+1",
        "@cell",
        "\tTab",
        "\rReturn",
        "-5",
        "-5.00",
        "-.5",
        "-",
        "--",
        "-cmd",
        "- 5",
        "'=x",
        "''x",
        "'x",
        "'",
        "say \"hi\"",
        "\"",
        "a,b",
        "a;b",
        "line\nbreak",
        "line\r\nbreak",
        QByteArray("nul\0byte", 8),
        "control\x1a",
        "delete\x7f",
        "M\xc3\xbcller",
        "\xe6\x97\xa5\xe6\x9c\xac",
        "\xf0\x9f\x98\x80 smile",
        "\xc2\xa0no-break blank\xc2\xa0",
        "\xff",
        "ab\xc3",
        "\xc3(",
        "\xed\xa0\x80 surrogate",
        "\xf4\x90\x80\x80 past the last",
        "=\xc3\xa9",
        // Date texts: day numbers, years, other texts, days before 1801.
        "82000",
        "1",
        "0",
        "3",
        "4",
        "100",
        "00082000",
        "082000",
        "1999",
        "12345",
        "123456789",
        "999999999",
        "1234567890",
        " 82000",
        "82000 ",
        "8200a",
        "+82000",
        "-82000",
        "82 000",
        "2001-03-04",
        "\xd9\xa3",
    };
    // At the width: exactly full, over it, a blank or a character of two bytes
    // across the cut, bytes that are not UTF-8 after it.
    const auto repeated = [](int count, const QByteArray& piece) {
        QByteArray text;
        // A negative count is taken as 0, so that `width - 2` still gives a valid text for a very
        // narrow field.
        for (int i = 0; i < std::max(count, 0); ++i)
            text += piece;
        return text;
    };
    texts.push_back(repeated(width, "x"));
    texts.push_back(repeated(width + 5, "y"));
    // The cut leaves a blank as the last character, so what follows has to work on the text after
    // the cut and not before it.
    texts.push_back(repeated(width - 1, "x") + "  z");
    // The é is the last character that fits, but its two bytes lie on either side of the width
    // counted in bytes. A cut by bytes would split it.
    texts.push_back(repeated(width - 1, "x") + "\xc3\xa9z");
    texts.push_back(repeated(width + 1, "\xc3\xa9"));
    texts.push_back(repeated(width, "x") + "\xff\xfe");
    texts.push_back(repeated(width - 2, "x") + "\xff\xfe\xfd");
    // One character too long, and still a number after the cut, so it must stay without a guard.
    texts.push_back("-" + repeated(width, "1"));
    // Each byte a rule looks for, and its neighbours, at every place of two
    // words of eight bytes, where a text is looked at eight bytes at a time.
    for (const char c :
        { ',', ';', '"', '\t', '\x1f', ' ', '!', '+', ':', '<', '#', '\x7f', '\x80', '\xc3' }) {
        // Seventeen places are two words of eight bytes and one byte over, so each byte is also
        // tried in the part that no longer fills a word.
        for (int at = 0; at < 17; ++at) {
            QByteArray text = repeated(17, "k");
            text[at] = c;
            texts.push_back(text);
        }
    }
    return texts;
}

TEST(SheetStoredCells, GiveTheBytesOfTheCellsOfTheCardARead)
{
    for (const int number : sheet::sheetFields()) {
        const FieldDef& def = field(number);
        // Amounts are stored as integers and have no text to try; they are checked after this
        // loop.
        if (def.kind != FieldKind::Text)
            continue;
        for (const QByteArray& bytes : trickyTexts(def.width)) {
            CardRecord card; // as a read of the catalogue gives it
            // The reference way: decode the bytes, cut the text to the field's width, and let
            // `appendCell` write it. The direct way below has to reach the same bytes without
            // building a card.
            textOf(card, def) = fitToWidth(QString::fromUtf8(bytes), def.width);
            // Both start from a text that is already there, so a function that replaced it instead
            // of adding to it would be found out.
            QByteArray expected = "x,";
            sheet::appendCell(expected, card, number);
            QByteArray raw = "x,";
            // Given with its length, so that the bytes after a NUL belong to the text.
            sheet::appendStoredText(raw, number, std::string_view(bytes.constData(), size_t(bytes.size())));
            EXPECT_EQ(raw, expected) << def.name << " holding " << bytes.toHex().constData();
        }
    }
    const FieldDef& price = field(F::BuyPrice);
    // The smallest 64-bit integer has no positive counterpart, so turning the sign round before
    // writing the digits would overflow. Its neighbour, which can be turned round, is tried as
    // well.
    for (const qint64 cents : { qint64(0), qint64(5), qint64(-5), qint64(99), qint64(100), qint64(-100),
             qint64(123450), qint64(-123456), std::numeric_limits<qint64>::max(),
             std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 1 }) {
        CardRecord card;
        card.*std::get<qint64 CardRecord::*>(price.member) = cents;
        QByteArray expected;
        sheet::appendCell(expected, card, F::BuyPrice);
        QByteArray raw;
        sheet::appendStoredAmount(raw, cents);
        EXPECT_EQ(raw, expected) << cents;
    }
}

// Every tricky text in every field of a card, written into the table with raw
// SQL: the export, which reads the table's bytes, gives the file that the
// cards read one by one through the store give, in any order of the list.
TEST_F(SheetImportTest, TheExportOfStoredBytesIsTheExportOfTheCardsRead)
{
    // One set of texts goes into fields of different widths, so the same text may fit in one
    // column and be cut in another.
    const std::vector<QByteArray> texts = trickyTexts(20);
    const std::vector<qint64> amounts { 0, -1, 123450, std::numeric_limits<qint64>::max(),
        std::numeric_limits<qint64>::min() };
    std::vector<CardRecord> records { headerRecord(81000, 1) };
    for (size_t i = 0; i < texts.size(); ++i)
        records.push_back(card(QStringLiteral("card %1").arg(i)));
    makeCatalogue(path("cards.lkp"), records);

    CatalogueFile file(path("cards.lkp"));
    // Opened for writing, since the cards are changed below through this file's own database
    // handle.
    ASSERT_TRUE(file.open());
    QByteArray sql = "UPDATE cards SET ";
    const char* separator = "";
    // The statement names each exported field as a column. Numbered parameters let one bound text
    // serve all the text columns and one bound amount all the decimal ones.
    for (const int number : sheet::sheetFields()) {
        sql += separator + QByteArray(field(number).name)
            + (field(number).kind == FieldKind::Decimal ? " = ?2" : " = ?1");
        separator = ", ";
    }
    sql += " WHERE position = ?3";
    sqlite3_stmt* update = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(file.handle(), sql.constData(), -1, &update, nullptr), SQLITE_OK);
    std::vector<qint32> positions;
    for (size_t i = 0; i < texts.size(); ++i) {
        const qint32 position = qint32(i) + 2;
        // The length is passed so that a NUL does not end the text, and SQLITE_TRANSIENT makes
        // SQLite take its own copy.
        sqlite3_bind_text(update, 1, texts[i].constData(), int(texts[i].size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(update, 2, amounts[i % amounts.size()]);
        sqlite3_bind_int(update, 3, position);
        EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
        // An update that matches no row also ends in SQLITE_DONE, so a wrong position would go
        // unnoticed without this count.
        EXPECT_EQ(sqlite3_changes(file.handle()), 1);
        // A statement has to be reset after a step before new values can be bound to it.
        sqlite3_reset(update);
        positions.insert(positions.begin(), position); // the list's order is not the file's
    }
    // An unfinished statement would keep the database from closing properly, so it is released
    // once the last card is written.
    sqlite3_finalize(update);
    // The last stored card then stands both first and last in the list, and its line must be
    // written at both places.
    positions.push_back(positions.front()); // a card the list shows twice

    // Asks the connection the export uses. The number is compared only with an earlier answer from
    // the same call, so its unit does not matter.
    const auto cacheSize = [&] {
        sqlite3_stmt* size = nullptr;
        sqlite3_prepare_v2(file.handle(), "PRAGMA cache_size", -1, &size, nullptr);
        sqlite3_step(size);
        const qint64 kib = sqlite3_column_int64(size, 0);
        sqlite3_finalize(size);
        return kib;
    };
    const qint64 cacheBefore = cacheSize();
    ASSERT_EQ(exportSheet(file, positions, path("raw.csv"), slots), SheetExport::Written)
        << describeError().toStdString();
    EXPECT_EQ(cacheSize(), cacheBefore) << "the page cache has its size back";

    QBuffer expected;
    ASSERT_TRUE(expected.open(QIODevice::WriteOnly));
    size_t next = 0;
    // The expected file takes each card through `file.get`, which decodes it into `file.record`,
    // while the export under test works from the stored bytes.
    ASSERT_TRUE(writeSheet(expected, slots, [&](CardRecord& read) {
        if (next == positions.size())
            return false;
        EXPECT_TRUE(file.get(positions[next++]));
        read = file.record;
        return true;
    }));
    file.close();
    const QByteArray raw = bytesOf(path("raw.csv"));
    // Shows that the comparison file holds a line for each position, so that the two files cannot
    // agree merely because both stopped early.
    ASSERT_EQ(next, positions.size());
    EXPECT_EQ(raw, expected.data());
}
