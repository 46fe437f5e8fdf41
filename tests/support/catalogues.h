#pragma once
// Catalogues for tests: cards with their list keys, and a file made as the
// program makes one.

#include "catalogue/cardrecord.h"

#include <QString>

#include <optional>
#include <vector>

namespace lark {
class CatalogueFile;
}

namespace lark::test {

// A card with a name, a brand and a category, its list keys built.
CardRecord card(const QString& name, const QString& brand = {}, const QString& category = {});

// Writes a catalogue at `path` holding the header record, then `cards` in
// order, keyed and closed; returns `path`.
QString makeCatalogue(const QString& path, const std::vector<CardRecord>& cards);
// The same with `header` as its header record (a catalogue made from a CSV file
// whose first line holds column names, say).
QString makeCatalogue(const QString& path, const std::vector<CardRecord>& cards, const CardRecord& header);

// Damages the catalogue at `path` (closed) as a bad disk sector would: a page
// of its card table in the middle of the file is overwritten with junk, so a
// scan in record order reads the records before it and then fails with
// "database disk image is malformed". The table must span three pages or more
// (some 300 cards). Returns how many records (the header record included) a
// scan still reads before the damaged page; 0 when the file could not be damaged.
int damageCardsMidway(const QString& path);

// The positions a view of the open `file` reads, along `key` or in record
// order, checking that it opens and ends as a view ends.
std::vector<qint32> viewPositions(CatalogueFile& file, std::optional<Key> key);

// Runs `sql` on the closed catalogue at `path` as another SQLite tool would;
// false, with SQLite's message in the test's output, when it fails.
bool runSql(const QString& path, const char* sql);

} // namespace lark::test
