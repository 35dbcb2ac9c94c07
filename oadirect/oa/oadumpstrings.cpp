// Dump block of the string table.

#include "oadatabaseprivate.h"
#include "oadumpsections.h"

#include <algorithm>

namespace oa {

void dumpStringTableBlock(DumpContext& ctx)
{
    const OaDatabasePrivate& db = ctx.db;
    QTextStream& out = ctx.out;
    ctx.separator();
    // The separator is already out, so a table that could not be decoded still has its own block,
    // with the reason when one was recorded.
    if (!db.stringsParsed) {
        out << "String table : not decoded";
        if (!db.stringTableError.isEmpty())
            out << "  (" << db.stringTableError << ')';
        out << '\n';
        return;
    }
    out << "String table : " << QString::number(db.strings.size()) << " strings, " << fmtBytes(db.stringTableBytes)
        << " used\n";
    // Sorting works on a copy, so the database keeps its own order. QString compares by character
    // code, which puts "Z" before "a", and equal texts may come out in any order.
    StringList listed = db.strings;
    if (ctx.options.sortStrings)
        std::sort(listed.begin(), listed.end(),
            [](const std::pair<quint64, QString>& a, const std::pair<quint64, QString>& b) { return a.second < b.second; });
    for (const auto& entry : listed)
        out << "  @" << QString::number(entry.first) << "  " << entry.second << '\n';
}

} // namespace oa
