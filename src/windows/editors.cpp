/*
 * Runs the two text editors of a card record, notes and statistics, and converts between stored
 * text, whose lines end in CR LF, and editor text, which uses LF alone. Lengths are counted as
 * stored: a line break takes two places and a surrogate pair one. fieldText, storedLength and
 * fitStoredLength must keep to the same count, or a text accepted in the editor would be cut when
 * stored.
 */
#include "windows/editors.h"

#include "runtime/formats.h"
#include "runtime/texts.h"

namespace lark {

namespace {
    constexpr QChar kCr = QLatin1Char('\r');
    constexpr QChar kLf = QLatin1Char('\n');

    // The window holds a pointer to the caller's record, not a copy.
    template <class Window> void runOn(Runtime& runtime, CardRecord& record)
    {
        Window window;
        window.record = &record;
        runtime.runWindow(window);
    }
} // namespace

int TextFieldWindow::limit() const
{
    return field(fieldNumber).width;
}

// Built once, at the first call, so the caption keeps the language installed at that moment.
const TextFieldWindow& CommentWindow::definition()
{
    static const TextFieldWindow window { WindowsText::tr("Sports Card Notes Page"), F::Notes };
    return window;
}

const TextFieldWindow& StatisticsWindow::definition()
{
    static const TextFieldWindow window { WindowsText::tr("Larkspur Stats"), F::Statistics };
    return window;
}

void commentWindow(Runtime& runtime, CardRecord& record)
{
    runOn<CommentWindow>(runtime, record);
}

void statisticsWindow(Runtime& runtime, CardRecord& record)
{
    runOn<StatisticsWindow>(runtime, record);
}

// CR LF and a lone CR each become one LF, and a lone LF stays: "a\r\nb\rc" gives "a\nb\nc".
QString editorText(const QString& fieldText)
{
    QString text;
    text.reserve(fieldText.size());
    for (qsizetype i = 0; i < fieldText.size(); ++i) {
        const QChar c = fieldText.at(i);
        if (c == kCr) {
            text += kLf;
            if (i + 1 < fieldText.size() && fieldText.at(i + 1) == kLf)
                ++i;
        } else {
            text += c;
        }
    }
    return text;
}

QString fieldText(const QString& editorText, int width)
{
    QString text;
    text.reserve(editorText.size() + editorText.count(kLf));
    int room = qMax(0, width);
    for (qsizetype i = 0; i < editorText.size() && room > 0; ++i) {
        const QChar c = editorText.at(i);
        // A break is never split: with width 3, "ab\ncd" has one place left at the LF and ends as
        // "ab".
        if (c == kLf) {
            if (room < 2)
                break;
            text += kCr;
            text += kLf;
            room -= 2;
        } else if (c.isHighSurrogate() && i + 1 < editorText.size()
            && editorText.at(i + 1).isLowSurrogate()) {
            text += c;
            text += editorText.at(++i);
            --room;
        } else {
            text += c;
            --room;
        }
    }
    return clip(text);
}

// "a\nb" counts 4: one for each letter and two for the break.
int storedLength(QStringView editorText)
{
    int length = 0;
    for (qsizetype i = 0; i < editorText.size(); ++i) {
        const QChar c = editorText.at(i);
        if (c == kLf)
            length += 2;
        else {
            ++length;
            if (c.isHighSurrogate() && i + 1 < editorText.size() && editorText.at(i + 1).isLowSurrogate())
                ++i;
        }
    }
    return length;
}

// Cuts before the first character that no longer fits, even if a narrower one follows; a room of
// zero or less gives an empty text.
QString fitStoredLength(const QString& text, int room)
{
    qsizetype end = 0;
    while (end < text.size()) {
        const QChar c = text.at(end);
        qsizetype next = end + 1;
        int weight = 1;
        if (c == kLf)
            weight = 2;
        else if (c.isHighSurrogate() && next < text.size() && text.at(next).isLowSurrogate())
            ++next;
        if (weight > room)
            break;
        room -= weight;
        end = next;
    }
    return text.left(end);
}

QString editorHeading(const CardRecord& record)
{
    return clip(cardNameKeyOf(record));
}

} // namespace lark
