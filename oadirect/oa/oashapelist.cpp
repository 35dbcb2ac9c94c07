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

void ShapeList::clear()
{
    m_rows.clear();
    m_points.clear();
    m_details.clear();
}

void ShapeList::append(const ShapeRecord& record)
{
    ShapeListRow row;
    static_cast<ShapeFields&>(row) = record;
    row.firstPoint = m_points.size();
    row.pointCount = record.points.size();
    m_points.append(record.points);
    if (!record.ShapeDetails::isEmpty()) {
        row.details = qint32(m_details.size());
        m_details.append(record);
    }
    m_rows.push_back(row);
}

} // namespace oa
