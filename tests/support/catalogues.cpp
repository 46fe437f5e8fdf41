#include "support/catalogues.h"

#include "catalogue/cataloguefile.h"
#include "runtime/errorstate.h"

#include <gtest/gtest.h>

namespace lark::test {

CardRecord card(const QString& name, const QString& brand, const QString& category)
{
    CardRecord r;
    r.cardName = name;
    r.brand = brand;
    r.category = category;
    buildKeys(r);
    return r;
}

QString makeCatalogue(const QString& path, const std::vector<CardRecord>& cards)
{
    return makeCatalogue(path, cards, headerRecord(80000, 1));
}

QString makeCatalogue(const QString& path, const std::vector<CardRecord>& cards, const CardRecord& header)
{
    CatalogueFile file(path);
    EXPECT_TRUE(file.create()) << describeError().toStdString();
    EXPECT_TRUE(file.open()) << describeError().toStdString();
    file.record = header;
    EXPECT_TRUE(file.add());
    EXPECT_TRUE(file.stream());
    for (const CardRecord& c : cards) {
        file.record = c;
        EXPECT_TRUE(file.append()) << describeError().toStdString();
    }
    EXPECT_TRUE(file.flush());
    EXPECT_TRUE(file.rebuildKeys()) << describeError().toStdString();
    file.close();
    return path;
}

} // namespace lark::test
