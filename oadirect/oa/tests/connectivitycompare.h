#pragma once

#include "oadatabase.h"

#include <QStringList>

namespace oatest {

// Where the nets and instance terminals of `actual` differ from those of
// `expected`, two decodes of one file, compared field by field and by their
// texts; empty where they agree. Reading them decodes them.
QStringList connectivityDifferences(const oa::OaDatabase& expected, const oa::OaDatabase& actual);

} // namespace oatest
