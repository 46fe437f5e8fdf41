#pragma once
// The main window on the screen: the Qt window with its logic, on the program's
// runtime, catalogue file object, settings file and label slots.

#include <QString>

namespace lark {

// Runs the main window until it closes. `catalogue`: a catalogue named on the
// command line, already made absolute; empty: the settings file names it.
void runMainWindow(const QString& catalogue = {});

} // namespace lark
