#pragma once

#include "oadesignrecords.h"

#include <QString>

namespace oa {
class OaDatabase;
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

// Resolves the via against the technology's definition of its name. False
// when the via names no definition, the definition is missing (then *error
// says so) or it lacks layers, a cut size or a cut layer (error untouched).
bool resolveStdVia(const oa::ViaRecord& via, const oa::OaDatabase& technology, ResolvedStdVia* out, QString* error);
// The same with the definition already looked up (null: not found).
bool resolveStdVia(const oa::ViaRecord& via, const oa::TechStdViaDefRecord* definition, ResolvedStdVia* out,
                   QString* error);

// Definition name, "~" top library (when given), "~" and the MD5 of the
// effective parameters.
QString stdViaCellName(const ResolvedStdVia& via, const QString& topLib);

} // namespace OaStdVia
