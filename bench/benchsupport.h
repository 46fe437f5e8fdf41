#pragma once
// What the benchmark programs share: the "name: value unit" line, the median,
// and a catalogue of generated cards.

#include "catalogue/cataloguefile.h"

#include <QString>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

namespace lark::bench {

inline void print(const char* name, double value, const char* unit)
{
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using CardMaker = std::function<CardRecord(std::mt19937& random, int i)>;

// A new catalogue at `path`: its header record, then `count` cards from
// `card` (seeded the same every run), appended in bulk and keyed once.
inline bool makeCatalogue(const QString& path, int count, const CardMaker& card)
{
    CatalogueFile file(path);
    if (!file.create() || !file.open() || !file.stream())
        return false;
    file.record = headerRecord(82000, 1);
    if (!file.append())
        return false;
    std::mt19937 random(42);
    for (int i = 0; i < count; ++i) {
        file.record = card(random, i);
        if (!file.append())
            return false;
    }
    return file.flush() && file.rebuildKeys();
}

} // namespace lark::bench
