#pragma once
// The page-range prompt's Qt dialog "Choose Pages to Print": "All Pages" or a
// range of pages, then "Print" or "Cancel".

#include "reports/reportwindows.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QRadioButton;

namespace lark::report {

class PrintPagesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit PrintPagesDialog(PrintPagesPrompt& model, QWidget* parent = nullptr);

    QRadioButton* allPagesButton() const { return m_all; }
    QRadioButton* rangeButton() const { return m_range; }
    QLineEdit* fromPage() const { return m_from; }
    QLineEdit* toPage() const { return m_to; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* cancelButton() const { return m_cancel; }

    void accept() override; // "Print": the choice goes to the model

private:
    void rangeChosen(bool range);

    PrintPagesPrompt& m_model;
    QRadioButton* m_all;
    QRadioButton* m_range;
    QLineEdit* m_from;
    QLineEdit* m_to;
    QPushButton* m_print;
    QPushButton* m_cancel;
};

} // namespace lark::report
