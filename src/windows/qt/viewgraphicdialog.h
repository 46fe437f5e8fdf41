#pragma once
// The picture window as Qt draws it: the picture at the window's top-left
// corner, at its own size or, where that would not fit on the screen, scaled
// down into the room the screen gives (decoded at that size), with "OK" under
// it and, for a scaled picture, "Full Size", which shows it at its own size in
// the same window, with scroll bars; sized as viewerLayout() says.

#include "windows/viewgraphic.h"

#include <QDialog>
#include <QImage>

#include <optional>

class QPushButton;
class QScrollArea;

namespace lark {

class PictureView;

class ViewGraphicDialog : public QDialog
{
    Q_OBJECT
public:
    // `room`: the most the window's client area may take; by default the
    // available area of the screen it opens on, less a window frame.
    explicit ViewGraphicDialog(
        const ViewGraphicWindow& window, QWidget* parent = nullptr, std::optional<QSize> room = {});

    PictureView* picture() const { return m_picture; }
    QScrollArea* pictureArea() const { return m_area; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* fullSizeButton() const { return m_fullSize; } // null when the picture is shown whole
    const ViewerLayout& layout() const { return m_layout; }

    // The client room on `screen` (null: the primary one): its available area
    // less the frame a window manager puts round a window.
    static QSize roomOnScreen(const QWidget* widget);

    // Centred on the screen; a window larger than the screen keeps its top-left
    // corner (the picture's start and the title bar) on it.
    void placeOnScreen();

private:
    void showFullSize(bool full);

    QString m_file;
    ViewerLayout m_layout;
    QImage m_fitted; // as the window opens
    PictureView* m_picture = nullptr;
    QScrollArea* m_area = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_fullSize = nullptr;
};

} // namespace lark
