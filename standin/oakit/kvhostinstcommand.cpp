// "kvhost oa inst": an instance of a cell view handed to a Tcl script, as
// Korvane hands it to its scripts (getInst). The script sees it as $inst.
#include "command.h"
#include "oasession.h"

#include <tcl.h>

#include <cstdio>

namespace kvhost::oa {

namespace {

int inst(Session& s, const QStringList& args)
{
    s.core()->tclInit(s.tcl());
    Tcl_Obj* object = s.core()->getInst(args[0], args[1], args[2], args[3]);
    if (!object)
        return failure(QStringLiteral("no instance %1 in %2/%3/%4").arg(args[3], args[0], args[1], args[2]));
    Tcl_SetVar2Ex(s.tcl(), "inst", nullptr, object, 0);
    const QString script = args.value(4, QStringLiteral("set inst"));
    const int code = s.core()->tclExec(s.tcl(), script);
    const QString result = QString::fromUtf8(Tcl_GetStringResult(s.tcl()));
    if (code != TCL_OK)
        return failure(QStringLiteral("Tcl error (code %1): %2").arg(code).arg(result));
    std::printf("%s\n", result.toUtf8().constData());
    return 0;
}

const SubcommandRegistration registration(
    {"inst", "LIB CELL VIEW INSTANCE [SCRIPT]", "run SCRIPT (default: set inst) with the instance as $inst", 4, 5, &inst});

} // namespace

} // namespace kvhost::oa
