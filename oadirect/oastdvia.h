#pragma once

#include "oadesignrecords.h"

#include <QHash>
#include <QString>

#include <array>

namespace oa {
struct TechStdViaDefRecord;
} // namespace oa

// Standard vias as Korvane receives them: a via resolved against its
// definition in the technology, and the cell name every via with the same
// definition and the same effective parameters shares.
namespace OaStdVia {

struct ResolvedStdVia {
    oa::ViaParamRecord parameters; // the effective parameters
    quint32 layer1 = 0;
    quint32 layer2 = 0;
    quint32 implant1 = 0; // 0: no implant
    quint32 implant2 = 0;
    QString definitionName;
};

// Resolves the via against the technology's definition of its name, looked
// up by the caller (null: not found). False when the via names no
// definition, the definition is missing (then *error says so) or it lacks
// layers, a cut size or a cut layer (error untouched).
bool resolveStdVia(const oa::ViaRecord& via, const oa::TechStdViaDefRecord* definition, ResolvedStdVia* out,
                   QString* error);

// Definition name, "~" top library (when given), "~" and the MD5 of the
// effective parameters.
QString stdViaCellName(const ResolvedStdVia& via, const QString& topLib);

// What a via's cell name is made of: its definition name and top library,
// and the numbers of its parameters and layers in the order the hashed text
// lists them.
struct StdViaNameParts {
    static constexpr int kPoints = 8;  // each an x and a y
    static constexpr int kNumbers = 7; // after the points
    QString definitionName;
    QString topLib;
    std::array<qint64, 2 * kPoints + kNumbers> numbers{};

    StdViaNameParts(const ResolvedStdVia& via, const QString& topLib);
    friend bool operator==(const StdViaNameParts& a, const StdViaNameParts& b)
    {
        return a.numbers == b.numbers && a.definitionName == b.definitionName && a.topLib == b.topLib;
    }
    // Without the top library, which is the read's for all its vias: a
    // read looks up the name of every via it places.
    friend size_t qHash(const StdViaNameParts& parts, size_t seed)
    {
        return qHashRange(parts.numbers.cbegin(), parts.numbers.cend(), qHash(parts.definitionName, seed));
    }
};

// The cell names of one read's vias, each made once: a layout places
// thousands of vias of a few kinds, and a name costs a text and its MD5.
class StdViaNames {
public:
    QString of(const ResolvedStdVia& via, const QString& topLib);

private:
    QHash<StdViaNameParts, QString> m_names;
};

} // namespace OaStdVia
