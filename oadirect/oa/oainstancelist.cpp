#include "oainstancelist.h"

#include "oadesigndecoder.h"

namespace oa {

QString InstanceView::name() const
{
    switch (m_row->nameKind) {
    case InstanceNameKind::Stored: return m_list->m_strings.text(m_row->name);
    case InstanceNameKind::Own: return details().name;
    case InstanceNameKind::Automatic: break;
    }
    return OaDesignDecoder::autoInstName(m_row->name);
}

const InstanceMaster& InstanceView::master() const
{
    return m_list->m_masters[m_row->master];
}

const InstanceDetails& InstanceView::details() const
{
    static const InstanceDetails none;
    return m_row->details < 0 ? none : m_list->m_details[m_row->details];
}

void InstanceList::reserve(qsizetype rows)
{
    m_rows.reserve(std::size_t(rows));
}

quint32 InstanceList::addMaster(const InstanceMaster& master)
{
    m_masters.append(master);
    return quint32(m_masters.size() - 1);
}

void InstanceList::setDetails(InstanceRow& row, InstanceDetails details)
{
    row.details = qint32(m_details.size());
    m_details.append(std::move(details));
}

void InstanceList::append(const InstRecord& record)
{
    const bool sameMaster = !m_masters.isEmpty() && m_masters.last().libName == record.libName
        && m_masters.last().cellName == record.cellName && m_masters.last().viewName == record.viewName;
    InstanceRow& row = appendRow();
    row.row = record.row;
    row.origin = record.origin;
    row.headerIndex = record.headerIndex;
    row.master = sameMaster ? quint32(m_masters.size() - 1) : addMaster({record.libName, record.cellName, record.viewName});
    row.orientation = record.orientation;
    row.subType = record.subType;
    row.nameKind = InstanceNameKind::Own;
    InstanceDetails details;
    details.isArray = record.isArray;
    details.dx = record.dx;
    details.dy = record.dy;
    details.rows = record.rows;
    details.cols = record.cols;
    details.vectorDefIndex = record.vectorDefIndex;
    details.vectorStart = record.vectorStart;
    details.vectorStop = record.vectorStop;
    details.vectorBit = record.vectorBit;
    details.name = record.name;
    details.decodeError = record.decodeError;
    setDetails(row, details);
}

void InstanceList::clear()
{
    m_rows.clear();
    m_masters.clear();
    m_details.clear();
    m_strings = StringList();
}

} // namespace oa
