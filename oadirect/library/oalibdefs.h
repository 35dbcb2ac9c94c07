#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

// One top lib.defs file with everything it includes: which libraries exist and
// where. Statements DEFINE, INCLUDE and SOFTINCLUDE are read; ASSIGN lines,
// comments and anything not understood are kept as written. Only the top file
// is ever rewritten, and only lines that changed are written differently.
class OaLibDefs {
public:
    enum Kind {
        Verbatim = 0, // comment, ASSIGN, unknown or malformed statement: kept as read
        Blank = 1,
        Define = 2,
        Include = 3,
        SoftInclude = 4,
    };

    // One line of the top file.
    struct Entry {
        int kind = Verbatim;
        QString name; // library name (Define)
        QString path; // the operand expanded to a clean absolute path
        QString text; // the operand as written
        QString line; // the line as read; empty for a line that is to be written anew
    };

    static QString findTopFilePath();
    bool ensureTopFile();
    bool load(const QString& file);
    // `depth` counts the INCLUDE statements that led to `file`; a file nested
    // deeper than kMaxIncludeDepth is skipped and noted in `warnings`.
    bool parseFile(const QString& file, QList<Entry>* entries, QMap<QString, QString>* libraries,
                   QSet<QString>* visited, int depth = 0);
    // One line of a file in the directory baseDir: its statement, with the
    // operand's path expanded (expandPath).
    static Entry parseLine(const QString& line, const QString& baseDir);

    // Expands variables ($NAME, ${NAME}; HOME is the home directory, an unset
    // VRQ_KIT_DIR is ~/Korvane), drops enclosing quotes, makes a relative path
    // absolute against baseDir and cleans it.
    static QString expandPath(const QString& text, const QString& baseDir);

    QStringList libraryNames() const;
    QString libraryPath(const QString& name) const;
    bool hasLibrary(const QString& name) const;

    bool defineLibrary(const QString& name, const QString& path);
    bool removeLibrary(const QString& name);
    bool save() const;

    QString entryLine(const Entry& entry) const;
    // The top file's DEFINE of `name` that is read last of all definitions of
    // the name, or entries.end() when a new line is needed for that.
    QList<Entry>::iterator winningDefine(const QString& name);
    bool writeFile(const QString& file, const QList<Entry>& entries) const;

    static constexpr int kMaxIncludeDepth = 64;

    QString topFile;
    QList<Entry> entries;
    QMap<QString, QString> libraries;
    // What the last load skipped and why, one line each.
    QStringList warnings;
};
