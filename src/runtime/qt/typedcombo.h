#pragma once
// An editable combo box that stores what the collector typed. Qt's own
// completion ignores case: "golf" typed over a list holding "Golf" shows one
// and leaves the other, and Enter picks the listed "Golf". By default here
// completion and Enter's match both heed case, since values differing in case
// are distinct; the completion offered inline is kept only as typed further or
// left so. A box whose values are taken in the listed spelling whatever the
// case typed (the main window's category and brand) completes ignoring case,
// and Enter picks the listed value.
// A screen reader hears every combo box of the program by its accessible name
// (its caption), with the text in it as its value, where Qt on Linux would
// name it by its text.

class QComboBox;

namespace lark {

enum class ComboCompletion
{
    HeedingCase,
    IgnoringCase,
};

void makeTypedCombo(QComboBox* box, ComboCompletion completion = ComboCompletion::HeedingCase);

} // namespace lark
