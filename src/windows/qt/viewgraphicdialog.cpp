/*
 * Shows a card's picture in a scroll area with its buttons below. The constructor finds the room
 * on the screen, reads the picture fitted into it, and lets viewerLayout() size the window and
 * place the buttons. "Full Size" swaps the image inside the same scroll area through
 * showFullSize(). placeOnScreen() is a separate step for the caller.
 */
#include "windows/qt/viewgraphicdialog.h"

#include "runtime/formats.h"
#include "runtime/qt/pictures.h"
#include "runtime/qt/windowparts.h"
#include "runtime/texts.h"
#include "windows/picturebox.h"
#include "windows/picturefile.h"
#include "windows/qt/pictureview.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>

namespace lark {

namespace {
    // What a window manager's frame usually takes, before the window is shown
    // and its real frame is known: the borders and the title bar.
    constexpr QSize kFrameAllowance { 16, 40 };
} // namespace

QSize ViewGraphicDialog::roomOnScreen(const QWidget* widget)
{
    QScreen* screen = widget && widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    // The invalid size returned here means "no limit" to viewerLayout().
    if (!screen)
        return {};
    QSize frame = kFrameAllowance;
    if (widget && widget->isVisible()) {
        const QSize known = widget->frameGeometry().size() - widget->geometry().size();
        // Before the frame is known both sizes agree and the difference is 0 by 0, so the
        // allowance stands. isEmpty() is also true when just one side is 0, as with a title bar
        // but no side borders.
        if (!known.isEmpty())
            frame = known;
    }
    // A tiny screen could give a negative size, which would read as invalid and so as "no limit";
    // the floor of 1 by 1 prevents that.
    return (screen->availableGeometry().size() - frame).expandedTo(QSize(1, 1));
}

ViewGraphicDialog::ViewGraphicDialog(
    const ViewGraphicWindow& window, QWidget* parent, std::optional<QSize> room)
    : QDialog(parent)
    , m_file(window.pictureFile)
{
    setWindowTitle(viewGraphicTitle());
    setAccessibleName(viewGraphicTitle());
    setWindowIcon(programIcon());

    const QSize limit = room ? *room : roomOnScreen(parent ? parent : this);
    QSize natural;
    if (!isBlank(m_file))
        m_fitted = readPictureFitted(m_file, viewerPictureRoom(limit), kPictureAllocationLimitMiB, &natural);
    // The layout is given the size before scaling: m_fitted's own size already fits, so the layout
    // would not see that the picture was scaled.
    m_layout = viewerLayout(m_fitted.isNull() ? QSize() : natural, limit);
    setFixedSize(m_layout.window);

    m_area = new QScrollArea(this);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setWidgetResizable(false);
    m_area->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_area->setGeometry(0, 0, m_layout.iWidth, m_layout.iHeight);
    m_area->setAccessibleName(WindowsText::tr("Card picture area"));
    m_picture = new PictureView;
    m_picture->setImage(m_fitted);
    m_picture->setFixedSize(m_fitted.isNull() ? QSize(0, 0) : m_fitted.size());
    m_picture->setAccessibleName(WindowsText::tr("Card picture"));
    m_picture->setAccessibleDescription(pictureWords(m_file, m_fitted));
    // The scroll area takes ownership here, which is why the view was created without a parent.
    m_area->setWidget(m_picture);

    m_ok = new QPushButton(WindowsText::tr("OK"), this);
    m_ok->setAccessibleName(WindowsText::tr("OK"));
    m_ok->setGeometry(m_layout.button);
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    if (m_layout.scaled) {
        m_fullSize = new QPushButton(WindowsText::tr("&Full Size"), this);
        m_fullSize->setAccessibleName(WindowsText::tr("Full Size"));
        m_fullSize->setToolTip(WindowsText::tr("Show the picture at its full size, to be scrolled through"));
        m_fullSize->setCheckable(true);
        // Return on it, once the focus is there, is its own; elsewhere OK's.
        m_fullSize->setGeometry(m_layout.fullSizeButton);
        connect(m_fullSize, &QPushButton::toggled, this, &ViewGraphicDialog::showFullSize);
    }
}

void ViewGraphicDialog::showFullSize(bool full)
{
    QImage image = m_fitted;
    if (full) {
        // Read from the file each time the button goes down and not kept in a member; switching
        // back needs only m_fitted.
        const QImage natural = readPicture(m_file);
        if (natural.isNull()) {
            // Too large to hold, or changed meanwhile: the scaled picture stays.
            const QSignalBlocker blocked(m_fullSize);
            // With signals blocked this does not emit toggled and call showFullSize() again.
            // Disabling the button then rules out another try.
            m_fullSize->setChecked(false);
            m_fullSize->setEnabled(false);
            return;
        }
        image = natural;
    }
    m_picture->setImage(image);
    // The area does not resize its widget, so this size is what gives the scroll bars their range.
    m_picture->setFixedSize(image.size());
}

void ViewGraphicDialog::placeOnScreen()
{
    centreOnScreen(this);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QPoint at = frameGeometry().topLeft();
    // Centring a 1200 wide window on a 1000 wide screen puts its left edge at -100; qMax brings it
    // back to the screen's edge, and the excess runs off to the right.
    move(qMax(at.x(), available.left()), qMax(at.y(), available.top()));
}

} // namespace lark
