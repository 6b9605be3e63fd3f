// The screen region to read: a picture of the whole screen, dimmed, over
// the screen; the user drags a rectangle, which shows undimmed, and lets go.
// Esc, or a click without a drag, cancels. Either way the overlay closes
// and deletes itself.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

class QScreen;

namespace wy {

class RegionOverlay : public QWidget {
    Q_OBJECT
public:
    // Takes the screen's picture at once, before the overlay covers it.
    explicit RegionOverlay(QScreen* screen);

signals:
    void chosen(const QImage& region);  // the chosen part of the screen's picture

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect selection() const { return QRect(start_, end_).normalized(); }

    QPixmap picture_;
    QPoint start_, end_;
    bool dragging_ = false;
};

}  // namespace wy
