#pragma once
// Registers the Qt procedure of the conversions' progress window.

namespace lark {

class QtRuntime;

// The window runs modally, centred on the screen, its ticks on `runtime`'s
// timers; `runtime` must outlive it.
void registerCsvWindows(QtRuntime& runtime);

} // namespace lark
