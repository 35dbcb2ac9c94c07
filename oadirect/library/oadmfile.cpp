/*
 * Keeps the property records of one data.dm file in memory, edits those the design itself owns and
 * writes the whole set back. Loading fills the list and the edits change only that list, so a
 * change reaches the disk through a later save. Records name their owners by position, so dropping
 * any of them also means renumbering the rest.
 */
#include "oadmfile.h"

#include "oadatabase.h"
#include "oareadercommon.h"
#include "oawritedatabase.h"
#include "oawriteconvert.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

// Owner kinds in a record: the design itself, or another property, whose one-based position is
// then in ownerIndex.
constexpr qint32 kDesignOwner = -1;
constexpr qint32 kPropertyOwner = 0;

bool isLatin1(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
}

} // namespace

OaDmFile::Load OaDmFile::load(const QString& path, QString& error)
{
    // Cleared first, so a missing file counts as read with no properties and a later save can
    // create it.
    m_props.clear();
    if (!QFileInfo::exists(path))
        return Load::Read;
    oa::OaDatabase database;
    if (!database.load(path)) {
        error = database.error();
        return Load::Unreadable;
    }
    try {
        database.decode(OaReaderCommon::dmDecodeKinds());
        if (!oa::toWriteProps(database, m_props, error))
            return Load::NotRewritable;
    } catch (const oa::OaError& e) {
        m_props.clear();
        error = e.message();
        return Load::Unreadable;
    }
    return Load::Read;
}

bool OaDmFile::contains(const QString& name) const
{
    return std::any_of(m_props.cbegin(), m_props.cend(),
        [&](const oa::WritePropRecord& p) { return p.ownerKind == kDesignOwner && p.name == name; });
}

bool OaDmFile::setText(const QString& name, const QString& text, QString& error)
{
    // Of two with the name, the last one is the one readers see.
    const auto last = std::find_if(m_props.crbegin(), m_props.crend(),
        [&](const oa::WritePropRecord& p) { return p.ownerKind == kDesignOwner && p.name == name; });
    // Turns the reverse iterator into an index: with five records and the match at index 3,
    // crend() - last is 4, giving 3. Without a match the result is -1.
    const qsizetype at = m_props.crend() - last - 1;
    oa::WritePropRecord string;
    string.name = name;
    string.valueType = oa::WritePropType::String;
    string.stringValue = text;
    if (at < 0) {
        m_props.append(string);
        return true;
    }
    oa::WritePropRecord& prop = m_props[at];
    switch (prop.valueType) {
    case oa::WritePropType::String: prop.stringValue = text; return true;
    case oa::WritePropType::App:
        // Readers give an application value's bytes as Latin-1 text.
        if (!isLatin1(text)) {
            error = QStringLiteral("\"%1\" holds %2 bytes, and the text has characters beyond Latin-1")
                        .arg(name, prop.appType);
            return false;
        }
        prop.appValue = text.toLatin1();
        return true;
    default: {
        prop = string;
        // The record keeps its place as a string, which cannot own members, so those of its former
        // value go.
        QList<bool> marked(m_props.size(), false);
        marked[at] = true;
        dropOwnedBy(marked, true);
        return true;
    }
    }
}

bool OaDmFile::remove(const QString& name)
{
    QList<bool> marked(m_props.size(), false);
    bool any = false;
    for (qsizetype i = 0; i < m_props.size(); ++i) {
        // Marks every duplicate, where setText changes only the last.
        marked[i] = m_props[i].ownerKind == kDesignOwner && m_props[i].name == name;
        any = any || marked[i];
    }
    if (any)
        dropOwnedBy(marked, false);
    return any;
}

void OaDmFile::dropOwnedBy(const QList<bool>& marked, bool keepMarked)
{
    const qsizetype n = m_props.size();
    QList<oa::WritePropRecord> kept;
    QList<qint32> position(n, -1);
    for (qsizetype i = 0; i < n; ++i) {
        bool drop = marked[i] && !keepMarked;
        // Owners lead out of the properties (a file whose owners do not is
        // never loaded); the walk is bounded all the same.
        qsizetype j = i;
        for (qsizetype steps = 0; !marked[i] && steps < n && m_props[j].ownerKind == kPropertyOwner; ++steps) {
            j = m_props[j].ownerIndex - 1;
            if (marked[j]) {
                drop = true;
                break;
            }
        }
        if (!drop) {
            // One-based new position; dropped records keep -1. If record 2 belongs to 1 and 4 to
            // 3, removing 1 leaves 3 and 4 as the new 1 and 2.
            position[i] = qint32(kept.size()) + 1;
            kept.append(m_props[i]);
        }
    }
    // ownerIndex still holds old numbers here: in that example owner 3 becomes 1. A kept record's
    // owner was kept too, so the lookup does not give -1.
    for (oa::WritePropRecord& p : kept)
        if (p.ownerKind == kPropertyOwner)
            p.ownerIndex = position[p.ownerIndex - 1];
    m_props = std::move(kept);
}

bool OaDmFile::save(const QString& path, QString& error) const
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    oa::WriteConnectivity connectivity;
    connectivity.props = m_props;
    oa::OaWriteDatabase writer;
    if (!writer.saveLayoutDesignWithShapes(path, QStringLiteral("data"), {}, {}, connectivity)) {
        error = writer.error();
        return false;
    }
    return true;
}
