#pragma once

#include <QString>

// Korvane's two texts of a cell, "KorvaneData" and "cdfData", kept as
// application properties of the cell's DM data in the kit, and removing cells
// and views. Kit failures and a missing library (the character 'e') reach
// the caller.
class oaCellData {
public:
    static void removeView(const QString& lib, const QString& cell, const QString& view);
    static void removeCell(const QString& lib, const QString& cell);
    static void removeLayoutData(const QString& lib, const QString& cell);
    static void writeLayoutData(const QString& lib, const QString& cell, const QString& text);
    static void writeCdfData(const QString& lib, const QString& cell, const QString& text);

private:
    static void writeText(const QString& lib, const QString& cell, const QString& text, const char* name,
                          const char* appType, bool writeEmpty);
};
