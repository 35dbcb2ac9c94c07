#pragma once

// Stand-in for the OpenAccess kit: figures of a block. Shapes lie on a layer
// and purpose, may join a net (oaConnFig) and a pin (oaPinFig); texts and
// text displays carry their text attributes. Every figure is created in a
// block and lives until its destroy() or its block's end.

#include "oakit_dm.h"

namespace oa {

class oaBlock;
class oaNet;
class oaPin;
class oaProp;
class oaTerm;

// The kit's reserved purposes, as unsigned numbers.
constexpr unsigned oavPurposeNumberDrawing = 0xFFFFFFFFu;
constexpr unsigned oavPurposeNumberAnnotation = 0xFFFFFFFAu;

enum oaFontEnum : int {
    oacEuroStyleFont = 0,
    oacGothicFont = 1,
    oacMathFont = 2,
    oacRomanFont = 3,
    oacScriptFont = 4,
    oacStickFont = 5,
    oacFixedFont = 6,
    oacSwedishFont = 7,
    oacMilSpecFont = 8
};

class oaFont {
public:
    oaFont(oaFontEnum value = oacStickFont) : m_value(value) {}
    operator oaFontEnum() const { return m_value; }
    // "euroStyle", "gothic", ..., "stick", ...
    oaString getName() const;

private:
    oaFontEnum m_value;
};

enum oaTextDisplayFormatEnum : int {
    oacNameTextDisplayFormat = 0,
    oacValueTextDisplayFormat = 1,
    oacNameValueTextDisplayFormat = 2
};

// The name attribute of terminals and nets, the one attribute displays show here.
enum oaTermAttrTypeEnum : int { oacNameTermAttrType = 0 };
enum oaNetAttrTypeEnum : int { oacNameNetAttrType = 0 };

enum oaPathStyleEnum : int { oacTruncatePathStyle = 0, oacExtendPathStyle = 1, oacRoundPathStyle = 2, oacVariablePathStyle = 3 };

enum oaEndStyleEnum : int {
    oacTruncateEndStyle = 0,
    oacExtendEndStyle = 1,
    oacVariableEndStyle = 2,
    oacChamferEndStyle = 3,
    oacCustomEndStyle = 4
};

// The style of a path segment: its width and the style of each end.
class oaSegStyle {
public:
    oaSegStyle(unsigned width = 0, oaEndStyleEnum beginStyle = oacTruncateEndStyle,
               oaEndStyleEnum endStyle = oacTruncateEndStyle)
        : m_width(width), m_begin(beginStyle), m_end(endStyle)
    {
    }
    unsigned getWidth() const { return m_width; }
    oaEndStyleEnum getBeginStyle() const { return m_begin; }
    oaEndStyleEnum getEndStyle() const { return m_end; }

private:
    unsigned m_width;
    oaEndStyleEnum m_begin, m_end;
};

class oaTextLink;

class oaFig : public oaObject {
public:
    oaBlock* getBlock() const { return m_block; }
    virtual void getBBox(oaBox& out) const = 0;
    // Removes the figure from its block (and from its net and pin).
    void destroy();

protected:
    oaFig(oaTypeEnum type, oaBlock* block) : oaObject(type), m_block(block) {}

private:
    oaBlock* m_block;
};

// A figure that can join a net.
class oaConnFig : public oaFig {
public:
    bool hasNet() const { return m_net != nullptr; }
    oaNet* getNet() const { return m_net; }
    void addToNet(oaNet* net);
    void removeFromNet();

protected:
    using oaFig::oaFig;

private:
    friend class oaNet;
    friend class oaFig;
    oaNet* m_net = nullptr;
};

// A figure that can belong to a pin.
class oaPinFig : public oaConnFig {
public:
    oaPin* getPin() const { return m_pin; }
    void addToPin(oaPin* pin);
    void removeFromPin();

protected:
    using oaConnFig::oaConnFig;

private:
    friend class oaPin;
    friend class oaFig;
    oaPin* m_pin = nullptr;
};

class oaShape : public oaPinFig {
public:
    unsigned getLayerNum() const { return m_layer; }
    unsigned getPurposeNum() const { return m_purpose; }

protected:
    oaShape(oaTypeEnum type, oaBlock* block, unsigned layer, unsigned purpose);

private:
    unsigned m_layer, m_purpose;
};

class oaPolygon : public oaShape {
public:
    static oaPolygon* create(oaBlock* block, unsigned layer, unsigned purpose, const oaPointArray& points);
    void getPoints(oaPointArray& out) const { out = m_points; }
    void getBBox(oaBox& out) const override;

    oaPolygon(oaBlock* block, unsigned layer, unsigned purpose, const oaPointArray& points);

private:
    oaPointArray m_points;
};

class oaRect : public oaShape {
public:
    static oaRect* create(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& box);
    void getBBox(oaBox& out) const override { out = m_box; }

    oaRect(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& box);

private:
    oaBox m_box;
};

class oaLine : public oaShape {
public:
    static oaLine* create(oaBlock* block, unsigned layer, unsigned purpose, const oaPointArray& points);
    void getPoints(oaPointArray& out) const { out = m_points; }
    void getBBox(oaBox& out) const override;

    oaLine(oaBlock* block, unsigned layer, unsigned purpose, const oaPointArray& points);

private:
    oaPointArray m_points;
};

// An outline made by convertToPolygon lives beside its shape, not in the
// block: the design keeps the shape as it was read.
class oaPath : public oaShape {
public:
    static oaPath* create(oaBlock* block, unsigned layer, unsigned purpose, unsigned width, const oaPointArray& points,
                          oaPathStyleEnum style = oacTruncatePathStyle, int beginExt = 0, int endExt = 0);
    void getPoints(oaPointArray& out) const { out = m_points; }
    unsigned getWidth() const { return m_width; }
    oaPathStyleEnum getStyle() const { return m_style; }
    int getBeginExt() const { return m_beginExt; }
    int getEndExt() const { return m_endExt; }
    void getBBox(oaBox& out) const override;
    oaPolygon* convertToPolygon();

    oaPath(oaBlock* block, unsigned layer, unsigned purpose, unsigned width, const oaPointArray& points,
           oaPathStyleEnum style, int beginExt, int endExt);
    ~oaPath() override;

private:
    oaPointArray m_points;
    unsigned m_width;
    oaPathStyleEnum m_style;
    int m_beginExt, m_endExt;
    std::unique_ptr<oaPolygon> m_outline;
};

class oaPathSeg : public oaShape {
public:
    static oaPathSeg* create(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& begin, const oaPoint& end,
                             unsigned width = 0);
    static oaPathSeg* create(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& begin, const oaPoint& end,
                             const oaSegStyle& style);
    void getPoints(oaPoint& begin, oaPoint& end) const
    {
        begin = m_begin;
        end = m_end;
    }
    oaSegStyle getStyle() const { return m_style; }
    // The outline the segment covers: its width across, each end that is not
    // truncated pushed out by half the width.
    void getBoundary(oaPointArray& out) const;
    void getBBox(oaBox& out) const override;

    oaPathSeg(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& begin, const oaPoint& end, unsigned width);
    oaPathSeg(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& begin, const oaPoint& end,
              const oaSegStyle& style);

private:
    oaPoint m_begin, m_end;
    oaSegStyle m_style;
};

class oaEllipse : public oaShape {
public:
    static oaEllipse* create(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& box);
    void getBBox(oaBox& out) const override { out = m_box; }

    // The ellipse as a polygon of that many sides (see oaPath).
    oaPolygon* convertToPolygon(unsigned sides = 32);

    oaEllipse(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& box);
    ~oaEllipse() override;

private:
    oaBox m_box;
    std::unique_ptr<oaPolygon> m_outline;
};

// A part of the ellipse in the box, from one angle to another (radians,
// counter-clockwise from the positive x axis).
class oaArc : public oaShape {
public:
    static oaArc* create(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& ellipseBox, double startAngle,
                         double stopAngle);
    void getEllipseBBox(oaBox& out) const { out = m_ellipse; }
    double getStartAngle() const { return m_start; }
    double getStopAngle() const { return m_stop; }
    // `segments` + 1 points along the arc, its first and last point included.
    void getPoints(oaPointArray& out, unsigned segments) const;
    void getBBox(oaBox& out) const override;

    oaArc(oaBlock* block, unsigned layer, unsigned purpose, const oaBox& ellipseBox, double startAngle, double stopAngle);

private:
    oaBox m_ellipse;
    double m_start, m_stop;
};

class oaDonut : public oaShape {
public:
    static oaDonut* create(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& center, unsigned radius,
                           unsigned holeRadius);
    void getCenter(oaPoint& out) const { out = m_center; }
    unsigned getRadius() const { return m_radius; }
    unsigned getHoleRadius() const { return m_hole; }
    void getBBox(oaBox& out) const override;
    // The outer ring as a polygon of that many sides (see oaPath).
    oaPolygon* convertToPolygon(unsigned sides = 20);

    oaDonut(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& center, unsigned radius, unsigned holeRadius);
    ~oaDonut() override;

private:
    oaPoint m_center;
    unsigned m_radius, m_hole;
    std::unique_ptr<oaPolygon> m_outline;
};

class oaDot : public oaShape {
public:
    static oaDot* create(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& location, unsigned width = 0,
                         unsigned height = 0);
    void getLocation(oaPoint& out) const { out = m_location; }
    unsigned getWidth() const { return m_width; }
    unsigned getHeight() const { return m_height; }
    void getBBox(oaBox& out) const override;

    oaDot(oaBlock* block, unsigned layer, unsigned purpose, const oaPoint& location, unsigned width, unsigned height);

private:
    oaPoint m_location;
    unsigned m_width, m_height;
};

// What every text and text display carries besides its text (the stand-in's).
struct oaTextAttributes {
    oaPoint origin;
    oaTextAlign align;
    oaOrient orient;
    oaFontEnum font = oacStickFont;
    unsigned height = 0;
    bool overbar = false;
    bool visible = true;
    bool drafting = true;
};

class oaText : public oaShape {
public:
    static oaText* create(oaBlock* block, unsigned layer, unsigned purpose, const oaString& text, const oaPoint& origin,
                          oaTextAlign align, oaOrient orient, oaFontEnum font, unsigned height, bool overbar = false,
                          bool visible = true, bool drafting = true);
    void getText(oaString& out) const { out = m_text; }
    void getOrigin(oaPoint& out) const { out = m_attrs.origin; }
    oaTextAlign getAlignment() const { return m_attrs.align; }
    oaOrient getOrient() const { return m_attrs.orient; }
    oaFontEnum getFont() const { return m_attrs.font; }
    unsigned getHeight() const { return m_attrs.height; }
    bool isOverbar() const { return m_attrs.overbar; }
    bool hasOverbar() const { return m_attrs.overbar; }
    bool isVisible() const { return m_attrs.visible; }
    bool isDrafting() const { return m_attrs.drafting; }
    // A box from the origin, as wide as the text estimates.
    void getBBox(oaBox& out) const override;

    oaText(oaBlock* block, unsigned layer, unsigned purpose, const oaString& text, const oaTextAttributes& attrs,
           oaTypeEnum type = oacTextType);

private:
    oaString m_text;
    oaTextAttributes m_attrs;
};

// A text whose content the kit evaluates through its link; the stand-in has no
// links and keeps the text as written.
class oaEvalText : public oaText {
public:
    static oaEvalText* create(oaBlock* block, unsigned layer, unsigned purpose, const oaString& text,
                              const oaPoint& origin, oaTextAlign align, oaOrient orient, oaFontEnum font,
                              unsigned height, oaTextLink* link = nullptr, bool overbar = false, bool visible = true,
                              bool drafting = true);

    oaEvalText(oaBlock* block, unsigned layer, unsigned purpose, const oaString& text, const oaTextAttributes& attrs);
};

// A text that shows something of another object: a property, an attribute,
// an overridden text.
class oaTextDisplay : public oaShape {
public:
    // The text shown.
    void getText(oaString& out) const;
    void getOrigin(oaPoint& out) const { out = m_attrs.origin; }
    oaTextAlign getAlignment() const { return m_attrs.align; }
    oaOrient getOrient() const { return m_attrs.orient; }
    oaFontEnum getFont() const { return m_attrs.font; }
    unsigned getHeight() const { return m_attrs.height; }
    bool isVisible() const { return m_attrs.visible; }
    oaTextDisplayFormatEnum getFormat() const { return m_format; }
    void getBBox(oaBox& out) const override;
    // The object shown, or null.
    oaObject* getObject() const { return m_object; }

    // Displays of properties, instance attributes and text overrides come only
    // from files and from oakit::addTextDisplay.
    oaTextDisplay(oaTypeEnum type, oaBlock* block, oaObject* object, const oaString& text, unsigned layer,
                  unsigned purpose, const oaTextAttributes& attrs, oaTextDisplayFormatEnum format);

protected:
    // The text of the object, when the display shows one.
    virtual bool objectText(oaString& out) const;

private:
    friend class oaFig;
    oaObject* m_object;
    oaString m_text;
    oaTextAttributes m_attrs;
    oaTextDisplayFormatEnum m_format;
};

// The name of a terminal or a net.
class oaAttrDisplay : public oaTextDisplay {
public:
    static oaAttrDisplay* create(oaTerm* term, oaTermAttrTypeEnum attribute, unsigned layer, unsigned purpose,
                                 const oaPoint& origin, oaTextAlign align, oaOrient orient, oaFontEnum font,
                                 unsigned height, oaTextDisplayFormatEnum format = oacValueTextDisplayFormat,
                                 bool overbar = false, bool visible = true, bool drafting = true);
    static oaAttrDisplay* create(oaNet* net, oaNetAttrTypeEnum attribute, unsigned layer, unsigned purpose,
                                 const oaPoint& origin, oaTextAlign align, oaOrient orient, oaFontEnum font,
                                 unsigned height, oaTextDisplayFormatEnum format = oacValueTextDisplayFormat,
                                 bool overbar = false, bool visible = true, bool drafting = true);
    unsigned getAttribute() const { return m_attribute; }
    void getText(const oaNameSpace& ns, oaString& out) const;
    using oaTextDisplay::getText;

    // Without an object the display shows `text`.
    oaAttrDisplay(oaBlock* block, oaObject* object, unsigned attribute, unsigned layer, unsigned purpose,
                  const oaTextAttributes& attrs, oaTextDisplayFormatEnum format, const oaString& text = oaString());

protected:
    bool objectText(oaString& out) const override;

private:
    unsigned m_attribute;
};

// ---------------------------------------------------------------------------
// Boundaries

// An outline of the block: area, place-and-route, snap or cluster boundary.
class oaBoundary : public oaFig {
public:
    void getPoints(oaPointArray& out) const { out = m_points; }
    void setEdges(const oaPointArray& points);
    void getBBox(oaBox& out) const override;

    oaBoundary(oaTypeEnum type, oaBlock* block, const oaPointArray& points);

private:
    oaPointArray m_points;
};

class oaPRBoundary : public oaBoundary {
public:
    static oaPRBoundary* find(const oaBlock* block);
    // Throws when the block has one.
    static oaPRBoundary* create(oaBlock* block, const oaPointArray& points);

    oaPRBoundary(oaBlock* block, const oaPointArray& points);
};

// ---------------------------------------------------------------------------
// Groups

class oaGroupType {
public:
    explicit oaGroupType(const char* name = "collection") : m_name(name) {}
    oaString getName() const { return m_name; }

private:
    oaString m_name;
};

enum oaGroupIterFlagsEnum : unsigned { oacGroupIterNoDomain = 0x1 };

class oaGroup : public oaObject {
public:
    void getName(oaString& out) const { out = m_name; }
    oaGroupType getGroupType() const { return oaGroupType(m_type.operator const char*()); }

    oaGroup(const oaString& name, const oaString& type);

private:
    oaString m_name, m_type;
};

} // namespace oa
