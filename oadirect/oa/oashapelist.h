#pragma once

// The decoded shapes of a design as columns: a fixed-size row per shape, one
// points buffer for all of them and side tables holding texts, arc angles and
// decode errors for the few rows that have them. A layout of millions of boxes
// and paths then costs a row and its points each, with no heap block per shape.

#include "oahugepagealloc.h"
#include "oashapepointbuffer.h"
#include "oashaperecords.h"
#include "oastrings.h"

#include <QList>

#include <iterator>
#include <limits>
#include <vector>

namespace oa {

class ShapeList;

// The points of one shape: a view into the list's points buffer, valid while
// the list is neither changed nor destroyed.
class PointSpan {
public:
    PointSpan() = default;
    PointSpan(const ObjPoint* data, qsizetype size) : m_data(data), m_size(size) {}
    PointSpan(const QList<ObjPoint>& points) : m_data(points.constData()), m_size(points.size()) {}

    const ObjPoint* begin() const { return m_data; }
    const ObjPoint* end() const { return m_data + m_size; }
    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const ObjPoint& operator[](qsizetype i) const { return m_data[i]; }
    const ObjPoint& first() const { return m_data[0]; }
    const ObjPoint& last() const { return m_data[m_size - 1]; }
    QList<ObjPoint> toList() const { return QList<ObjPoint>(begin(), end()); }

private:
    const ObjPoint* m_data = nullptr;
    qsizetype m_size = 0;
};

// The fields of a shape that most rows leave as they are by default (owners,
// text placement, path ends), kept apart so that a row stays small.
struct ShapeListAttributes {
    qint32 net = -1;
    qint32 pin = -1;
    qint32 route = -1;
    quint32 width = 0;
    quint8 ownerKind = 0;
    quint8 alignment = 0;
    quint8 orientation = 0;
    quint8 pathStyle = 0;
    quint8 beginExt = 0;
    quint8 endExt = 0;
    bool hasAlignment = false;
    bool hasWidth = false;
    bool overbar = false;
    bool visible = true;
    bool drafting = true;

    ShapeListAttributes() = default;
    explicit ShapeListAttributes(const ShapeFields& f)
        : net(f.net), pin(f.pin), route(f.route), width(f.width), ownerKind(f.ownerKind), alignment(f.alignment),
          orientation(f.orientation), pathStyle(f.pathStyle), beginExt(f.beginExt), endExt(f.endExt),
          hasAlignment(f.hasAlignment), hasWidth(f.hasWidth), overbar(f.overbar), visible(f.visible),
          drafting(f.drafting)
    {
    }
    // Whether all of these are as they are by default: then a row needs no
    // entry. Inline: every row of a record asks.
    bool isDefault() const
    {
        const ShapeListAttributes none;
        return net == none.net && pin == none.pin && route == none.route && width == none.width
            && ownerKind == none.ownerKind && alignment == none.alignment && orientation == none.orientation
            && pathStyle == none.pathStyle && beginExt == none.beginExt && endExt == none.endExt
            && hasAlignment == none.hasAlignment && hasWidth == none.hasWidth && overbar == none.overbar
            && visible == none.visible && drafting == none.drafting;
    }
};

// The details of a decoded text, which most details are: the row of the
// list's string table that holds its string (made only when asked for), its
// placement and font, a sixth of the size of a ShapeDetails and nothing to
// free. A text that holds a string of its own keeps a ShapeDetails instead.
struct ShapeListText {
    qint32 stringRow = -1; // -1: no string
    ObjPoint origin;
    qint32 height = 0;
    quint8 font = kNoFont; // a code of fontName()

    static constexpr quint8 kNoFont = 0xFF; // a null font name
};

// A row of a ShapeList: a shape's common fields, where its points start in
// the buffer (they end where the next row's start) and which side table
// entries hold its attributes and details (-1 for none; the details are an
// entry of the text table when kTextDetails is set). The points' start takes
// 32 bits, which keeps a row at 44 bytes rather than 48: a list holds at most
// ShapeList::kMaxPoints points.
struct ShapeListRow {
    ObjBox bbox;
    qint32 index = -1;
    quint32 layer = 0;
    quint32 purpose = 0;
    quint8 subType = 0;
    quint8 reservedCode = 0;
    PointSource pointSource = PointSource::None;
    quint8 flags = 0; // kHasLpp, kReservedPurpose, kTextDetails
    qint32 attributes = -1;
    qint32 details = -1;
    quint32 firstPoint = 0;

    static constexpr quint8 kHasLpp = 1;
    static constexpr quint8 kReservedPurpose = 2;
    static constexpr quint8 kTextDetails = 4;
};

// One shape of a ShapeList, read in place: its fixed fields, its points and
// its details (empty for a row without any). Valid while the list is.
class ShapeView {
public:
    // A copy of the fields, for callers that take them together.
    ShapeFields fields() const;
    qint32 index() const { return m_row->index; }
    quint8 subType() const { return m_row->subType; }
    const ObjBox& bbox() const { return m_row->bbox; }
    quint32 layer() const { return m_row->layer; }
    quint32 purpose() const { return m_row->purpose; }
    bool hasLpp() const { return m_row->flags & ShapeListRow::kHasLpp; }
    bool reservedPurpose() const { return m_row->flags & ShapeListRow::kReservedPurpose; }
    quint8 reservedCode() const { return m_row->reservedCode; }
    quint8 ownerKind() const { return attributes().ownerKind; }
    qint32 net() const { return attributes().net; }
    qint32 pin() const { return attributes().pin; }
    qint32 route() const { return attributes().route; }
    quint8 alignment() const { return attributes().alignment; }
    bool hasAlignment() const { return attributes().hasAlignment; }
    quint8 orientation() const { return attributes().orientation; }
    quint32 width() const { return attributes().width; }
    bool hasWidth() const { return attributes().hasWidth; }
    quint8 pathStyle() const { return attributes().pathStyle; }
    quint8 beginExt() const { return attributes().beginExt; }
    quint8 endExt() const { return attributes().endExt; }
    bool overbar() const { return attributes().overbar; }
    bool visible() const { return attributes().visible; }
    bool drafting() const { return attributes().drafting; }
    PointSource pointSource() const { return m_row->pointSource; }

    PointSpan points() const;
    const ShapeListAttributes& attributes() const;
    // The details as one copy; the accessors below read them in place.
    ShapeDetails details() const;
    QString text() const;
    ObjPoint origin() const;
    qint32 height() const;
    const QString& font() const;
    const QString& decodeError() const { return otherDetails().decodeError; }
    const ObjBox& ellipse() const { return otherDetails().ellipse; }
    double startAngle() const { return otherDetails().startAngle; }
    double stopAngle() const { return otherDetails().stopAngle; }

    // An owning copy, for a caller that keeps the shape beyond the list.
    ShapeRecord toRecord() const;

private:
    friend class ShapeList;
    // The row's entry of the text table, or null.
    const ShapeListText* textDetails() const;
    // The row's details when they are not a text's, else the defaults.
    // Inline, as every shape asks for its decode error.
    const ShapeDetails& otherDetails() const;
    // The defaults: a constant of its own rather than a local static, whose
    // guard every call would test.
    static const ShapeDetails noDetails;

    ShapeView(const ShapeList* list, const ShapeListRow* row, qsizetype pointCount)
        : m_list(list), m_row(row), m_pointCount(pointCount)
    {
    }

    const ShapeList* m_list;
    const ShapeListRow* m_row;
    qsizetype m_pointCount;
};

class ShapeList {
public:
    // The most points a row's start can reach.
    static constexpr qsizetype kMaxPoints = qsizetype(std::numeric_limits<quint32>::max());

    // A list of at most `maxPoints` points (at most kMaxPoints); appending a
    // shape past them throws an OaError.
    explicit ShapeList(qsizetype maxPoints = kMaxPoints) : m_maxPoints(qMin(maxPoints, kMaxPoints)) {}

    class const_iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = ShapeView;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = ShapeView;

        const_iterator(const ShapeList* list, qsizetype i) : m_list(list), m_i(i) {}
        ShapeView operator*() const { return m_list->at(m_i); }
        const_iterator& operator++() { ++m_i; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++m_i; return was; }
        bool operator==(const const_iterator& other) const { return m_i == other.m_i; }
        bool operator!=(const const_iterator& other) const { return m_i != other.m_i; }

    private:
        const ShapeList* m_list;
        qsizetype m_i;
    };

    qsizetype size() const { return qsizetype(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    ShapeView at(qsizetype i) const
    {
        const std::size_t row = std::size_t(i);
        const qsizetype pointsEnd = row + 1 < m_rows.size() ? qsizetype(m_rows[row + 1].firstPoint) : m_points.size();
        return {this, &m_rows[row], pointsEnd - qsizetype(m_rows[row].firstPoint)};
    }
    ShapeView operator[](qsizetype i) const { return at(i); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    qsizetype pointCount() const { return m_points.size(); }
    // Rows there is room for.
    qsizetype capacity() const { return qsizetype(m_rows.capacity()); }

    // Room for `rows` shapes, of which `withAttributes` keep attributes,
    // `withTexts` the details of a text and `withDetails` other details;
    // callers bound them by the bytes their file holds. The points buffer
    // grows as rows add points.
    void reserve(qsizetype rows, qsizetype withAttributes = 0, qsizetype withDetails = 0, qsizetype withTexts = 0);
    void clear();
    // The string table the texts' rows count in. The list keeps a copy, which
    // shares the table's bytes: its texts outlive the database, and the file's
    // bytes stay in memory while the list does.
    void setStrings(const StringList& strings) { m_strings = strings; }

    // A shape: its fields become a row, its points are copied to the buffer
    // and its attributes and details to the side tables when they are not
    // the defaults. A shape whose points would take the list past its most
    // points throws an OaError and leaves the list as it was.
    void append(const ShapeRecord& record);
    // The same, taking the record's details instead of copying them; its
    // points are copied, so that a caller filling one record row after row
    // keeps their room. A text whose string is row `stringRow` of the string
    // table (-1: the record's own text) keeps only that row.
    void append(ShapeRecord&& record, qsizetype stringRow = -1);

    // A row written straight into the list, without a record, by a decoder:
    // openRow() appends a row of defaults whose points start at the end of
    // the buffer and hands it over; the decoder fills it in where it lies and
    // adds its points to the buffer, then keeps it with keepRow() or
    // keepTextRow(), or drops it and its points with dropRow(). One row is
    // open at a time, and nothing else goes into the list while it is (the
    // reference is good until then). Filled in place, a row costs no copy of
    // a record built beside it. `attributes` are the row's when it has
    // any that are not the defaults, else null. Points that take the list past
    // its most points throw an OaError and are dropped with the row, leaving
    // the list as it was. Any other error with a row open leaves the row in
    // the list: a decode that fails is thrown away whole.
    PointBuffer& pointBuffer() { return m_points; }
    ShapeListRow& openRow();
    void dropRow();
    void keepRow(const ShapeListAttributes* attributes);
    // keepRow() for a text, with what the text table keeps of it: its string,
    // row `stringRow` of the string table (-1: none), its placement and its
    // font, a code of fontName().
    void keepTextRow(const ShapeListAttributes* attributes, qsizetype stringRow, const ObjPoint& origin,
        qint32 height, quint8 font);

private:
    friend class ShapeView;

    // The row of `record` with its points and attributes; its details are
    // the caller's to add.
    ShapeListRow& appendRow(const ShapeRecord& record);
    [[noreturn]] void refusePoints(qint32 index) const;
    // Drops the open row and its points and refuses it.
    [[noreturn]] void refuseOpenRow();
    // The details of the kept text row whose string row is past what a
    // text table entry holds (a string table of gigabytes).
    void keepFarTextDetails(qsizetype stringRow, const ObjPoint& origin, qint32 height, quint8 font);
    // Details that are not the defaults: a text whose string is a string
    // table row (or that has none) to the text table, which keeps a font as
    // its code; any other, with its string, to the details table.
    void appendDetails(ShapeListRow& row, ShapeDetails&& details, qsizetype stringRow);

    qsizetype m_maxPoints;
    std::vector<ShapeListRow, HugePageAllocator<ShapeListRow>> m_rows;
    PointBuffer m_points;
    std::vector<ShapeListAttributes, HugePageAllocator<ShapeListAttributes>> m_attributes;
    std::vector<ShapeDetails> m_details;
    std::vector<ShapeListText> m_texts;
    StringList m_strings;
};

inline PointSpan ShapeView::points() const
{
    return {m_list->m_points.data() + m_row->firstPoint, m_pointCount};
}

// Inline: the decoder writes most rows this way.
inline ShapeListRow& ShapeList::openRow()
{
    ShapeListRow& row = m_rows.emplace_back();
    row.firstPoint = quint32(m_points.size());
    return row;
}

inline void ShapeList::dropRow()
{
    m_points.truncate(m_rows.back().firstPoint);
    m_rows.pop_back();
}

inline void ShapeList::keepRow(const ShapeListAttributes* attributes)
{
    if (Q_UNLIKELY(m_points.size() > m_maxPoints))
        refuseOpenRow();
    if (attributes) {
        m_rows.back().attributes = qint32(m_attributes.size());
        m_attributes.push_back(*attributes);
    }
}

// Inline too: a text row costs no call of its own.
inline void ShapeList::keepTextRow(const ShapeListAttributes* attributes, qsizetype stringRow, const ObjPoint& origin,
    qint32 height, quint8 font)
{
    keepRow(attributes);
    if (Q_UNLIKELY(stringRow > std::numeric_limits<qint32>::max())) {
        keepFarTextDetails(stringRow, origin, height, font);
        return;
    }
    ShapeListRow& kept = m_rows.back();
    kept.flags |= ShapeListRow::kTextDetails;
    kept.details = qint32(m_texts.size());
    m_texts.push_back({qint32(stringRow), origin, height, font});
}

inline const ShapeDetails& ShapeView::otherDetails() const
{
    return m_row->details < 0 || (m_row->flags & ShapeListRow::kTextDetails)
        ? noDetails
        : m_list->m_details[std::size_t(m_row->details)];
}

inline const ShapeListAttributes& ShapeView::attributes() const
{
    static const ShapeListAttributes none;
    return m_row->attributes < 0 ? none : m_list->m_attributes[std::size_t(m_row->attributes)];
}

} // namespace oa
