// Hierarchical properties and application values written and read back, and
// a properties-only file taken back as writer records only when every
// property would come back the same.

#include "oadatabase.h"
#include "oawritedatabase.h"
#include "oawriteconvert.h"
#include "tableimages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using oa::kNoRef;
using oa::WritePropRecord;
namespace Type = oa::WritePropType;
using Builder = oatest::TableImageBuilder;

namespace {

// `owner` counts from 1 in the list handed to the writer, so 2 names the second property, which
// the reader reports as row 1. A negative owner gives kind -1, a property at the top level;
// otherwise kind 0 marks the owner as another property.
WritePropRecord prop(const char* name, quint8 type, qint32 owner = -1)
{
    WritePropRecord p;
    p.name = QString::fromUtf8(name);
    p.valueType = type;
    p.ownerKind = owner < 0 ? -1 : 0;
    p.ownerIndex = owner;
    return p;
}

WritePropRecord app(const char* name, const char* type, const QByteArray& bytes, qint32 owner = -1)
{
    // The value goes in appValue as raw bytes and not in stringValue, so NUL and non-ASCII bytes
    // need no text conversion.
    WritePropRecord p = prop(name, Type::App, owner);
    p.appType = QString::fromUtf8(type);
    p.appValue = bytes;
    return p;
}

// Writes `props` as a data.dm and loads it into `db`.
void writeAndLoad(const QList<WritePropRecord>& props, oa::OaDatabase& db)
{
    // The directory and its file are removed when this function returns, so callers use `db` after
    // data.dm is gone.
    QTemporaryDir dir;
    const QString path = dir.filePath("data.dm");
    oa::WriteConnectivity c;
    c.props = props;
    oa::OaWriteDatabase writer;
    // No shapes are passed, so the properties in `c` are what this file tests. ASSERT_TRUE leaves
    // only the current function and needs it to return void, which is why the database comes back
    // through a parameter.
    ASSERT_TRUE(writer.saveLayoutDesignWithShapes(path, "data", {}, {}, c)) << writer.error().toStdString();
    ASSERT_TRUE(db.load(path)) << db.error().toStdString();
}

// Joins the fields these tests set into one string, so a single EXPECT_EQ compares whole records
// and a failure prints both in full. The bytes appear as hex: 00 80 ff 22 7a for the "bytes"
// property. Names and string values must not contain a percent sign followed by a digit, since a
// later arg() would fill it in.
std::string describe(const WritePropRecord& p)
{
    return QStringLiteral("%1 type %2 string \"%3\" int %4 bool %5 app %6 \"%7\" owner %8/%9")
        .arg(p.name)
        .arg(p.valueType)
        .arg(p.stringValue)
        .arg(p.intValue)
        .arg(p.boolValue)
        .arg(p.appType, QString::fromLatin1(p.appValue.toHex()))
        .arg(p.ownerKind)
        .arg(p.ownerIndex)
        .toStdString();
}

TEST(WriteProps, HierarchiesAndApplicationValuesReadBack)
{
    WritePropRecord count = prop("count", Type::Integer, 2);
    count.intValue = -7;
    // Owner 5 is "nested", itself a member of "dependency", so this value sits two levels down.
    WritePropRecord deep = prop("deep", Type::String, 5);
    deep.stringValue = QStringLiteral("\"quoted\" text");
    WritePropRecord flag = prop("flag", Type::Boolean);
    flag.boolValue = 1;
    // Owner 11 is "late", which follows this record in the list, so the owner reference points
    // forward.
    WritePropRecord early = prop("early", Type::String, 11);
    early.stringValue = QStringLiteral("before its owner");
    // The order is part of the test: the owner numbers above and the rows expected below are
    // positions in this list. Inserting an entry shifts both.
    const QList<WritePropRecord> props{
        app("cdfData", "ILList", "(promptWidth 175)"),
        prop("dependency", Type::Hier),
        app("children", "ILList", R"((("gpdk090" "nmos1v" "symbol")))", 2),
        count,
        prop("nested", Type::Hier, 2),
        deep,
        app("empty", "ILList", QByteArray()),
        app("bytes", "raw", QByteArray("\x00\x80\xff\"z", 5)),
        flag,
        early,
        prop("late", Type::Hier),
        prop("alone", Type::Hier),
    };
    oa::OaDatabase db;
    writeAndLoad(props, db);
    EXPECT_EQ(db.unlistedPropRows(), 0u);

    // As the reader lists them: members owned (type 0) by their owner's row.
    const struct {
        const char* name;
        const char* type;
        // A QString rather than a C string, because the value of "bytes" contains a NUL. Its
        // length of 7 is the five bytes plus the quotes the reader puts around string and
        // application values; quotes inside a value are not escaped.
        QString value;
        const char* appType;
        // Rows count from 0 here, one less than the owner given to the writer: "early" was written
        // with owner 11 and is read with row 10.
        quint32 ownerType, ownerRow;
    } expected[] = {
        {"cdfData", "app", "\"(promptWidth 175)\"", "ILList", kNoRef, kNoRef},
        {"dependency", "hier", "oaHierProp", "", kNoRef, kNoRef},
        {"children", "app", R"x("(("gpdk090" "nmos1v" "symbol"))")x", "ILList", 0, 1},
        {"count", "int", "-7", "", 0, 1},
        {"nested", "hier", "oaHierProp", "", 0, 1},
        {"deep", "string", "\"\"quoted\" text\"", "", 0, 4},
        {"empty", "app", "\"\"", "ILList", kNoRef, kNoRef},
        {"bytes", "app", QLatin1String("\"\0\x80\xff\"z\"", 7), "raw", kNoRef, kNoRef},
        {"flag", "boolean", "true", "", kNoRef, kNoRef},
        {"early", "string", "\"before its owner\"", "", 0, 10},
        {"late", "hier", "oaHierProp", "", kNoRef, kNoRef},
        {"alone", "hier", "oaHierProp", "", kNoRef, kNoRef},
    };
    const QList<oa::PropRecord>& read = db.props();
    // Fatal, because the loop below indexes `expected` by the rows read.
    ASSERT_EQ(read.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < read.size(); ++i) {
        const auto& e = expected[i];
        EXPECT_EQ(db.text(read[i].name), e.name);
        EXPECT_EQ(oa::propSubTypeName(read[i].subType), e.type) << e.name;
        EXPECT_EQ(db.text(read[i].value), e.value) << e.name;
        EXPECT_EQ(db.text(read[i].appType), e.appType) << e.name;
        EXPECT_EQ(read[i].ownerType, e.ownerType) << e.name;
        // A top-level property is checked by its owner type alone; its owner row is not compared.
        if (e.ownerType == 0) {
            EXPECT_EQ(read[i].ownerIndex, e.ownerRow) << e.name;
        }
    }

    // Taken back, they are the records written.
    QList<WritePropRecord> again;
    QString error;
    // Goes from the reader's rows back to the writer's form, so owner rows counted from 0 must
    // become positions counted from 1 again for the descriptions to match.
    ASSERT_TRUE(oa::toWriteProps(db, again, error)) << error.toStdString();
    ASSERT_EQ(again.size(), props.size());
    for (qsizetype i = 0; i < props.size(); ++i)
        EXPECT_EQ(describe(again[i]), describe(props[i]));
}

// A properties-only database (DM type 5) with one property table of the given
// rows, and optionally a group table beside it.
struct DmRow {
    const char* name; // nullptr: a row without a name
    // For example, 0x8009 is a deleted row of type 9, the hierarchical type.
    quint16 flags;    // the value type; 0x8000 marks a deleted row
    // Type 0 means the owner is a property, and the row then counts from 0, unlike the owner given
    // to prop(). kNoRef in both puts the property at the top level.
    quint32 ownerType, ownerRow;
    // Counts within the pool of the row's own value type, so a string and an int can both use row
    // 0. kNoRef means the row has no value.
    quint32 poolRow;
};

QByteArray dmImage(const QList<DmRow>& rows, const QList<Builder::Column>& pools, bool withGroups = false)
{
    Builder b(oa::DbType::DmData);
    // The order matters: the string pools in the cases refer to "text" by its index, 4.
    b.setStrings({"_", "a", "b", "c", "text"});
    QList<quint32> names, owners, ownerTypes, poolRows;
    QList<quint16> flags;
    for (const DmRow& r : rows) {
        names << (r.name ? b.key(QString::fromUtf8(r.name)) : kNoRef);
        owners << r.ownerRow;
        ownerTypes << r.ownerType;
        poolRows << r.poolRow;
        flags << r.flags;
    }
    // Parallel columns with one entry per row, which must agree with the row count passed to
    // addTable.
    QList<Builder::Column> columns{{768, Builder::refs(names)}, {769, Builder::refs(owners)},
        {770, Builder::refs(ownerTypes)}, {260, Builder::refs(poolRows)}, {259, Builder::flags(flags)}};
    for (const Builder::Column& pool : pools)
        columns.append({pool.member, b.pool({{768, pool.content}})});
    b.addTable(0x100, 0, quint32(rows.size()), columns);
    if (withGroups)
        b.addTable(0x101, 1, 1, {{768, Builder::refs({b.key("a")})}});
    return b.build();
}

TEST(WriteProps, TakenBackOnlyWhenEverythingComesBackTheSame)
{
    // Used only to encode words for the pools; dmImage builds each image with a builder of its
    // own.
    Builder words(oa::DbType::DmData);
    const QByteArray skip(4, '\0');
    const Builder::Column ints{774, skip + words.words({5})};
    const Builder::Column strings{780, Builder::refs({4})}; // "text"
    // Placed first in a case it becomes row 0, the owner row its members name.
    const DmRow hier{"a", 9, kNoRef, kNoRef, kNoRef};
    const struct {
        const char* name;
        QList<DmRow> rows;
        QList<Builder::Column> pools;
        bool withGroups;
        // Compared in full, so the wording matters. A member whose owner has no name counts as
        // unread too, hence 2 rows in that case, while a deleted owner is not counted and its
        // member is reported by name.
        QString error; // empty: taken back
    } cases[] = {
        {"a string and an int in a hierarchical property", {hier, {"b", 4, 0, 0, 0}, {"c", 0, 0, 0, 0}},
            {ints, strings}, false, ""},
        {"a double", {{"a", 6, kNoRef, kNoRef, 0}}, {{778, skip + words.words({0, 0x40040000})}}, false,
            "property \"a\": its double value would not be written back the same"},
        {"a float", {{"a", 2, kNoRef, kNoRef, 0}}, {{776, skip + words.words({0x3f800000})}}, false,
            "property \"a\": its float value would not be written back the same"},
        {"a time", {{"a", 10, kNoRef, kNoRef, 0}}, {{784, skip + words.words({86400})}}, false,
            "property \"a\": its time value would not be written back the same"},
        {"an enum", {{"a", 12, kNoRef, kNoRef, 0}}, {{781, Builder::refs({4})}}, false,
            "property \"a\": its enum value would not be written back the same"},
        {"a range without a value", {{"a", 1, kNoRef, kNoRef, kNoRef}}, {}, false,
            "property \"a\": its intRange value would not be written back the same"},
        {"a range with a value the reader drops", {{"a", 1, kNoRef, kNoRef, 0}, {"b", 4, kNoRef, kNoRef, 0}},
            {{775, skip + words.words({1, 2})}, strings}, false,
            "1 of its property rows do not read (no name, or a value that does not decode)"},
        {"a row without a name, and its member", {{nullptr, 9, kNoRef, kNoRef, kNoRef}, {"b", 4, 0, 0, 0}},
            {strings}, false, "2 of its property rows do not read (no name, or a value that does not decode)"},
        {"a member of a string property", {{"a", 4, kNoRef, kNoRef, 0}, {"b", 0, 0, 0, 0}}, {ints, strings},
            false, "property \"b\": it belongs to a property that is not hierarchical"},
        {"a member of a deleted property", {{"a", 0x8009, kNoRef, kNoRef, kNoRef}, {"b", 4, 0, 0, 0}}, {strings},
            false, "property \"b\": it belongs to a property the file does not list"},
        {"a property of another object", {{"a", 4, 3, 0, 0}}, {strings}, false,
            "property \"a\": it belongs to an object of type Avatar, which the file does not hold"},
        {"a group table beside the properties", {{"a", 4, kNoRef, kNoRef, 0}}, {strings}, true,
            "it holds a Group table besides its properties"},
    };
    for (const auto& c : cases) {
        oa::OaDatabase db;
        // Every image must load, including those refused later: the refusal under test comes from
        // toWriteProps.
        ASSERT_TRUE(db.loadData(dmImage(c.rows, c.pools, c.withGroups))) << c.name;
        // Starts with a leftover record to show that the list is replaced and not appended to: the
        // first case must end with 3 records, not 4, and a refused file must leave none.
        QList<WritePropRecord> props{prop("stale", Type::String)};
        QString error;
        EXPECT_EQ(oa::toWriteProps(db, props, error), c.error.isEmpty()) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(props.size(), c.error.isEmpty() ? c.rows.size() : 0) << c.name;
    }
}

} // namespace
