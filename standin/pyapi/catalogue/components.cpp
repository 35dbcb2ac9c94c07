// The slots of class components.
#include "catalogue.h"

namespace pyapi {

// Fills slots 330 to 339. No signature starts with an object, so the first QString is already a
// real argument.
void installcomponents(RecordingTable& t)
{
    t.install<330, void*(QString, QString)>();
    t.install<331, void*(QString, QString)>();
    t.install<332, void(QString)>();
    t.install<333, void(QString)>();
    // Slots 334 to 337 return a stringList, named through makes() because void* does not show it.
    t.install<334, void*()>(makes(QStringLiteral("stringList")));
    t.install<335, void*(QString)>(makes(QStringLiteral("stringList")));
    t.install<336, void*()>(makes(QStringLiteral("stringList")));
    t.install<337, void*(QString)>(makes(QStringLiteral("stringList")));
    t.install<338, QString(QString)>();
    t.install<339, QString(QString)>();
}

} // namespace pyapi
