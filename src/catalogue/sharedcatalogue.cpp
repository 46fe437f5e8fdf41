/*
 * Holds one catalogue file object that callers in the program share.
 */
#include "catalogue/sharedcatalogue.h"

namespace lark {

CatalogueFile& sharedCatalogue()
{
    static CatalogueFile file;
    return file;
}

} // namespace lark
