#include "oashapelist.h"

namespace oa {

const ShapeDetails& ShapeView::details() const
{
    static const ShapeDetails none;
    return m_row->details < 0 ? none : m_list->m_details[m_row->details];
}

ShapeRecord ShapeView::toRecord() const
{
    ShapeRecord record;
    static_cast<ShapeFields&>(record) = *m_row;
    static_cast<ShapeDetails&>(record) = details();
    record.points = points().toList();
    return record;
}

void ShapeList::reserve(qsizetype rows, qsizetype points)
{
    m_rows.reserve(std::size_t(rows));
    m_points.reserve(std::size_t(points));
}

void ShapeList::clear()
{
    m_rows.clear();
    m_points.clear();
    m_details.clear();
}

void ShapeList::append(const ShapeFields& fields, const ObjPoint* points, qsizetype count,
    const ShapeDetails* details)
{
    ShapeListRow row;
    static_cast<ShapeFields&>(row) = fields;
    row.firstPoint = qsizetype(m_points.size());
    row.pointCount = count;
    m_points.insert(m_points.end(), points, points + count);
    if (details && !details->isEmpty()) {
        row.details = qint32(m_details.size());
        m_details.append(*details);
    }
    m_rows.push_back(row);
}

void ShapeList::append(const ShapeRecord& record)
{
    append(record, record.points.constData(), record.points.size(), &record);
}

} // namespace oa
