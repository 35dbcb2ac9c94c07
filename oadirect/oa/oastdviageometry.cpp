// Standard-via geometry: a standard via is not stored as shapes; its boxes
// follow from its parameter set. Arithmetic is 32-bit and wraps, as the
// format's own tools compute it.

#include "oadesignrecords.h"

namespace oa {

namespace {

// Signed 32-bit arithmetic that wraps: done on unsigned values, where
// wrapping is defined.
qint32 add(qint32 a, qint32 b)
{
    return qint32(quint32(a) + quint32(b));
}

qint32 sub(qint32 a, qint32 b)
{
    return qint32(quint32(a) - quint32(b));
}

qint32 span(quint32 cut, quint32 count, qint32 spacing)
{
    quint32 s = cut * qMax<quint32>(count, 1);
    if (count >= 2 && spacing > 0)
        s += quint32(spacing) * (count - 1);
    return qint32(s);
}

} // namespace

void mergeViaParamDefaults(ViaParamRecord& via, const ViaParamRecord& defaults)
{
    const quint32 mask = via.setMask;
    auto take = [&](quint32 bit, auto& field, const auto& value) {
        if (!(mask & bit))
            field = value;
    };
    take(ViaParamBit::Layer1Enc, via.layer1Enc, defaults.layer1Enc);
    take(ViaParamBit::Layer2Enc, via.layer2Enc, defaults.layer2Enc);
    take(ViaParamBit::OriginOffset, via.originOffset, defaults.originOffset);
    take(ViaParamBit::Implant1Enc, via.implant1Enc, defaults.implant1Enc);
    take(ViaParamBit::Implant2Enc, via.implant2Enc, defaults.implant2Enc);
    take(ViaParamBit::Layer1Offset, via.layer1Offset, defaults.layer1Offset);
    take(ViaParamBit::Layer2Offset, via.layer2Offset, defaults.layer2Offset);
    take(ViaParamBit::CutColumns, via.cutColumns, defaults.cutColumns);
    take(ViaParamBit::CutRows, via.cutRows, defaults.cutRows);
    take(ViaParamBit::CutSpacing, via.cutSpacing, defaults.cutSpacing);
    take(ViaParamBit::CutLayer, via.cutLayer, defaults.cutLayer);
    take(ViaParamBit::CutWidth, via.cutWidth, defaults.cutWidth);
    take(ViaParamBit::CutHeight, via.cutHeight, defaults.cutHeight);
    if (via.cutColumns == 0)
        via.cutColumns = 1;
    if (via.cutRows == 0)
        via.cutRows = 1;
}

StdViaBox computeStdViaCutBBox(const ViaParamRecord& params)
{
    const qint32 spanX = span(params.cutWidth, params.cutColumns, params.cutSpacing.x);
    const qint32 spanY = span(params.cutHeight, params.cutRows, params.cutSpacing.y);
    // Centred on the origin offset; an odd span puts its extra unit up or right.
    const qint32 x1 = sub(params.originOffset.x, spanX / 2);
    const qint32 y1 = sub(params.originOffset.y, spanY / 2);
    return {x1, y1, add(x1, spanX), add(y1, spanY)};
}

StdViaBox expandStdViaLayerBox(const StdViaBox& box, const ObjPoint& enclosure, const ObjPoint& offset)
{
    return {add(sub(box.x1, enclosure.x), offset.x), add(sub(box.y1, enclosure.y), offset.y),
        add(add(box.x2, enclosure.x), offset.x), add(add(box.y2, enclosure.y), offset.y)};
}

bool stdViaCutPatternBit(const ViaParamRecord&, quint32, quint32)
{
    return true;
}

} // namespace oa
