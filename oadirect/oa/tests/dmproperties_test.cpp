// The DM property sections: the properties of the "data.dm" files of a view,
// its cell and its library, written through real files and the table decoder.

#include "goldentext.h"
#include "oacellviewcontext.h"
#include "oadatabase.h"
#include "tableimages.h"
#include "testimages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace oatest;
using oa::kNoRef;
using Builder = TableImageBuilder;

namespace {

// One property row of a DM file's Prop table.
struct DmProp {
    const char* name;
    quint16 subType; // 9 hierarchical, 0 int, 4 string
    quint32 owner;   // owning property's row (counted from 0), or kNoRef
    qint32 intValue; // for int properties
    const char* text; // for string properties
};

// A DM database (type 5) holding one Prop table with `props`.
QByteArray dmFile(const QList<DmProp>& props)
{
    Builder b(oa::DbType::DmData);
    QStringList strings{QStringLiteral("_")};
    for (const DmProp& p : props) {
        strings << QString::fromUtf8(p.name);
        if (p.text)
            strings << QString::fromUtf8(p.text);
    }
    strings.removeDuplicates();
    b.setStrings(strings);
    QList<quint32> names, owners, ownerTypes, poolRows, intValues{0}, stringKeys;
    QList<quint16> flags;
    for (const DmProp& p : props) {
        names << b.key(QString::fromUtf8(p.name));
        owners << p.owner;
        ownerTypes << (p.owner == kNoRef ? kNoRef : 0);
        flags << p.subType;
        if (p.subType == 0) {
            poolRows << quint32(intValues.size());
            intValues << quint32(p.intValue);
        } else if (p.subType == 4) {
            poolRows << quint32(stringKeys.size());
            stringKeys << b.key(QString::fromUtf8(p.text));
        } else {
            poolRows << kNoRef;
        }
    }
    QList<qint32> words;
    for (quint32 v : intValues)
        words << qint32(v);
    b.addTable(0x100, 0, quint32(props.size()),
        {{768, Builder::refs(names)}, {769, Builder::refs(owners)}, {770, Builder::refs(ownerTypes)},
            {260, Builder::refs(poolRows)}, {259, Builder::flags(flags)},
            {774, b.pool({{768, QByteArray(4, '\0') + b.words(words)}})},
            {780, b.pool({{768, Builder::refs(stringKeys)}})}});
    return b.build();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

QString sections(const QString& databasePath)
{
    QString text;
    QTextStream out(&text);
    oa::appendDmPropertySections(out, oa::detectCellViewContext(databasePath));
    out.flush();
    return text;
}

TEST(DmProperties, SectionsGolden)
{
    QTemporaryDir root;
    const QString lib = root.filePath(QStringLiteral("lib"));
    const QString design = lib + QStringLiteral("/inv/layout/layout.oa");
    writeFile(lib + QStringLiteral("/.oalib"), {});
    writeFile(lib + QStringLiteral("/inv/layout/master.tag"), {});
    writeFile(design, sampleDesign().build());
    // The view: a hierarchical property with a string, an int and a nested
    // hierarchical child (whose own child is indented like any other), an
    // empty hierarchical property, and string values with and without quotes.
    writeFile(lib + QStringLiteral("/inv/layout/data.dm"),
        dmFile({{"dependency", 9, kNoRef, 0, nullptr}, {"children", 4, 0, 0, "(\"gpdk\" \"nmos\")"},
            {"count", 0, 0, 12, nullptr}, {"nested", 9, 0, 0, nullptr}, {"deep", 0, 3, -1, nullptr},
            {"empty", 9, kNoRef, 0, nullptr}, {"techLibName", 4, kNoRef, 0, "gpdk090"},
            {"note", 4, kNoRef, 0, "50%1 \"quoted\"\nline"}}));
    // The cell: its data.dm exists but has no top-level property (no section).
    writeFile(lib + QStringLiteral("/inv/data.dm"), dmFile({{"orphan", 0, 5, 1, nullptr}}));
    // The library: not a database at all (no section).
    writeFile(lib + QStringLiteral("/data.dm"), QByteArray("not a database"));
    QString text = sections(design);

    // Only the cell's file: the view's and the library's are absent.
    QFile::remove(lib + QStringLiteral("/inv/layout/data.dm"));
    QFile::remove(lib + QStringLiteral("/data.dm"));
    writeFile(lib + QStringLiteral("/inv/data.dm"), dmFile({{"cellProp", 0, kNoRef, 7, nullptr}}));
    text += QStringLiteral("==\n") + sections(design);
    EXPECT_TRUE(kvtest::matchesGolden(text, QStringLiteral("oadirect/oa/tests/golden/dm-properties.txt")));

    // And in the full dump, right after the managed files.
    oa::OaDatabase db;
    ASSERT_TRUE(db.load(design));
    const QString dump = db.dumpText({});
    EXPECT_TRUE(dump.endsWith(
        QStringLiteral("\nmanaged files:\nmaskLayout (%1)\ncell properties:\ncellProp(IntProp): 7\n\n").arg(design)))
        << dump.toStdString();
}

TEST(DmProperties, DeepNestingCostsNoStack)
{
    // 100,000 hierarchical properties, each inside the one before.
    constexpr int kDepth = 100000;
    QList<DmProp> props;
    QList<QByteArray> names;
    names.reserve(kDepth);
    for (int i = 0; i < kDepth; ++i) {
        names << "p" + QByteArray::number(i);
        props.append({names.last().constData(), 9, i == 0 ? kNoRef : quint32(i - 1), 0, nullptr});
    }
    QTemporaryDir root;
    const QString view = root.filePath(QStringLiteral("lib/inv/layout"));
    writeFile(view + QStringLiteral("/master.tag"), {});
    writeFile(view + QStringLiteral("/layout.oa"), sampleDesign().build());
    writeFile(view + QStringLiteral("/data.dm"), dmFile(props));
    const QString text = sections(view + QStringLiteral("/layout.oa"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("view properties:\np0(HierProp): {\n - p1(HierProp): {\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral(" - p99999(HierProp): {\n") + QStringLiteral("}\n").repeated(kDepth)));
    EXPECT_EQ(text.count(QLatin1Char('\n')), 1 + 2 * kDepth);
}

TEST(DmProperties, NoSectionsWithoutAContext)
{
    QTemporaryDir root;
    const QString design = root.filePath(QStringLiteral("lib/inv/layout/layout.oa"));
    writeFile(design, sampleDesign().build()); // no master.tag
    writeFile(root.filePath(QStringLiteral("lib/inv/layout/data.dm")), dmFile({{"p", 0, kNoRef, 1, nullptr}}));
    EXPECT_TRUE(sections(design).isEmpty());
}

} // namespace
