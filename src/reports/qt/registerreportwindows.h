#pragma once
// Registers the Qt procedures of the report run's windows: the progress window,
// "Choose Pages to Print", the print dialog and the custom report's options
// window. (The preview registers its own.)

namespace lark {
class Runtime;
}

namespace lark::report {

void registerReportWindows(Runtime& runtime);

} // namespace lark::report
