#pragma once

#include <QString>
#include <QVariant>

namespace kvhost {

// One signal argument as stable, readable text for transcripts: texts quoted
// with control characters escaped, lists in brackets, points as (x,y),
// polygons as [(x,y) ...], rectangles as rect(x,y,w,h), doubles in their
// shortest exact form.
QString argumentText(const QVariant& value);

// A text quoted and escaped as argumentText prints it.
QString quotedText(const QString& text);

} // namespace kvhost
