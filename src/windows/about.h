#pragma once
// The program's About box. Its web-address button opens the maker's home page
// in the browser and leaves the box open; "OK" closes it.

#include "runtime/runtime.h"
#include "runtime/weblinks.h"

#include <QString>

namespace lark {

struct AboutWindow
{
    static constexpr std::string_view windowName = "ABOUTWINDOW";
    QString makerPage; // the address the web button shows and opens
};

// Shows the About box for these addresses and returns when it has closed.
void aboutWindow(Runtime& runtime, const WebLinks& links);

// The web button's action: the maker's page in the browser, without waiting.
void openMakerPage(Runtime& runtime, const AboutWindow& about);

QString aboutTitle(); // "About Larkspur"
QString aboutHeading(); // "Larkspur v5.1": the release of the project's version
QString aboutWrittenBy(); // "Written by:"
QString aboutMakerName(); // "Fennick"

} // namespace lark
