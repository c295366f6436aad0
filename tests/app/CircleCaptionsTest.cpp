// Node captions of a circle: outward, beside their own icons, clear of one another, inside the
// drawing, and stable.
#include "app/CircleCaptions.h"
#include "Present.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace {
// A circle drawn as the engine draws it: icons by their top-left corner on the circle, from its top
// clockwise, captions below the icons, a line from each node to the next.
struct Circle {
    ElementModel model{FixedTextMeasure};
    std::vector<int32_t> nodes;

    Circle(int count, double radius, const QString& caption, bool centre) {
        const double middle = 100 + radius;
        auto node = [&](double left, double top) {
            const int32_t n = model.Node.Bound();
            model.Node.Load(n);
            model.NodeCaption.Load(n);
            ImageElement& e = *Present(model.Node.At(n));
            e.Left = left;
            e.Top = top;
            e.Visible = true;
            LabelElement& label = *model.NodeCaption.At(n);
            model.SetCaption(label, caption + QStringLiteral("\r\n1/2/3"));
            label.Left = left;
            label.Top = top + e.Height + 60;
            label.Visible = true;
            model.Pic.Width = std::max(model.Pic.Width, label.Left + label.Width);
            model.Pic.Height = std::max(model.Pic.Height, label.Top + label.Height);
            nodes.push_back(n);
            return n;
        };
        if (centre) node(middle, middle);
        for (int k = 0; k < count; ++k) {
            const double angle = 1.5 * M_PI + 2 * M_PI * k / count;
            node(std::round(middle + radius * std::cos(angle)),
                 std::round(middle + radius * std::sin(angle)));
        }
        for (size_t k = 1; k < nodes.size(); ++k) {
            const int32_t e = model.Edge.Bound();
            model.Edge.Load(e);
            LineElement& line = *model.Edge.At(e);
            const ImageElement& a = *model.Node.At(nodes[k - 1]);
            const ImageElement& b = *Present(model.Node.At(nodes[k]));
            line.X1 = static_cast<float>(a.Left + 240), line.Y1 = static_cast<float>(a.Top + 240);
            line.X2 = static_cast<float>(b.Left + 240), line.Y2 = static_cast<float>(b.Top + 240);
            line.Visible = true;
        }
    }
    // Every place of icons, captions and lines, to see what moved.
    QStringList Places() const {
        QStringList all;
        for (int32_t n : nodes) {
            all << QStringLiteral("%1,%2").arg(model.Node.At(n)->Left).arg(model.Node.At(n)->Top);
            all << QStringLiteral("%1,%2")
                       .arg(model.NodeCaption.At(n)->Left)
                       .arg(model.NodeCaption.At(n)->Top);
        }
        for (int32_t e = 1; e < model.Edge.Bound(); ++e)
            all << QStringLiteral("%1,%2").arg(model.Edge.At(e)->X1).arg(model.Edge.At(e)->Y1);
        return all;
    }
};

// How far apart two boxes are: 0 when they touch or overlap.
double Apart(const QRectF& a, const QRectF& b) {
    const double dx = std::max({0.0, a.left() - b.right(), b.left() - a.right()});
    const double dy = std::max({0.0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(dx, dy);
}

struct Case {
    const char* name;
    int count;
    double radius;
    const char* caption;
    bool centre;
};
} // namespace

class CircleCaptions : public ::testing::TestWithParam<Case> {};

TEST_P(CircleCaptions, StandOutwardClearOfEachOtherInsideTheDrawing) {
    const Case& c = GetParam();
    Circle circle(c.count, c.radius, QString::fromUtf8(c.caption), c.centre);
    const int32_t centre = c.centre ? circle.nodes.front() : 0;
    const QPointF middle(100 + c.radius + 240, 100 + c.radius + 240);
    // The last node before, to see how far the drawing moves.
    const ImageElement before = *Present(circle.model.Node.At(circle.nodes.back()));
    SpreadCircleCaptions(circle.model, centre);
    const ElementModel& m = circle.model;
    // The drawing moved as a whole, by as much as its captions needed.
    const ImageElement& after = *Present(m.Node.At(circle.nodes.back()));
    const QPointF shift(after.Left - before.Left, after.Top - before.Top);
    for (int32_t n : circle.nodes) {
        const QRectF icon = NodeIconBox(m, n), caption = NodeCaptionBox(m, n);
        EXPECT_GE(std::min(icon.left(), caption.left()), 100 - 1e-9) << n;
        EXPECT_GE(std::min(icon.top(), caption.top()), 100 - 1e-9) << n;
        EXPECT_LE(std::max(icon.right(), caption.right()), m.Pic.Width) << n;
        EXPECT_LE(std::max(icon.bottom(), caption.bottom()), m.Pic.Height) << n;
        if (n == centre) {
            EXPECT_EQ(caption.top(), icon.bottom() + 60) << "the centre's caption stays below it";
            continue;
        }
        // Outward: the caption's middle lies farther from the circle's middle than the icon's.
        const QPointF inCircle = middle + shift;
        const QPointF a = icon.center() - inCircle, b = caption.center() - inCircle;
        EXPECT_GT(std::hypot(b.x(), b.y()), std::hypot(a.x(), a.y())) << n;
        for (int32_t o : circle.nodes) {
            if (o == n) continue;
            EXPECT_FALSE(caption.intersects(NodeIconBox(m, o))) << n << " on icon " << o;
            EXPECT_FALSE(caption.intersects(NodeCaptionBox(m, o))) << n << " on caption " << o;
        }
        EXPECT_FALSE(caption.intersects(icon)) << n << " on its own icon";
        // Beside its own icon: nearer to it than to any other, and no more than a line further out
        // than the least gap.
        const double own = Apart(caption, icon);
        EXPECT_LE(own, 60 + caption.height() / 2) << n << " far from its icon";
        for (int32_t o : circle.nodes)
            if (o != n) {
                EXPECT_LT(own, Apart(caption, NodeIconBox(m, o))) << n << " nearer icon " << o;
            }
    }
    // Lines moved with their nodes.
    const LineElement& line = *m.Edge.At(1);
    EXPECT_FLOAT_EQ(line.X1, static_cast<float>(m.Node.At(circle.nodes[0])->Left + 240));
    EXPECT_FLOAT_EQ(line.Y1, static_cast<float>(m.Node.At(circle.nodes[0])->Top + 240));
    // Spread again (a filter or a mark), nothing moves.
    const QStringList places = circle.Places();
    const double width = m.Pic.Width, height = m.Pic.Height;
    SpreadCircleCaptions(circle.model, centre);
    EXPECT_EQ(circle.Places(), places);
    EXPECT_EQ(m.Pic.Width, width);
    EXPECT_EQ(m.Pic.Height, height);
}

INSTANTIATE_TEST_SUITE_P(
    Circles, CircleCaptions,
    ::testing::Values(Case{"Roomy", 8, 3000, "Anna", false},
                      // Neighbours closer than their captions are wide: the crowded ones move out.
                      Case{"Crowded", 40, 10186, "Bestellanforderung", false},
                      Case{"AroundACentre", 22, 6460, "Einkauf/Firma/DE", true}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });
