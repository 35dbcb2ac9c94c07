// Figures of a block: shapes, texts and text displays, and how they join nets
// and pins.
#include "kitinternal.h"
#include "oageometry.h"

#include <cmath>

namespace oa {

using oakit::Kit;

namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<std::string> layerArgs(unsigned layer, unsigned purpose)
{
    // The purpose is printed as a signed number, so values at the top of the unsigned range appear
    // negative: 4294967295 is written as "-1". The layer stays unsigned.
    return {std::to_string(layer), std::to_string(int(purpose))};
}

// The common path of the create functions: record the call, check the block, mark its content as
// changed, then build the shape and hand it to the block's list. The constructor of S must take
// block, layer and purpose first; the other arguments follow as given. The block owns the shape,
// and the returned pointer is valid until oaFig::destroy.
template <class S, class... Args>
S* createShape(const char* call, oaBlock* block, unsigned layer, unsigned purpose, Args&&... args)
{
    Kit::instance().enter(call, layerArgs(layer, purpose));
    oakit::requireBlock(call, block);
    block->impl().contentChanged();
    return oaBlock::Impl::keep(block->impl().shapes,
                               std::make_unique<S>(block, layer, purpose, std::forward<Args>(args)...));
}

oaBox boxOf(const oaPointArray& points)
{
    if (points.getNumElements() == 0)
        return oaBox();
    // Starting from the first point, not from zero, keeps the origin out of the box: (5,5) and
    // (8,2) give left 5, bottom 2, right 8, top 5.
    int left = points[0].x(), right = left, bottom = points[0].y(), top = bottom;
    for (unsigned i = 1; i < points.getNumElements(); ++i) {
        left = std::min(left, points[i].x());
        right = std::max(right, points[i].x());
        bottom = std::min(bottom, points[i].y());
        top = std::max(top, points[i].y());
    }
    return oaBox(left, bottom, right, top);
}

// Rounds to the nearest unit, halves away from zero: 2.5 gives 3 and -2.5 gives -3. A plain cast
// would cut towards zero and pull outlines inwards.
oaPoint rounded(double x, double y)
{
    return oaPoint(int(std::lround(x)), int(std::lround(y)));
}

// `sides` corners (at least 3) on the ellipse of that centre and radii, from
// angle 0 on counterclockwise.
oaPointArray ring(double cx, double cy, double rx, double ry, unsigned sides)
{
    const unsigned n = sides < 3 ? 3 : sides;
    oaPointArray corners;
    for (unsigned i = 0; i < n; ++i) {
        // The last corner lies one step before the full turn, so the first is not repeated. Four
        // sides with radii 10 around (0,0) give (10,0), (0,10), (-10,0), (0,-10).
        const double a = 2 * kPi * i / n;
        corners.append(rounded(cx + rx * std::cos(a), cy + ry * std::sin(a)));
    }
    return corners;
}

// The outline of a centre line of that width, with mitred corners and the
// given extensions at its ends.
oaPointArray pathOutline(const oaPointArray& centre, double halfWidth, double beginExt, double endExt)
{
    struct Vec {
        double x, y;
    };
    std::vector<Vec> points;
    for (unsigned i = 0; i < centre.getNumElements(); ++i) {
        const Vec p{double(centre[i].x()), double(centre[i].y())};
        // Repeated neighbouring points are dropped, because a segment of length zero has no
        // direction and would divide by zero below.
        if (points.empty() || p.x != points.back().x || p.y != points.back().y)
            points.push_back(p);
    }
    oaPointArray outline;
    // With fewer than two distinct points there is no segment to widen, so callers get an empty
    // outline.
    if (points.size() < 2)
        return outline;
    std::vector<Vec> dirs, normals;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const double dx = points[i + 1].x - points[i].x, dy = points[i + 1].y - points[i].y;
        const double length = std::hypot(dx, dy);
        dirs.push_back({dx / length, dy / length});
        // The normal is the direction turned 90 degrees counterclockwise: a segment running along
        // (1,0) has the normal (0,1). Sign 1 in side() is therefore the left of the path and -1
        // the right.
        normals.push_back({-dy / length, dx / length});
    }
    // Gives one edge of the path from its begin to its end: an extended corner at the begin, one
    // mitred corner per inner point and an extended corner at the end.
    auto side = [&](double sign) {
        std::vector<Vec> out;
        const std::size_t last = points.size() - 1;
        // The corner moves sideways by half the width and backwards by the extension. For (0,0) to
        // (10,0) with half width 2 and extensions of 2, the left edge starts at (-2,2) and ends at
        // (12,2).
        out.push_back({points[0].x + sign * normals[0].x * halfWidth - dirs[0].x * beginExt,
                       points[0].y + sign * normals[0].y * halfWidth - dirs[0].y * beginExt});
        for (std::size_t i = 1; i < last; ++i) {
            const Vec& a = normals[i - 1];
            const Vec& b = normals[i];
            // The mitre offset is (a + b) * halfWidth / (1 + a.b), which keeps both edges half a
            // width from the centre line. Turning from (1,0) to (0,1) at (10,0) with half width 2,
            // a is (0,1), b is (-1,0) and the denominator 1, so the left corner is (8,2) and the
            // right one (12,-2). On a straight run the denominator is 2 and the offset is exactly
            // half a width.
            const double denominator = 1 + a.x * b.x + a.y * b.y;
            // Where the path turns straight back, the normals cancel and the denominator falls to
            // zero. The next segment's normal then serves alone, which avoids the division.
            const double scale = denominator > 1e-9 ? halfWidth / denominator : halfWidth;
            const Vec n = denominator > 1e-9 ? Vec{a.x + b.x, a.y + b.y} : b;
            out.push_back({points[i].x + sign * n.x * scale, points[i].y + sign * n.y * scale});
        }
        out.push_back({points[last].x + sign * normals[last - 1].x * halfWidth + dirs[last - 1].x * endExt,
                       points[last].y + sign * normals[last - 1].y * halfWidth + dirs[last - 1].y * endExt});
        return out;
    };
    const std::vector<Vec> left = side(1), right = side(-1);
    for (const Vec& p : left)
        outline.append(rounded(p.x, p.y));
    // The right edge is added backwards so that the two edges form one ring. The two-point example
    // above yields (-2,2), (12,2), (12,-2), (-2,-2); in forward order the ring would cross itself.
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        outline.append(rounded(it->x, it->y));
    return outline;
}

} // namespace

// ---------------------------------------------------------------------------
// Figures, nets and pins

void oaFig::destroy()
{
    // Instances leave before this function records a call or touches the block; their own
    // destroy() does the whole work.
    if (auto* inst = dynamic_cast<oaInst*>(this)) {
        inst->destroy();
        return;
    }
    Kit::instance().enter("oaFig::destroy", {getType().getName().operator const char*()});
    // The links must go while the figure still exists. Otherwise the net, and below it the pin,
    // would keep a pointer to a deleted figure in m_figs.
    if (auto* conn = dynamic_cast<oaConnFig*>(this))
        conn->removeFromNet();
    if (auto* pinFig = dynamic_cast<oaPinFig*>(this))
        pinFig->removeFromPin();
    m_block->impl().contentChanged();
    // The figure's class decides which of the block's lists owns it. Dropping it deletes this
    // object, so no member may be used after this chain; contentChanged() therefore comes before
    // it.
    if (auto* shape = dynamic_cast<oaShape*>(this))
        oaBlock::Impl::drop(m_block->impl().shapes, shape); // deletes this
    else if (auto* via = dynamic_cast<oaVia*>(this))
        oaBlock::Impl::drop(m_block->impl().vias, via); // deletes this
    else if (auto* boundary = dynamic_cast<oaBoundary*>(this))
        oaBlock::Impl::drop(m_block->impl().boundaries, boundary); // deletes this
}

void oaConnFig::addToNet(oaNet* net)
{
    Kit::instance().enter("oaConnFig::addToNet", {oakit::nameOf(net)});
    if (!net)
        oakit::fail("oaConnFig::addToNet: no net");
    if (net->getBlock() != getBlock())
        oakit::fail("oaConnFig::addToNet: the net lies in another block");
    // Unlinking first keeps the figure in one net's list at most, and adding it again to the same
    // net makes no duplicate. The checks stand before this step, so a refused call leaves the old
    // connection as it was.
    removeFromNet();
    m_net = net;
    net->m_figs.push_back(this);
}

// Takes the figure out of the net's list and clears its own pointer, so both sides agree. Without
// a net it changes nothing, which is why addToNet and destroy can call it unconditionally.
void oaConnFig::removeFromNet()
{
    if (m_net)
        oakit::unlink(m_net->m_figs, static_cast<oaConnFig*>(this));
    m_net = nullptr;
}

void oaPinFig::addToPin(oaPin* pin)
{
    Kit::instance().enter("oaPinFig::addToPin");
    if (!pin)
        oakit::fail("oaPinFig::addToPin: no pin");
    // The pin's block is reached through its terminal, so a pin passed here must have one.
    if (pin->getTerm()->getBlock() != getBlock())
        oakit::fail("oaPinFig::addToPin: the pin lies in another block");
    // As with nets, a figure belongs to one pin at most, and the old link goes only after the
    // checks have passed. Net and pin are independent: changing one leaves the other alone.
    removeFromPin();
    m_pin = pin;
    pin->m_figs.push_back(this);
}

void oaPinFig::removeFromPin()
{
    if (m_pin)
        oakit::unlink(m_pin->m_figs, static_cast<oaPinFig*>(this));
    m_pin = nullptr;
}

oaShape::oaShape(oaTypeEnum type, oaBlock* block, unsigned layer, unsigned purpose)
    : oaPinFig(type, block)
    , m_layer(layer)
    , m_purpose(purpose)
{
}

// ---------------------------------------------------------------------------
// Geometric shapes

oaPolygon::oaPolygon(oaBlock* block, unsigned layer, unsigned purpose, const oaPointArray& points)
    : oaShape(oacPolygonType, block, layer, purpose)
    , m_points(points)
{
}

oaPolygon* oaPolygon::create(oaBlock* block, unsigned layer, unsigned purpose, const oaPointArray& points)
{
    // Refused before createShape runs, so a failed call is not recorded by it and leaves the
    // block's content untouched.
    if (points.getNumElements() < 3)
        oakit::fail("oaPolygon::create: a polygon needs three points");
    return createShape<oaPolygon>("oaPolygon::create", block, layer, purpose, points);
}

void oaPolygon::getBBox(oaBox& out) const
{
    out = boxOf(m_points);
}

oaRect::oaRect(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& box)
    : oaShape(oacRectType, block, layer, purpose)
    , m_box(box)
{
}

oaRect* oaRect::create(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& box)
{
    return createShape<oaRect>("oaRect::create", block, layer, purpose, box);
}

oaLine::oaLine(oaBlock* block, unsigned layer, unsigned purpose, const oaPointArray& points)
    : oaShape(oacLineType, block, layer, purpose)
    , m_points(points)
{
}

oaLine* oaLine::create(oaBlock* block, unsigned layer, unsigned purpose, const oaPointArray& points)
{
    if (points.getNumElements() < 2)
        oakit::fail("oaLine::create: a line needs two points");
    return createShape<oaLine>("oaLine::create", block, layer, purpose, points);
}

void oaLine::getBBox(oaBox& out) const
{
    out = boxOf(m_points);
}

oaPath::oaPath(oaBlock* block, unsigned layer, unsigned purpose, unsigned width, const oaPointArray& points,
               oaPathStyleEnum style, int beginExt, int endExt)
    : oaShape(oacPathType, block, layer, purpose)
    , m_points(points)
    , m_width(width)
    , m_style(style)
    , m_beginExt(beginExt)
    , m_endExt(endExt)
{
}

oaPath::~oaPath() = default;

oaPath* oaPath::create(oaBlock* block, unsigned layer, unsigned purpose, unsigned width, const oaPointArray& points,
                       oaPathStyleEnum style, int beginExt, int endExt)
{
    if (points.getNumElements() < 2)
        oakit::fail("oaPath::create: a path needs two points");
    return createShape<oaPath>("oaPath::create", block, layer, purpose, width, points, style, beginExt, endExt);
}

void oaPath::getBBox(oaBox& out) const
{
    oaBox centre = boxOf(m_points);
    // The box of the centre line grows by half the width on all four sides, whatever the path
    // style. The halving is in whole units: width 10 turns (0,0) to (100,0) into (-5,-5) to
    // (105,5), while width 5 adds 2.
    const int half = int(m_width / 2);
    out = oaBox(centre.left() - half, centre.bottom() - half, centre.right() + half, centre.top() + half);
}

// The polygon belongs to this path and does not join the block's shapes. The next call replaces
// it, so a pointer from an earlier call is then no longer valid, nor does one outlive the path.
oaPolygon* oaPath::convertToPolygon()
{
    Kit::instance().enter("oaPath::convertToPolygon");
    const double half = m_width / 2.0;
    // Extended and round ends reach half a width beyond the end point, so a round end comes out
    // square. Variable ends use the stored extensions, and other styles stop at the point. Width 5
    // with the extend style gives 2.5; the division by 2.0 keeps that half unit until the corners
    // are rounded.
    const double begin = m_style == oacExtendPathStyle || m_style == oacRoundPathStyle ? half
                         : m_style == oacVariablePathStyle                              ? m_beginExt
                                                                                        : 0;
    const double end = m_style == oacExtendPathStyle || m_style == oacRoundPathStyle ? half
                       : m_style == oacVariablePathStyle                              ? m_endExt
                                                                                      : 0;
    m_outline = std::make_unique<oaPolygon>(getBlock(), getLayerNum(), getPurposeNum(),
                                            pathOutline(m_points, half, begin, end));
    return m_outline.get();
}

// A plain width is turned into a segment style, so that the rest of the class reads width and end
// styles from m_style alone.
oaPathSeg::oaPathSeg(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& begin, const oaPoint& end,
                     unsigned width)
    : oaPathSeg(block, layer, purpose, begin, end, oaSegStyle(width))
{
}

oaPathSeg::oaPathSeg(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& begin, const oaPoint& end,
                     const oaSegStyle& style)
    : oaShape(oacPathSegType, block, layer, purpose)
    , m_begin(begin)
    , m_end(end)
    , m_style(style)
{
}

oaPathSeg* oaPathSeg::create(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& begin,
                             const oaPoint& end, const oaSegStyle& style)
{
    return createShape<oaPathSeg>("oaPathSeg::create", block, layer, purpose, begin, end, style);
}

void oaPathSeg::getBoundary(oaPointArray& out) const
{
    oaPointArray centre;
    centre.append(m_begin);
    centre.append(m_end);
    const double half = m_style.getWidth() / 2.0;
    // An end is either cut at its point or, for other styles, extended by half the width. From
    // (0,0) to (100,0) with width 10, a truncated begin and an extended end give (0,5), (105,5),
    // (105,-5), (0,-5). If both ends are the same point, the result is empty.
    out = pathOutline(centre, half, m_style.getBeginStyle() == oacTruncateEndStyle ? 0 : half,
                      m_style.getEndStyle() == oacTruncateEndStyle ? 0 : half);
}

oaPathSeg* oaPathSeg::create(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& begin,
                             const oaPoint& end, unsigned width)
{
    return createShape<oaPathSeg>("oaPathSeg::create", block, layer, purpose, begin, end, width);
}

void oaPathSeg::getBBox(oaBox& out) const
{
    oaPointArray points;
    points.append(m_begin);
    points.append(m_end);
    out = boxOf(points);
}

oaEllipse::oaEllipse(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& box)
    : oaShape(oacEllipseType, block, layer, purpose)
    , m_box(box)
{
}

oaEllipse::~oaEllipse() = default;

oaEllipse* oaEllipse::create(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& box)
{
    return createShape<oaEllipse>("oaEllipse::create", block, layer, purpose, box);
}

oaPolygon* oaEllipse::convertToPolygon(unsigned sides)
{
    Kit::instance().enter("oaEllipse::convertToPolygon", {std::to_string(sides)});
    // Dividing by 2.0 keeps half units: a box from 0 to 5 has its centre and radius at 2.5, and
    // only the finished corners are rounded.
    const double cx = (m_box.left() + m_box.right()) / 2.0, cy = (m_box.bottom() + m_box.top()) / 2.0;
    const double rx = (m_box.right() - m_box.left()) / 2.0, ry = (m_box.top() - m_box.bottom()) / 2.0;
    // The ellipse owns the result and replaces it at the next call, so callers must not hold on to
    // an earlier polygon. Fewer than three sides are raised to three by ring().
    m_outline = std::make_unique<oaPolygon>(getBlock(), getLayerNum(), getPurposeNum(), ring(cx, cy, rx, ry, sides));
    return m_outline.get();
}

oaArc::oaArc(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& ellipseBox, double startAngle,
             double stopAngle)
    : oaShape(oacArcType, block, layer, purpose)
    , m_ellipse(ellipseBox)
    , m_start(startAngle)
    , m_stop(stopAngle)
{
}

oaArc* oaArc::create(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& ellipseBox, double startAngle,
                     double stopAngle)
{
    return createShape<oaArc>("oaArc::create", block, layer, purpose, ellipseBox, startAngle, stopAngle);
}

void oaArc::getPoints(oaPointArray& out, unsigned segments) const
{
    // Points already in the caller's array are discarded, so the array can be used again from call
    // to call.
    out = oaPointArray();
    const double cx = (m_ellipse.left() + m_ellipse.right()) / 2.0;
    const double cy = (m_ellipse.bottom() + m_ellipse.top()) / 2.0;
    const double rx = (m_ellipse.right() - m_ellipse.left()) / 2.0;
    const double ry = (m_ellipse.top() - m_ellipse.bottom()) / 2.0;
    const double sweep = oa::arcSweep(m_start, m_stop);
    const unsigned n = segments ? segments : 1;
    // Both ends of the arc are included, so n segments give n + 1 points. With start 0, a sweep of
    // a quarter turn, radii 10 around (0,0) and two segments, the points are (10,0), (7,7) and
    // (0,10). Zero segments count as one, which also avoids dividing by zero.
    for (unsigned i = 0; i <= n; ++i) {
        const double a = m_start + sweep * i / n;
        out.append(rounded(cx + rx * std::cos(a), cy + ry * std::sin(a)));
    }
}

void oaArc::getBBox(oaBox& out) const
{
    oaPointArray points;
    // The box is that of 65 points sampled along the arc, so it follows the part drawn and not the
    // whole ellipse, as closely as the sampling allows.
    getPoints(points, 64);
    out = boxOf(points);
}

oaDonut::oaDonut(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& center, unsigned radius,
                 unsigned holeRadius)
    : oaShape(oacDonutType, block, layer, purpose)
    , m_center(center)
    , m_radius(radius)
    , m_hole(holeRadius)
{
}

oaDonut::~oaDonut() = default;

oaDonut* oaDonut::create(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& center, unsigned radius,
                         unsigned holeRadius)
{
    // A hole as large as the donut is refused too, which also rules out radius 0, since an
    // unsigned hole radius cannot be smaller.
    if (holeRadius >= radius)
        oakit::fail("oaDonut::create: the hole is not inside the donut");
    return createShape<oaDonut>("oaDonut::create", block, layer, purpose, center, radius, holeRadius);
}

void oaDonut::getBBox(oaBox& out) const
{
    // The outer radius alone sets the extent; the hole lies inside it. The radius becomes signed
    // before it is subtracted, so the arithmetic with the centre can go below zero.
    const int r = int(m_radius);
    out = oaBox(m_center.x() - r, m_center.y() - r, m_center.x() + r, m_center.y() + r);
}

oaPolygon* oaDonut::convertToPolygon(unsigned sides)
{
    Kit::instance().enter("oaDonut::convertToPolygon", {std::to_string(sides)});
    // The donut's radius serves as both radii of the ring. The polygon is owned by the donut and
    // replaced at the next call, as with paths and ellipses.
    m_outline = std::make_unique<oaPolygon>(getBlock(), getLayerNum(), getPurposeNum(),
                                            ring(m_center.x(), m_center.y(), m_radius, m_radius, sides));
    return m_outline.get();
}

oaDot::oaDot(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& location, unsigned width,
             unsigned height)
    : oaShape(oacDotType, block, layer, purpose)
    , m_location(location)
    , m_width(width)
    , m_height(height)
{
}

oaDot* oaDot::create(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& location, unsigned width,
                     unsigned height)
{
    return createShape<oaDot>("oaDot::create", block, layer, purpose, location, width, height);
}

void oaDot::getBBox(oaBox& out) const
{
    // Halved in whole units, so an odd width loses one: a dot of width 5 at x 10 spans 8 to 12.
    const int w = int(m_width / 2), h = int(m_height / 2);
    out = oaBox(m_location.x() - w, m_location.y() - h, m_location.x() + w, m_location.y() + h);
}

// ---------------------------------------------------------------------------
// Texts

namespace {

oaBox textBox(const oaPoint& origin, unsigned length, unsigned height)
{
    // An estimate without font metrics: each character is six tenths of the height wide, so four
    // characters of height 10 take 24 by 10. The multiplication comes first, as 6 / 10 alone is 0
    // in whole numbers. The box starts at the origin whatever the alignment and orientation.
    return oaBox(origin, oaPoint(origin.x() + int(length * height * 6 / 10), origin.y() + int(height)));
}

oaTextAttributes attributes(const oaPoint& origin, oaTextAlign align, oaOrient orient, oaFontEnum font, unsigned height,
                            bool overbar, bool visible, bool drafting)
{
    oaTextAttributes attrs;
    attrs.origin = origin;
    attrs.align = align;
    attrs.orient = orient;
    attrs.font = font;
    attrs.height = height;
    attrs.overbar = overbar;
    attrs.visible = visible;
    attrs.drafting = drafting;
    return attrs;
}

} // namespace

oaText::oaText(oaBlock* block, unsigned layer, unsigned purpose, const oaString& text, const oaTextAttributes& attrs,
               oaTypeEnum type)
    : oaShape(type, block, layer, purpose)
    , m_text(text)
    , m_attrs(attrs)
{
}

oaText* oaText::create(oaBlock* block, unsigned layer, unsigned purpose, const oaString& text, const oaPoint& origin,
                       oaTextAlign align, oaOrient orient, oaFontEnum font, unsigned height, bool overbar,
                       bool visible, bool drafting)
{
    return createShape<oaText>("oaText::create", block, layer, purpose, text,
                               attributes(origin, align, orient, font, height, overbar, visible, drafting));
}

void oaText::getBBox(oaBox& out) const
{
    out = textBox(m_attrs.origin, m_text.getLength(), m_attrs.height);
}

// Passes its own type to the text constructor, so getType() tells it from a plain text while the
// text, attributes and box are handled by oaText.
oaEvalText::oaEvalText(oaBlock* block, unsigned layer, unsigned purpose, const oaString& text,
                       const oaTextAttributes& attrs)
    : oaText(block, layer, purpose, text, attrs, oacEvalTextType)
{
}

oaEvalText* oaEvalText::create(oaBlock* block, unsigned layer, unsigned purpose, const oaString& text,
                               const oaPoint& origin, oaTextAlign align, oaOrient orient, oaFontEnum font,
                               unsigned height, oaTextLink*, bool overbar, bool visible, bool drafting)
{
    return createShape<oaEvalText>("oaEvalText::create", block, layer, purpose, text,
                                   attributes(origin, align, orient, font, height, overbar, visible, drafting));
}

oaTextDisplay::oaTextDisplay(oaTypeEnum type, oaBlock* block, oaObject* object, const oaString& text, unsigned layer,
                             unsigned purpose, const oaTextAttributes& attrs, oaTextDisplayFormatEnum format)
    : oaShape(type, block, layer, purpose)
    , m_object(object)
    , m_text(text)
    , m_attrs(attrs)
    , m_format(format)
{
}

// The hook for displays whose text comes from their object. False means that nothing was written
// to the output, and getText then falls back to the kept text.
bool oaTextDisplay::objectText(oaString&) const
{
    return false;
}

void oaTextDisplay::getText(oaString& out) const
{
    if (!objectText(out))
        out = m_text;
}

void oaTextDisplay::getBBox(oaBox& out) const
{
    oaString text;
    // Asks getText instead of reading m_text, so the box fits the text shown: a display of a net's
    // name gets wider when the net has a longer name.
    getText(text);
    out = textBox(m_attrs.origin, text.getLength(), m_attrs.height);
}

oaAttrDisplay::oaAttrDisplay(oaBlock* block, oaObject* object, unsigned attribute, unsigned layer, unsigned purpose,
                             const oaTextAttributes& attrs, oaTextDisplayFormatEnum format, const oaString& text)
    : oaTextDisplay(oacAttrDisplayType, block, object, text, layer, purpose, attrs, format)
    , m_attribute(attribute)
{
}

namespace {

// Serves terminals and nets alike, as both give their block through getBlock(). It stands beside
// createShape because the block comes from the owner and not from the caller, so the owner must be
// checked before the block is known.
template <class Owner>
oaAttrDisplay* createAttrDisplay(Owner* owner, unsigned attribute, unsigned layer, unsigned purpose,
                                 const oaTextAttributes& attrs, oaTextDisplayFormatEnum format)
{
    Kit::instance().enter("oaAttrDisplay::create", layerArgs(layer, purpose));
    if (!owner)
        oakit::fail("oaAttrDisplay::create: no object");
    oaBlock* block = owner->getBlock();
    block->impl().contentChanged();
    return oaBlock::Impl::keep(block->impl().shapes,
                               std::make_unique<oaAttrDisplay>(block, owner, attribute, layer, purpose, attrs, format));
}

} // namespace

oaAttrDisplay* oaAttrDisplay::create(oaTerm* term, oaTermAttrTypeEnum attribute, unsigned layer, unsigned purpose,
                                     const oaPoint& origin, oaTextAlign align, oaOrient orient, oaFontEnum font,
                                     unsigned height, oaTextDisplayFormatEnum format, bool overbar, bool visible,
                                     bool drafting)
{
    // The attribute is stored as a plain number, so that terminal and net attributes share one
    // member; objectText tells the owners apart by their class.
    return createAttrDisplay(term, unsigned(attribute), layer, purpose,
                             attributes(origin, align, orient, font, height, overbar, visible, drafting), format);
}

oaAttrDisplay* oaAttrDisplay::create(oaNet* net, oaNetAttrTypeEnum attribute, unsigned layer, unsigned purpose,
                                     const oaPoint& origin, oaTextAlign align, oaOrient orient, oaFontEnum font,
                                     unsigned height, oaTextDisplayFormatEnum format, bool overbar, bool visible,
                                     bool drafting)
{
    return createAttrDisplay(net, unsigned(attribute), layer, purpose,
                             attributes(origin, align, orient, font, height, overbar, visible, drafting), format);
}

// The name attribute shows the object's name; other attributes the text kept.
bool oaAttrDisplay::objectText(oaString& out) const
{
    // Attribute 0 is taken as the name for terminals and nets alike. Any other attribute, or a
    // missing object, makes getText use the kept text.
    if (m_attribute != 0 || !getObject())
        return false;
    if (auto* term = dynamic_cast<const oaTerm*>(getObject())) {
        // The name is read at each call and not kept, so a renamed object shows its new name
        // without the display being changed.
        term->getName(oaNativeNS(), out);
        return true;
    }
    if (auto* net = dynamic_cast<const oaNet*>(getObject())) {
        net->getName(oaNativeNS(), out);
        return true;
    }
    return false;
}

void oaAttrDisplay::getText(const oaNameSpace&, oaString& out) const
{
    // The name space passed in does not affect the result; names come out in the native name space
    // chosen by objectText.
    oaTextDisplay::getText(out);
}

// ---------------------------------------------------------------------------
// Test control

namespace oakit {

oaTextDisplay* addTextDisplay(oaBlock* block, oaTypeEnum type, const std::string& text, unsigned layer,
                              unsigned purpose, const oaTextAttributes& attrs)
{
    Kit::instance().log("addTextDisplay", {std::to_string(int(type)), text});
    requireBlock("addTextDisplay", block);
    // Only these four types are built as a plain oaTextDisplay. Attribute displays are refused, as
    // they need the oaAttrDisplay class with its attribute and object.
    if (type != oacPropDisplayType && type != oacTextOverrideType && type != oacInstPropDisplayType
        && type != oacInstAttrDisplayType)
        fail("addTextDisplay: not a display type");
    block->impl().contentChanged();
    // The display gets no object, and the base objectText returns false, so getText gives back
    // exactly the text passed in.
    return oaBlock::Impl::keep(block->impl().shapes,
                               std::make_unique<oaTextDisplay>(type, block, nullptr, text.c_str(), layer, purpose, attrs,
                                                               oacValueTextDisplayFormat));
}

} // namespace oakit

oaString oaFont::getName() const
{
    // The order must match the values of the font enum, which index this table directly.
    static const char* const names[] = {"euroStyle", "gothic", "math", "roman", "script", "stick", "fixed", "swedish", "milSpec"};
    // The cast turns a negative value into a very large one, so a single comparison catches both
    // ends of the range. Values outside the table yield "stick".
    return unsigned(m_value) < std::size(names) ? names[m_value] : "stick";
}

// ---------------------------------------------------------------------------
// Boundaries and groups

oaBoundary::oaBoundary(oaTypeEnum type, oaBlock* block, const oaPointArray& points)
    : oaFig(type, block)
    , m_points(points)
{
}

void oaBoundary::setEdges(const oaPointArray& points)
{
    Kit::instance().enter("oaBoundary::setEdges", {std::to_string(points.getNumElements())});
    // Checked before the assignment, so a refused call keeps the old edges.
    if (points.getNumElements() < 3)
        oakit::fail("oaBoundary::setEdges: a boundary needs three points");
    m_points = points;
}

void oaBoundary::getBBox(oaBox& out) const
{
    out = boxOf(m_points);
}

oaPRBoundary::oaPRBoundary(oaBlock* block, const oaPointArray& points)
    : oaBoundary(oacPRBoundaryType, block, points)
{
}

oaPRBoundary* oaPRBoundary::find(const oaBlock* block)
{
    Kit::instance().enter("oaPRBoundary::find");
    oakit::requireBlock("oaPRBoundary::find", block);
    // The list can hold boundaries of other types, so the type is tested before the cast. The
    // first match is enough, as create() refuses a second one.
    for (const auto& boundary : block->impl().boundaries)
        if (boundary->getType() == oacPRBoundaryType)
            return static_cast<oaPRBoundary*>(boundary.get());
    return nullptr;
}

oaPRBoundary* oaPRBoundary::create(oaBlock* block, const oaPointArray& points)
{
    Kit::instance().enter("oaPRBoundary::create", {std::to_string(points.getNumElements())});
    oakit::requireBlock("oaPRBoundary::create", block);
    {
        // The inner braces limit the guard to the find() call; it has ended by the time the points
        // are checked.
        const Kit::Quiet quiet;
        if (find(block))
            oakit::fail("oaPRBoundary::create: the block has a place-and-route boundary");
    }
    if (points.getNumElements() < 3)
        oakit::fail("oaPRBoundary::create: a boundary needs three points");
    // The block takes ownership, and oaFig::destroy removes the boundary from this same list,
    // after which a new one can be created.
    return oaBlock::Impl::keep(block->impl().boundaries, std::make_unique<oaPRBoundary>(block, points));
}

oaGroup::oaGroup(const oaString& name, const oaString& type)
    : oaObject(oacGroupType)
    , m_name(name)
    , m_type(type)
{
}

} // namespace oa
