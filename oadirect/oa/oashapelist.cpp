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
    return fontCodeOf(font);
}

// Whether `details` are a text's alone, all the text table keeps: anything
// else (a string of its own, an error, an arc, a font that is no font's)
// keeps the whole record.
bool textOnly(const ShapeDetails& details, int fontCode, qsizetype stringRow)
{
    return (stringRow >= 0 || details.text.isNull()) && fontCode >= 0 && details.decodeError.isNull()
        && details.ellipse == ObjBox() && details.startAngle == 0 && !std::signbit(details.startAngle)
        && details.stopAngle == 0 && !std::signbit(details.stopAngle);
}

} // namespace

const ShapeListText* ShapeView::textDetails() const
{
    return m_row->flags & ShapeListRow::kTextDetails ? &m_list->m_texts[std::size_t(m_row->details)] : nullptr;
}

const ShapeDetails ShapeView::noDetails;

ShapeDetails ShapeView::details() const
{
    const ShapeListText* t = textDetails();
    if (!t)
        return otherDetails();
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

void ShapeList::reserve(qsizetype rows, qsizetype withAttributes, qsizetype withDetails, qsizetype withTexts)
{
    m_rows.reserve(std::size_t(rows));
    m_attributes.reserve(std::size_t(withAttributes));
    m_details.reserve(std::size_t(withDetails));
    m_texts.reserve(std::size_t(withTexts));
    adviseHugePages(m_texts.data(), m_texts.capacity() * sizeof(ShapeListText));
}

void ShapeList::clear()
{
    m_rows.clear();
    m_points.clear();
    m_attributes.clear();
    m_details.clear();
    m_texts.clear();
    m_strings = StringList();
}

void ShapeList::refusePoints(qint32 index) const
{
    throw OaError(QStringLiteral("shape %1 takes its list past %2 points").arg(index).arg(m_maxPoints));
}

ShapeListRow& ShapeList::appendRow(const ShapeRecord& record)
{
    if (record.points.size() > m_maxPoints - m_points.size())
        refusePoints(record.index);
    ShapeListRow& row = m_rows.emplace_back();
    row.bbox = record.bbox;
    row.index = record.index;
    row.layer = record.layer;
    row.purpose = record.purpose;
    row.subType = record.subType;
    row.reservedCode = record.reservedCode;
    row.pointSource = record.pointSource;
    row.flags = (record.hasLpp ? ShapeListRow::kHasLpp : 0)
        | (record.reservedPurpose ? ShapeListRow::kReservedPurpose : 0);
    row.firstPoint = quint32(m_points.size());
    m_points.append(record.points.constData(), record.points.size());
    const ShapeListAttributes attributes(record);
    if (!attributes.isDefault()) {
        row.attributes = qint32(m_attributes.size());
        m_attributes.push_back(attributes);
    }
    return row;
}

void ShapeList::refuseOpenRow()
{
    const qint32 index = m_rows.back().index;
    dropRow();
    refusePoints(index);
}

void ShapeList::appendDetails(ShapeListRow& row, ShapeDetails&& details, qsizetype stringRow)
{
    // A row past what a text entry holds (a string table of gigabytes) keeps
    // its text instead.
    if (stringRow > std::numeric_limits<qint32>::max()) {
        details.text = m_strings.text(stringRow);
        stringRow = -1;
    }
    const int font = fontCodeForText(details.font);
    if (textOnly(details, font, stringRow)) {
        row.flags |= ShapeListRow::kTextDetails;
        row.details = qint32(m_texts.size());
        m_texts.push_back({qint32(stringRow), details.origin, details.height, quint8(font)});
        return;
    }
    if (stringRow >= 0)
        details.text = m_strings.text(stringRow);
    row.details = qint32(m_details.size());
    m_details.push_back(std::move(details));
}

void ShapeList::keepFarTextDetails(qsizetype stringRow, const ObjPoint& origin, qint32 height, quint8 font)
{
    ShapeDetails details;
    details.origin = origin;
    details.height = height;
    details.font = fontName(font);
    appendDetails(m_rows.back(), std::move(details), stringRow);
}

void ShapeList::append(const ShapeRecord& record)
{
    ShapeListRow& row = appendRow(record);
    if (!record.ShapeDetails::isEmpty())
        appendDetails(row, ShapeDetails(record), -1);
}

void ShapeList::append(ShapeRecord&& record, qsizetype stringRow)
{
    ShapeListRow& row = appendRow(record);
    if (stringRow >= 0 || !record.ShapeDetails::isEmpty())
        appendDetails(row, std::move(static_cast<ShapeDetails&>(record)), stringRow);
}

} // namespace oa
