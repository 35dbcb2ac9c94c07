#pragma once

#include "scriptPlugIn2.h"
#include "scriptSyntaxCheck.h"

#include <QObject>

#include <cstddef>

// The root object of the pyhost plug-in: runs Python scripts inside Korvane
// and checks their syntax. It only delegates to the scripting core; everything
// that outlives a call (the table, the interpreter, __main__) is process-wide.
class pyScript : public QObject, public scriptPlugIn2, public scriptSyntaxCheck {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID scriptPlugIn2_iid FILE "pyhost.json")
    Q_INTERFACES(scriptPlugIn2 scriptSyntaxCheck)

public:
    bool run(QString scriptPath, QString* output, void* opaque1, void* opaque2, void* opaque3, int* exitCode) override;
    void setApi(const void* table) override;
    bool checkSyntax(const QString& source, const QString& fileName, int* line, int* column, QString* message) override;

    // Qt's plug-in entry point creates the root object with `new`. When the
    // plug-in could not prepare Python at load (an interpreter already ran in
    // the process), allocation yields null, so Korvane gets no root object and
    // the plug-in does not load, instead of the process being terminated.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* object) noexcept;
    // Qt's meta-type system constructs in place; that stays the ordinary placement form.
    static void* operator new(std::size_t, void* where) noexcept { return where; }
};
