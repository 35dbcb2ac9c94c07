// What the kit reads from a library's files, through the native reader.
// A file that cannot be read is the kit's failure, with the reader's reason.
//
// A design brings its pcell definition and parameters, its shapes with their
// properties, nets, terminals, pins, instances with their parameters,
// properties and connections, vias and boundaries; a technology its layers,
// physical layers and their rules, units and standard via definitions; DM
// data its properties.
#include "kitinternal.h"

#include "oadatabase.h"
#include "oapoolvalues.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace oa {

namespace oakit {

namespace {

void load(oa::OaDatabase& db, const QString& file)
{
    if (!db.load(file))
        fail("cannot read " + kitPath(file) + ": " + db.error().toStdString());
}

// OaError leaves the reader's record lists when a table cannot be decoded.
template <class Body>
void decoded(const QString& file, Body&& body)
{
    try {
        body();
    } catch (const oa::OaError& e) {
        fail("cannot read " + kitPath(file) + ": " + e.message().toStdString());
    }
}

QByteArray utf8(const QString& text)
{
    return text.toUtf8();
}

// Values come as the reader writes them: strings and application data in
// double quotes.
QString unquoted(const QString& value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

oaByteArray bytes(const QString& value)
{
    const QByteArray latin1 = unquoted(value).toLatin1();
    return oaByteArray(reinterpret_cast<const unsigned char*>(latin1.constData()), unsigned(latin1.size()));
}

// The reader's time text back to seconds; -1 when it is none.
qint64 timeSeconds(const QString& value)
{
    QDateTime t = QLocale::c().toDateTime(value.simplified(), QStringLiteral("ddd MMM d hh:mm:ss yyyy"));
    if (!t.isValid())
        return -1;
    t.setTimeSpec(Qt::UTC);
    return t.toSecsSinceEpoch();
}

bool booleanValue(const QString& value)
{
    const QString v = unquoted(value);
    return v.contains(QLatin1Char('1')) || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------
// Properties

class PropertyBuilder {
public:
    // The properties of `db`, which must outlive the builder.
    explicit PropertyBuilder(const oa::OaDatabase& db)
        : m_db(db)
    {
        for (const oa::PropRecord& prop : db.props())
            if (prop.ownerType == 0)
                m_children.insert(prop.ownerIndex, &prop);
    }

    // The property with its sub-properties, on `owner`.
    void add(oaObject* owner, const oa::PropRecord& prop) const
    {
        const QString& propName = m_db.text(prop.name);
        if (propName.isEmpty())
            return;
        const QByteArray name = utf8(propName);
        const QString kind = oa::propSdkTypeName(prop.subType);
        const QString& value = m_db.text(prop.value);
        if (kind == QLatin1String("HierProp")) {
            oaHierProp* hier = oaHierProp::create(owner, name.constData());
            const QList<const oa::PropRecord*> children = m_children.values(prop.index - 1);
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                add(hier, **it);
        } else if (kind == QLatin1String("IntProp")) {
            oaIntProp::create(owner, name.constData(), value.toInt());
        } else if (kind == QLatin1String("FloatProp")) {
            oaFloatProp::create(owner, name.constData(), value.toFloat());
        } else if (kind == QLatin1String("DoubleProp")) {
            oaDoubleProp::create(owner, name.constData(), value.toDouble());
        } else if (kind == QLatin1String("BooleanProp")) {
            oaBooleanProp::create(owner, name.constData(), booleanValue(value));
        } else if (kind == QLatin1String("AppProp")) {
            oaAppProp::create(owner, name.constData(), "", bytes(value));
        } else if (kind == QLatin1String("EnumProp")) {
            oaEnumProp::create(owner, name.constData(), utf8(unquoted(value)).constData());
        } else if (kind == QLatin1String("TimeProp") && timeSeconds(value) >= 0) {
            oaTimeProp::create(owner, name.constData(), unsigned(timeSeconds(value)));
        } else {
            oaStringProp::create(owner, name.constData(), utf8(unquoted(value)).constData());
        }
    }

    // Every property of one owner kind, to the object its owner index names.
    template <class Lookup>
    void addAll(quint32 ownerType, Lookup&& ownerAt) const
    {
        for (const oa::PropRecord& prop : m_db.props())
            if (prop.ownerType == ownerType)
                if (oaObject* owner = ownerAt(prop.ownerIndex))
                    add(owner, prop);
    }

private:
    const oa::OaDatabase& m_db;
    QMultiHash<quint32, const oa::PropRecord*> m_children; // by the parent's row
};

// Object-table types of owners in a design.
constexpr quint32 kPropOwner = 0;
constexpr quint32 kInstHeaderOwner = 16;
constexpr quint32 kInstOwner = 18;
constexpr quint32 kShapeOwner = 26;

// ---------------------------------------------------------------------------
// Parameters

oaParam toParam(const oa::OaDatabase& db, const oa::ParamRecord& record)
{
    const QByteArray name = utf8(db.text(record.name));
    const QString& value = db.text(record.value);
    oaParam param;
    param.setName(name.constData());
    switch (record.subType) {
    case 0: param.setIntVal(value.toInt()); break;
    case 1: param.setFloatVal(value.toFloat()); break;
    case 3: param.setAppVal("", bytes(value)); break;
    case 4: param.setDoubleVal(value.toDouble()); break;
    case 5: param.setBooleanVal(booleanValue(value)); break;
    case 6: param.setTimeVal(unsigned(std::max<qint64>(0, timeSeconds(value)))); break;
    default: param.setStringVal(utf8(unquoted(value)).constData()); break;
    }
    return param;
}

// The parameters of every owner of one kind, by owner index, in one pass:
// instances share their header's. The design's own have no owner index and
// come under kNoRef.
QHash<quint32, oaParamArray> paramsByOwner(const oa::OaDatabase& db, quint32 ownerType)
{
    QHash<quint32, oaParamArray> byOwner;
    for (const oa::ParamRecord& param : db.params())
        if (param.ownerType == ownerType && !db.text(param.name).isEmpty())
            byOwner[ownerType == oa::kNoRef ? oa::kNoRef : param.ownerIndex].append(toParam(db, param));
    return byOwner;
}

// ---------------------------------------------------------------------------
// Via parameters

oaVector vector(const oa::ObjPoint& p)
{
    return oaVector(p.x, p.y);
}

oa::ObjPoint objPoint(const oaVector& v)
{
    return oa::ObjPoint{v.x(), v.y()};
}

oaViaParam toViaParam(const oa::ViaParamRecord& r)
{
    oaViaParam p;
    p.setLayer1Enc(vector(r.layer1Enc));
    p.setLayer2Enc(vector(r.layer2Enc));
    p.setImplant1Enc(vector(r.implant1Enc));
    p.setImplant2Enc(vector(r.implant2Enc));
    p.setLayer1Offset(vector(r.layer1Offset));
    p.setLayer2Offset(vector(r.layer2Offset));
    p.setCutSpacing(vector(r.cutSpacing));
    p.setOriginOffset(vector(r.originOffset));
    p.setCutWidth(int(r.cutWidth));
    p.setCutHeight(int(r.cutHeight));
    p.setCutLayer(r.cutLayer);
    p.setCutColumns(r.cutColumns);
    p.setCutRows(r.cutRows);
    return p;
}

} // namespace

oa::ViaParamRecord toViaParamRecord(const oaViaParam& p)
{
    oa::ViaParamRecord r;
    r.layer1Enc = objPoint(p.getLayer1Enc());
    r.layer2Enc = objPoint(p.getLayer2Enc());
    r.implant1Enc = objPoint(p.getImplant1Enc());
    r.implant2Enc = objPoint(p.getImplant2Enc());
    r.layer1Offset = objPoint(p.getLayer1Offset());
    r.layer2Offset = objPoint(p.getLayer2Offset());
    r.cutSpacing = objPoint(p.getCutSpacing());
    r.originOffset = objPoint(p.getOriginOffset());
    r.cutWidth = quint32(p.getCutWidth());
    r.cutHeight = quint32(p.getCutHeight());
    r.cutLayer = p.getCutLayer();
    r.cutColumns = p.getCutColumns();
    r.cutRows = p.getCutRows();
    return r;
}

namespace {

// ---------------------------------------------------------------------------
// Designs

oaPointArray pointArray(oa::PointSpan points)
{
    oaPointArray array;
    for (const oa::ObjPoint& p : points)
        array.append(oaPoint(p.x, p.y));
    return array;
}

oaBox box(const oa::ObjBox& b)
{
    return oaBox(b.x1, b.y1, b.x2, b.y2);
}

// The outline of a shape without points of its own: its box's corners.
QList<oa::ObjPoint> outline(const oa::ShapeView& shape)
{
    if (!shape.points().isEmpty())
        return shape.points().toList();
    const oa::ObjBox& b = shape.bbox();
    return {{b.x1, b.y1}, {b.x2, b.y1}, {b.x2, b.y2}, {b.x1, b.y2}};
}

// A path the file gives no width for is as wide as its box is across it.
unsigned pathWidth(const oa::ShapeView& shape)
{
    if (shape.hasWidth() || shape.width() > 0)
        return shape.width();
    const qint64 w = std::max<qint64>(1, qint64(shape.bbox().x2) - shape.bbox().x1);
    const qint64 h = std::max<qint64>(1, qint64(shape.bbox().y2) - shape.bbox().y1);
    const oa::PointSpan points = shape.points();
    if (points.size() < 2)
        return unsigned(std::min(w, h));
    const qint64 dx = std::abs(qint64(points.last().x) - points.first().x);
    const qint64 dy = std::abs(qint64(points.last().y) - points.first().y);
    return unsigned(dx > dy ? h : dx < dy ? w : std::min(w, h));
}

// Record subtypes of nets and terminals that the reader names as buses.
constexpr quint8 kBusSubType = 1;
constexpr quint8 kBusBitSubType = 2;
// Wider buses stay scalar names, so that a file cannot have the kit make a
// bit net per index of a huge range.
constexpr qint64 kMaxBusBits = 1 << 16;

// The name of a net or terminal record. The reader composes a bus as
// "base<start:stop>" and a bus bit as "base<index>"; they become vector and
// vector-bit names. Every other name, and a bus name that does not parse,
// stays the scalar name of the record's text.
oaName recordName(const QString& text, quint8 subType)
{
    static const QRegularExpression busForm(QStringLiteral("^(.+)<(\\d{1,9})(?::(\\d{1,9}))?>$"));
    const QRegularExpressionMatch m = busForm.match(text);
    if (m.hasMatch()) {
        const QByteArray base = utf8(m.captured(1));
        const unsigned start = m.captured(2).toUInt();
        if (subType == kBusBitSubType && !m.hasCaptured(3))
            return oaVectorBitName(oaNativeNS(), base.constData(), start);
        const unsigned stop = m.captured(3).toUInt();
        if (subType == kBusSubType && m.hasCaptured(3) && std::abs(qint64(stop) - start) < kMaxBusBits)
            return oaVectorName(oaNativeNS(), base.constData(), start, stop);
    }
    return oaScalarName(oaNativeNS(), utf8(text).constData());
}

// A terminal as an instance header names it, in the reader's bus notation:
// a range is a bus terminal, an index a bit of one.
oaName headerTermName(const QString& text)
{
    return recordName(text, text.contains(QLatin1Char(':')) ? kBusSubType : kBusBitSubType);
}

class DesignBuilder {
public:
    DesignBuilder(oaDesign& design, const oa::OaDatabase& db)
        : m_design(design)
        , m_block(design.getTopBlock())
        , m_db(db)
        , m_props(db)
    {
    }

    void build()
    {
        readParams();
        readConnectivity();
        readShapes();
        readInstances();
        readVias();
        readBoundaries();
    }

private:
    oaBlock::Impl& block() { return m_block->impl(); }

    void readParams()
    {
        oaDesign::Impl& d = m_design.impl();
        if (d.superMaster)
            d.params = paramsByOwner(m_db, oa::kNoRef).value(oa::kNoRef);
    }

    // The net of that name, made when the block has none (files may name a
    // net twice, and a terminal need not name its net); an implicit bit net
    // of a bus becomes explicit.
    oaNet* net(const oaName& name, oaSigTypeEnum sigType = oacSignalSigType, bool global = false)
    {
        if (oaNet* known = oaNet::find(m_block, name); known && !known->isImplicit())
            return known;
        return oaNet::create(m_block, name, sigType, global);
    }

    void readConnectivity()
    {
        for (const oa::NetRecord& record : m_db.nets()) {
            oaNet* made = net(recordName(m_db.text(record.name), record.subType),
                              oaSigTypeEnum(std::min<int>(record.sigType, oacResetSigType)), record.isGlobal);
            m_nets.insert(record.index, made);
            if (record.firstTerm != oa::kNoRef)
                m_netOfTerm.insert(record.firstTerm + 1, made);
        }
        for (const oa::TermRecord& record : m_db.terms()) {
            const oaName name = recordName(m_db.text(record.name), record.subType);
            if (oaTerm::find(m_block, name))
                continue;
            // A terminal lies on a net of as many bits as it has.
            oaNet* onNet = m_netOfTerm.value(record.index);
            if (!onNet || onNet->getNumBits() != name.getNumBits())
                onNet = net(name);
            m_terms.insert(record.index, oaTerm::create(onNet, name,
                                                        oaTermTypeEnum(std::min<int>(record.termType, oacTristateTermType))));
        }
        // A pin named twice on its terminal is one pin.
        for (const oa::PinRecord& record : m_db.pins()) {
            oaTerm* term = record.term == oa::kNoRef ? nullptr : m_terms.value(record.term + 1);
            if (!term)
                continue;
            const QByteArray name = utf8(record.name);
            oaPin* pin = name.isEmpty() ? nullptr : oaPin::find(term, name.constData());
            m_pins.insert(record.index, pin ? pin : oaPin::create(term, name.constData()));
        }
    }

    void readShapes()
    {
        QHash<quint32, oaObject*> byRow;
        for (const oa::ShapeView record : m_db.shapes()) {
            oaShape* shape = makeShape(record);
            if (!shape)
                continue;
            if (record.ownerKind() == 3 && m_pins.contains(quint32(record.pin())))
                shape->addToPin(m_pins.value(quint32(record.pin())));
            else if (record.ownerKind() == 1 && m_nets.contains(quint32(record.net())))
                shape->addToNet(m_nets.value(quint32(record.net())));
            byRow.insert(quint32(record.index()), shape);
        }
        m_props.addAll(kShapeOwner, [&](quint32 row) { return byRow.value(row); });
    }

    template <class S, class... Args>
    oaShape* keep(Args&&... args)
    {
        return oaBlock::Impl::keep(block().shapes, std::make_unique<S>(m_block, std::forward<Args>(args)...));
    }

    oaShape* makeShape(const oa::ShapeView& s)
    {
        const unsigned layer = s.layer();
        const unsigned purpose = unsigned(oa::purposeNumber(s.fields())); // reserved ones as the kit numbers them
        const oaBox b = box(s.bbox());
        switch (s.subType()) {
        case 0:
            // An arc whose angles the reader could not find is drawn as its
            // whole ellipse.
            if (s.pointSource() != oa::PointSource::Computed)
                return keep<oaArc>(layer, purpose, b, 0.0, 2 * 3.14159265358979323846);
            return keep<oaArc>(layer, purpose, box(s.ellipse()), s.startAngle(), s.stopAngle());
        case 1: {
            oaPoint center;
            b.getCenter(center);
            return keep<oaDonut>(layer, purpose, center, b.getWidth() / 2, 0u);
        }
        case 2: {
            oaPoint center;
            b.getCenter(center);
            return keep<oaDot>(layer, purpose, center, b.getWidth(), b.getHeight());
        }
        case 3: return keep<oaEllipse>(layer, purpose, b);
        case 4: return keep<oaLine>(layer, purpose, pointArray(outline(s)));
        case 5:
            return keep<oaPath>(layer, purpose, pathWidth(s), pointArray(outline(s)), oaPathStyleEnum(s.pathStyle() & 3),
                                int(s.beginExt()), int(s.endExt()));
        case 6: {
            const QList<oa::ObjPoint> points = outline(s);
            const oaEndStyleEnum end = s.pathStyle() == 1 ? oacExtendEndStyle
                                       : s.pathStyle() == 3 ? oacVariableEndStyle
                                                          : oacTruncateEndStyle;
            return keep<oaPathSeg>(layer, purpose, oaPoint(points.first().x, points.first().y),
                                   oaPoint(points.last().x, points.last().y), oaSegStyle(pathWidth(s), end, end));
        }
        case 7: return keep<oaPolygon>(layer, purpose, pointArray(outline(s)));
        case 8: return keep<oaRect>(layer, purpose, b);
        default: break;
        }
        if (s.subType() > 15)
            return nullptr;
        // Texts; one the file gives no alignment keeps the kit's default.
        oaTextAttributes attrs;
        attrs.origin = oaPoint(s.origin().x, s.origin().y);
        if (s.hasAlignment() && s.alignment() <= 8)
            attrs.align = oaTextAlignEnum(s.alignment());
        attrs.orient = oaOrientEnum(s.orientation() & 7);
        attrs.height = unsigned(std::max(0, s.height()));
        attrs.overbar = s.overbar();
        attrs.visible = s.visible();
        attrs.drafting = s.drafting();
        attrs.font = fontOf(s.font());
        const QByteArray text = utf8(s.text());
        if (s.subType() == 9)
            return keep<oaText>(layer, purpose, text.constData(), attrs);
        if (s.subType() == 10)
            return keep<oaEvalText>(layer, purpose, text.constData(), attrs);
        // The displays, in the kit's order of their types: property, attribute,
        // text override, instance property, instance attribute. The reader
        // gives a display its stored place only, neither the object it shows
        // nor a text, so every display here shows an empty text.
        if (s.subType() == 12)
            return oaBlock::Impl::keep(block().shapes, std::make_unique<oaAttrDisplay>(m_block, nullptr, 0u, layer, purpose,
                                                                                      attrs, oacValueTextDisplayFormat,
                                                                                      text.constData()));
        static const oaTypeEnum displays[] = {oacPropDisplayType, oacAttrDisplayType, oacTextOverrideType,
                                              oacInstPropDisplayType, oacInstAttrDisplayType};
        return oaBlock::Impl::keep(block().shapes,
                                   std::make_unique<oaTextDisplay>(displays[s.subType() - 11], m_block, nullptr, text.constData(),
                                                                   layer, purpose, attrs, oacValueTextDisplayFormat));
    }

    static oaFontEnum fontOf(const QString& name)
    {
        for (int f = oacEuroStyleFont; f <= oacMilSpecFont; ++f)
            if (name == QLatin1String(oaFont(oaFontEnum(f)).getName()))
                return oaFontEnum(f);
        return oacStickFont;
    }

    // The base names of vector instances: their definitions' names, which the
    // reader lists only in its state.
    QHash<qint32, QString> vectorDefNames() const
    {
        QHash<qint32, QString> names;
        for (const oa::VectorInstDefRecord& def : m_db.vectorInstDefs())
            names.insert(qint32(def.index), def.name);
        return names;
    }

    void readInstances()
    {
        std::vector<oaInst*> byPosition;
        const QHash<qint32, QString> vectorNames = vectorDefNames();
        const QHash<quint32, oaParamArray> headerParams = paramsByOwner(m_db, kInstHeaderOwner);
        for (const oa::InstanceView inst : m_db.instances()) {
            const oaScalarName lib(oaNativeNS(), utf8(inst.libName()).constData());
            const oaScalarName cell(oaNativeNS(), utf8(inst.cellName()).constData());
            const oaScalarName view(oaNativeNS(), utf8(inst.viewName()).constData());
            const oaTransform transform(oaPoint(inst.origin().x, inst.origin().y), oaOrientEnum(inst.orientation() & 7));
            const oaParamArray params = inst.headerIndex() > 0 ? headerParams.value(quint32(inst.headerIndex() - 1)) : oaParamArray();
            const oaSimpleName name(oaNativeNS(), utf8(inst.name()).constData());
            // The bits of a vector instance are the kit's own, made implicitly.
            if (inst.subType() == 3) {
                byPosition.push_back(nullptr);
                continue;
            }
            if (inst.subType() == 2 && inst.vectorStart() >= 0 && inst.vectorStop() >= 0) {
                const QString base = vectorNames.value(inst.vectorDefIndex(), inst.name());
                try {
                    byPosition.push_back(oaVectorInst::create(m_block, lib, cell, view,
                                                              oaScalarName(oaNativeNS(), utf8(base).constData()),
                                                              unsigned(inst.vectorStart()), unsigned(inst.vectorStop()),
                                                              transform, &params));
                    continue;
                } catch (const oaException&) {
                    // A name the block has already: kept as a scalar instance.
                }
            }
            std::unique_ptr<oaInst> made;
            if (inst.isArray() && inst.subType() == 0)
                made = std::make_unique<oaArrayInst>(m_block, name, lib, cell, view, transform, inst.dx(), inst.dy(),
                                                     inst.rows(), inst.cols(), params);
            else
                made = std::make_unique<oaScalarInst>(m_block, name, lib, cell, view, transform.offset(),
                                                      transform.orient(), params);
            byPosition.push_back(oaBlock::Impl::keep(block().insts, std::move(made)));
        }
        // Properties name their instance by its row in the file, which deleted
        // rows (not listed) set apart from its position.
        QHash<quint32, oaInst*> byRow;
        for (size_t k = 0; k < byPosition.size(); ++k)
            byRow.insert(quint32(m_db.instances()[qsizetype(k)].row()), byPosition[k]);
        m_props.addAll(kInstOwner, [&](quint32 row) { return byRow.value(row); });
        readInstTerms(byRow);
    }

    // Every instance terminal of an instance the block holds, bound to its
    // master's terminal by the name its instance header gives, else by
    // position. Instance terminals name their instance by its row in the file.
    void readInstTerms(const QHash<quint32, oaInst*>& instByRow)
    {
        for (const oa::InstTermRecord& instTerm : m_db.instTerms()) {
            oaInst* inst = instByRow.value(instTerm.inst);
            if (!inst || instTerm.term == oa::kNoRef)
                continue;
            oaNet* net = m_nets.value(instTerm.net);
            const QString& termName = m_db.text(instTerm.termName);
            std::unique_ptr<oaInstTerm> made = termName.isEmpty()
                ? std::make_unique<oaInstTerm>(inst, net, instTerm.term)
                : std::make_unique<oaInstTerm>(inst, net, headerTermName(termName));
            oaBlock::Impl::keep(block().instTerms, std::move(made));
        }
    }

    // Standard vias take what they do not set themselves from their
    // definition in the technology.
    void readVias()
    {
        oaTech* tech = nullptr;
        try {
            tech = oaTech::open(m_design.getLib(), 'r');
        } catch (const oaException&) {
            // A technology the kit cannot read leaves the vias as stored.
        }
        for (const oa::ViaRecord& via : m_db.vias()) {
            // A via the reader could not decode names nothing; an empty custom
            // via made from it would stand for a master that does not exist.
            if (!via.decodeError.isEmpty())
                continue;
            const oaTransform transform(oaPoint(via.origin.x, via.origin.y), oaOrientEnum(via.orientation & 7));
            const QByteArray defName = utf8(via.viaDefName);
            if (via.subType == 0) {
                const auto* def = tech ? dynamic_cast<const oaStdViaDef*>(oaViaDef::find(tech, defName.constData())) : nullptr;
                oa::ViaParamRecord params = via.params;
                if (def) {
                    oaViaParam defaults;
                    def->getParams(defaults);
                    if (via.hasParams)
                        oa::mergeViaParamDefaults(params, toViaParamRecord(defaults));
                    else
                        params = toViaParamRecord(defaults);
                }
                oaBlock::Impl::keep(block().vias, std::make_unique<oaStdVia>(m_block, nullptr, defName.constData(),
                                                                              transform, toViaParam(params)));
            } else {
                const oaCustomViaHeader header(oaScalarName(oaNativeNS(), utf8(via.libName).constData()),
                                               oaScalarName(oaNativeNS(), utf8(via.cellName).constData()),
                                               oaScalarName(oaNativeNS(), utf8(via.viewName).constData()));
                oaBlock::Impl::keep(block().vias, std::make_unique<oaCustomVia>(m_block, nullptr, defName.constData(),
                                                                                 header, transform, oaParamArray()));
            }
        }
        if (tech)
            tech->close();
    }

    void readBoundaries()
    {
        static const oaTypeEnum kinds[] = {oacAreaBoundaryType, oacPRBoundaryType, oacSnapBoundaryType, oacClusterBoundaryType};
        for (const oa::BoundaryRecord& boundary : m_db.boundaries()) {
            const oaPointArray points = pointArray(oa::boundaryPolygon(boundary));
            if (boundary.subType == 1)
                oaBlock::Impl::keep(block().boundaries, std::make_unique<oaPRBoundary>(m_block, points));
            else if (boundary.subType < 4)
                oaBlock::Impl::keep(block().boundaries, std::make_unique<oaBoundary>(kinds[boundary.subType], m_block, points));
        }
    }

    oaDesign& m_design;
    oaBlock* m_block;
    const oa::OaDatabase& m_db;
    PropertyBuilder m_props;
    QHash<quint32, oaNet*> m_nets;      // by id
    QHash<quint32, oaNet*> m_netOfTerm; // by terminal id
    QHash<quint32, oaTerm*> m_terms;    // by id
    QHash<quint32, oaPin*> m_pins;      // by id
};

// The box the file keeps for its top block, where it has one.
void storeBlockBox(oaBlock& block, const QList<oa::BlockRecord>& records)
{
    for (const oa::BlockRecord& record : records) {
        const oa::ObjBox& b = record.bbox;
        if (record.top && (b.x1 || b.y1 || b.x2 || b.y2) && b.x1 <= b.x2 && b.y1 <= b.y2)
            block.impl().storedBBox = box(b);
    }
}

} // namespace

void loadDesignFile(oaDesign& design, const QString& file)
{
    oa::OaDatabase db;
    load(db, file);
    decoded(file, [&] {
        oaDesign::Impl& d = design.impl();
        d.evaluator = db.pcellEvaluatorName().toStdString();
        d.superMaster = !d.evaluator.empty();
        db.decode(oa::TableKind::LppHeader | oa::TableKind::LayerHeader | oa::TableKind::Prop | oa::TableKind::Module
                  | oa::TableKind::Block | oa::TableKind::Net | oa::TableKind::Term | oa::TableKind::InstTerm
                  | oa::TableKind::Inst | oa::TableKind::Shape | oa::TableKind::Boundary);
        const Kit::Quiet quiet;
        if (oaBlock* top = design.getTopBlock()) {
            DesignBuilder(design, db).build();
            storeBlockBox(*top, db.blocks());
        }
        d.loaded = true;
    });
}

void loadTechFile(oaTech& tech, const QString& file)
{
    oa::OaDatabase db;
    load(db, file);
    decoded(file, [&] {
        db.decode(oa::TableKind::TechLayer | oa::TableKind::TechPurpose);
        auto& layers = tech.impl().layers;
        const QList<oa::TechPhysicalLayerRecord>& physical = db.techPhysicalLayers();
        // Layers with a mask are the physical ones, in the technology's order.
        auto physicalRecord = [&](quint32 number) -> const oa::TechPhysicalLayerRecord* {
            for (const oa::TechPhysicalLayerRecord& record : physical)
                if (record.layerNumber == number && record.mask >= 0)
                    return &record;
            return nullptr;
        };
        auto addPhysical = [&](const oa::TechPhysicalLayerRecord& record, const QString& name) {
            auto layer = std::make_unique<oaPhysicalLayer>(&tech, name.toUtf8().constData(), record.layerNumber,
                                                           oaMaterialEnum(record.material), unsigned(record.mask));
            layer->setPrefRoutingDir(oaPrefRoutingDirEnum(record.prefRoutingDir));
            layers.push_back(std::move(layer));
            // The reader gives 100 where the technology has no rule.
            if (record.minWidth != 100)
                setLayerConstraint(&tech, record.layerNumber, oacMinWidth, record.minWidth);
            if (record.minSpacing != 100)
                setLayerConstraint(&tech, record.layerNumber, oacMinSpacing, record.minSpacing);
        };
        QList<quint32> named;
        for (const oa::TechNameRecord& row : db.techLayers()) {
            const quint32 number = quint32(row.number);
            named << number;
            if (const oa::TechPhysicalLayerRecord* record = physicalRecord(number))
                addPhysical(*record, row.name);
            else
                layers.push_back(std::make_unique<oaLayer>(&tech, row.name.toUtf8().constData(), number));
        }
        for (const oa::TechPhysicalLayerRecord& record : physical)
            if (record.mask >= 0 && !named.contains(record.layerNumber))
                addPhysical(record, record.name);

        for (const oa::TechViewUnitsRecord& units : db.techViewUnits())
            if (units.dbu > 0)
                tech.impl().units[units.viewType.toStdString()] = {units.dbu, oaUserUnitsTypeEnum(std::min<int>(units.userUnit, oacNanometer))};
        for (const oa::TechStdViaDefRecord& def : db.techStdViaDefs())
            tech.impl().viaDefs.push_back(std::make_unique<oaStdViaDef>(&tech, def.name.toUtf8().constData(), def.layer1,
                                                                        def.layer2, toViaParam(def.params), 0u, 0u));
    });
}

// Properties keep their kind; the reader gives no application type. The
// properties of hierarchical properties go inside them.
void loadDMDataFile(oaDMData& data, const QString& file)
{
    oa::OaDatabase db;
    load(db, file);
    decoded(file, [&] {
        db.decode(oa::TableKind::Prop);
        const Kit::Quiet quiet;
        const PropertyBuilder builder(db);
        for (const oa::PropRecord& prop : db.props())
            if (prop.ownerType != kPropOwner)
                builder.add(&data, prop);
    });
}

std::string timeText(unsigned seconds)
{
    return oa::formatOaTime(seconds).toStdString();
}

} // namespace oakit

} // namespace oa
