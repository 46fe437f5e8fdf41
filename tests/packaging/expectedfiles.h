#pragma once
// The files an install holds, relative to its prefix: the program, the
// launcher, the file type, the icons, the AppStream entry and the documents
// with the manual. Nothing else.

#include <QStringList>

namespace lark::test {

QStringList expectedInstalledFiles(); // sorted

} // namespace lark::test
