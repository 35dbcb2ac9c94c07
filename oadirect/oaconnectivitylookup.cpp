// Connectivity lookups: names and types for the numbers by which the reader's
// nets, terminals, pins and instance terminals refer to each other.
#include "oareadercommon.h"

#include "oareadercommon_p.h"

#include <QSet>

namespace OaReaderCommon {

// Lists the instances to treat as placed, with a vector counted once. Bits are dropped if the
// vector with the same definition is in the list and kept if it is not. With a plain instance in
// row 0, a vector of definition 5 in row 1 and its bits in rows 2 and 3, the result holds rows 0
// and 1.
QList<PlacedInstance> placedInstances(const oa::OaDatabase& database)
{
    constexpr quint8 vector = 2, vectorBit = 3;
    // The reader keeps the vector definitions in its table lists only.
    QHash<qint32, QString> vectorNames;
    for (const oa::VectorInstDefRecord& def : database.vectorInstDefs())
        vectorNames.insert(qint32(def.index), def.name);
    const oa::InstanceList& instances = database.instances();
    // A pass of its own, because a bit may stand before its vector in the list and could not be
    // judged in a single pass.
    QSet<qint32> vectors;
    for (const oa::InstanceView inst : instances)
        if (inst.subType() == vector)
            vectors.insert(inst.vectorDefIndex());
    QList<PlacedInstance> placed;
    placed.reserve(instances.size());
    for (qsizetype row = 0; row < instances.size(); ++row) {
        const oa::InstanceView inst = instances[row];
        if (inst.subType() == vectorBit && vectors.contains(inst.vectorDefIndex()))
            continue;
        // The row is the position in the database's full instance list, not in the result, so it
        // can have gaps. Vectors and leftover bits take the definition's name, or their own if the
        // definition is not found.
        placed.append({row, inst.subType() >= vector ? vectorNames.value(inst.vectorDefIndex(), inst.name()) : inst.name()});
    }
    return placed;
}

// Keyed by the net's stored index, not its list position. Nets outside the block or without a name
// get no entry, so a lookup has to cope with a missing key.
QHash<unsigned, QString> buildNetNames(const QList<oa::NetRecord>& nets, const oa::RecordTexts& texts)
{
    QHash<unsigned, QString> names;
    for (const oa::NetRecord& net : nets)
        if (const QString& name = texts.text(net.name); net.inBlock && !name.isEmpty())
            names.insert(net.index, formatNetName(name));
    return names;
}

// Keyed by the terminal's own index, unlike the type tables below, which use the index less one.
// Invalid or unnamed terminals are left out.
QHash<unsigned, QString> buildTermNamesRaw(const QList<oa::TermRecord>& terms, const oa::RecordTexts& texts)
{
    QHash<unsigned, QString> names;
    for (const oa::TermRecord& term : terms)
        if (const QString& name = texts.text(term.name); term.valid && !name.isEmpty())
            names.insert(term.index, name);
    return names;
}

QHash<unsigned, QString> buildTermNames(const QList<oa::TermRecord>& terms, const oa::RecordTexts& texts)
{
    QHash<unsigned, QString> names = buildTermNamesRaw(terms, texts);
    // Changes the values in place; the keys stay those of the raw table.
    for (QString& name : names)
        name = formatNetName(name);
    return names;
}

// Signal types keyed by terminal reference, which counts from 0 while a terminal's index counts
// from 1. A net "A" and a valid terminal "A" of index 3 give an entry under 2. Index 0 is skipped,
// as it has no such key. When several nets reach the same terminal, the later net replaces the
// entry.
QHash<unsigned, unsigned char> buildTermSigTypes(const QList<oa::NetRecord>& nets, const QList<oa::TermRecord>& terms,
                                                 const oa::RecordTexts& texts)
{
    QHash<unsigned, unsigned char> types;
    for (const oa::NetRecord& net : nets) {
        const QString& name = texts.text(net.name);
        if (!net.inBlock || name.isEmpty())
            continue;
        // firstTerm is already a reference, so it is used as the key without subtracting one.
        if (net.firstTerm != oa::kNoRef)
            types.insert(net.firstTerm, net.sigType);
        // Terminals named like the net share its signal type.
        for (const oa::TermRecord& term : terms)
            if (term.valid && term.index != 0 && texts.text(term.name) == name)
                types.insert(term.index - 1, net.sigType);
    }
    return types;
}

// Uses the same keys as buildTermSigTypes, so one terminal reference finds its entry in both
// tables.
QHash<unsigned, unsigned char> buildTermTermTypes(const QList<oa::TermRecord>& terms)
{
    QHash<unsigned, unsigned char> types;
    for (const oa::TermRecord& term : terms)
        if (term.valid && term.index != 0)
            types.insert(term.index - 1, term.termType);
    return types;
}

// Searches by stored index first, then takes the reference as a position counted from 1: with no
// pin of index 3, reference 3 gives pins[2]. Reference 0 can match only a stored index. The result
// points into the given list, or is null, so the list must outlive it.
const oa::PinRecord* pinAt(const QList<oa::PinRecord>& pins, unsigned ref)
{
    if (ref == oa::kNoRef)
        return nullptr;
    for (const oa::PinRecord& pin : pins)
        if (pin.index == ref)
            return &pin;
    return ref >= 1 && ref <= unsigned(pins.size()) ? &pins[ref - 1] : nullptr;
}

// References count from 0 here, unlike in pinAt: 2 looks for index 3 and otherwise takes terms[2].
// A reference beyond the list gives an empty name.
QString termNameFromRef(const QList<oa::TermRecord>& terms, const oa::RecordTexts& texts, unsigned ref)
{
    if (ref == oa::kNoRef)
        return {};
    for (const oa::TermRecord& term : terms)
        if (term.index == ref + 1)
            return texts.text(term.name);
    return ref < unsigned(terms.size()) ? texts.text(terms[ref].name) : QString();
}

// A direct reference to a first terminal settles it; otherwise a valid terminal of the same name
// is enough. Pass a named net, as loadLayoutView does, because an empty name would equal that of
// an unnamed terminal.
bool netHasTerm(const QList<oa::TermRecord>& terms, const oa::NetRecord& net, const oa::RecordTexts& texts)
{
    if (net.firstTerm != oa::kNoRef)
        return true;
    const QString& name = texts.text(net.name);
    return std::any_of(terms.cbegin(), terms.cend(),
                       [&](const oa::TermRecord& t) { return t.valid && texts.text(t.name) == name; });
}

// The values are the numbers of terminals in the block for each instance reference. An instance
// with none has no entry, which value() reads as 0.
QHash<unsigned, unsigned> buildInstTermByInst(const QList<oa::InstTermRecord>& instTerms)
{
    QHash<unsigned, unsigned> counts;
    for (const oa::InstTermRecord& instTerm : instTerms)
        if (instTerm.inBlock && instTerm.inst != oa::kNoRef)
            ++counts[instTerm.inst];
    return counts;
}

// From here on the overloads take a whole database and pass its lists and texts to the versions
// above, so the rules for keys and references are the same.
QHash<unsigned, QString> buildNetNames(const oa::OaDatabase& database)
{
    return buildNetNames(database.nets(), database.texts());
}

QHash<unsigned, QString> buildTermNames(const oa::OaDatabase& database)
{
    return buildTermNames(database.terms(), database.texts());
}

QHash<unsigned, QString> buildTermNamesRaw(const oa::OaDatabase& database)
{
    return buildTermNamesRaw(database.terms(), database.texts());
}

QHash<unsigned, unsigned char> buildTermSigTypes(const oa::OaDatabase& database)
{
    return buildTermSigTypes(database.nets(), database.terms(), database.texts());
}

QHash<unsigned, unsigned char> buildTermTermTypes(const oa::OaDatabase& database)
{
    return buildTermTermTypes(database.terms());
}

const oa::PinRecord* pinAt(const oa::OaDatabase& database, unsigned ref)
{
    return pinAt(database.pins(), ref);
}

QString termNameFromRef(const oa::OaDatabase& database, unsigned ref)
{
    return termNameFromRef(database.terms(), database.texts(), ref);
}

// Gives the name after formatNetName, whereas termNameFromRef returns it as stored; compare names
// only within one of the two forms.
QString formatPortName(const oa::OaDatabase& database, unsigned ref)
{
    return formatNetName(termNameFromRef(database.terms(), database.texts(), ref));
}

bool netHasTerm(const oa::OaDatabase& database, const oa::NetRecord& net)
{
    return netHasTerm(database.terms(), net, database.texts());
}

QHash<unsigned, unsigned> buildInstTermByInst(const oa::OaDatabase& database)
{
    return buildInstTermByInst(database.instTerms());
}

} // namespace OaReaderCommon
