#pragma once
// What every record the program reads must be, whatever the input: each text
// within its field's width and without trailing blanks, money within range.
// The fuzz programs stop at the first record that is not.

#include "catalogue/cardrecord.h"
#include "runtime/formats.h"

#include <cstdio>
#include <cstdlib>

namespace lark::fuzz {

inline void requireFitsLayout(const CardRecord& record, const char* where)
{
    for (const FieldDef* def : storedFields()) {
        if (def->kind != FieldKind::Text)
            continue;
        const QString& text = textOf(record, *def);
        if (codePointCount(text) > def->width || text.endsWith(QLatin1Char(' '))) {
            std::fprintf(stderr, "%s: field %s does not fit its width %d\n", where, def->name, def->width);
            std::abort();
        }
    }
    if (record.value > kMoneyMax || record.value < -kMoneyMax || record.buyPrice > kMoneyMax
        || record.buyPrice < -kMoneyMax) {
        std::fprintf(stderr, "%s: money out of range\n", where);
        std::abort();
    }
}

} // namespace lark::fuzz
