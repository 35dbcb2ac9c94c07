// DM property sections: the properties of the "data.dm" files around a view.

#include "oacellviewcontext.h"
#include "oadatabase.h"
#include "oadumpsections.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <vector>

namespace oa {

namespace {

constexpr quint8 kStringProp = 4;
constexpr quint8 kHierProp = 9;

// Loads one DM file into `db` and decodes its properties. False when the file
// exists but does not load; an absent file leaves `db` without properties. A
// decode failure raises.
bool loadDmProps(const QString& path, OaDatabase& db)
{
    if (!QFileInfo::exists(path))
        return true;
    if (!db.load(path))
        return false;
    db.decode(TableKind::Prop);
    return true;
}

// The value as the section shows it: a string property loses its quotes.
QString sdkValue(const OaDatabase& db, const PropRecord& prop)
{
    const QString& v = db.text(prop.value);
    if (prop.subType == kStringProp && v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        return v.mid(1, v.size() - 2);
    return v;
}

// The children of each hierarchical property, found once: a child has owner
// type 0 (the property table) and the owner index of its parent's row.
class PropChildren {
public:
    explicit PropChildren(const QList<PropRecord>& props)
    {
        for (qsizetype i = 0; i < props.size(); ++i)
            if (props[i].ownerType == 0)
                m_byOwner[props[i].ownerIndex].append(i);
    }
    const QList<qsizetype>& of(const PropRecord& parent) const
    {
        static const QList<qsizetype> kNone;
        const auto it = m_byOwner.constFind(parent.index - 1);
        return it == m_byOwner.cend() ? kNone : *it;
    }

private:
    QHash<quint32, QList<qsizetype>> m_byOwner;
};

// Writes one top-level property and, for a hierarchical one, its children
// (indented " - " at every depth) inside braces. Iterative, and every
// property is written at most once, so a damaged file whose properties own
// each other in a cycle or nest very deep cannot recurse without end.
void writeSdkProp(QTextStream& out, const OaDatabase& db, const PropChildren& children, qsizetype top,
    std::vector<bool>& written)
{
    const QList<PropRecord>& props = db.props();
    // Writes the property's line; true when it opened braces.
    auto open = [&](qsizetype i, const char* indent) {
        written[size_t(i)] = true;
        const PropRecord& p = props[i];
        out << indent << escapedText(db.text(p.name)) << '(' << propSdkTypeName(p.subType) << "): ";
        if (p.subType == kHierProp) {
            out << "{\n";
            return true;
        }
        out << escapedText(sdkValue(db, p)) << '\n';
        return false;
    };
    struct Open {
        qsizetype prop;
        qsizetype nextChild;
    };
    std::vector<Open> stack;
    if (open(top, ""))
        stack.push_back({top, 0});
    while (!stack.empty()) {
        const QList<qsizetype>& kids = children.of(props[stack.back().prop]);
        qsizetype& next = stack.back().nextChild;
        while (next < kids.size() && written[size_t(kids[next])])
            ++next;
        if (next == kids.size()) {
            out << "}\n";
            stack.pop_back();
            continue;
        }
        const qsizetype child = kids[next++];
        if (open(child, " - "))
            stack.push_back({child, 0});
    }
}

void appendPropSection(QTextStream& out, const QString& title, const OaDatabase& db)
{
    const QList<PropRecord>& props = db.props();
    QList<qsizetype> topLevel;
    for (qsizetype i = 0; i < props.size(); ++i)
        if (props[i].ownerType == kNoRef)
            topLevel.append(i);
    if (topLevel.isEmpty())
        return;
    out << title << ":\n";
    const PropChildren children(props);
    std::vector<bool> written(size_t(props.size()), false);
    for (qsizetype i : topLevel)
        writeSdkProp(out, db, children, i, written);
}

} // namespace

void appendDmPropertySections(QTextStream& out, const CellViewContext& context)
{
    if (!context.valid)
        return;
    const QString dm = QStringLiteral("data.dm");
    const std::pair<QString, QString> files[] = {
        {QStringLiteral("view properties"), QDir(context.viewPath).filePath(dm)},
        // Joined as it stands, without resolving "..".
        {QStringLiteral("cell properties"), context.viewPath + QStringLiteral("/../") + dm},
        {QStringLiteral("library properties"), QDir(context.libraryPath).filePath(dm)},
    };
    for (const auto& [title, path] : files) {
        try {
            OaDatabase db;
            if (loadDmProps(path, db))
                appendPropSection(out, title, db);
        } catch (const std::exception& e) {
            writeErrorLine(out, title, exceptionText(e));
        }
    }
}

} // namespace oa
