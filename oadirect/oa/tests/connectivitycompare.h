#pragma once

#include "oadatabase.h"

#include <QStringList>

namespace oatest {

// Where the nets and instance terminals of `actual` differ from those of
// `expected`, two decodes of one file, compared field by field and by their
// texts; empty where they agree. Reading them decodes them.
QStringList connectivityDifferences(const oa::OaDatabase& expected, const oa::OaDatabase& actual);

// Decodes `later`, loaded and not decoded, as a layout read does: the tables
// without the nets and instance terminals, with a property's name held. Then
// asks for those: where they differ from those of `once`, the same file with
// every table decoded at once, or where the held name moved. OaError leaves.
QStringList connectivityDecodedLaterDifferences(const oa::OaDatabase& once, oa::OaDatabase& later);

} // namespace oatest
