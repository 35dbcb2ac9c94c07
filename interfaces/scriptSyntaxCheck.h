#pragma once

#include "korvaneiid.h"

#include <QString>
#include <QtPlugin>

// Syntax check of script text that the user edits. True when the check was
// made (a syntax error fills line, column and message); false when the check
// itself failed. Each out-parameter may be null.
class scriptSyntaxCheck {
public:
    virtual ~scriptSyntaxCheck() {}
    virtual bool checkSyntax(const QString& source, const QString& fileName, int* line, int* column,
                             QString* message) = 0;
};

#define scriptSyntaxCheck_iid KORVANE_IID("scriptSyntaxCheck/1.0")
Q_DECLARE_INTERFACE(scriptSyntaxCheck, scriptSyntaxCheck_iid)
