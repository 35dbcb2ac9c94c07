#pragma once

// The decoded shapes of a design as columns: a fixed-size row per shape, one
// points buffer for all of them and a side table holding texts, arc angles and
// decode errors for the few rows that have them. A layout of millions of boxes
// and paths then costs a row and its points each, with no heap block per shape.

#include "oashaperecords.h"

#include <QList>

#include <iterator>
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

// A row of a ShapeList: a shape's fixed fields, where its points lie in the
// buffer and which side table entry holds its details (-1 for none).
struct ShapeListRow : ShapeFields {
    qsizetype firstPoint = 0;
    qsizetype pointCount = 0;
    qint32 details = -1;
};

// One shape of a ShapeList, read in place: its fixed fields, its points and
// its details (empty for a row without any). Valid while the list is.
class ShapeView {
public:
    const ShapeFields& fields() const { return *m_row; }
    qint32 index() const { return m_row->index; }
    quint8 subType() const { return m_row->subType; }
    const ObjBox& bbox() const { return m_row->bbox; }
    quint32 layer() const { return m_row->layer; }
    quint32 purpose() const { return m_row->purpose; }
    bool hasLpp() const { return m_row->hasLpp; }
    bool reservedPurpose() const { return m_row->reservedPurpose; }
    quint8 reservedCode() const { return m_row->reservedCode; }
    quint8 ownerKind() const { return m_row->ownerKind; }
    qint32 net() const { return m_row->net; }
    qint32 pin() const { return m_row->pin; }
    qint32 route() const { return m_row->route; }
    quint8 alignment() const { return m_row->alignment; }
    bool hasAlignment() const { return m_row->hasAlignment; }
    quint8 orientation() const { return m_row->orientation; }
    quint32 width() const { return m_row->width; }
    bool hasWidth() const { return m_row->hasWidth; }
    quint8 pathStyle() const { return m_row->pathStyle; }
    quint8 beginExt() const { return m_row->beginExt; }
    quint8 endExt() const { return m_row->endExt; }
    bool overbar() const { return m_row->overbar; }
    bool visible() const { return m_row->visible; }
    bool drafting() const { return m_row->drafting; }
    PointSource pointSource() const { return m_row->pointSource; }

    PointSpan points() const;
    const ShapeDetails& details() const;
    const QString& text() const { return details().text; }
    ObjPoint origin() const { return details().origin; }
    qint32 height() const { return details().height; }
    const QString& font() const { return details().font; }
    const QString& decodeError() const { return details().decodeError; }
    const ObjBox& ellipse() const { return details().ellipse; }
    double startAngle() const { return details().startAngle; }
    double stopAngle() const { return details().stopAngle; }

    // An owning copy, for a caller that keeps the shape beyond the list.
    ShapeRecord toRecord() const;

private:
    friend class ShapeList;
    ShapeView(const ShapeList* list, const ShapeListRow* row) : m_list(list), m_row(row) {}

    const ShapeList* m_list;
    const ShapeListRow* m_row;
};

class ShapeList {
public:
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
    ShapeView at(qsizetype i) const { return {this, &m_rows[std::size_t(i)]}; }
    ShapeView operator[](qsizetype i) const { return at(i); }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    qsizetype pointCount() const { return m_points.size(); }
    // Rows there is room for.
    qsizetype capacity() const { return qsizetype(m_rows.capacity()); }

    // Room for `rows` shapes; callers bound it by the bytes their file holds.
    // The points buffer grows as rows add points.
    void reserve(qsizetype rows) { m_rows.reserve(std::size_t(rows)); }
    void clear();

    // A shape: its fields become a row, its points are copied to the buffer
    // and its details to the side table when it has any.
    void append(const ShapeRecord& record);

private:
    friend class ShapeView;

    std::vector<ShapeListRow> m_rows;
    // A QList grows in place where it can (its items move as bytes), where a
    // vector would copy every point to a new block each time it grows.
    QList<ObjPoint> m_points;
    QList<ShapeDetails> m_details;
};

inline PointSpan ShapeView::points() const
{
    return {m_list->m_points.constData() + m_row->firstPoint, m_row->pointCount};
}

} // namespace oa
