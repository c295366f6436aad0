#include "windows/Icons.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace {
constexpr int kSize = 32;

// Well-separated hues; a second and third dozen take paler tones and a mark of their own.
QColor Hue(int index) {
    static const int hues[] = {0, 210, 120, 40, 280, 180, 330, 90, 240, 20, 160, 300};
    const int h = hues[index % 12];
    return QColor::fromHsv(h, index / 12 % 2 ? 140 : 220, index / 12 % 2 ? 200 : 230);
}

QPixmap Blank(int size = kSize) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Icons of one hue differ by a mark on the body: none, a band across it, or a dot in it. Nothing
// on an icon reads as a number, so two items with the same icon are not taken for one.
void Variant(QPainter& p, const QRectF& body, int index, const QColor& edge) {
    const int variant = index / 12;
    if (variant == 0) return;
    p.save();
    p.setPen(QPen(edge, 1));
    p.setBrush(Qt::white);
    if (variant == 1) {
        const double h = std::max(3.0, body.height() / 4);
        p.drawRect(QRectF(body.left() + 1, body.center().y() - h / 2, body.width() - 2, h));
    } else {
        const double d = std::min(body.width(), body.height()) / 2.2;
        p.drawEllipse(QRectF(body.center().x() - d / 2, body.center().y() - d / 2, d, d));
    }
    p.restore();
}

// A marked icon carries a thick red ring around the whole figure.
void MarkRing(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(220, 0, 0), 3));
    p.drawEllipse(QRectF(1.5, 1.5, kSize - 3, kSize - 3));
}

// The frame every node icon shares: the item's hue with a darker outline, the shape `draw` paints
// (it gives the part that carries the item's variant mark), and the ring of a marked item.
template <typename Draw> QPixmap NodeIcon(int n, bool marked, Draw draw) {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = Hue(n - 1);
    p.setPen(QPen(c.darker(160), 1.2));
    const QRectF body = draw(p, c);
    Variant(p, body, n - 1, c.darker(160));
    if (marked) MarkRing(p);
    return pixmap;
}

QPixmap Agent(int n, bool marked) {
    return NodeIcon(n, marked, [](QPainter& p, const QColor& c) {
        p.setBrush(c);
        p.drawEllipse(QRectF(11, 4, 10, 10));           // head
        p.drawRoundedRect(QRectF(6, 15, 20, 13), 6, 6); // shoulders
        return QRectF(6, 15, 20, 13);
    });
}

QPixmap Task(int n, bool marked) {
    return NodeIcon(n, marked, [](QPainter& p, const QColor& c) {
        p.setBrush(c.lighter(115));
        QPainterPath sheet; // a sheet with a folded corner
        sheet.moveTo(8, 4);
        sheet.lineTo(19, 4);
        sheet.lineTo(25, 10);
        sheet.lineTo(25, 28);
        sheet.lineTo(8, 28);
        sheet.closeSubpath();
        p.drawPath(sheet);
        p.drawLine(QPointF(19, 4), QPointF(19, 10));
        p.drawLine(QPointF(19, 10), QPointF(25, 10));
        return QRectF(8, 11, 17, 16);
    });
}

QPixmap AgentTask(int n, bool marked) {
    return NodeIcon(n, marked, [](QPainter& p, const QColor& c) {
        p.setBrush(c);
        p.drawEllipse(QRectF(3, 3, 9, 9)); // a small person over a sheet: one agent at one task
        p.drawRoundedRect(QRectF(1, 12, 13, 8), 4, 4);
        p.setBrush(c.lighter(130));
        p.drawRect(QRectF(12, 10, 17, 19));
        return QRectF(12, 10, 17, 19);
    });
}

QPixmap NoDrop() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(200, 0, 0), 3.5));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(4, 4, 24, 24));
    p.drawLine(QPointF(8.5, 23.5), QPointF(23.5, 8.5));
    return pixmap;
}

QPixmap Marker() {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.5));
    p.setBrush(QColor(255, 215, 0));
    p.drawRect(QRectF(6, 9, 20, 14)); // an envelope: the case travelling along an edge
    p.drawLine(QPointF(6, 9), QPointF(16, 17));
    p.drawLine(QPointF(26, 9), QPointF(16, 17));
    return pixmap;
}

// Three linked nodes: the program's own sign, small and large.
QPixmap GraphSign(int size) {
    QPixmap pixmap = Blank(size);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    p.setPen(QPen(QColor(60, 60, 60), 2));
    p.drawLine(QPointF(8, 24), QPointF(16, 8));
    p.drawLine(QPointF(16, 8), QPointF(25, 23));
    p.drawLine(QPointF(8, 24), QPointF(25, 23));
    p.setPen(QPen(QColor(30, 30, 30), 1));
    p.setBrush(Hue(1));
    p.drawEllipse(QRectF(11, 3, 10, 10));
    p.setBrush(Hue(0));
    p.drawEllipse(QRectF(3, 19, 10, 10));
    p.setBrush(Hue(2));
    p.drawEllipse(QRectF(20, 18, 10, 10));
    return pixmap;
}
} // namespace

QPixmap ResIcon(int id) {
    if (id == 1) return GraphSign(kSize);
    if (id == 7005) return GraphSign(96);
    if (id == 3600) return NoDrop();
    if (id == 3601) return Marker();
    struct Group {
        int base, count;
        QPixmap (*draw)(int, bool);
        bool marked;
    };
    static const Group groups[] = {{3000, 24, Agent, false},     {3100, 24, Task, false},
                                   {3200, 24, Agent, true},      {3300, 24, Task, true},
                                   {3400, 30, AgentTask, false}, {3500, 30, AgentTask, true}};
    for (const Group& g : groups)
        if (id > g.base && id <= g.base + g.count) return g.draw(id - g.base, g.marked);
    return QPixmap();
}
