/*
 * Shares one catalogue file object among all callers, built on first use.
 */
#include "catalogue/quenby.h"

namespace lark {

CatalogueFile& quenby()
{
    static CatalogueFile file;
    return file;
}

} // namespace lark
