#pragma once
// Registers the Qt procedures of the splash, the About box, the two notices,
// the notes and statistics editors, the picture viewer and the help window.

namespace lark {

class Runtime;

// The procedures run their dialogs modally, centred on the screen, with the
// dialogs' timers and web pages going through `runtime`, which must outlive them.
void registerStandardWindows(Runtime& runtime);

} // namespace lark
