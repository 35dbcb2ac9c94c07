#include "oarecordtexts.h"

#include "oanumbertext.h"

namespace oa {

const QString& RecordTexts::laterText(RecordText text) const
{
    if (text.at < kLater || text.at - kLater >= m_later.size())
        return s_null;
    Later& later = m_later[text.at - kLater];
    if (later.text.isNull())
        later.text = significantDigitsText(later.value, later.precision);
    return later.text;
}

} // namespace oa
