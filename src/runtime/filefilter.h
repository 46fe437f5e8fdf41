#pragma once
// File dialog filters. The program writes a filter as label and pattern pairs
// separated by vertical bars, "Gif|*.GIF|JPEG|*.jpg|ALL|*.*"; Qt's dialogs take
// one "Label (patterns)" entry per pair.
//
// Linux file names are case-sensitive and most pictures there end in lower case,
// so each pattern with letters is offered in both cases ("*.GIF" also matches
// "card.gif"), and "*.*" means every file as it does elsewhere, dotless names too.

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace lark {

// One pair of a filter: the label a user reads, translated by the caller, and
// its patterns, which are never translated.
struct FilterPair
{
    QString label;
    const char* patterns;
};

// The filter of the pairs, "Label|patterns|Label|patterns"; a "|" in a label
// shows as "/".
QString fileFilter(std::initializer_list<FilterPair> pairs);

// One Qt name filter per label and pattern pair:
// "Gif|*.GIF|ALL|*.*" -> { "Gif (*.GIF *.gif)", "ALL (*)" }.
// Several patterns of one pair are separated by ";" ("*.jpg;*.jpeg"). A label
// without a pattern (an odd count) filters with the label itself as its pattern;
// empty pairs are skipped; an empty filter gives no entries.
QStringList qtNameFilters(const QString& filter);

// The extension a save dialog adds to a name typed without one: that of the first
// pair's pattern when it is a plain "*.ext" ("lkp" for "Larkspur|*.lkp"), else "".
QString defaultSuffix(const QString& filter);

} // namespace lark
