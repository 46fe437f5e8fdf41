#pragma once
// A first-use notice as Qt draws it, from its layout.

#include "windows/notices.h"

#include <QDialog>

class QPushButton;

namespace lark {

class NoticeDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NoticeDialog(const NoticeLayout& layout, QWidget* parent = nullptr);

    QPushButton* button() const { return m_button; }

private:
    QPushButton* m_button = nullptr;
};

} // namespace lark
