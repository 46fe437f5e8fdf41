#pragma once
// The spreadsheet import's mapping window as Qt draws it: one line per column
// of the sheet, its heading, a drop-down of the field it goes to (or the
// notes) and the first rows as they will be stored, which follow the choice.
// "Import" completes the window, "Cancel" and Escape cancel it.

#include "csv/sheetcommands.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace lark {

class SheetMappingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SheetMappingDialog(SheetMappingWindow& model, QWidget* parent = nullptr);

    QComboBox* choiceBox(int column) const; // the drop-down of a column of the sheet
    QTableWidget* table() const { return m_table; }

private:
    void chosen(int column);
    void showColumn(int column);

    SheetMappingWindow& m_model;
    QTableWidget* m_table = nullptr;
    std::vector<QComboBox*> m_boxes;
};

} // namespace lark
