#pragma once
// The custom report options' Qt dialog "Set Custom Report Options", placed in
// dialog units: the check boxes of the fields to print, "Sort By:", the range
// boxes, "Print" and "Cancel". Every control passes what the collector does to
// the model at once; the model rebuilds the range lists and runs the report.

#include "reports/customoptions.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QPushButton;

namespace lark::report {

class CustomOptionsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CustomOptionsDialog(CustomOptions& model, QWidget* parent = nullptr);

    QCheckBox* checkBox(int printField) const { return m_boxes[size_t(printField)]; }
    QComboBox* sortBy() const { return m_sortBy; }
    QComboBox* rangeLow() const { return m_low; }
    QComboBox* rangeHigh() const { return m_high; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }

    void reject() override; // "Cancel", Escape or the window's close button

private:
    void sortByEvent();
    void showRangeValues();
    void print();

    CustomOptions& m_model;
    std::array<QCheckBox*, kCustomPrintFieldCount> m_boxes {};
    QComboBox* m_sortBy = nullptr;
    QComboBox* m_low = nullptr;
    QComboBox* m_high = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace lark::report
