/*
 * Paints the toolbar pictures with plain QPainter shapes on a small grid around (12, 12). Lines
 * and outlines use the pen the caller has set; only MarkedDocuments and Information choose their
 * own. Pens and brushes are not restored afterwards, so a painter reused for another icon needs
 * its state saved or set again.
 */
#include "app/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
const QColor kInk(40, 40, 40);
const QColor kBlue(30, 90, 200);

// Takes the centre of the dot and leaves the blue brush set for whatever is drawn next.
void Dot(QPainter& p, double x, double y) {
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(x, y), 2.6, 2.6);
}

// x is the upright base and the tip lies 7 units to its right or left. fillPath uses kInk whatever
// pen and brush are set.
void Triangle(QPainter& p, double x, double y, bool right) {
    QPainterPath path;
    path.moveTo(x, y - 5);
    path.lineTo(right ? x + 7 : x - 7, y);
    path.lineTo(x, y + 5);
    path.closeSubpath();
    p.fillPath(path, kInk);
}

void Sheet(QPainter& p) {
    p.setBrush(Qt::white);
    p.drawRect(QRectF(5, 3, 13, 17));
    // Three text lines at heights 8, 12 and 16.
    for (int i = 0; i < 3; ++i)
        p.drawLine(QPointF(8, 8 + 4 * i), QPointF(15, 8 + 4 * i));
}
} // namespace

namespace ToolbarIcons {
void Matrix(QPainter& p) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            Dot(p, 5 + 7 * c, 5 + 7 * r);
}

void Circle(QPainter& p) {
    for (int i = 0; i < 8; ++i) {
        // Steps of 45 degrees. As y grows downwards, i = 2 lands at (12, 20), below the centre.
        const double a = i * 3.14159265 / 4;
        Dot(p, 12 + 8 * std::cos(a), 12 + 8 * std::sin(a));
    }
}

void Distance(QPainter& p) {
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    Triangle(p, 3, 12, false);
    Triangle(p, 21, 12, true);
}

void Documents(QPainter& p) {
    Sheet(p);
}

void List(QPainter& p) {
    for (int i = 0; i < 4; ++i) {
        Dot(p, 5, 5 + 5 * i);
        p.drawLine(QPointF(10, 5 + 5 * i), QPointF(21, 5 + 5 * i));
    }
}

void MarkedDocuments(QPainter& p) {
    Sheet(p);
    // Set after the sheet, so that only the stripe is wide and yellow; the alpha of 200 lets the
    // sheet show through.
    p.setPen(QPen(QColor(240, 200, 0, 200), 5));
    p.drawLine(QPointF(4, 20), QPointF(20, 4));
}

void Hide(QPainter& p) {
    // Keeps the ellipse hollow, whatever brush was set before; Dot then sets its own.
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(3, 7, 18, 10));
    Dot(p, 12, 12);
    p.drawLine(QPointF(4, 20), QPointF(20, 4));
}

void Information(QPainter& p) {
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(3, 3, 18, 18));
    // Changed only after the disc, whose outline still uses the caller's pen.
    p.setPen(QPen(Qt::white, 2.4));
    p.drawLine(QPointF(12, 10), QPointF(12, 17));
    p.drawPoint(QPointF(12, 7));
}

void Agent(QPainter& p) {
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(8, 3, 8, 8));
    // Qt counts pie angles in sixteenths of a degree, anticlockwise from three o'clock, so this
    // fills the upper half of the circle, from y 12 to 20.
    p.drawPie(QRectF(4, 12, 16, 16), 0, 180 * 16);
}

void NodeCaption(QPainter& p) {
    Dot(p, 12, 7);
    p.drawLine(QPointF(5, 16), QPointF(19, 16));
    p.drawLine(QPointF(7, 20), QPointF(17, 20));
}

void EdgeCaption(QPainter& p) {
    p.drawLine(QPointF(3, 18), QPointF(18, 6));
    Triangle(p, 19, 6, true);
    p.drawLine(QPointF(12, 20), QPointF(21, 20));
}

void Slower(QPainter& p) {
    Triangle(p, 12, 12, false);
    Triangle(p, 20, 12, false);
}

void Start(QPainter& p) {
    QPainterPath path;
    path.moveTo(7, 4);
    path.lineTo(19, 12);
    path.lineTo(7, 20);
    path.closeSubpath();
    p.fillPath(path, QColor(20, 140, 40));
}

void Faster(QPainter& p) {
    Triangle(p, 4, 12, true);
    Triangle(p, 12, 12, true);
}

void Stop(QPainter& p) {
    p.fillRect(QRectF(6, 6, 12, 12), QColor(190, 30, 30));
}

void Pause(QPainter& p) {
    p.fillRect(QRectF(6, 5, 4, 14), kInk);
    p.fillRect(QRectF(14, 5, 4, 14), kInk);
}
} // namespace ToolbarIcons
