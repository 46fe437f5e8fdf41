#pragma once
// An editable combo box that stores what the collector typed. Qt's own
// completion ignores case: "golf" typed over a list holding "Golf" shows one
// and leaves the other, and Enter picks the listed "Golf". Here completion and
// Enter's match both heed case, since values differing in case are distinct;
// the completion offered inline is taken only as typed further or left so.

#include <QComboBox>
#include <QCompleter>

namespace lark {

inline void makeTypedCombo(QComboBox* box)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (QCompleter* completer = box->completer())
        completer->setCaseSensitivity(Qt::CaseSensitive);
}

} // namespace lark
