#pragma once
// Acting on the entry area and the card commands as the collector does, for the
// tests of the editing cycle and of find, and reading the open catalogue
// without disturbing the window's record buffer.

#include "support/listfixture.h"

#include <QList>
#include <QString>

#include <vector>

namespace lark::test {

// A record as the open catalogue holds it (read through the window's own connection).
struct Stored
{
    qint32 position = 0;
    QString cardName;
    QString category;
    quint8 deleted = 0;
    qint32 createdDate = 0;
    qint32 createdTime = 0;
    qint32 changedDate = 0;
    qint32 changedTime = 0;
    bool operator==(const Stored&) const = default;
};
std::vector<Stored> stored(Session& s);
// The positions of the live records (those not marked deleted) named `name`.
QList<qint32> livePositionsOf(Session& s, const QString& name);
const Stored* storedAt(const std::vector<Stored>& records, qint32 position);

void enter(Session& s, Control entry); // the collector moves the focus into the entry
void type(Session& s, Control entry, const QString& text); // and types (a text picture)
void press(Session& s, Control control); // a button or menu item, posted events drained

// What each undo entry undoes (its action, as a number), oldest first.
QList<int> undoActions(const Session& s);

} // namespace lark::test
