/*
 * Carries the plug-in's calls into the pyscript core and turns C++ exceptions into return values
 * and messages. Python is prepared once, by a static initialiser, and the string it leaves behind
 * later decides whether operator new hands out memory. Both run and checkSyntax pass the
 * application's directory to the core, and a caller may give null for a result it does not want.
 */
#include "pyscript.h"

#include "interpreter.h"
#include "module.h"
#include "scriptapi.h"
#include "scriptrun.h"

#include <QCoreApplication>

#include <cstdio>
#include <new>
#include <string>

namespace {

// Done while the library loads, before any interpreter can start: libpython's
// symbols are made global and module Tessark joins the built-in modules.
std::string prepareEmbedding()
{
    std::string reason;
    // A failure here is printed and loading goes on; a failure in the next step is returned and
    // disables the plug-in.
    if (!pyscript::makePythonSymbolsGlobal(&reason))
        std::fprintf(stderr, "pyhost: Python's C extension modules will not import: %s\n", reason.c_str());
    if (!pyscript::registerBuiltinModule(&reason))
        return reason;
    return {};
}

const std::string g_loadFailure = prepareEmbedding();

} // namespace

// Being noexcept, this may return null, and the new expression then skips the constructor and
// yields null itself.
void* pyScript::operator new(std::size_t size) noexcept
{
    if (!g_loadFailure.empty()) {
        std::fprintf(stderr, "pyhost: the scripting plug-in cannot be used: %s\n", g_loadFailure.c_str());
        return nullptr;
    }
    return ::operator new(size, std::nothrow);
}

void pyScript::operator delete(void* object) noexcept
{
    ::operator delete(object);
}

bool pyScript::run(QString scriptPath, QString* output, void* opaque1, void* opaque2, void* opaque3, int* exitCode)
{
    pyscript::ScriptOutcome outcome;
    // Turns false when an exception escapes runScript; otherwise the script's own result is in
    // exitCode.
    bool ran = true;
    try {
        outcome = pyscript::runScript(QCoreApplication::applicationDirPath(), scriptPath, opaque1, opaque2, opaque3);
    } catch (const std::exception& error) {
        outcome = {QStringLiteral("Python could not be started: %1").arg(QString::fromUtf8(error.what())), 1};
        ran = false;
    } catch (...) {
        outcome = {QStringLiteral("Python could not be started"), 1};
        ran = false;
    }
    if (output)
        *output = outcome.output;
    if (exitCode)
        *exitCode = outcome.exitCode;
    return ran;
}

void pyScript::setApi(const void* table)
{
    pyscript::setApi(table);
}

bool pyScript::checkSyntax(const QString& source, const QString& fileName, int* line, int* column, QString* message)
{
    // Cleared first, so the early returns below leave zeros and an empty message.
    if (line)
        *line = 0;
    if (column)
        *column = 0;
    if (message)
        message->clear();
    pyscript::SyntaxCheck check;
    try {
        pyscript::ensureInterpreter(QCoreApplication::applicationDirPath());
        check = pyscript::checkSourceSyntax(source, fileName);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "pyhost: Python could not be started: %s\n", error.what());
        return false;
    } catch (...) {
        return false;
    }
    if (line)
        *line = check.line;
    if (column)
        *column = check.column;
    if (message)
        *message = check.message;
    return check.checked;
}
