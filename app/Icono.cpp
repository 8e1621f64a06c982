#include "app/Icono.h"

#include <QPainter>
#include <QPixmap>
#include <QPolygon>

// A hopper with cargo in it, drawn in a few plain colours on 32 x 32 pixels.
QIcon IconoTolvane()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(128, 128, 128));
    painter.drawPolygon(QPolygon({QPoint(3, 6), QPoint(28, 6), QPoint(19, 22), QPoint(12, 22)}));
    painter.setBrush(QColor(128, 128, 0));
    painter.drawRect(12, 22, 7, 5);
    painter.setBrush(QColor(255, 255, 0));
    painter.drawEllipse(QPoint(11, 5), 4, 3);
    painter.drawEllipse(QPoint(19, 4), 4, 3);
    painter.end();
    return QIcon(picture);
}
