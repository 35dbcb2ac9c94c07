// kvhost macro: what a macro-binding plug-in registers, and one call of it.
#include "bindingsession.h"
#include "command.h"

#include "MacroBindingPlugin.h"

#include <cstdio>

namespace kvmacro {

namespace {

// Declared ahead because macroCommand needs its address, while the functions below need
// macroCommand for their usage errors.
int runMacro(const QStringList& args);

const kvhost::Command macroCommand{
    "macro", "macro list PLUGIN | call PLUGIN NAME ARG...",
    "list what a macro-binding plug-in registers, or call one function and print its result", &runMacro};
// Has to stay below macroCommand: objects in one file are initialised in the order of their
// definitions, and this constructor takes the command.
const kvhost::CommandRegistration registration(macroCommand);

int list(BindingSession& session)
{
    std::printf("headers: %s\n", qPrintable(session.plugin()->headers().join(QLatin1String(", "))));
    for (const Registration& r : session.host().registrations())
        std::printf("%s\n", describe(r).c_str());
    return 0;
}

// Arguments are read as the function's parameter types; "NULL" is a null text
// or pointer.
int call(BindingSession& session, const QString& name, const QStringList& texts)
{
    const std::string function = name.toStdString();
    const Registration* callee = nullptr;
    // callee points into this copy, so the copy must live as long as callee is used.
    const std::vector<Registration> all = session.host().registrations();
    // Goes from the back, so the newest registration of a name decides the argument count and
    // types.
    for (auto it = all.rbegin(); it != all.rend() && !callee; ++it)
        if (it->kind == Registration::Kind::Function && it->name == function)
            callee = &*it;
    if (!callee)
        return kvhost::failure(QStringLiteral("%1 registers no function \"%2\"").arg(session.handle().path(), name));
    // Checked before the conversion, which takes one entry of argTypes for each text and would
    // otherwise run past its end.
    if (texts.size() != callee->argCount)
        return kvhost::usageError(macroCommand, QStringLiteral("%1 takes %2 arguments, %3 given")
                                                    .arg(name).arg(callee->argCount).arg(texts.size()));
    std::vector<MacroValue> args;
    for (int i = 0; i < texts.size(); ++i) {
        MacroValue value;
        std::string problem;
        // The type code decides how a text is read. Messages here count arguments from 1, while
        // those of MacroHost count from 0.
        if (!MacroValue::fromText(texts[i].toStdString(), callee->argTypes[std::size_t(i)], &value, &problem))
            return kvhost::usageError(macroCommand, QStringLiteral("argument %1 of %2: %3")
                                                        .arg(i + 1).arg(name, QString::fromStdString(problem)));
        args.push_back(std::move(value));
    }
    const CallResult result = session.host().callFunction(function, std::move(args));
    if (!result.ok)
        return kvhost::failure(QString::fromStdString(result.error));
    // The bound function may have written to the C library's stdout itself.
    if (result.value && result.value->kind() != MacroValue::Kind::Void)
        std::printf("%s\n", result.value->toString().c_str());
    std::fflush(stdout);
    return 0;
}

int runMacro(const QStringList& args)
{
    // value(0) copes with an empty list; no action matches then, and the third check below reports
    // the usage.
    const QString action = args.value(0);
    if (action == QLatin1String("list") && args.size() != 2)
        return kvhost::usageError(macroCommand, QStringLiteral("list takes one plug-in"));
    // These size checks are what make args[1], and args[2] for a call, valid below. A call of a
    // function without parameters has exactly three words, and mid(3) is then empty.
    if (action == QLatin1String("call") && args.size() < 3)
        return kvhost::usageError(macroCommand, QStringLiteral("call needs a plug-in and a function name"));
    if (action != QLatin1String("list") && action != QLatin1String("call"))
        return kvhost::usageError(macroCommand);
    BindingSession session;
    QString error;
    if (!session.open(args[1], &error))
        return kvhost::failure(error);
    return action == QLatin1String("list") ? list(session) : call(session, args[2], args.mid(3));
}

} // namespace

} // namespace kvmacro
