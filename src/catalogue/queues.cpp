#include "catalogue/queues.h"

#include "runtime/formats.h"

namespace lark {

int compareText(const QString& a, const QString& b)
{
    const QStringView left = clippedView(a);
    const QStringView right = clippedView(b);
    auto l = left.begin();
    auto r = right.begin();
    while (l != left.end() && r != right.end()) {
        if (*l != *r) {
            // A surrogate (a character beyond U+FFFF) sorts after every other
            // UTF-16 unit in code point order.
            const bool ls = l->isSurrogate(), rs = r->isSurrogate();
            if (ls != rs)
                return ls ? 1 : -1;
            return l->unicode() < r->unicode() ? -1 : 1;
        }
        ++l;
        ++r;
    }
    if (l == left.end())
        return r == right.end() ? 0 : -1;
    return 1;
}

} // namespace lark
