#pragma once
// Widgets that show a picture: PictureView paints an image at its top-left
// corner, without a copy into a pixmap (a 10,000 by 10,000 picture is painted
// only where it is exposed); PictureBox is the main window's picture box.
//
// The main window places its picture box once and refreshes it for each card:
//     auto* box = new PictureBox(sheet);
//     box->move(du.point(x, y));                    // it keeps its top-left corner
//     box->showPicture(record.graphicFile);          // each time an entry is displayed

#include <QImage>
#include <QWidget>

namespace lark {

class PictureView : public QWidget
{
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent = nullptr);

    // Shows `image` (null: an empty area); the widget's size is the caller's.
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

class PictureBox : public PictureView
{
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr); // empty, 60 by 80

    // Shows the picture at a card's picture path ("noimage.gif" when blank)
    // and takes the box's size for it: 60 by 80 up to 80 by 100 pixels.
    void showPicture(const QString& pictureFile);
    QString pictureFile() const { return m_file; }

private:
    QString m_file;
};

} // namespace lark
