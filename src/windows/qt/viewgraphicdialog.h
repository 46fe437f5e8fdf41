#pragma once
// VIEWGRAPHIC as Qt draws it: the picture at its natural size at the window's
// top-left corner, "OK" under it, sized as viewerLayout() says.

#include "windows/viewgraphic.h"

#include <QDialog>

class QPushButton;

namespace lark {

class PictureView;

class ViewGraphicDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ViewGraphicDialog(const ViewGraphicWindow& window, QWidget* parent = nullptr);

    PictureView* picture() const { return m_picture; }
    QPushButton* okButton() const { return m_ok; }
    const ViewerLayout& layout() const { return m_layout; }

    // Centred on the screen; a window larger than the screen keeps its top-left
    // corner (the picture's start and the title bar) on it.
    void placeOnScreen();

private:
    ViewerLayout m_layout;
    PictureView* m_picture = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace lark
