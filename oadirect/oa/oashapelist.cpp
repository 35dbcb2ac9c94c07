/*
 * Stores shapes as small rows that share whatever repeats, and puts them back together on reading.
 * Rows with equal layer, purpose, kind and flags point to one head, found by hashing; attributes
 * that differ from the default, and details, go through a side entry. A side's details index
 * counts in the text table or in the full details table, and a flag in the row's head says which.
 * So appending settles the details first and looks up the head last, once its flags are final.
 */
#include "oashapelist.h"

#include "oaerror.h"
#include "oahugepages.h"
#include "oatypecodes.h"

#include <array>
#include <cmath>
#include <limits>

namespace oa {

ShapeFields ShapeView::fields() const
{
    ShapeFields f;
    f.index = m_row->index;
    f.subType = m_head->subType;
    f.bbox = m_row->bbox;
    f.layer = m_head->layer;
    f.purpose = m_head->purpose;
    f.hasLpp = hasLpp();
    f.reservedPurpose = reservedPurpose();
    f.reservedCode = m_head->reservedCode;
    f.pointSource = m_head->pointSource;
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

namespace {

// The code of a text's font for the text table: kNoFont for a null name, -1
// for a name that is no font's.
int fontCodeForText(const QString& font)
{
    if (font.isNull())
        return ShapeListText::kNoFont;
    // The decoder hands out the font names themselves: their data is shared,
    // and found among the names' data, gathered once.
    static const std::array<const QChar*, kFontCount> names = [] {
        std::array<const QChar*, kFontCount> data{};
        for (quint8 code = 0; code < kFontCount; ++code)
            data[code] = fontName(code).constData();
        return data;
    }();
    for (quint8 code = 0; code < kFontCount; ++code)
        if (font.constData() == names[code])
            return code;
    // A name equal to a font's but with its own data misses the pointer search above, so it is
    // compared here by the slower way.
    return fontCodeOf(font);
}

// Whether `details` are a text's alone, all the text table keeps: anything
// else (a string of its own, an error, an arc, a font that is no font's)
// keeps the whole record.
bool textOnly(const ShapeDetails& details, int fontCode, qsizetype stringRow)
{
    // Negative zero equals 0, so the sign is tested too: a text entry keeps no angles, and -0.0
    // would come back as +0.0. Likewise an empty but non-null text without a string row needs the
    // full record, since a text entry would return it as null.
    return (stringRow >= 0 || details.text.isNull()) && fontCode >= 0 && details.decodeError.isNull()
        && details.ellipse == ObjBox() && details.startAngle == 0 && !std::signbit(details.startAngle)
        && details.stopAngle == 0 && !std::signbit(details.stopAngle);
}

} // namespace

const ShapeListText* ShapeView::textDetails() const
{
    // The flag must be tested before the index is used: the same number would pick an unrelated
    // entry in the other table.
    return m_head->flags & ShapeListHead::kTextDetails
        ? &m_list->m_texts[std::size_t(m_list->m_sides[std::size_t(m_row->side)].details)]
        : nullptr;
}

const ShapeDetails ShapeView::noDetails;
const ShapeListAttributes ShapeList::noAttributes;

ShapeDetails ShapeView::details() const
{
    const ShapeListText* t = textDetails();
    if (!t)
        return otherDetails();
    // The fields left at their defaults are the ones textOnly() required to be default, so nothing
    // is lost.
    ShapeDetails d;
    d.text = text();
    d.origin = t->origin;
    d.height = t->height;
    d.font = font();
    return d;
}

QString ShapeView::text() const
{
    const ShapeListText* t = textDetails();
    if (!t)
        return otherDetails().text;
    return t->stringRow < 0 ? QString() : m_list->m_strings.text(t->stringRow);
}

QString ShapeView::text(TextBlocks& blocks) const
{
    const ShapeListText* t = textDetails();
    // A text entry without a string row also ends up in text(), which gives a null string for it.
    return t && t->stringRow >= 0 ? m_list->m_strings.text(t->stringRow, blocks) : text();
}

ObjPoint ShapeView::origin() const
{
    const ShapeListText* t = textDetails();
    return t ? t->origin : otherDetails().origin;
}

qint32 ShapeView::height() const
{
    const ShapeListText* t = textDetails();
    return t ? t->height : otherDetails().height;
}

const QString& ShapeView::font() const
{
    // The method returns a reference, so the null name has to outlive the call.
    static const QString none;
    const ShapeListText* t = textDetails();
    if (!t)
        return otherDetails().font;
    return t->font == ShapeListText::kNoFont ? none : fontName(t->font);
}

ShapeRecord ShapeView::toRecord() const
{
    ShapeRecord record;
    static_cast<ShapeFields&>(record) = fields();
    static_cast<ShapeDetails&>(record) = details();
    record.points = points().toList();
    return record;
}

void ShapeList::reserve(qsizetype rows, qsizetype withSides, qsizetype withDetails, qsizetype withTexts)
{
    m_rows.reserve(std::size_t(rows));
    m_sides.reserve(std::size_t(withSides));
    m_details.reserve(std::size_t(withDetails));
    m_texts.reserve(std::size_t(withTexts));
    // This has to follow the reserve, which settles where the block lies, and covers the capacity
    // because no text is in it yet.
    adviseHugePages(m_texts.data(), m_texts.capacity() * sizeof(ShapeListText));
}

void ShapeList::clear()
{
    m_rows.clear();
    m_points.clear();
    m_heads.clear();
    // Slots hold entry numbers into m_heads, so both must be emptied together; the next lookup
    // finds no slots and grows the table first.
    m_headSlots.clear();
    m_sides.clear();
    m_sharedSide = -1;
    m_details.clear();
    m_texts.clear();
    m_strings = StringList();
}

quint64 ShapeList::headHash(const ShapeListHead& head)
{
    const quint64 pair = quint64(head.layer) | quint64(head.purpose) << 32;
    const quint64 kind = quint64(head.subType) | quint64(head.pointSource) << 8 | quint64(head.flags) << 16
        | quint64(head.reservedCode) << 24;
    const quint64 mixed = (pair ^ kind * 0x9E3779B97F4A7C15ull) * 0xFF51AFD7ED558CCDull;
    // Purpose sits in the upper 32 bits, and multiplying carries bits only upwards. Without this
    // fold, heads differing in purpose alone would share their low bits, which choose the slot.
    return mixed ^ mixed >> 32;
}

void ShapeList::growHeadSlots()
{
    std::vector<quint32> grown(qMax(kFirstHeadSlots, 2 * m_headSlots.size()));
    // The mask works only if the slot count is a power of two, so kFirstHeadSlots must be one;
    // doubling then keeps it so.
    const std::size_t mask = grown.size() - 1;
    for (std::size_t entry = 0; entry < m_heads.size(); ++entry) {
        std::size_t slot = headHash(m_heads[entry]) & mask;
        while (grown[slot] != 0)
            slot = (slot + 1) & mask;
        // Zero marks a free slot, so entry 0 is stored as 1. No comparison is needed here, as the
        // heads are already distinct.
        grown[slot] = quint32(entry + 1);
    }
    m_headSlots = std::move(grown);
}

quint32 ShapeList::findOrAddHead(const ShapeListHead& head)
{
    // At most half the slots are filled, so each probe meets a free one and ends. With 64 slots,
    // 32 heads fit; a call made with 32 present gives 66 > 64 and doubles the table first, even if
    // its head is already known.
    if (2 * (m_heads.size() + 1) > m_headSlots.size()) {
        growHeadSlots();
        m_heads.reserve(m_headSlots.size() / 2);
    }
    const std::size_t mask = m_headSlots.size() - 1;
    std::size_t slot = headHash(head) & mask;
    for (; m_headSlots[slot] != 0; slot = (slot + 1) & mask)
        if (m_heads[m_headSlots[slot] - 1] == head)
            return m_headSlots[slot] - 1;
    // No more heads than rows, but the rows' count is not bounded to 32 bits.
    if (m_heads.size() >= std::numeric_limits<quint32>::max() - 1)
        throw OaError(QStringLiteral("shape list past %1 distinct heads").arg(m_heads.size()));
    m_heads.push_back(head);
    // The probe stopped at this free slot, and the table has not grown since, so a later search
    // for the head passes here.
    m_headSlots[slot] = quint32(m_heads.size());
    return quint32(m_heads.size() - 1);
}

void ShapeList::refusePoints(qint32 index) const
{
    throw OaError(QStringLiteral("shape %1 takes its list past %2 points").arg(index).arg(m_maxPoints));
}

ShapeListRow& ShapeList::appendRow(const ShapeRecord& record, ShapeListHead& head)
{
    // Checked before anything is added, so a refusal leaves the list as it was. With a limit of
    // 100 and 90 points stored, 10 more pass and 11 are refused.
    if (record.points.size() > m_maxPoints - m_points.size())
        refusePoints(record.index);
    head.layer = record.layer;
    head.purpose = record.purpose;
    head.reservedCode = record.reservedCode;
    head.flags = (record.hasLpp ? ShapeListHead::kHasLpp : 0)
        | (record.reservedPurpose ? ShapeListHead::kReservedPurpose : 0);
    head.subType = record.subType;
    head.pointSource = record.pointSource;
    ShapeListRow& row = m_rows.emplace_back();
    row.bbox = record.bbox;
    row.index = record.index;
    // Taken before the points are added, so it marks where they start. The cast relies on
    // m_maxPoints staying within 32 bits.
    row.firstPoint = quint32(m_points.size());
    m_points.append(record.points.constData(), record.points.size());
    const ShapeListAttributes attributes(record);
    if (!attributes.isDefault())
        addSide(row, attributes);
    return row;
}

void ShapeList::refuseOpenRow()
{
    // Copied first, because the row is gone once dropRow() has run.
    const qint32 index = m_rows.back().index;
    dropRow();
    refusePoints(index);
}

void ShapeList::appendDetails(ShapeListHead& head, ShapeListSide& side, ShapeDetails&& details, qsizetype stringRow)
{
    // A row past what a text entry holds (a string table of gigabytes) keeps
    // its text instead.
    if (stringRow > std::numeric_limits<qint32>::max()) {
        details.text = m_strings.text(stringRow);
        // With -1 and a text of its own, the record now fails textOnly() and goes to the full
        // table.
        stringRow = -1;
    }
    const int font = fontCodeForText(details.font);
    if (textOnly(details, font, stringRow)) {
        head.flags |= ShapeListHead::kTextDetails;
        side.details = qint32(m_texts.size());
        m_texts.push_back({qint32(stringRow), details.origin, details.height, quint8(font)});
        return;
    }
    // The full record has no place for a string row, so the text is read out now, replacing any
    // the details carried.
    if (stringRow >= 0)
        details.text = m_strings.text(stringRow);
    side.details = qint32(m_details.size());
    m_details.push_back(std::move(details));
}

void ShapeList::keepFarTextRow(quint32 head, const ShapeListAttributes* attributes, qsizetype stringRow,
    const ObjPoint& origin, qint32 height, quint8 font)
{
    if (m_points.size() > m_maxPoints)
        refuseOpenRow();
    ShapeListRow& kept = m_rows.back();
    // The text table keeps it only if appendDetails() says so.
    ShapeListHead detailed = m_heads[head];
    detailed.flags &= ~ShapeListHead::kTextDetails;
    ShapeDetails details;
    details.origin = origin;
    details.height = height;
    details.font = fontName(font);
    appendDetails(detailed, addSide(kept, attributes ? *attributes : noAttributes), std::move(details), stringRow);
    // Looked up again because appendDetails() may have set the flag, and the row must point to the
    // head that matches its table.
    kept.head = headIndex(detailed);
}

void ShapeList::append(const ShapeRecord& record)
{
    ShapeListHead head;
    ShapeListRow& row = appendRow(record, head);
    // The record is const, so its details part is copied. Passing -1 means that a record with a
    // text of its own goes to the full table, whatever its font.
    if (!record.ShapeDetails::isEmpty())
        appendDetails(head, row.side < 0 ? addSide(row, noAttributes) : m_sides[std::size_t(row.side)],
            ShapeDetails(record), -1);
    row.head = headIndex(head);
}

void ShapeList::append(ShapeRecord&& record, qsizetype stringRow)
{
    ShapeListHead head;
    ShapeListRow& row = appendRow(record, head);
    // appendRow() has already read the fields and points, so moving the details away is harmless.
    // A given string row wins over the record's own text.
    if (stringRow >= 0 || !record.ShapeDetails::isEmpty())
        appendDetails(head, row.side < 0 ? addSide(row, noAttributes) : m_sides[std::size_t(row.side)],
            std::move(static_cast<ShapeDetails&>(record)), stringRow);
    row.head = headIndex(head);
}

} // namespace oa
