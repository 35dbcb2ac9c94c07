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
    if (!db.stringsParsed) {
        out << "String table : not decoded";
        if (!db.stringTableError.isEmpty())
            out << "  (" << escapedText(db.stringTableError) << ')';
        out << '\n';
        return;
    }
    out << "String table : " << QString::number(db.strings.size()) << " strings, " << fmtBytes(db.stringTableBytes)
        << " used\n";
    StringEntries listed = db.strings.entries();
    // Stable, so equal texts keep their offset order and the listing is the
    // same on every run.
    if (ctx.options.sortStrings)
        std::stable_sort(listed.begin(), listed.end(),
            [](const std::pair<quint64, QString>& a, const std::pair<quint64, QString>& b) { return a.second < b.second; });
    for (const auto& entry : listed)
        out << "  @" << QString::number(entry.first) << "  " << escapedText(entry.second) << '\n';
}

} // namespace oa
