/*
 * Checks the card record and the functions that work on it: the field table, the fixed-width text
 * image, the derived keys, the header record and the cutting of texts. Each test fills a fresh
 * CardRecord and compares results in memory, with no catalogue file. The key cases come from a
 * table that feeds one parameterized test.
 */
#include "catalogue/cardrecord.h"

#include <gtest/gtest.h>

using namespace lark;

namespace {

TEST(CardRecord, DeclaresThirtyThreeFieldsOfWhichThirtyOneHoldValues)
{
    EXPECT_EQ(kFields.size(), 33u);
    EXPECT_EQ(storedFields().size(), 31u);
    for (int n = 1; n <= kFieldCount; ++n)
        EXPECT_EQ(field(n).number, n);
    EXPECT_EQ(field(F::Statistics).width, 2000);
    EXPECT_EQ(field(F::Notes).width, 1500);
}

TEST(CardRecord, TheRecordImageIsTheWholeRecordAtFullWidth)
{
    CardRecord r;
    r.cardName = QStringLiteral("Rookie");
    r.statistics = QStringLiteral("last");
    const QString image = recordImage(r);
    // Blanks pad each value to its field's width. Statistics comes last and is 2000 wide, so
    // "last" is followed by 2000 - 4 = 1996 of them.
    EXPECT_EQ(image.size(), 4854);
    EXPECT_TRUE(image.startsWith(QStringLiteral("Rookie ")));
    EXPECT_TRUE(image.endsWith(QStringLiteral("last") + QString(1996, QLatin1Char(' '))));
}

struct KeyCase
{
    const char* name;
    QString cardName;
    QString brand;
    QString cardNameKey;
    QString brandKey;
};

class DerivedKeys : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(DerivedKeys, AreBuiltFromNameAndBrand)
{
    CardRecord r;
    r.cardName = GetParam().cardName;
    r.brand = GetParam().brand;
    buildKeys(r);
    EXPECT_EQ(r.cardNameKey, GetParam().cardNameKey);
    EXPECT_EQ(r.brandKey, GetParam().brandKey);
}

// A blank brand leaves "()" in the name key but makes the brand key empty. In the long case the
// name key stops at 50 characters, before " (B)" is reached, and the brand key at 80, where "B ("
// and 77 letters leave no room for the closing parenthesis.
INSTANTIATE_TEST_SUITE_P(CardRecord, DerivedKeys,
    ::testing::Values(KeyCase { "NameAndBrand", QStringLiteral("Rookie 1987"), QStringLiteral("Acme"),
                          QStringLiteral("Rookie 1987 (Acme)"), QStringLiteral("Acme (Rookie 1987)") },
        KeyCase { "BlankBrand", QStringLiteral("Rookie"), QString(), QStringLiteral("Rookie ()"), QString() },
        KeyCase { "LongNameIsCut", QString(100, QLatin1Char('n')), QStringLiteral("B"),
            QString(50, QLatin1Char('n')), QStringLiteral("B (") + QString(77, QLatin1Char('n')) },
        KeyCase { "TrailingBlanksAreClipped", QStringLiteral("Card  "), QStringLiteral("Brand "),
            QStringLiteral("Card (Brand)"), QStringLiteral("Brand (Card)") }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CardRecord, HeaderIsBlankButForItsStamps)
{
    const CardRecord header = headerRecord(80000, 1);
    CardRecord expected;
    expected.createdDate = expected.changedDate = 80000;
    expected.createdTime = expected.changedTime = 1;
    EXPECT_EQ(header, expected);
}

TEST(CardRecord, NormalizeCutsEveryTextToItsWidth)
{
    CardRecord r;
    r.position = QString(80, QLatin1Char('p'));
    r.cardName = QStringLiteral("Name   ");
    normalize(r);
    EXPECT_EQ(r.position.size(), 50);
    EXPECT_EQ(r.cardName, QStringLiteral("Name"));
}

} // namespace
