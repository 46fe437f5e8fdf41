#pragma once
// A test program whose windows open on offscreen screens of its own making:
// Qt's offscreen platform reads the screens (their sizes, places and pixel
// densities) from a JSON file, written here before the application starts.

#include <QByteArray>

namespace lark::test {

// The program's main: writes `screens` (the offscreen platform's JSON) to a
// temporary file, starts the application on those screens with the tests'
// font (Noto Sans 9, which the set-up installs, whatever the machine's default
// is) and runs every test. 2 when the file could not be written.
int runTestsOnScreens(int argc, char** argv, const QByteArray& screens);

} // namespace lark::test
