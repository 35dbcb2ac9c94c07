/*
 * Builds a readable text of one cell view by walking the kit's objects and appending lines.
 * getDump runs dumpSteps, which first collects the property and file sections, then opens the
 * design and adds its contents to the body. The result member is reassigned after completed steps,
 * so an exception leaves the last full text to be returned. The block-level methods read the
 * design and topBlock members, which are usable only while dumpSteps holds the design open. The
 * body is only ever appended to, so one object serves one dump.
 */
#include "oadump.h"

#include "oaconvert.h"
#include "oakiterrors.h"
#include "oaopendesign.h"
#include "oatclbridge.h"

namespace {

QString text(const oaString& s)
{
    return oaConvert::toString(s);
}

QString typeName(const oaObject* object)
{
    return text(object->getType().getName());
}

// For objects whose getName fills an oaName, such as nets and terminals; pins fill a plain string
// and go through pinName.
template <class Named>
QString nameOf(const Named* object)
{
    oaName name;
    object->getName(name);
    return oaConvert::toString(name);
}

QString pinName(const oaPin* pin)
{
    oaString name;
    pin->getName(name);
    return text(name);
}

// A section: its heading and lines, or nothing when it has no lines.
QString section(const char* heading, const QString& lines)
{
    // The added line end leaves a blank line after the section, which separates it from the next
    // one.
    return lines.size() >= 2 ? QLatin1String(heading) + lines + QLatin1Char('\n') : QString();
}

// Works together with oaDump::dumpProp, which calls back here for a hierarchical property, so
// nested properties are followed to any depth. The prefix goes before each property of this owner.
QString propsOf(const oaObject* owner, const char* prefix)
{
    QString lines;
    oaIter<oaProp> props(owner->getProps());
    while (const oaProp* prop = props.getNext())
        lines += QLatin1String(prefix) + oaDump::dumpProp(prop);
    return lines;
}

// The properties of DM data, when there is some.
template <class Data, class Exists, class Open>
QString dmSection(const char* heading, Exists&& exists, Open&& open)
{
    // Testing first makes absent data an ordinary empty section instead of an attempt to open it.
    if (!exists())
        return {};
    oaOpened<Data> data(open());
    const QString lines = propsOf(data.get(), "");
    // The lines are already plain text here, so nothing refers to the property objects once their
    // data is closed.
    data.closeNow();
    return section(heading, lines);
}

// Write access where the library may be written, else read access.
void takeAccess(oaLib* lib)
{
    lib->getAccess(lib->isWritable() ? oacWriteLibAccess : oacReadLibAccess, 10);
}

template <class T>
QString textPart(const T* shape, const QString& value)
{
    oaPoint origin;
    shape->getOrigin(origin);
    QString part = QStringLiteral(", value: \"%1\", height %2, position (%3,%4), alignment %5")
                       .arg(value)
                       .arg(int(shape->getHeight()))
                       .arg(origin.x())
                       .arg(origin.y())
                       .arg(oaConvert::toTextAlign(shape->getAlignment()));
    // toTrans gives an empty text for R0, so an unrotated text shows no orientation.
    const QString orientation = oaConvert::toTrans(shape->getOrient());
    if (!orientation.isEmpty())
        part += QStringLiteral(", orientation ") + orientation;
    return part;
}

// Leaves the orientation out; dumpShape adds it for attribute displays only.
QString displayPart(const oaTextDisplay* display, const QString& value)
{
    oaPoint origin;
    display->getOrigin(origin);
    return QStringLiteral(", value: \"%1\", position (%2,%3), height %4, alignment %5")
        .arg(value)
        .arg(origin.x())
        .arg(origin.y())
        .arg(int(display->getHeight()))
        .arg(oaConvert::toTextAlign(display->getAlignment()));
}

template <class S>
QString pointsOf(const S* shape)
{
    oaPointArray points;
    shape->getPoints(points);
    return oaDump::dumpPointArray(points);
}

} // namespace

oaDump::~oaDump() = default;

QString oaDump::getViewDump(QString library, QString cell, QString view)
{
    if (view.isEmpty())
        view = QStringLiteral("layout");
    // A fresh object for each call, because the dump accumulates in its members.
    oaDump dump;
    return QStringLiteral("OpenAccess dump of %1/%2/%3\n").arg(library, cell, view) + dump.getDump(library, cell, view);
}

QString oaDump::getDump(QString library, QString cell, QString view)
{
    // Both handlers only print the failure; the text returned is whatever result held when the
    // exception came. Exceptions of other types pass through to the caller.
    try {
        dumpSteps(library, cell, view);
    } catch (const oaException& e) {
        oaKitErrors::print(QStringLiteral("ERROR: %1 \n").arg(oaKitErrors::message(e)));
    } catch (char c) {
        oaKitErrors::print(QStringLiteral("ERROR: %1 \n").arg(QLatin1Char(c)));
    }
    return result;
}

QString oaDump::sections() const
{
    // Most specific first: view, then cell, then library, the reverse of the order in which they
    // are gathered.
    return viewSection + cellProperties + libraryProperties;
}

void oaDump::dumpSteps(const QString& library, const QString& cell, const QString& view)
{
    // Comes before the names are converted and before the first library lookup.
    oaConvert::init();
    const oaScalarName libName = oaConvert::toOaScalarName(library), cellName = oaConvert::toOaScalarName(cell),
                       viewName = oaConvert::toOaScalarName(view);
    oaLib* lib = oaConvert::getLib(libName, oaString());
    // An unknown library is reported in the dump text itself, not as an exception. No access has
    // been taken yet, so there is none to give back.
    if (!lib) {
        result = QStringLiteral("unknow library\n");
        return;
    }
    // The access taken is given back however the dump ends.
    struct Access {
        oaLib* lib;
        ~Access()
        {
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program, even when no other failure is under way.
            try {
                lib->releaseAccess();
            } catch (...) {
                // Ending after a failure: the first failure is the one printed.
            }
        }
    } access{lib};
    if (oaTech::exists(lib, false)) {
        takeAccess(lib);
        // Opened for reading and closed at once; the dump takes no text from it.
        if (oaTech* tech = oaTech::open(lib, 'r'))
            tech->close();
    }
    // These three steps fill members only. Until result is first assigned below, a failure leaves
    // the dump empty.
    libraryProperties = dmSection<oaLibDMData>(
        "library properties:\n", [&] { return oaLibDMData::exists(libName); }, [&] { return oaLibDMData::open(libName, 'r'); });
    cellProperties = dmSection<oaCellDMData>(
        "cell properties:\n", [&] { return oaCellDMData::exists(libName, cellName); },
        [&] { return oaCellDMData::open(libName, cellName, 'r'); });
    viewSection = dmSection<oaCellViewDMData>(
        "view properties:\n", [&] { return oaCellViewDMData::exists(libName, cellName, viewName); },
        [&] { return oaCellViewDMData::open(libName, cellName, viewName, 'r'); });
    // Taken without condition here, since the call above runs only for a library that has
    // technology data. The managed files are looked up under this access.
    takeAccess(lib);
    if (const oaCellView* cellView = oaCellView::find(lib, cellName, viewName)) {
        QString files;
        oaIter<oaDMFile> all(cellView->getDMFiles());
        while (const oaDMFile* file = all.getNext()) {
            oaString name, path;
            file->getName(name);
            file->getPath(path);
            files += QStringLiteral("%1 (%2)\n").arg(text(name), text(path));
        }
        // Put in front, so the files come before the view's properties.
        viewSection = section("managed files:\n", files) + viewSection;
    }
    // First checkpoint: a failure while opening or reading the design still returns the properties
    // and files.
    result = sections();

    if (oaDesign::exists(libName, cellName, viewName)) {
        // Declared before the held design, so it is destroyed after it and stays in force for both
        // opens and the closing.
        oaTclBridge::SuspendPcellObserver quiet;
        oaOpenDesign held(oaDesign::open(libName, cellName, viewName, 'r'));
        design = held.get();
        if (design) {
            body += QStringLiteral("cell type: %1\n").arg(text(design->getCellType().getName()));
            oaString viewType;
            design->getViewType()->getName(viewType);
            body += QStringLiteral("view type: %1\n").arg(text(viewType));
            if (design->isSuperMaster()) {
                oaString evaluator;
                design->getPcellEvaluatorName(evaluator);
                body += QStringLiteral("parametric cell with plugin '%1'\n").arg(text(evaluator));
                // This text remains only if reading the default parameters throws. Once they have
                // been read, the assignment below replaces it.
                result = body + QStringLiteral("PLUGIN NOT FOUND!\n\n\n") + sections();
                oaParamArray params;
                design->getParams(params, 1);
                const QString defaults = dumpParams(&params);
                if (!defaults.isEmpty())
                    body += QStringLiteral("default ") + defaults;
                // Checkpoint before the cell is opened with parameters: if that throws, the types,
                // the plugin name and the defaults are still in the dump.
                result = body + sections();
                // The super master holds the parameters, not an evaluated layout. It is closed and
                // the cell opened again with its default parameters, so the block dumped below is
                // that of the resulting variant. The design member must be set again, as the old
                // pointer belongs to the closed design.
                held.closeNow();
                held.reset(oaDesign::open(libName, cellName, viewName, params));
                design = held.get();
            }
            // Without a design or a top block the dump goes on with just the type lines and
            // sections.
            topBlock = design ? design->getTopBlock() : nullptr;
            if (topBlock)
                body += dumpBlock();
            // dumpBlock has turned everything into text by now; design and topBlock must not be
            // read after this.
            held.closeNow();
        }
    }
    // The design's text comes first although it is gathered last. Without a design the body is
    // empty and only the sections remain.
    result = body + sections();
    if (oaConvert::debug)
        oaKitErrors::printLine(QStringLiteral("end dump "));
}

// Needs design and topBlock to be set. The bounding box line is always present, while the sections
// vanish when they have no lines. dumpPrBoundary brings its own heading and spacing, so it is not
// wrapped in a section.
QString oaDump::dumpBlock()
{
    oaBox box;
    topBlock->getBBox(box);
    return QStringLiteral("bounding box: %1\n").arg(dumpBox(box)) + section("insts:\n", dumpInsts())
           + section("vias:\n", dumpVias()) + section("shapes:\n", dumpShapes()) + section("nets:\n", dumpNets())
           + section("groups:\n", dumpGroups()) + section("boundaries:\n", dumpBoundaries()) + dumpPrBoundary();
}

// One line per instance, followed by its parameters, its properties and its terminals. Implicit
// instances and terminals are left out by the iterator flags.
QString oaDump::dumpInsts() const
{
    QString lines;
    oaIter<oaInst> insts(topBlock->getInsts(oacInstIterNotImplicit));
    while (const oaInst* inst = insts.getNext()) {
        const oaConvert::InstanceRef ref = oaConvert::instanceRef(inst);
        lines += QStringLiteral("inst %1 at %2,%3 (%4) to %5/%6/%7\n")
                     .arg(ref.name)
                     .arg(ref.origin.x())
                     .arg(ref.origin.y())
                     .arg(oaConvert::toTrans(inst->getOrient()), ref.lib, ref.cell, ref.view);
        oaParamArray params;
        inst->getParams(params);
        lines += dumpParams(&params) + propsOf(inst, "");
        oaIter<oaInstTerm> instTerms(inst->getInstTerms(oacInstTermIterNotImplicit));
        while (const oaInstTerm* instTerm = instTerms.getNext()) {
            // The terminal's name is read before the net, because both the connected and the
            // unconnected line need it.
            oaName term;
            instTerm->getTermName(term);
            if (const oaNet* net = instTerm->getNet(false))
                lines += QStringLiteral(" connects term %1 with %2\n").arg(oaConvert::toString(term), nameOf(net));
            else
                lines += QStringLiteral(" term %1 is not connected\n").arg(oaConvert::toString(term));
        }
    }
    return lines;
}

QString oaDump::dumpVias() const
{
    QString lines;
    oaIter<oaVia> vias(topBlock->getVias());
    while (const oaVia* via = vias.getNext()) {
        oaString name;
        via->getViaDefName(name);
        oaPoint origin;
        via->getOrigin(origin);
        // Name, origin and orientation are the same for both kinds of via, so this part is built
        // once and placed in either line.
        const QString at = QStringLiteral("%1 at %2,%3 (%4)").arg(text(name)).arg(origin.x()).arg(origin.y()).arg(oaConvert::toTrans(via->getOrient()));
        if (via->getType() == oacCustomViaType) {
            // The cast is valid only after the type test above. A custom via refers to a cell view
            // of its own, whose names come from its header.
            const oaCustomViaHeader* header = static_cast<const oaCustomVia*>(via)->getHeader();
            oaScalarName lib, cell, view;
            header->getLibName(lib);
            header->getCellName(cell);
            header->getViewName(view);
            lines += QStringLiteral("custom via %1 to %2/%3/%4\n")
                         .arg(at, oaConvert::toString(lib), oaConvert::toString(cell), oaConvert::toString(view));
        } else if (via->getType() == oacStdViaType) {
            // A via of any other type adds no line.
            lines += QStringLiteral("std via %1 \n").arg(at);
        }
    }
    return lines;
}

QString oaDump::dumpShapes() const
{
    QString lines;
    oaIter<oaShape> shapes(topBlock->getShapes());
    while (oaShape* shape = shapes.getNext())
        lines += dumpShape(shape) + propsOf(shape, " ");
    return lines;
}

// The start of the line is the same for all shapes: type, box, and layer and purpose as numbers.
// Pin and net follow when there are any, then the switch adds what is particular to the type. A
// type without a case ends after the common part.
QString oaDump::dumpShape(oaShape* shape)
{
    oaBox box;
    shape->getBBox(box);
    QString line = QStringLiteral("shape %1 %2 on %3/%4")
                       .arg(typeName(shape), dumpBox(box))
                       .arg(int(shape->getLayerNum()))
                       .arg(int(shape->getPurposeNum()));
    if (const oaPin* pin = shape->getPin())
        line += QStringLiteral(", connected to pin ") + pinName(pin);
    // nameOf dereferences its argument, so the net is asked for only when there is one.
    if (shape->hasNet())
        line += QStringLiteral(", on net ") + nameOf(shape->getNet());
    switch (shape->getType()) {
    case oacArcType: {
        // The shape's own box covers just the drawn arc; this one is the box of the full ellipse
        // the arc is cut from, which the first does not reveal.
        oaBox ellipse;
        static_cast<const oaArc*>(shape)->getEllipseBBox(ellipse);
        line += dumpBox(ellipse);
        break;
    }
    case oacDonutType: line += pointsOf(static_cast<oaDonut*>(shape)->convertToPolygon(20)); break;
    case oacDotType: {
        oaPoint location;
        static_cast<const oaDot*>(shape)->getLocation(location);
        line += dumpPoint(location);
        break;
    }
    case oacEllipseType: line += pointsOf(static_cast<oaEllipse*>(shape)->convertToPolygon(32)); break;
    case oacLineType: line += pointsOf(static_cast<const oaLine*>(shape)); break;
    case oacPathType: line += pointsOf(static_cast<const oaPath*>(shape)); break;
    case oacPolygonType: line += pointsOf(static_cast<const oaPolygon*>(shape)); break;
    case oacTextType: {
        const auto* shown = static_cast<const oaText*>(shape);
        oaString value;
        shown->getText(value);
        line += textPart(shown, text(value))
                + QStringLiteral(" font '%1'").arg(text(oaFont(shown->getFont()).getName()));
        if (shown->hasOverbar())
            line += QStringLiteral(" overbar");
        if (shown->isVisible())
            line += QStringLiteral(" visible");
        if (shown->isDrafting())
            line += QStringLiteral(" drafting");
        break;
    }
    case oacEvalTextType: {
        // Handled through the oaText interface, but without the font, overbar, visibility and
        // drafting marks that plain texts get.
        const auto* shown = static_cast<const oaText*>(shape);
        oaString value;
        shown->getText(value);
        line += textPart(shown, text(value));
        break;
    }
    case oacPropDisplayType: {
        const auto* display = static_cast<const oaTextDisplay*>(shape);
        oaString value;
        display->getText(value);
        line += displayPart(display, text(value));
        break;
    }
    case oacAttrDisplayType: {
        const auto* display = static_cast<const oaAttrDisplay*>(shape);
        oaString value;
        // Unlike the other texts, an attribute display is given the shared namespace to produce
        // its text.
        display->getText(oaConvert::ns, value);
        line += displayPart(display, text(value));
        const QString orientation = oaConvert::toTrans(display->getOrient());
        if (!orientation.isEmpty())
            line += QStringLiteral(", orientation ") + orientation;
        if (display->getAttribute() == 0)
            line += QStringLiteral(", terminal name");
        if (const oaObject* object = display->getObject())
            line += QStringLiteral(", to object ") + typeName(object);
        break;
    }
    default: break;
    }
    return line + QLatin1Char('\n');
}

// One line per net with its terminals and their pins, in a form such as "net n1(signal) , term
// a(input) with pins p1, b(output)".
QString oaDump::dumpNets() const
{
    QString lines;
    oaIter<oaNet> nets(topBlock->getNets(oacNetIterAll | oacNetIterNotImplicit));
    while (const oaNet* net = nets.getNext()) {
        const int sigType = int(net->getSigType());
        // The signal type's name is asked for only when the value lies in 0 to 9; any other value
        // prints as "unknown".
        lines += QStringLiteral("net %1(%2)").arg(nameOf(net),
                                                sigType >= 0 && sigType <= 9 ? text(net->getSigType().getName()) : QStringLiteral("unknown"));
        bool first = true;
        oaIter<oaTerm> terms(net->getTerms(oacTermIterNotImplicit));
        while (const oaTerm* term = terms.getNext()) {
            // exchange returns true once and leaves false behind, so only the first terminal is
            // introduced by "term" and later ones by a comma.
            lines += QLatin1String(std::exchange(first, false) ? " , term " : ", ");
            lines += QStringLiteral("%1(%2)").arg(nameOf(term), text(term->getTermType().getName()));
            oaIter<oaPin> pins(term->getPins());
            while (const oaPin* pin = pins.getNext())
                lines += QStringLiteral(" with pins ") + pinName(pin);
        }
        lines += QLatin1Char('\n');
    }
    return lines;
}

QString oaDump::dumpGroups() const
{
    QString lines;
    // Groups are asked of the design, whereas the other lists come from its top block.
    oaIter<oaGroup> groups(design->getGroups(oacGroupIterNoDomain));
    while (const oaGroup* group = groups.getNext()) {
        oaString name;
        group->getName(name);
        lines += QStringLiteral("group %1(%2)\n").arg(text(name), text(group->getGroupType().getName()));
    }
    return lines;
}

// Gives the type of each boundary only; dumpPrBoundary adds the outline for the place-and-route
// boundary.
QString oaDump::dumpBoundaries() const
{
    QString lines;
    oaIter<oaBoundary> boundaries(topBlock->getBoundaries());
    while (const oaBoundary* boundary = boundaries.getNext())
        lines += QStringLiteral("boundary %1\n").arg(typeName(boundary));
    return lines;
}

QString oaDump::dumpPrBoundary() const
{
    const oaPRBoundary* boundary = oaPRBoundary::find(topBlock);
    // A block without this boundary adds nothing, not even the heading.
    if (!boundary)
        return {};
    oaPointArray points;
    boundary->getPoints(points);
    QString lines = QStringLiteral("pr-boundary:\n");
    for (const QPoint& p : oaConvert::toPointArray(points))
        lines += QStringLiteral("( %1,%2) ").arg(p.x()).arg(p.y());
    return lines + QStringLiteral("\n\n");
}

// Static and free of the dump's state, so it also serves single properties. Null gives an empty
// text.
QString oaDump::dumpProp(const oaProp* prop)
{
    if (!prop)
        return {};
    oaString name;
    prop->getName(name);
    const QString type = typeName(prop);
    // A hierarchical property is written as a block of its members instead of a value. The members
    // go through propsOf and back into this method, one call level for each level of nesting.
    // Every nested line gets the same " - " prefix, so the braces show the depth, not the
    // indentation.
    if (type == QLatin1String("HierProp"))
        return QStringLiteral("%1(HierProp): {\n").arg(text(name)) + propsOf(prop, " - ") + QStringLiteral("}\n");
    oaString value;
    prop->getValue(value);
    return QStringLiteral("%1(%2): %3\n").arg(text(name), type, text(value));
}

QString oaDump::dumpParams(const oaParamArray* params)
{
    QString lines;
    // The null test sits in the loop condition, so a null array yields the same empty text as an
    // array without elements.
    for (unsigned i = 0; params && i < params->getNumElements(); ++i) {
        const oaParam& param = (*params)[i];
        oaString name;
        param.getName(name);
        QString value;
        // A type without a case keeps an empty value, but its line with name and type is still
        // written.
        switch (param.getType()) {
        case oacIntParamType: value = QString::number(param.getIntVal()); break;
        // Six significant digits hide the noise of widening a float: 0.1f prints as 0.1, not
        // 0.100000001.
        case oacFloatParamType: value = QString::number(double(param.getFloatVal()), 'g', 6); break;
        case oacDoubleParamType: value = QString::number(param.getDoubleVal(), 'g', 6); break;
        case oacStringParamType: {
            oaString string;
            param.getStringVal(string);
            value = text(string);
            break;
        }
        case oacBooleanParamType: value = QLatin1String(param.getBooleanVal() ? "true" : "false"); break;
        default: break;
        }
        lines += QStringLiteral("%1(%2): %3\n").arg(text(name), text(oaParamType(param.getType()).getName()), value);
    }
    // Empty without parameters, which dumpSteps relies on to leave out the word "default".
    return lines.size() >= 2 ? QStringLiteral("parameter:\n") + lines + QLatin1Char('\n') : QString();
}

// Lower left corner first, then upper right, as in "((0,0) (10,20))".
QString oaDump::dumpBox(const oaBox& box)
{
    return QStringLiteral("((%1,%2) (%3,%4))").arg(box.left()).arg(box.bottom()).arg(box.right()).arg(box.top());
}

QString oaDump::dumpPoint(const oaPoint& point)
{
    return QStringLiteral("point(%1,%2)").arg(point.x()).arg(point.y());
}

// Begins with a comma because it continues a shape's line. An empty array gives ", pointArray( )".
QString oaDump::dumpPointArray(const oaPointArray& points)
{
    QString text = QStringLiteral(", pointArray( ");
    for (unsigned i = 0; i < points.getNumElements(); ++i)
        text += QStringLiteral("(%1,%2) ").arg(points[i].x()).arg(points[i].y());
    return text + QLatin1Char(')');
}
