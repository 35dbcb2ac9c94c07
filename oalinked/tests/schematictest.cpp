/*
 * Sets up a library and a recorded plug-in for schematic tests, offers short builders for kit
 * names, points and texts, and turns designs into lines of text. A test builds views through
 * newView, closes them with closeSeeded, runs the plug-in and collects its signals with sent(). On
 * a separate path, describeView opens a design and has describe() walk the nets, shapes and
 * instances of its top block. The helpers in the unnamed namespace supply the pieces of those
 * lines, and the result is plain strings that outlive the design.
 */
#include "schematictest.h"

// The library comes first because its path goes into the DEFINE line. The recorder is attached
// before a test body runs, so the first sent() reaches back to the body's first call on the
// plug-in.
SchematicTest::SchematicTest()
{
    libDir = makeLibrary(QStringLiteral("lib"));
    defineLibraries({QStringLiteral("DEFINE lib ") + libDir});
    recorder.attach(&plugin);
}

// The block belongs to its design, which is kept in seeded, so the pointer is good until
// closeSeeded() runs. A design that has no top block yet gets one here.
oaBlock* SchematicTest::newView(const char* cell, const char* view, oaReservedViewTypeEnum type)
{
    oaDesign* design = oaDesign::open(oaConvert::toOaScalarName(QStringLiteral("lib")), oaConvert::toOaScalarName(QString::fromUtf8(cell)),
                                      oaConvert::toOaScalarName(QString::fromUtf8(view)), oaViewType::get(type), 'w');
    seeded.push_back(design);
    return design->getTopBlock() ? design->getTopBlock() : oaBlock::create(design);
}

void SchematicTest::closeSeeded()
{
    for (oaDesign* design : seeded)
        design->close();
    // Emptied so that a second call does not close the same designs again.
    seeded.clear();
}

// The transcript is copied before the recorder is cleared, so a signal is handed out once. A call
// whose result is ignored still discards what was recorded.
QStringList SchematicTest::sent()
{
    const QStringList all = recorder.transcript();
    recorder.clear();
    return all;
}

// This is the general name that nets and terminals are created with; kitName gives the bare scalar
// form for library, cell, view and instance names.
oaName scalarName(const char* text)
{
    return oaName(oaScalarName(oaConvert::ns, text));
}

oaScalarName kitName(const char* text)
{
    return oaScalarName(oaConvert::ns, text);
}

oaBundleName vectorBundle(const char* base, unsigned start, unsigned stop)
{
    oaBundleName bundle;
    bundle.append(oaVectorName(oaConvert::ns, base, start, stop));
    return bundle;
}

oaPointArray pointArray(std::initializer_list<oaPoint> points)
{
    oaPointArray array;
    for (const oaPoint& p : points)
        array.append(p);
    return array;
}

// The height stands before the alignment here but last in the kit's own call.
oaText* addText(oaBlock* block, unsigned layer, const char* content, oaPoint origin, unsigned height, oaTextAlignEnum align,
                oaOrientEnum orient)
{
    return oaText::create(block, layer, oavPurposeNumberDrawing, content, origin, align, orient, oacStickFont, height);
}

std::string lines(const QStringList& signalLines)
{
    return signalLines.join(QLatin1Char('\n')).toStdString();
}

namespace {

QString nameText(const oaName& name)
{
    return oaConvert::toString(name);
}

template <class T>
QString nameOf(const T* object)
{
    oaName name;
    object->getName(name);
    return nameText(name);
}

// A result that is not empty begins with a space, so callers append it as it is: w and m give "
// {w=2u, m=2}". The property's type is not shown, so a string "2" and an integer 2 look alike.
QString propsOf(const oaObject* object)
{
    QStringList props;
    oaIter<oaProp> it(object->getProps());
    while (const oaProp* prop = it.getNext()) {
        oaString name, value;
        prop->getName(name);
        prop->getValue(value);
        // Both values go in with one arg() call, so a "%2" inside a name is not taken for the
        // place of the value.
        props << QStringLiteral("%1=%2").arg(oaConvert::toString(name), oaConvert::toString(value));
    }
    return props.isEmpty() ? QString() : QStringLiteral(" {%1}").arg(props.join(QLatin1String(", ")));
}

QString pointsOf(const oaPointArray& array)
{
    QStringList points;
    for (unsigned i = 0; i < array.getNumElements(); ++i)
        points << QStringLiteral("(%1,%2)").arg(array[i].x()).arg(array[i].y());
    return points.join(QLatin1Char(' '));
}

QString boxOf(const oaBox& box)
{
    return QStringLiteral("(%1,%2 %3,%4)").arg(box.left()).arg(box.bottom()).arg(box.right()).arg(box.top());
}

QString textAttributes(const oaPoint& origin, oaTextAlign align, oaOrient orient, unsigned height)
{
    return QStringLiteral(" at (%1,%2) align %3 orient %4 height %5")
        .arg(origin.x())
        .arg(origin.y())
        .arg(int(oaTextAlignEnum(align)))
        .arg(int(oaOrientEnum(orient)))
        .arg(height);
}

QString shapeText(const oaShape* shape)
{
    QString line = QString::fromLatin1(static_cast<const char*>(shape->getType().getName()))
                   + QStringLiteral(" %1/%2 ").arg(shape->getLayerNum()).arg(int(shape->getPurposeNum()));
    oaBox box;
    oaPointArray points;
    // The casts below rest on the type tested here. A shape without a case of its own shows just
    // its bounding box, as rectangles and ellipses do.
    switch (oaTypeEnum(shape->getType())) {
    case oacLineType: static_cast<const oaLine*>(shape)->getPoints(points); line += pointsOf(points); break;
    case oacPolygonType: static_cast<const oaPolygon*>(shape)->getPoints(points); line += pointsOf(points); break;
    // A path shows its points but not its width, so two paths that differ in width alone read the
    // same.
    case oacPathType: static_cast<const oaPath*>(shape)->getPoints(points); line += pointsOf(points); break;
    case oacDotType: {
        auto* dot = static_cast<const oaDot*>(shape);
        oaPoint at;
        dot->getLocation(at);
        line += QStringLiteral("(%1,%2) %3x%4").arg(at.x()).arg(at.y()).arg(dot->getWidth()).arg(dot->getHeight());
        break;
    }
    // An evaluated text is a kind of oaText, so one cast serves both; the type name at the start
    // of the line tells them apart.
    case oacTextType:
    case oacEvalTextType: {
        auto* text = static_cast<const oaText*>(shape);
        oaString content;
        oaPoint origin;
        text->getText(content);
        text->getOrigin(origin);
        line += QLatin1Char('"') + oaConvert::toString(content) + QLatin1Char('"')
                + textAttributes(origin, text->getAlignment(), text->getOrient(), text->getHeight());
        break;
    }
    case oacAttrDisplayType: {
        auto* display = static_cast<const oaAttrDisplay*>(shape);
        oaString content;
        oaPoint origin;
        display->getText(oaConvert::ns, content);
        display->getOrigin(origin);
        line += QStringLiteral("name of \"%1\"").arg(oaConvert::toString(content))
                + textAttributes(origin, display->getAlignment(), display->getOrient(), display->getHeight());
        break;
    }
    default: shape->getBBox(box); line += boxOf(box); break;
    }
    if (shape->hasNet())
        line += QStringLiteral(" net ") + nameOf(shape->getNet());
    if (shape->getPin())
        line += QStringLiteral(" pin of ") + nameOf(shape->getPin()->getTerm());
    return line + propsOf(shape);
}

// Both tables are indexed with the kit's enum values, so their order must follow the enums: analog
// is signal type 7, tristate is terminal type 6.
const char* const sigTypes[] = {"signal", "power", "ground", "clock", "tieOff", "tieHi", "tieLo", "analog", "scan", "reset"};
const char* const termTypes[] = {"input", "output", "inputOutput", "switch", "jumper", "unused", "tristate"};

} // namespace

// The lines keep the order of the kit's iterators and are not sorted, so two blocks with the same
// content in another order can differ here. Terminals are indented under their net.
QStringList describe(const oaBlock* block)
{
    QStringList out;
    // A bus net brings bit nets that the kit marks as implicit. Leaving them out keeps d[7:0] to
    // one line instead of nine.
    oaIter<oaNet> nets(block->getNets(oacNetIterAll | oacNetIterNotImplicit));
    while (const oaNet* net = nets.getNext()) {
        out << QStringLiteral("%1 %2 %3%4%5")
                   .arg(QString::fromLatin1(static_cast<const char*>(net->getType().getName())), nameOf(net),
                        QLatin1String(sigTypes[int(oaSigTypeEnum(net->getSigType()))]),
                        net->isGlobal() ? QStringLiteral(" global") : QString(), propsOf(net));
        oaIter<oaTerm> terms(net->getTerms());
        while (const oaTerm* term = terms.getNext()) {
            QStringList pins;
            oaIter<oaPin> it(term->getPins());
            while (const oaPin* pin = it.getNext()) {
                oaString name;
                pin->getName(name);
                // The quotes let a pin with an empty name still show, as "".
                pins << QLatin1Char('"') + oaConvert::toString(name) + QLatin1Char('"');
            }
            out << QStringLiteral("  %1 %2 %3 pins %4")
                       .arg(QString::fromLatin1(static_cast<const char*>(term->getType().getName())), nameOf(term),
                            QLatin1String(termTypes[int(oaTermTypeEnum(term->getTermType()))]), pins.join(QLatin1Char(' ')));
        }
    }
    oaIter<oaShape> shapes(block->getShapes());
    while (const oaShape* shape = shapes.getNext())
        out << shapeText(shape);
    oaIter<oaInst> insts(block->getInsts());
    while (const oaInst* inst = insts.getNext()) {
        const oaConvert::InstanceRef ref = oaConvert::instanceRef(inst);
        QStringList connections;
        oaIter<oaInstTerm> instTerms(inst->getInstTerms());
        while (const oaInstTerm* instTerm = instTerms.getNext()) {
            oaName term;
            instTerm->getTermName(term);
            connections << nameText(term) + QLatin1String("->")
                               + (instTerm->getNet() ? nameOf(instTerm->getNet()) : QStringLiteral("none"));
        }
        // Connections and properties go in together with the last arg() call, so a percent sign in
        // a property value is not read as a place marker.
        out << QStringLiteral("%1 %2 %3/%4/%5 at (%6,%7) orient %8%9%10")
                   .arg(QString::fromLatin1(static_cast<const char*>(inst->getType().getName())), ref.name, ref.lib,
                        ref.cell, ref.view)
                   .arg(ref.origin.x())
                   .arg(ref.origin.y())
                   .arg(int(oaOrientEnum(inst->getOrient())))
                   .arg(connections.isEmpty() ? QString() : QLatin1Char(' ') + connections.join(QLatin1Char(' ')), propsOf(inst));
    }
    return out;
}

QStringList describeView(const char* lib, const char* cell, const char* view)
{
    oaDesign* design = oaDesign::open(oaConvert::toOaScalarName(QString::fromUtf8(lib)), oaConvert::toOaScalarName(QString::fromUtf8(cell)),
                                      oaConvert::toOaScalarName(QString::fromUtf8(view)), 'r');
    if (!design)
        return {QStringLiteral("no design")};
    QStringList out = design->getTopBlock() ? describe(design->getTopBlock()) : QStringList{QStringLiteral("no top block")};
    out.prepend(QStringLiteral("design") + propsOf(design));
    design->close();
    return out;
}
