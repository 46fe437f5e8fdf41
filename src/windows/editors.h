#pragma once
// The notes and statistics windows: the two long texts of a card, its notes
// (1,500 characters) and its player statistics (2,000), each edited in a window
// of its own. Both edit the card record the main window has loaded, in place,
// and have no cancel: whatever the text box holds when the window closes is the
// field's new content, and the main window saves the card afterwards.
//
//     commentWindow(runtime(), record);   // "Notes About Card"
//     saveRecord();                        // the caller's business
//
// The field stores a line break as carriage return plus line feed, and the
// limit counts both: the text box refuses whatever would not fit.

#include "catalogue/cardrecord.h"
#include "runtime/runtime.h"

#include <QString>
#include <QStringView>

namespace lark {

// What the two windows share: their title and the field they edit.
struct TextFieldWindow
{
    QString title;
    int fieldNumber = 0; // F::Notes or F::Statistics

    int limit() const; // the field's width in characters
};

struct CommentWindow
{
    static constexpr std::string_view windowName = "COMMENTWINDOW";
    CardRecord* record = nullptr; // the card shown in the main window, edited in place
    static const TextFieldWindow& definition(); // "Sports Card Notes Page", the notes
};

struct StatisticsWindow
{
    static constexpr std::string_view windowName = "SONGSWINDOW";
    CardRecord* record = nullptr;
    static const TextFieldWindow& definition(); // "Larkspur Stats", the statistics
};

// Open the window on `record` and return when it has closed.
void commentWindow(Runtime& runtime, CardRecord& record);
void statisticsWindow(Runtime& runtime, CardRecord& record);

// ---- The text as the field holds it and as the text box shows it ----------

// The field's text as the text box shows it: CR LF, and a lone CR or LF, as "\n".
QString editorText(const QString& fieldText);
// The text box's text as the field stores it: each "\n" as CR LF, cut to `width`
// characters without splitting a character or a CR LF pair, trailing blanks dropped.
QString fieldText(const QString& editorText, int width);
// The characters `editorText` takes in the field: code points, "\n" counting two.
int storedLength(QStringView editorText);
// The longest start of `text` whose stored length is at most `room` (none when
// `room` is 0 or less), never ending inside a surrogate pair.
QString fitStoredLength(const QString& text, int room);

// The line at the top of the window: the card's list text, name and brand.
QString editorHeading(const CardRecord& record);

} // namespace lark
