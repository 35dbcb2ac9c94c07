// kvhost oa subcommands that run Tcl through the plug-in in an interpreter
// of kvhost's own, as Korvane does with its interpreter.
#include "command.h"
#include "oasession.h"

#include <tcl.h>

#include <cstdio>

namespace kvhost::oa {

namespace {

int finish(Session& s, int code)
{
    const QString result = QString::fromUtf8(Tcl_GetStringResult(s.tcl()));
    if (code != TCL_OK)
        return failure(QStringLiteral("Tcl error (code %1): %2").arg(code).arg(result));
    std::printf("%s\n", result.toUtf8().constData());
    return 0;
}

int tcl(Session& s, const QStringList& args)
{
    s.core()->tclInit(s.tcl());
    return finish(s, s.core()->tclExec(s.tcl(), args[0]));
}

int tclfile(Session& s, const QStringList& args)
{
    s.core()->tclInit(s.tcl());
    return finish(s, s.core()->tclExecFile(s.tcl(), s.hostPath(args[0])));
}

const SubcommandRegistration registrations[] = {
    SubcommandRegistration({"tcl", "SCRIPT", "evaluate a Tcl script through the plug-in", 1, 1, &tcl}),
    SubcommandRegistration({"tclfile", "FILE", "evaluate a Tcl script file through the plug-in", 1, 1, &tclfile}),
};

} // namespace

} // namespace kvhost::oa
