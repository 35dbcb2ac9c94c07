// "kvhost oa schematic | netlist | component": a schematic view, its flat
// netlist or a device's component read through the plug-in, its signals
// printed as they come.
#include "command.h"
#include "oasession.h"

namespace kvhost::oa {

namespace {

int schematic(Session& s, const QStringList& args)
{
    s.core()->openSchematic(args[0], args[1], args[2], args.size() > 3 ? s.hostPath(args[3]) : QString());
    return 0;
}

int netlist(Session& s, const QStringList& args)
{
    s.core()->loadNetlist(args[0], args[1], args[2]);
    return 0;
}

int component(Session& s, const QStringList& args)
{
    s.core()->loadComponent(args[1], args[0]);
    return 0;
}

const SubcommandRegistration registrations[] = {
    SubcommandRegistration({"schematic", "LIB CELL VIEW [DIR]", "the schematic signals of a view", 3, 4, &schematic}),
    SubcommandRegistration({"netlist", "LIB CELL VIEW", "the flat netlist of a schematic view", 3, 3, &netlist}),
    SubcommandRegistration({"component", "LIB DEVICE", "a device's component (DEVICE: cell, or view@cell)", 2, 2, &component}),
};

} // namespace

} // namespace kvhost::oa
