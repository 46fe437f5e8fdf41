#pragma once
// Acting on the list as the collector does, for the tests of the index queues,
// the categories and the file commands: a tab or a line clicked (the view
// selects it, then reports it, as the Qt window does), a letter chosen, "Sort
// by Brand:" ticked; and a main window started on a catalogue of given cards.

#include "support/session.h"

#include <QStringList>

#include <vector>

namespace lark::test {

// The current catalogue "Example.lkp" of the working folder holds `cards`
// (after its header record, at positions 2, 3, ...); start-up opens it.
void startWith(Session& s, const std::vector<CardRecord>& cards);

void clickTab(Session& s, int tab); // drains the events the tab change posts
void clickTabNamed(Session& s, const QString& caption);
void clickLine(Session& s, int line);
void chooseLetter(Session& s, char letter);
void tickSortByBrand(Session& s, bool ticked);

// The list's lines and the sheet's tabs as the view shows them.
QStringList lines(const Session& s);
QStringList tabs(const Session& s);
// The text of the selected line; empty when none is selected.
QString selectedText(const Session& s);

// The titles of the records in the catalogue at `path`, header record first (blank).
QStringList cardNamesIn(const QString& path);

// A card as a file holds it after a save: marked deleted when `deleted`.
CardRecord deadCard(const QString& name, const QString& brand = {}, const QString& category = {});

} // namespace lark::test
