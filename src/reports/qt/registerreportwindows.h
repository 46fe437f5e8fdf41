#pragma once
// Registers the Qt procedures of the report run's windows: the progress window,
// "Choose Pages to Print" and the print dialog. (The preview registers its own.)

namespace lark {
class Runtime;
}

namespace lark::report {

void registerReportWindows(Runtime& runtime);

} // namespace lark::report
