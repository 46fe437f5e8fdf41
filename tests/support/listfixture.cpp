/*
 * Plays the collector's actions on a session and reads back what its view holds. Tab, line and
 * tick-box actions set the view's state first, then send the event and drain what the logic posts,
 * so the logic already finds the new state when the event arrives.
 */
#include "support/listfixture.h"

#include "mainwindow/window.h"

#include <gtest/gtest.h>

namespace lark::test {

void startWith(Session& s, const std::vector<CardRecord>& cards)
{
    makeCatalogue(s.path(QString::fromLatin1(kExampleCatalogue)), cards);
    s.start();
}

void clickTab(Session& s, int tab)
{
    s.view.selectTab(tab);
    s.view.send({ Control::Sheet, EventKind::NewSelection, tab, {} });
    s.rt.drainEvents();
}

void clickTabNamed(Session& s, const QString& caption)
{
    // A missing caption gives -1 + 1 = 0, which the assertion rejects; tabs count from 1.
    const int tab = int(s.view.tabs.indexOf(caption)) + 1;
    ASSERT_GT(tab, 0) << "no tab " << caption.toStdString() << " in " << s.view.tabs.join(u',').toStdString();
    clickTab(s, tab);
}

void clickLine(Session& s, int line)
{
    s.view.selectListLine(line);
    s.view.send({ Control::CardList, EventKind::NewSelection, line, {} });
    s.rt.drainEvents();
}

void chooseLetter(Session& s, char letter)
{
    // Letters are numbered from 'A' = 1 to 'Z' = 26, so pass a capital: 'a' would send 33.
    s.view.send({ Control::Letter, EventKind::Accepted, letter - 'A' + 1, {} });
    s.rt.drainEvents();
}

void tickSortByBrand(Session& s, bool ticked)
{
    s.view.checked[Control::ListByBrand] = ticked;
    s.view.send({ Control::ListByBrand, EventKind::Accepted, ticked ? 1 : 0, {} });
    s.rt.drainEvents();
}

QStringList lines(const Session& s)
{
    return s.view.rows;
}

QStringList tabs(const Session& s)
{
    return s.view.tabs;
}

QString selectedText(const Session& s)
{
    return s.view.line >= 1 && s.view.line <= s.view.rows.size() ? s.view.rows[s.view.line - 1] : QString();
}

QStringList cardNamesIn(const QString& path)
{
    QStringList titles;
    for (const StoredRecord& r : recordsIn(path))
        titles << r.record.cardName;
    return titles;
}

CardRecord deadCard(const QString& name, const QString& brand, const QString& category)
{
    CardRecord r = card(name, brand, category);
    r.deleted = 1;
    return r;
}

} // namespace lark::test
