#pragma once
// The catalogue file object that the main window, its reloads and the reports
// it runs share ("Quenby" is its label in messages). Its name variable holds the
// current catalogue's full path.

#include "catalogue/cataloguefile.h"

namespace lark {

CatalogueFile& sharedCatalogue();

} // namespace lark
