#pragma once
// Catalogues for tests: cards with their list keys, and a file made as the
// program makes one.

#include "catalogue/cardrecord.h"

#include <QString>

#include <vector>

namespace lark::test {

// A card with a name, a brand and a category, its list keys built.
CardRecord card(const QString& name, const QString& brand = {}, const QString& category = {});

// Writes a catalogue at `path` holding the header record, then `cards` in
// order, keyed and closed; returns `path`.
QString makeCatalogue(const QString& path, const std::vector<CardRecord>& cards);
// The same with `header` as its header record (a catalogue made from a CSV file
// whose first line holds column names, say).
QString makeCatalogue(const QString& path, const std::vector<CardRecord>& cards, const CardRecord& header);

} // namespace lark::test
