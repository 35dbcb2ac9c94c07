/*
 * Compares the nets and instance terminals of two databases and returns one line of text for each
 * difference, so an empty list means they agree. Records are paired by their position in the
 * lists, and one template does the walk with a comparison function for each record type. A second
 * entry point decodes properties first, and also checks that text handed out earlier stays where
 * it was.
 */
#include "connectivitycompare.h"

namespace oatest {

namespace {

// Names are compared as text, each looked up in its own database, since the stored name value has
// a meaning only there. The links to other records are compared as they are, so both sides must
// number them alike.
bool sameNet(const oa::OaDatabase& da, const oa::NetRecord& a, const oa::OaDatabase& db, const oa::NetRecord& b)
{
    return a.index == b.index && a.firstTerm == b.firstTerm && da.text(a.name) == db.text(b.name)
        && a.subType == b.subType && a.sigType == b.sigType && a.inBlock == b.inBlock && a.inModule == b.inModule
        && a.isGlobal == b.isGlobal;
}

bool sameInstTerm(const oa::OaDatabase& da, const oa::InstTermRecord& a, const oa::OaDatabase& db,
                  const oa::InstTermRecord& b)
{
    return a.index == b.index && a.inst == b.inst && a.net == b.net && a.term == b.term
        && da.text(a.termName) == db.text(b.termName) && a.subType == b.subType && a.implicit == b.implicit
        && a.inBlock == b.inBlock && a.inModule == b.inModule;
}

template <typename Record, typename Same>
void compare(const char* what, const oa::OaDatabase& expected, const QList<Record>& wanted,
             const oa::OaDatabase& actual, const QList<Record>& got, Same same, QStringList& out)
{
    if (wanted.size() != got.size())
        out << QStringLiteral("%1 %2, expected %3").arg(QString::number(got.size()), QLatin1String(what),
                                                         QString::number(wanted.size()));
    // A difference in size is reported once above, and the walk then covers only the part that
    // both lists have.
    for (qsizetype i = 0; i < qMin(wanted.size(), got.size()); ++i)
        if (!same(expected, wanted[i], actual, got[i]))
            out << QStringLiteral("%1 %2 (index %3) differs").arg(QLatin1String(what), QString::number(i),
                                                                   QString::number(wanted[i].index));
}

} // namespace

QStringList connectivityDifferences(const oa::OaDatabase& expected, const oa::OaDatabase& actual)
{
    QStringList out;
    compare("nets", expected, expected.nets(), actual, actual.nets(), sameNet, out);
    compare("instance terminals", expected, expected.instTerms(), actual, actual.instTerms(), sameInstTerm, out);
    return out;
}

QStringList connectivityDecodedLaterDifferences(const oa::OaDatabase& once, oa::OaDatabase& later)
{
    later.decode(oa::TableKind::Prop);
    // Keeps the address of a property's name and a copy of its text from before the connectivity
    // is read. Without properties there is nothing to hold, and the last check is skipped.
    const QString* held = later.props().isEmpty() ? nullptr : &later.text(later.props()[0].name);
    const QString heldText = held ? *held : QString();
    QStringList out = connectivityDifferences(once, later);
    // The address is compared first, so the old pointer is followed only if the text is still
    // there; after a move it could point to freed memory. The copy also catches text overwritten
    // in place.
    if (held && (&later.text(later.props()[0].name) != held || *held != heldText))
        out << QStringLiteral("a property's name moved");
    return out;
}

} // namespace oatest
