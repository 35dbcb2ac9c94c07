#pragma once

#include "oafilestamp.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace oa {
class OaDatabase;
}

// What the plug-in keeps of library files from one read to the next, while
// they stay as they were: each tech.db decoded for its layers, units and via
// definitions, the technology library each data.dm names, the file each
// view's master.tag names, and the pcell evaluator and default parameters
// each master's design names. A library's
// technology is asked for by every layout read and by every cell it sends,
// and a process design kit's tech.db is large, where the designs read are
// often small; every master a read places is asked for its evaluator, and a
// pcell master for its defaults, to name its cell, also when Korvane holds
// that cell already.
//
// A file is taken again when its stamp (OaFileStamp) differs from the one it
// was read with, and a file whose stamp was not settled when it was read is
// not kept at all: a write in the same tick of the file system's clock would
// not show. A read keeps what it was given for its whole length.
class OaKeptFiles {
public:
    struct Technology {
        std::shared_ptr<const oa::OaDatabase> database; // null: it does not load
        QString error;
    };

    // The tech.db at `file`, loaded and decoded for the technology kinds.
    Technology technology(const QString& file);
    // The library a data.dm names as "techLibName" (its quotes removed), or
    // empty when the file is absent, does not load or names none.
    QString techLibName(const QString& dataDm);
    // The pcell evaluator the design at `file` names (empty for a plain
    // design, or one that does not load or cannot be looked into). When the
    // file had to be loaded for it, the database goes to *loaded, for the
    // read that sends the design; otherwise *loaded is left as it is.
    QString pcellEvaluator(const QString& file, std::shared_ptr<oa::OaDatabase>* loaded);
    // The design's own parameters of the design at `file`, the defaults of a
    // pcell's variants: names, type names, values.
    struct PcellDefaults {
        QStringList names, types, values;
    };
    PcellDefaults pcellDefaults(const QString& file);
    // The name the master.tag of a view directory gives, as
    // OaLibFs::masterTagName reads it: a reader for OaLibFs::viewFile.
    std::optional<QString> masterTagName(const QString& viewDir);

    // Milliseconds since the epoch: a test moves the clock on to settle the
    // files it has just written.
    std::function<qint64()> clock;

private:
    template <class Value>
    struct Kept {
        OaFileStamp stamp;
        Value value;
    };
    // The value kept for `file` when its stamp is unchanged, else `read(file)`,
    // kept when the file stayed as it was while it was read and had settled.
    template <class Value, class Read>
    Value keptOrRead(QHash<QString, Kept<Value>>& kept, const QString& file, Read&& read);
    qint64 now() const;

    QHash<QString, Kept<Technology>> technologies;
    QHash<QString, Kept<QString>> techLibNames;
    QHash<QString, Kept<QString>> pcellEvaluators;
    QHash<QString, Kept<PcellDefaults>> pcellDefaultParams;
    QHash<QString, Kept<std::optional<QString>>> masterTags; // by the master.tag's path
};
