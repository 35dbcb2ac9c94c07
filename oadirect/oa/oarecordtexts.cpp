#include "oarecordtexts.h"

#include "oanumbertext.h"

namespace oa {

const QString& RecordTexts::laterText(RecordText text) const
{
    const size_t i = quint32(text.at - kLater); // past every number for the texts below kLater
    if (i >= m_numbers.size()) {
        const size_t beyond = size_t(text.at) - size_t(m_placed) - 1;
        return m_keptInPlace && text.at > m_placed && beyond < m_beyond.size() ? m_beyond[beyond] : s_null;
    }
    // Mostly in the first block: the numbers are kept before any is read.
    QString& made = !m_numberTexts.empty() && i < m_numberTexts.front().size() ? m_numberTexts.front()[i]
                                                                               : numberTextRoom(i);
    if (made.isNull())
        made = significantDigitsText(m_numbers[i], kNumberDigits);
    return made;
}

QString& RecordTexts::numberTextRoom(size_t i) const
{
    size_t first = 0; // of the block
    auto block = m_numberTexts.begin();
    while (block != m_numberTexts.end() && i - first >= block->size())
        first += (block++)->size();
    if (block == m_numberTexts.end())
        block = m_numberTexts.emplace(block, m_numbers.size() - first);
    return (*block)[i - first];
}

} // namespace oa
