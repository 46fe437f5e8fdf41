#include "windows/qt/viewgraphicdialog.h"

#include "runtime/formats.h"
#include "windows/picturefile.h"
#include "windows/qt/pictures.h"
#include "windows/qt/pictureview.h"
#include "windows/qt/windowparts.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>

namespace lark {

ViewGraphicDialog::ViewGraphicDialog(const ViewGraphicWindow& window, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(viewGraphicTitle());
    setAccessibleName(viewGraphicTitle());
    setWindowIcon(programIcon());

    const QImage image = isBlank(window.graphicFile) ? QImage() : readPicture(window.graphicFile);
    m_layout = viewerLayout(image.size());
    setFixedSize(m_layout.window);

    m_picture = new PictureView(this);
    m_picture->setImage(image);
    m_picture->setGeometry(QRect(QPoint(0, 0), image.isNull() ? QSize(0, 0) : image.size()));
    m_picture->setAccessibleName(QStringLiteral("Card picture"));
    m_picture->setAccessibleDescription(window.graphicFile);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setAccessibleName(QStringLiteral("OK"));
    m_ok->setGeometry(m_layout.button);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void ViewGraphicDialog::placeOnScreen()
{
    centreOnScreen(this);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QPoint at = frameGeometry().topLeft();
    move(qMax(at.x(), available.left()), qMax(at.y(), available.top()));
}

} // namespace lark
