#pragma once
// The spreadsheet import's mapping window as Qt draws it: one line per column
// of the sheet, its heading, a drop-down of the field it goes to (or the
// notes) and the first rows as they will be stored, which follow the choice.
// "Import" completes the window, "Cancel" and Escape cancel it. The lines are
// plain widgets in a grid, so a screen reader reaches every one; the window
// opens large enough for them all and scrolls only on a screen too small.

#include "csv/sheetcommands.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QScrollArea;

namespace lark {

class SheetMappingDialog : public QDialog
{
    Q_OBJECT
public:
    explicit SheetMappingDialog(SheetMappingWindow& model, QWidget* parent = nullptr);

    QComboBox* choiceBox(int column) const; // the drop-down of a column of the sheet
    QLabel* previewLabel(int column, int row) const; // the first rows, as they will be stored

private:
    void fitToScreen();
    void chosen(int column);
    void showColumn(int column);

    SheetMappingWindow& m_model;
    QLabel* m_intro = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_lines = nullptr; // the grid of lines, one per column of the sheet
    QDialogButtonBox* m_buttons = nullptr;
    std::vector<QComboBox*> m_boxes;
    std::vector<std::vector<QLabel*>> m_previews; // per column, per row
};

} // namespace lark
