// The program's classic "Label|*.pat" filters as Qt dialogs take them.

#include "runtime/filefilter.h"

#include <gtest/gtest.h>

using namespace lark;

namespace {

// One case: a classic filter string with the Qt name filters and the default suffix it must give.
struct FilterRow
{
    const char* name;
    const char* filter;
    QStringList qt;
    const char* suffix;
};

// GoogleTest finds this by argument lookup and prints the case's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const FilterRow& row, std::ostream* os)
{
    *os << row.name;
}

class FileFilterTest : public ::testing::TestWithParam<FilterRow>
{
};

TEST_P(FileFilterTest, ConvertsToQtFilters)
{
    const FilterRow& row = GetParam();
    EXPECT_EQ(qtNameFilters(row.filter), row.qt);
    EXPECT_EQ(defaultSuffix(row.filter), row.suffix);
}

// A pattern is followed by its lower and upper case forms, without repeats: *.Wmf gives three,
// *.jpg two. The suffix comes from the first pair alone and is empty if that pair is *.* or has
// several patterns.
INSTANTIATE_TEST_SUITE_P(Filters, FileFilterTest,
    ::testing::Values(FilterRow { "pictures", "Gif|*.GIF|JPEG|*.jpg|ALL|*.*",
                          { "Gif (*.GIF *.gif)", "JPEG (*.jpg *.JPG)", "ALL (*)" }, "GIF" },
        FilterRow { "catalogue", "Larkspur|*.lkp", { "Larkspur (*.lkp *.LKP)" }, "lkp" },
        FilterRow { "mixed case pattern", "Metafile|*.Wmf", { "Metafile (*.Wmf *.wmf *.WMF)" }, "Wmf" },
        FilterRow {
            "several patterns in a pair", "JPEG|*.jpg;*.jpeg", { "JPEG (*.jpg *.JPG *.jpeg *.JPEG)" }, "" },
        FilterRow { "all files first: no extension added", "ALL|*.*|CSV|*.csv",
            { "ALL (*)", "CSV (*.csv *.CSV)" }, "" },
        FilterRow { "a label without its pattern", "Text|*.txt|*.csv",
            { "Text (*.txt *.TXT)", "*.csv (*.csv *.CSV)" }, "txt" },
        FilterRow { "empty pairs are skipped", "|*.csv||", { "*.csv *.CSV (*.csv *.CSV)" }, "csv" },
        FilterRow { "blanks around the parts", " CSV | *.csv ", { "CSV (*.csv *.CSV)" }, "csv" },
        FilterRow { "empty filter", "", {}, "" }),
    [](const ::testing::TestParamInfo<FilterRow>& info) {
        // GoogleTest accepts only letters, digits and underscores in a parameter name. The cast
        // matters because isalnum is undefined for negative char values.
        std::string name = info.param.name;
        for (char& c : name)
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

} // namespace

namespace {

// A filter built from its pairs reads as one written by hand; a label that
// holds the separator (a translation, say) cannot split the filter.
TEST(FileFilterPairs, JoinLabelsAndPatterns)
{
    EXPECT_EQ(fileFilter({ { QStringLiteral("Larkspur"), "*.lkp" }, { QStringLiteral("ALL"), "*.*" } }),
        "Larkspur|*.lkp|ALL|*.*");
    // Left as it is, the bar would make PDF a label with Files as its pattern. It becomes a slash,
    // and the pair survives the conversion to a Qt filter.
    const QString filter = fileFilter({ { QStringLiteral("PDF|Files"), "*.pdf" } });
    EXPECT_EQ(filter, "PDF/Files|*.pdf");
    EXPECT_EQ(qtNameFilters(filter), QStringList({ "PDF/Files (*.pdf *.PDF)" }));
    EXPECT_EQ(defaultSuffix(filter), "pdf");
}

} // namespace
