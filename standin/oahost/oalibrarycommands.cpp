// kvhost oa subcommands for libraries: lib.defs, listing, definition,
// registration, removal and layer import.
#include "command.h"
#include "oasession.h"

#include <cstdio>

namespace kvhost::oa {

namespace {

// The bytes from toUtf8() live only until the printf statement ends, so don't keep the constData()
// pointer in a variable.
void printLines(const QStringList& lines)
{
    for (const QString& line : lines)
        std::printf("%s\n", line.toUtf8().constData());
}

int info(Session& s, const QStringList&)
{
    // Printed without an added newline, unlike the listings, so the text appears just as the
    // plug-in ends it.
    std::printf("%s", s.core()->info().toUtf8().constData());
    return 0;
}

int libdefs(Session& s, const QStringList&)
{
    printLines({s.core()->getLibDefsFilename()});
    return 0;
}

int libs(Session& s, const QStringList&)
{
    printLines(s.core()->getLibs());
    return 0;
}

int path(Session& s, const QStringList& args)
{
    const QString dir = s.core()->getLibPath(args[0]);
    // An empty path is how an undefined library shows up here.
    if (dir.isEmpty())
        return failure(QStringLiteral("library %1 is not defined").arg(args[0]));
    printLines({dir});
    return 0;
}

int cells(Session& s, const QStringList& args)
{
    printLines(s.core()->getCellNames(args[0]));
    return 0;
}

int views(Session& s, const QStringList& args)
{
    // One line per view, name and type split by a tab, such as "symbol", tab, then its type. Each
    // view costs a separate getViewType call.
    for (const QString& view : s.core()->getViewNames(args[0], args[1]))
        printLines({view + QLatin1Char('\t') + s.core()->getViewType(args[0], args[1], view)});
    return 0;
}

int components(Session& s, const QStringList& args)
{
    printLines(s.core()->getComponents(args[0], QString(), false));
    return 0;
}

int define(Session& s, const QStringList& args)
{
    // Resolved first, so checkLib and the failure message both get the directory as seen from
    // where kvhost was started.
    const QString dir = s.hostPath(args[1]);
    if (!s.core()->checkLib(args[0], dir, false))
        return failure(QStringLiteral("not an OpenAccess library: %1").arg(dir));
    // Prints what the plug-in now returns for the name rather than echoing dir, so the output
    // shows the definition as it is looked up.
    printLines({args[0] + QLatin1Char('\t') + s.core()->getLibPath(args[0])});
    return 0;
}

int registerLibrary(Session& s, const QStringList& args)
{
    // An empty message counts as success; any other text becomes the failure message.
    const QString message = s.core()->registerLibrary(s.hostPath(args[0]));
    if (!message.isEmpty())
        return failure(message);
    return 0;
}

int islib(Session& s, const QStringList& args)
{
    QString name, dir;
    // name and dir are read only after a true result. The failure message repeats the argument as
    // typed, not the resolved path.
    if (!s.core()->isOaLibrary(s.hostPath(args[0]), &name, &dir))
        return failure(QStringLiteral("not an OpenAccess library: %1").arg(args[0]));
    printLines({name + QLatin1Char('\t') + dir});
    return 0;
}

int rmcell(Session& s, const QStringList& args)
{
    s.core()->removeCell(args[0], args[1]);
    return 0;
}

int rmview(Session& s, const QStringList& args)
{
    s.core()->removeView(args[0], args[1], args[2]);
    return 0;
}

int layers(Session& s, const QStringList& args)
{
    // The flag is taken out before positions are read, so it may stand anywhere: "--map-only tech
    // 10" and "tech 10 --map-only" both leave tech and 10.
    QStringList rest = args;
    const bool mapOnly = rest.removeAll(QStringLiteral("--map-only")) > 0;
    // The table's limit of 3 arguments counts the flag, so the names and numbers left need their
    // own check. The flag alone leaves nothing and ends here too.
    if (rest.isEmpty() || rest.size() > 2)
        return failure(QStringLiteral("usage: kvhost oa layers LIB [COUNT] [--map-only]"));
    bool ok = true;
    const int count = rest.size() > 1 ? rest[1].toInt(&ok) : 256;
    // rest[1] exists whenever this fails, because the default count of 256 passes both tests.
    // "10x" clears ok, and "-1" converts but is negative.
    if (!ok || count < 0)
        return failure(QStringLiteral("layer count must be a number of 0 or more: %1").arg(rest[1]));
    // Only an argument with a slash is taken as a path; "tech" goes through as a library name, so
    // a directory beside the user has to be written "./tech".
    const QString lib = rest[0].contains(QLatin1Char('/')) ? s.hostPath(rest[0]) : rest[0];
    const QString message = s.core()->importLayer(lib, count, mapOnly);
    if (!message.isEmpty())
        return failure(message);
    return 0;
}

// Constructing these objects during static initialization is what adds the subcommands. Handlers
// index args without checking, so an entry's minimum count must cover the highest index its
// handler reads.
const SubcommandRegistration registrations[] = {
    SubcommandRegistration({"info", "", "the plug-in's info text", 0, 0, &info}),
    SubcommandRegistration({"libdefs", "", "the top lib.defs file", 0, 0, &libdefs}),
    SubcommandRegistration({"libs", "", "the defined libraries", 0, 0, &libs}),
    SubcommandRegistration({"path", "LIB", "the directory lib.defs gives the library", 1, 1, &path}),
    SubcommandRegistration({"cells", "LIB", "the library's cells", 1, 1, &cells}),
    SubcommandRegistration({"views", "LIB CELL", "the cell's views with their view types", 2, 2, &views}),
    SubcommandRegistration({"components", "LIB", "the cells that have a symbol view", 1, 1, &components}),
    SubcommandRegistration({"define", "NAME DIR", "define an existing library in lib.defs", 2, 2, &define}),
    SubcommandRegistration({"register", "DIR", "register a library directory, creating it if needed", 1, 1, &registerLibrary}),
    SubcommandRegistration({"islib", "PATH", "library name and directory of a path", 1, 1, &islib}),
    SubcommandRegistration({"rmcell", "LIB CELL", "remove a cell", 2, 2, &rmcell}),
    SubcommandRegistration({"rmview", "LIB CELL VIEW", "remove a view", 3, 3, &rmview}),
    SubcommandRegistration({"layers", "LIB [COUNT] [--map-only]", "import the technology's layers", 1, 3, &layers}),
};

} // namespace

} // namespace kvhost::oa
