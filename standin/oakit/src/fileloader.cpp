// What the kit reads from a library's files, through the native reader.
// A file that cannot be read is the kit's failure, with the reader's reason.
//
// Read so far: whether a design is a pcell super-master and its evaluator;
// a technology's layers, physical layers and their width and spacing rules;
// the properties of DM data. Shapes, instances, connectivity and parameters
// of designs are for the layout and schematic readers to add.
#include "kitinternal.h"

#include "oadatabase.h"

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

} // namespace

void loadDesignFile(oaDesign& design, const QString& file)
{
    oa::OaDatabase db;
    load(db, file);
    decoded(file, [&] {
        oaDesign::Impl& d = design.impl();
        d.evaluator = db.pcellEvaluatorName().toStdString();
        d.superMaster = !d.evaluator.empty();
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
    });
}

// Properties keep their kind where the kit has one for it (int, application
// data), the others are texts; the reader gives no application type.
void loadDMDataFile(oaDMData& data, const QString& file)
{
    oa::OaDatabase db;
    load(db, file);
    decoded(file, [&] {
        db.decode(oa::TableKind::Prop);
        const Kit::Quiet quiet;
        for (const oa::PropRecord& prop : db.props()) {
            if (prop.name.isEmpty())
                continue;
            const QByteArray name = prop.name.toUtf8();
            const QString kind = oa::propSdkTypeName(prop.subType);
            QString value = prop.value;
            if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
                value = value.mid(1, value.size() - 2);
            if (kind == QLatin1String("IntProp")) {
                oaIntProp::create(&data, name.constData(), value.toInt());
            } else if (kind == QLatin1String("AppProp")) {
                const QByteArray bytes = value.toLatin1();
                oaAppProp::create(&data, name.constData(), "",
                                  oaByteArray(reinterpret_cast<const unsigned char*>(bytes.constData()), unsigned(bytes.size())));
            } else {
                oaStringProp::create(&data, name.constData(), value.toUtf8().constData());
            }
        }
    });
}

} // namespace oakit
