#pragma once
// GETFINDSTRING, the prompt "Find Matching Entries": "&Find what:" with an
// entry for the text to find (twenty characters visible, thirty held), the box
// "&Ignore Upper/Lower Case", "&OK" and "&Cancel". OK keeps what was typed;
// Cancel blanks the text. Both values are the main window's FINDSTRING and
// IGNORECASE, so the prompt shows the last find again.

#include <QString>

#include <string_view>

namespace lark {

class Runtime;

struct FindPrompt
{
    static constexpr std::string_view windowName = "GETFINDSTRING";
    static constexpr int kWidth = 30; // characters FINDSTRING holds
    static constexpr int kVisible = 20; // characters the entry shows

    QString findString;
    bool ignoreCase = false;

    static QString title(); // "Find Matching Entries"
    static QString promptText(); // "&Find what:"
    static QString ignoreCaseText(); // "&Ignore Upper/Lower Case"
    static QString okText(); // "&OK"
    static QString cancelText(); // "&Cancel"

    // Whether `text` fits FINDSTRING (its width in characters, not UTF-16 units).
    static bool fits(const QString& text);
};

// Runs the prompt on `findString` and `ignoreCase`. OK keeps the text typed (cut
// to thirty characters); Cancel, or closing the window, blanks it. The box's
// state is kept either way, as it was ticked.
void getFindString(Runtime& runtime, QString& findString, bool& ignoreCase);

} // namespace lark
