#include "schematictest.h"

SchematicTest::SchematicTest()
{
    libDir = makeLibrary(QStringLiteral("lib"));
    defineLibraries({QStringLiteral("DEFINE lib ") + libDir});
    recorder.attach(&plugin);
}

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
    seeded.clear();
}

QStringList SchematicTest::sent()
{
    const QStringList all = recorder.transcript();
    recorder.clear();
    return all;
}

oaName scalarName(const char* text)
{
    return oaName(oaScalarName(oaConvert::ns, text));
}

oaPointArray pointArray(std::initializer_list<oaPoint> points)
{
    oaPointArray array;
    for (const oaPoint& p : points)
        array.append(p);
    return array;
}

std::string lines(const QStringList& signalLines)
{
    return signalLines.join(QLatin1Char('\n')).toStdString();
}
