// What the PDF of a report or label sheet holds for the texts that are hard to
// print: amounts of many digits and their totals, a tab in a label line, card
// names in Japanese, Arabic and other scripts, emoji, and the page ranges the
// batch form reads. Each row makes a catalogue, runs the batch form
// (`larkspur --report NAME --pdf FILE [--pages P]`) and reads the PDF back with
// poppler's pdftotext, as text and by the positions of its words: every text
// whole, where it belongs, and no word drawn over another.

#include "reports/batch.h"
#include "support/catalogues.h"

#include <QFile>
#include <QFontDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

using namespace lark;
using namespace lark::report;

namespace {

constexpr double kPointsPerInch = 72.0;

// A word as pdftotext -bbox gives it, in points from the sheet's top left corner.
struct Word
{
    QString text;
    double left, top, right, bottom;
    int page;
};

// The letters as a reader sees them: pdftotext gives Arabic in its presentation
// forms and some ideographs as their radicals (NFKC folds both back), and marks
// right-to-left runs with direction controls.
QString readable(const QString& text)
{
    QString folded = text.normalized(QString::NormalizationForm_KC);
    static const QRegularExpression controls(
        QStringLiteral("[\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}]"));
    return folded.remove(controls);
}

QString run(const QString& tool, const QStringList& arguments)
{
    const QString program = QStandardPaths::findExecutable(tool);
    EXPECT_FALSE(program.isEmpty()) << tool.toStdString() << " (poppler-utils) is part of the set-up";
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    return QString::fromUtf8(process.readAllStandardOutput());
}

QString pdfText(const QString& pdf)
{
    return readable(run(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") }));
}

std::vector<Word> pdfWords(const QString& pdf)
{
    const QString xhtml
        = run(QStringLiteral("pdftotext"), { QStringLiteral("-bbox"), pdf, QStringLiteral("-") });
    static const QRegularExpression tag(QStringLiteral(
        R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    int page = 0;
    for (auto it = tag.globalMatch(xhtml); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            ++page;
            continue;
        }
        QString text = m.captured(5);
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        words.push_back({ readable(text), m.captured(1).toDouble(), m.captured(2).toDouble(),
            m.captured(3).toDouble(), m.captured(4).toDouble(), page });
    }
    return words;
}

std::string describe(const Word& w)
{
    return QStringLiteral("\"%1\" on page %2 at %3..%4 in across, %5..%6 in down")
        .arg(w.text)
        .arg(w.page)
        .arg(w.left / kPointsPerInch, 0, 'f', 3)
        .arg(w.right / kPointsPerInch, 0, 'f', 3)
        .arg(w.top / kPointsPerInch, 0, 'f', 3)
        .arg(w.bottom / kPointsPerInch, 0, 'f', 3)
        .toStdString();
}

// Where a word must lie on the sheet, in inches across.
struct Place
{
    const char* word;
    double fromInch;
    double toInch;
};

struct Row
{
    const char* name;
    std::function<std::vector<CardRecord>()> cards;
    const char* report;
    const char* pages = "";
    QStringList holds = {}; // texts the PDF holds whole (as often as named)
    QStringList lacks = {}; // texts it must not hold
    std::vector<Place> places = {};
    QStringList sameLine = {}; // words that stand on one baseline
    QFontDatabase::WritingSystem script = QFontDatabase::Any; // a font must have its letters
    const char* fontPackage = "";
    int status = 0;
    const char* fields = ""; // the custom report's --fields
};

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.name;
}

CardRecord valued(const QString& name, qint64 value, qint64 buyPrice)
{
    CardRecord r = test::card(name, QStringLiteral("Acme"));
    r.value = value;
    r.buyPrice = buyPrice;
    return r;
}

constexpr qint64 k13Digits = 1234567890123; // $12,345,678,901.23

const Row kRows[] = {
    { "ThirteenDigitAmountsAndTheirTotalsOnTheValueReport",
        [] {
            return std::vector<CardRecord> { valued(QStringLiteral("Ace"), k13Digits, k13Digits),
                valued(QStringLiteral("Bob"), k13Digits, 100) };
        },
        "justvaluereport", "",
        { "$12,345,678,901.23", "$12,345,678,901.23", "$12,345,678,901.23", "$1.00", "$24,691,357,802.46",
            "$12,345,678,902.23" },
        {},
        // The detail area is 1 to 7 in across; the totals stand right of their texts,
        // which end at 5.438 in.
        { { "$12,345,678,901.23", 1.0, 7.0 }, { "$24,691,357,802.46", 5.44, 7.0 },
            { "$12,345,678,902.23", 5.44, 7.0 } } },
    { "TheLargestAmountPrintsWhole",
        [] { return std::vector<CardRecord> { valued(QStringLiteral("Ace"), LLONG_MAX, LLONG_MIN + 1) }; },
        "justvaluereport", "", { "$92,233,720,368,547,758.07", "-$92,233,720,368,547,758.07" }, {},
        { { "$92,233,720,368,547,758.07", 1.0, 7.0 }, { "-$92,233,720,368,547,758.07", 1.0, 7.0 } } },
    { "AThirteenDigitAmountOnTheCustomReport",
        [] { return std::vector<CardRecord> { valued(QStringLiteral("Ace"), k13Digits, 0) }; },
        "customreport", "", { "Ace", "$12,345,678,901.23" }, {}, { { "$12,345,678,901.23", 1.0, 7.0 } }, {},
        QFontDatabase::Any, "", 0, "TITLE,VALUE" },
    { "ATabInALabelLineStaysInItsLabel",
        [] {
            return std::vector<CardRecord> { test::card(QStringLiteral("Ace\t\t\there")),
                test::card(QStringLiteral("Bob")), test::card(QStringLiteral("Cy")) };
        },
        // The first address label spans 0.150 to 2.952 in, the second starts there.
        "avery5160", "", { "Ace here", "Bob", "Cy" }, {},
        { { "here", 0.15, 2.952 }, { "Bob", 2.952, 5.754 } }, { "Ace", "here", "Bob" } },
    { "AJapaneseCardName",
        [] {
            return std::vector<CardRecord> { test::card(
                QStringLiteral("鈴木一朗 イチロー"), QStringLiteral("オリックス")) };
        },
        "justtitlereport", "", { "鈴木一朗 イチロー", "オリックス" }, {}, { { "イチロー", 1.0, 4.3 } }, {},
        QFontDatabase::Japanese, "fonts-noto-cjk" },
    { "AJapaneseCardNameOnALabel",
        [] {
            return std::vector<CardRecord> { test::card(
                QStringLiteral("鈴木一朗"), {}, QStringLiteral("野球")) };
        },
        "avery5160", "", { "鈴木一朗", "野球" }, {}, { { "鈴木一朗", 0.15, 2.952 } }, {},
        QFontDatabase::Japanese, "fonts-noto-cjk" },
    { "AnArabicCardName",
        [] {
            return std::vector<CardRecord> { test::card(
                QStringLiteral("محمد صلاح"), QStringLiteral("Acme")) };
        },
        "justtitlereport", "", { "محمد صلاح", "Acme" }, {}, {}, {}, QFontDatabase::Arabic,
        "fonts-noto-core" },
    { "KoreanChineseGreekAndCyrillicNames",
        [] {
            return std::vector<CardRecord> { test::card(QStringLiteral("손흥민")),
                test::card(QStringLiteral("王貞治")), test::card(QStringLiteral("Κώστας")),
                test::card(QStringLiteral("Овечкин")) };
        },
        "justtitlereport", "", { "Κώστας", "Овечкин", "王貞治", "손흥민" }, {}, {}, {}, QFontDatabase::Korean,
        "fonts-noto-cjk" },
    { "EmojiNeitherShiftNorOverlapTheLine",
        [] {
            return std::vector<CardRecord> { test::card(
                                                 QStringLiteral("Ace ⚾😀 Rookie"), QStringLiteral("Acme")),
                test::card(QStringLiteral("Bob"), QStringLiteral("Acme")) };
        },
        "justtitlereport", "", { "Ace", "Rookie", "Bob" }, {}, { { "Rookie", 1.0, 4.3 } },
        { "Ace", "Rookie", "Acme" } },
    { "ARangeFromThePageToTheEnd",
        [] {
            std::vector<CardRecord> cards;
            for (int i = 1; i <= 40; ++i)
                cards.push_back(test::card(QStringLiteral("Card %1").arg(i, 2, 10, QLatin1Char('0'))));
            return cards;
        },
        "justtitlereport", "2-0", { "Card 34", "Card 40", "Page # 2" }, { "Card 33" } },
    { "ANegativePageIsRefused", [] { return std::vector<CardRecord> { test::card(QStringLiteral("Ace")) }; },
        "justtitlereport", "-3", {}, {}, {}, {}, QFontDatabase::Any, "", kBatchUsage },
    { "APageRangeWithAWordIsRefused",
        [] { return std::vector<CardRecord> { test::card(QStringLiteral("Ace")) }; }, "justtitlereport",
        "3-x", {}, {}, {}, {}, QFontDatabase::Any, "", kBatchUsage },
    { "PageZeroAloneIsRefused", [] { return std::vector<CardRecord> { test::card(QStringLiteral("Ace")) }; },
        "justtitlereport", "0", {}, {}, {}, {}, QFontDatabase::Any, "", kBatchUsage },
};

class PrintedText : public ::testing::TestWithParam<Row>
{
protected:
    QTemporaryDir dir;
};

TEST_P(PrintedText, ThePdfHoldsItWholeAndInPlace)
{
    const Row& row = GetParam();
    if (row.script != QFontDatabase::Any && QFontDatabase::families(row.script).isEmpty())
        GTEST_SKIP() << "no installed font has these letters; the set-up installs " << row.fontPackage;

    ASSERT_TRUE(dir.isValid());
    const QString catalogue = test::makeCatalogue(dir.filePath(QStringLiteral("cards.lkp")), row.cards());
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    QString out;
    QString err;
    QTextStream o(&out);
    QTextStream e(&err);
    ReportBatchOptions options { QString::fromLatin1(row.report), pdf, QString::fromLatin1(row.pages),
        catalogue, {} };
    options.fields = QString::fromLatin1(row.fields);
    const int status = runReportBatch(options, o, e);
    e.flush();
    ASSERT_EQ(status, row.status) << err.toStdString();
    if (row.status != 0) {
        EXPECT_TRUE(err.contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(row.pages))))
            << err.toStdString();
        EXPECT_FALSE(QFile::exists(pdf));
        return;
    }
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();

    // As text: each whole, as often as the row names it.
    const QString text = pdfText(pdf);
    const QString flat
        = QString(text).replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" "));
    for (const QString& expected : row.holds) {
        EXPECT_GE(flat.count(expected), row.holds.count(expected))
            << "\"" << expected.toStdString() << "\" whole in:\n"
            << text.toStdString();
    }
    for (const QString& absent : row.lacks)
        EXPECT_FALSE(flat.contains(absent)) << absent.toStdString() << " in:\n" << text.toStdString();

    // By position: no word over another; each where it belongs.
    const std::vector<Word> words = pdfWords(pdf);
    ASSERT_FALSE(words.empty());
    constexpr double kTolerance = 0.5; // points: glyphs of one word may touch
    for (size_t i = 0; i < words.size(); ++i) {
        for (size_t j = i + 1; j < words.size(); ++j) {
            const Word& a = words[i];
            const Word& b = words[j];
            const double across = std::min(a.right, b.right) - std::max(a.left, b.left);
            const double down = std::min(a.bottom, b.bottom) - std::max(a.top, b.top);
            EXPECT_FALSE(a.page == b.page && across > kTolerance && down > kTolerance)
                << describe(a) << " overlaps " << describe(b);
        }
    }
    const auto find = [&](const QString& word) -> std::optional<Word> {
        for (const Word& w : words) {
            if (w.text == word)
                return w;
        }
        return std::nullopt;
    };
    for (const Place& place : row.places) {
        for (const Word& w : words) {
            if (w.text != QString::fromUtf8(place.word))
                continue;
            EXPECT_GE(w.left, place.fromInch * kPointsPerInch - kTolerance) << describe(w);
            EXPECT_LE(w.right, place.toInch * kPointsPerInch + kTolerance) << describe(w);
        }
        EXPECT_TRUE(find(QString::fromUtf8(place.word))) << place.word << " is printed as a word of its own";
    }
    std::optional<Word> first;
    for (const QString& word : row.sameLine) {
        const std::optional<Word> w = find(word);
        ASSERT_TRUE(w) << word.toStdString();
        if (!first)
            first = w;
        EXPECT_NEAR(w->bottom, first->bottom, kTolerance) << describe(*w) << " and " << describe(*first);
    }
}

INSTANTIATE_TEST_SUITE_P(Reports, PrintedText, ::testing::ValuesIn(kRows),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
