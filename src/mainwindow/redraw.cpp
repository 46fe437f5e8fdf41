/*
 * Copies the record buffer and the state's values to the view, and repaints last so that the
 * repaint shows the values just set.
 */
#include "mainwindow/redraw.h"

#include "catalogue/cataloguefile.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/view.h"

namespace lark {

void redrawWindow(MainWindow& w)
{
    w.view.showRecord(w.file.record);
    w.view.setText(Control::TotalEntries, QString::number(w.state.totalEntries));
    w.view.setLetter(w.state.letter);
    w.view.setChecked(Control::ListByBrand, w.state.listByBrand);
    w.view.redraw();
}

} // namespace lark
