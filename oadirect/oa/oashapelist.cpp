#include "oashapelist.h"

namespace oa {

ShapeListAttributes::ShapeListAttributes(const ShapeFields& f)
    : net(f.net), pin(f.pin), route(f.route), width(f.width), ownerKind(f.ownerKind), alignment(f.alignment),
      orientation(f.orientation), pathStyle(f.pathStyle), beginExt(f.beginExt), endExt(f.endExt),
      hasAlignment(f.hasAlignment), hasWidth(f.hasWidth), overbar(f.overbar), visible(f.visible),
      drafting(f.drafting)
{
}

bool ShapeListAttributes::defaultIn(const ShapeFields& f)
{
    const ShapeListAttributes none;
    return f.net == none.net && f.pin == none.pin && f.route == none.route && f.width == none.width
        && f.ownerKind == none.ownerKind && f.alignment == none.alignment && f.orientation == none.orientation
        && f.pathStyle == none.pathStyle && f.beginExt == none.beginExt && f.endExt == none.endExt
        && f.hasAlignment == none.hasAlignment && f.hasWidth == none.hasWidth && f.overbar == none.overbar
        && f.visible == none.visible && f.drafting == none.drafting;
}

ShapeFields ShapeView::fields() const
{
    ShapeFields f;
    f.index = m_row->index;
    f.subType = m_row->subType;
    f.bbox = m_row->bbox;
    f.layer = m_row->layer;
    f.purpose = m_row->purpose;
    f.hasLpp = hasLpp();
    f.reservedPurpose = reservedPurpose();
    f.reservedCode = m_row->reservedCode;
    f.pointSource = m_row->pointSource;
    const ShapeListAttributes& a = attributes();
    f.ownerKind = a.ownerKind;
    f.net = a.net;
    f.pin = a.pin;
    f.route = a.route;
    f.alignment = a.alignment;
    f.hasAlignment = a.hasAlignment;
    f.orientation = a.orientation;
    f.width = a.width;
    f.hasWidth = a.hasWidth;
    f.pathStyle = a.pathStyle;
    f.beginExt = a.beginExt;
    f.endExt = a.endExt;
    f.overbar = a.overbar;
    f.visible = a.visible;
    f.drafting = a.drafting;
    return f;
}

const ShapeDetails& ShapeView::details() const
{
    static const ShapeDetails none;
    return m_row->details < 0 ? none : m_list->m_details[std::size_t(m_row->details)];
}

ShapeRecord ShapeView::toRecord() const
{
    ShapeRecord record;
    static_cast<ShapeFields&>(record) = fields();
    static_cast<ShapeDetails&>(record) = details();
    record.points = points().toList();
    return record;
}

void ShapeList::reserve(qsizetype rows, qsizetype withAttributes, qsizetype withDetails)
{
    m_rows.reserve(std::size_t(rows));
    m_attributes.reserve(std::size_t(withAttributes));
    m_details.reserve(std::size_t(withDetails));
}

void ShapeList::clear()
{
    m_rows.clear();
    m_points.clear();
    m_attributes.clear();
    m_details.clear();
}

ShapeListRow& ShapeList::appendRow(const ShapeRecord& record)
{
    ShapeListRow& row = m_rows.emplace_back();
    row.bbox = record.bbox;
    row.index = record.index;
    row.layer = record.layer;
    row.purpose = record.purpose;
    row.subType = record.subType;
    row.reservedCode = record.reservedCode;
    row.pointSource = record.pointSource;
    row.lppFlags = (record.hasLpp ? ShapeListRow::kHasLpp : 0)
        | (record.reservedPurpose ? ShapeListRow::kReservedPurpose : 0);
    row.firstPoint = m_points.size();
    m_points.append(record.points);
    if (!ShapeListAttributes::defaultIn(record)) {
        row.attributes = qint32(m_attributes.size());
        m_attributes.emplace_back(record);
    }
    return row;
}

void ShapeList::append(const ShapeRecord& record)
{
    ShapeListRow& row = appendRow(record);
    if (!record.ShapeDetails::isEmpty()) {
        row.details = qint32(m_details.size());
        m_details.push_back(record);
    }
}

void ShapeList::append(ShapeRecord&& record)
{
    ShapeListRow& row = appendRow(record);
    if (!record.ShapeDetails::isEmpty()) {
        row.details = qint32(m_details.size());
        m_details.push_back(std::move(static_cast<ShapeDetails&>(record)));
    }
}

} // namespace oa
