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

#include <cstring>
#include <iterator>
#include <limits>
#include <type_traits>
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
    bool operator==(const ShapeListAttributes& o) const
    {
        return net == o.net && pin == o.pin && route == o.route && width == o.width && ownerKind == o.ownerKind
            && alignment == o.alignment && orientation == o.orientation && pathStyle == o.pathStyle
            && beginExt == o.beginExt && endExt == o.endExt && hasAlignment == o.hasAlignment
            && hasWidth == o.hasWidth && overbar == o.overbar && visible == o.visible && drafting == o.drafting;
    }
    // Whether all of these are as they are by default: then a row needs no
    // entry. Inline: every row of a record asks.
    bool isDefault() const { return *this == ShapeListAttributes(); }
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

// What many rows of a layout share: a shape's layer-purpose pair, its sub
// type, where its points came from and whether its details are an entry of
// the text table. The list keeps each distinct head once and a row names it:
// a layout holds few of them.
struct ShapeListHead {
    quint32 layer = 0;
    quint32 purpose = 0;
    quint8 reservedCode = 0;
    quint8 flags = 0; // kHasLpp, kReservedPurpose, kTextDetails
    quint8 subType = 0;
    PointSource pointSource = PointSource::None;

    static constexpr quint8 kHasLpp = 1;
    static constexpr quint8 kReservedPurpose = 2;
    static constexpr quint8 kTextDetails = 4;

    // Compared as its bytes, which are all fields: two words rather than six
    // fields, for every row the decoder keeps.
    bool operator==(const ShapeListHead& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};
static_assert(std::has_unique_object_representations_v<ShapeListHead>, "a head with padding");

// What a row that has attributes or details keeps beside it: its attributes
// (the defaults when it has only details) and its details' entry (-1 for
// none; an entry of the text table when its head says kTextDetails). One
// entry for both keeps a row a word smaller.
struct ShapeListSide {
    ShapeListAttributes attributes;
    qint32 details = -1;
};

// A row of a ShapeList: a shape's box and index, its entry of the head table,
// its side entry (-1 for none) and where its points start in the buffer (they
// end where the next row's start). The points' start takes 32 bits: a list
// holds at most ShapeList::kMaxPoints points. 32 bytes: the rows of a layout
// of millions of shapes are most of the memory its decode writes.
struct ShapeListRow {
    ObjBox bbox;
    qint32 index = -1;
    quint32 head = 0;
    qint32 side = -1;
    quint32 firstPoint = 0;
};
static_assert(sizeof(ShapeListRow) == 32, "a row grew");

// One shape of a ShapeList, read in place: its fixed fields, its points and
// its details (empty for a row without any). Valid while the list is.
class ShapeView {
public:
    // A copy of the fields, for callers that take them together.
    ShapeFields fields() const;
    qint32 index() const { return m_row->index; }
    quint8 subType() const { return m_head->subType; }
    const ObjBox& bbox() const { return m_row->bbox; }
    quint32 layer() const { return m_head->layer; }
    quint32 purpose() const { return m_head->purpose; }
    bool hasLpp() const { return m_head->flags & ShapeListHead::kHasLpp; }
    bool reservedPurpose() const { return m_head->flags & ShapeListHead::kReservedPurpose; }
    quint8 reservedCode() const { return m_head->reservedCode; }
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
    PointSource pointSource() const { return m_head->pointSource; }

    PointSpan points() const;
    const ShapeListAttributes& attributes() const;
    // The details as one copy; the accessors below read them in place.
    ShapeDetails details() const;
    QString text() const;
    // As text(), an ASCII text made in `blocks`, a few texts to an allocation.
    QString text(TextBlocks& blocks) const;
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

    ShapeView(const ShapeList* list, const ShapeListRow* row, const ShapeListHead* head)
        : m_list(list), m_row(row), m_head(head)
    {
    }

    const ShapeList* m_list;
    const ShapeListRow* m_row;
    const ShapeListHead* m_head;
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
        const ShapeListRow& at = m_rows[std::size_t(i)];
        return {this, &at, &m_heads[at.head]};
    }
    ShapeView operator[](qsizetype i) const { return at(i); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    qsizetype pointCount() const { return m_points.size(); }
    // Rows there is room for.
    qsizetype capacity() const { return qsizetype(m_rows.capacity()); }

    // Room for `rows` shapes, of which `withSides` keep attributes or details,
    // `withTexts` the details of a text and `withDetails` other details;
    // callers bound them by the bytes their file holds. The points buffer
    // grows as rows add points.
    void reserve(qsizetype rows, qsizetype withSides = 0, qsizetype withDetails = 0, qsizetype withTexts = 0);
    void clear();
    // The string table the texts' rows count in. The list keeps a copy, which
    // shares the table's bytes: its texts outlive the database, and the file's
    // bytes stay in memory while the list does.
    void setStrings(const StringList& strings) { m_strings = strings; }

    // A shape: its fields become a row and its head, its points are copied to
    // the buffer and its attributes and details to the side tables when they
    // are not the defaults. A shape whose points would take the list past its
    // most points throws an OaError and leaves the list as it was.
    void append(const ShapeRecord& record);
    // The same, taking the record's details instead of copying them; its
    // points are copied, so that a caller filling one record row after row
    // keeps their room. A text whose string is row `stringRow` of the string
    // table (-1: the record's own text) keeps only that row.
    void append(ShapeRecord&& record, qsizetype stringRow = -1);

    // A row written straight into the list, without a record, by a decoder:
    // openRow() appends a row of defaults whose points start at the end of
    // the buffer and hands it over; the decoder fills in its box and index
    // where it lies and adds its points to the buffer, then keeps it with
    // its head through keepRow() or keepTextRow(), or drops it and its points
    // with dropRow(). One row is open at a time, and nothing else goes into
    // the list while it is (the reference is good until then). Filled in
    // place, a row costs no copy of a record built beside it. `attributes`
    // are the row's when it has any that are not the defaults, else null.
    // Points that take the list past its most points throw an OaError and are
    // dropped with the row, leaving the list as it was. Any other error with
    // a row open leaves the row in the list: a decode that fails is thrown
    // away whole. `head` is the row's entry of the head table, as headIndex()
    // gave it: a decoder finds the entries of the few heads its rows cycle
    // through once.
    PointBuffer& pointBuffer() { return m_points; }
    ShapeListRow& openRow();
    void dropRow();
    void keepRow(quint32 head, const ShapeListAttributes* attributes);
    // keepRow() for a text, whose head has kTextDetails, with what the text
    // table keeps of it: its string, row `stringRow` of the string table (-1:
    // none), its placement and its font, a code of fontName().
    void keepTextRow(quint32 head, const ShapeListAttributes* attributes, qsizetype stringRow, const ObjPoint& origin,
        qint32 height, quint8 font);
    // The entry of `head` in the head table, added when it is new. The head
    // found last is tried first.
    quint32 headIndex(const ShapeListHead& head);

private:
    friend class ShapeView;

    // The row of `record` with its points and, when they are not the
    // defaults, its attributes; `head` is filled from the record for the
    // caller to add once the details are.
    ShapeListRow& appendRow(const ShapeRecord& record, ShapeListHead& head);
    [[noreturn]] void refusePoints(qint32 index) const;
    // Drops the open row and its points and refuses it.
    [[noreturn]] void refuseOpenRow();
    // A side entry for `row`, holding `attributes`.
    ShapeListSide& addSide(ShapeListRow& row, const ShapeListAttributes& attributes);
    static const ShapeListAttributes noAttributes;
    quint32 findOrAddHead(const ShapeListHead& head);
    // The head's fields mixed into one word, whose low bits pick its first
    // slot in m_headSlots.
    static quint64 headHash(const ShapeListHead& head);
    // Twice the slots (at least kFirstHeadSlots), every head in its place:
    // room for the heads of most layouts at first.
    void growHeadSlots();
    // keepTextRow() for a text whose string row is past what a text table
    // entry holds (a string table of gigabytes).
    void keepFarTextRow(quint32 head, const ShapeListAttributes* attributes, qsizetype stringRow,
        const ObjPoint& origin, qint32 height, quint8 font);
    // Details that are not the defaults, for the row of `side`: a text whose
    // string is a string table row (or that has none) to the text table,
    // which keeps a font as its code, and kTextDetails to `head`; any other,
    // with its string, to the details table.
    void appendDetails(ShapeListHead& head, ShapeListSide& side, ShapeDetails&& details, qsizetype stringRow);

    static constexpr std::size_t kFirstHeadSlots = 128;

    qsizetype m_maxPoints;
    std::vector<ShapeListRow, HugePageAllocator<ShapeListRow>> m_rows;
    PointBuffer m_points;
    std::vector<ShapeListHead> m_heads;
    // The heads' entries by their hash, open addressed: an entry + 1, or 0
    // for an empty slot. A power of two in size, at most half full: a few
    // blocks for all the heads of a layout, where a node each costs an
    // allocation.
    std::vector<quint32> m_headSlots;
    // The entry headIndex() found last.
    quint32 m_lastHead = 0;
    // The side entry of the row kept last with attributes and no details, -1
    // for none: rows in turn often have the same attributes (paths of one
    // width), and a kept row whose attributes are these points to it rather
    // than to an entry of its own. No details are ever added to it.
    qint32 m_sharedSide = -1;
    std::vector<ShapeListSide, HugePageAllocator<ShapeListSide>> m_sides;
    std::vector<ShapeDetails> m_details;
    std::vector<ShapeListText> m_texts;
    StringList m_strings;
};

inline PointSpan ShapeView::points() const
{
    // Counted when asked for, rather than for every row a reader visits: most
    // rows are boxes, whose points nobody asks for.
    const ShapeListRow* next = m_row + 1;
    const qsizetype end = next != m_list->m_rows.data() + m_list->m_rows.size() ? qsizetype(next->firstPoint)
                                                                                 : m_list->m_points.size();
    return {m_list->m_points.data() + m_row->firstPoint, end - qsizetype(m_row->firstPoint)};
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

inline quint32 ShapeList::headIndex(const ShapeListHead& head)
{
    // The last entry is past the table once the list is cleared.
    if (m_lastHead < m_heads.size() && m_heads[m_lastHead] == head)
        return m_lastHead;
    return m_lastHead = findOrAddHead(head);
}

inline ShapeListSide& ShapeList::addSide(ShapeListRow& row, const ShapeListAttributes& attributes)
{
    row.side = qint32(m_sides.size());
    // Copied into the entry where it lies: a whole entry built beside it
    // would be read back at once in wider words than it was written in.
    ShapeListSide& side = m_sides.emplace_back();
    side.attributes = attributes;
    return side;
}

inline void ShapeList::keepRow(quint32 head, const ShapeListAttributes* attributes)
{
    if (Q_UNLIKELY(m_points.size() > m_maxPoints))
        refuseOpenRow();
    ShapeListRow& kept = m_rows.back();
    kept.head = head;
    if (!attributes)
        return;
    if (m_sharedSide >= 0 && m_sides[std::size_t(m_sharedSide)].attributes == *attributes) {
        kept.side = m_sharedSide;
        return;
    }
    addSide(kept, *attributes);
    m_sharedSide = kept.side;
}

// Inline too: a text row costs no call of its own.
inline void ShapeList::keepTextRow(quint32 head, const ShapeListAttributes* attributes, qsizetype stringRow,
    const ObjPoint& origin, qint32 height, quint8 font)
{
    if (Q_UNLIKELY(stringRow > std::numeric_limits<qint32>::max())) {
        keepFarTextRow(head, attributes, stringRow, origin, height, font);
        return;
    }
    keepRow(head, nullptr);
    // An entry of its own, which its details go to.
    addSide(m_rows.back(), attributes ? *attributes : noAttributes).details = qint32(m_texts.size());
    // Filled in where it lies, for the reason addSide() says.
    ShapeListText& text = m_texts.emplace_back();
    text.stringRow = qint32(stringRow);
    text.origin = origin;
    text.height = height;
    text.font = font;
}

inline const ShapeDetails& ShapeView::otherDetails() const
{
    if (m_row->side < 0 || (m_head->flags & ShapeListHead::kTextDetails))
        return noDetails;
    const qint32 details = m_list->m_sides[std::size_t(m_row->side)].details;
    return details < 0 ? noDetails : m_list->m_details[std::size_t(details)];
}

inline const ShapeListAttributes& ShapeView::attributes() const
{
    return m_row->side < 0 ? ShapeList::noAttributes : m_list->m_sides[std::size_t(m_row->side)].attributes;
}

} // namespace oa
