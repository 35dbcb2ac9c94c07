/*
 * Fills the instance columns and reads back what a row does not hold itself. A row is appended
 * first and its details are attached before the next row is appended, which keeps the side table's
 * places ascending, and the look-up by binary search depends on that. Names become text only on
 * request, by the row's name kind.
 */
#include "oainstancelist.h"

#include "oadesigndecoder.h"

#include <algorithm>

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

QString InstanceView::name(TextBlocks& blocks) const
{
    return m_row->nameKind == InstanceNameKind::Stored ? m_list->m_strings.text(m_row->name, blocks) : name();
}

const InstanceDetails& InstanceList::detailsOf(const InstanceRow* row) const
{
    // The place comes from the pointer's distance to the first row, so `row` must point into
    // m_rows, not to a copy.
    const qsizetype place = row - m_rows.data();
    const auto at = std::lower_bound(m_detailedRows.begin(), m_detailedRows.end(), place);
    return at != m_detailedRows.end() && *at == place ? m_details[at - m_detailedRows.begin()] : noDetails;
}

void InstanceList::reserve(qsizetype rows)
{
    m_rows.reserve(std::size_t(rows));
}

quint32 InstanceList::addMaster(const InstanceMaster& master, qint32 headerIndex)
{
    m_masters.append({master, headerIndex});
    return quint32(m_masters.size() - 1);
}

void InstanceList::setLastRowDetails(InstanceDetails details)
{
    Q_ASSERT(!m_rows.empty());
    // The flag and the side entry go together: without the flag, InstanceView::details() never
    // searches the table.
    m_rows.back().hasDetails = true;
    m_detailedRows.push_back(qsizetype(m_rows.size()) - 1);
    m_details.append(std::move(details));
}

void InstanceList::append(const InstRecord& record)
{
    const Master* last = m_masters.isEmpty() ? nullptr : &m_masters.last();
    // Only the master added last is compared, so records of masters A, A, B, A make three entries,
    // A being stored twice. A differing header index also makes a new one, since the header is
    // kept with the master.
    const bool sameMaster = last && last->names.libName == record.libName && last->names.cellName == record.cellName
        && last->names.viewName == record.viewName && last->headerIndex == record.headerIndex;
    InstanceRow& row = appendRow();
    row.row = record.row;
    row.origin = record.origin;
    row.master = sameMaster ? quint32(m_masters.size() - 1)
                            : addMaster({record.libName, record.cellName, record.viewName}, record.headerIndex);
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
    setLastRowDetails(std::move(details));
}

void InstanceList::clear()
{
    // Row pointers held by views are invalid from here on.
    m_rows.clear();
    m_masters.clear();
    m_details.clear();
    m_detailedRows.clear();
    m_strings = StringList();
}

} // namespace oa
