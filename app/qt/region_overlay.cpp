#include "app/qt/region_overlay.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace wy {

RegionOverlay::RegionOverlay(QScreen* screen)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint) {
    setObjectName(QStringLiteral("截屏识别框"));
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    picture_ = screen->grabWindow(0);
    setGeometry(screen->geometry());
}

void RegionOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawPixmap(rect(), picture_);
    painter.fillRect(rect(), QColor(0, 0, 0, 120));
    if (!dragging_) return;
    QRect r = selection();
    painter.drawPixmap(r, picture_, QRectF(r.topLeft() * picture_.devicePixelRatio(), r.size() * picture_.devicePixelRatio()));
    painter.setPen(QPen(QColor(0, 160, 255), 1));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
}

void RegionOverlay::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    start_ = end_ = event->position().toPoint();
    dragging_ = true;
    update();
}

void RegionOverlay::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    end_ = event->position().toPoint();
    update();
}

void RegionOverlay::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_ || event->button() != Qt::LeftButton) return;
    end_ = event->position().toPoint();
    dragging_ = false;
    QRect r = selection();
    close();
    if (r.width() < 4 || r.height() < 4) return;  // a click, not a drag
    qreal ratio = picture_.devicePixelRatio();
    emit chosen(picture_.copy(QRect(r.topLeft() * ratio, r.size() * ratio)).toImage());
}

void RegionOverlay::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) close();
}

}  // namespace wy
