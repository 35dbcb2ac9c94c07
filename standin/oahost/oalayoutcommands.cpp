// kvhost oa subcommands for views: opening one as Korvane does (a layout or
// a schematic, by its view type), a pcell's variant and parameters, the view
// dump, and "save as" of a view into another library.
#include "command.h"
#include "layoutstore.h"
#include "oasession.h"
#include "schematicreplay.h"

#include <cstdio>

namespace kvhost::oa {

namespace {

bool isSchematicType(const QString& type)
{
    return type == QLatin1String("schematic") || type == QLatin1String("schematicSymbol");
}

int open(Session& s, const QStringList& args)
{
    if (isSchematicType(s.core()->getViewType(args[0], args[1], args[2])))
        s.core()->openSchematic(args[0], args[1], args[2], QString());
    else
        s.core()->openLayout(args[0], args[1], args[2], QString());
    return 0;
}

// Korvane's values of a pcell's parameters, given as NAME=VALUE.
int variant(Session& s, const QStringList& args)
{
    QStringList names, values;
    for (const QString& arg : args.mid(3)) {
        const qsizetype eq = arg.indexOf(QLatin1Char('='));
        if (eq <= 0)
            return failure(QStringLiteral("a parameter is NAME=VALUE, not %1").arg(arg));
        names << arg.left(eq);
        values << arg.mid(eq + 1);
    }
    const QString cell = s.core()->openLayout(args[0], args[1], args[2], QString(), names, values);
    std::printf("%s\n", cell.toUtf8().constData());
    return cell.isEmpty() ? 1 : 0;
}

int params(Session& s, const QStringList& args)
{
    QStringList names, types, values;
    s.core()->getParameter(args[0], args[1], args[2], &names, &types, &values);
    for (qsizetype i = 0; i < names.size(); ++i)
        std::printf("%s\t%s\t%s\n", names[i].toUtf8().constData(), types.value(i).toUtf8().constData(),
                    values.value(i).toUtf8().constData());
    return 0;
}

// Without a view, the layout: the linked plug-in reads an empty view name so,
// while the native one has no view of that name and gives nothing.
int dump(Session& s, const QStringList& args)
{
    const QString view = args.size() > 2 ? args[2] : QStringLiteral("layout");
    const QString text = s.core()->getViewDump(args[0], args[1], view);
    if (text.isEmpty())
        return failure(QStringLiteral("nothing to dump for %1/%2/%3").arg(args[0], args[1], view));
    std::printf("%s", text.toUtf8().constData());
    return 0;
}

// A schematic or symbol view opened, saved as Korvane saves what it holds
// into TOLIB under the same cell and view, and the copy opened.
int copySchematic(Session& s, const QStringList& args, bool symbol)
{
    SchematicReplay replay(s.root());
    s.core()->openSchematic(args[0], args[1], args[2], QString());
    replay.saveInto(s.core(), args[3], args[1], args[2], symbol);
    std::printf("-- %s/%s/%s\n", args[3].toUtf8().constData(), args[1].toUtf8().constData(), args[2].toUtf8().constData());
    s.core()->openSchematic(args[3], args[1], args[2], QString());
    return 0;
}

// Opens the layout, saves the top cell Korvane received into TOLIB under the
// same cell and view (its placements keep their masters' libraries) and
// opens the copy; schematics and symbols are copied as such.
int copy(Session& s, const QStringList& args)
{
    const QString type = s.core()->getViewType(args[0], args[1], args[2]);
    if (isSchematicType(type))
        return copySchematic(s, args, type == QLatin1String("schematicSymbol"));
    LayoutStore store;
    store.attach(s.root());
    s.core()->openLayout(args[0], args[1], args[2], QString());
    const QStringList cells = store.names();
    const LayoutCell* top = cells.isEmpty() ? nullptr : store.find(cells.first());
    if (!top)
        return failure(QStringLiteral("no layout cell received from %1/%2/%3").arg(args[0], args[1], args[2]));
    saveLayoutCell(s.core(), store, *top, args[3], args[1], args[2]);
    std::printf("-- %s/%s/%s\n", args[3].toUtf8().constData(), args[1].toUtf8().constData(), args[2].toUtf8().constData());
    s.core()->openLayout(args[3], args[1], args[2], QString());
    return 0;
}

const SubcommandRegistration registrations[] = {
    SubcommandRegistration({"open", "LIB CELL VIEW", "the signals of opening a view (layout or schematic)", 3, 3, &open}),
    SubcommandRegistration({"variant", "LIB CELL VIEW [NAME=VALUE...]", "open a pcell variant; prints its cell name", 3, 1000, &variant}),
    SubcommandRegistration({"params", "LIB CELL VIEW", "a pcell's parameters: name, type, default", 3, 3, &params}),
    SubcommandRegistration({"dump", "LIB CELL [VIEW]", "the text dump of a view (VIEW: layout when left out)", 2, 3, &dump}),
    SubcommandRegistration({"copy", "LIB CELL VIEW TOLIB", "open a view and save it into TOLIB (a layout's top cell)", 4, 4, &copy}),
};

} // namespace

} // namespace kvhost::oa
