#pragma once

#include <QString>
#include <QtGlobal>

namespace oa {

// Database kinds, from the DB type field of the file header.
namespace DbType {
constexpr quint16 Design = 0;
constexpr quint16 Tech = 1;
constexpr quint16 Lib = 2;
constexpr quint16 Wafer = 3;
constexpr quint16 Session = 4;
constexpr quint16 DmData = 5;
} // namespace DbType

// Object-table type names, one vocabulary per database kind. Codes 0-11 and the
// two special codes (0xFFFFFFFE, 0xFFFFFFFF) are shared; anything outside a
// vocabulary is "type#<code>".
QString designDataTypeName(quint32 code);
QString techDataTypeName(quint32 code);
QString libDataTypeName(quint32 code);
QString dmDataTypeName(quint32 code);

// The vocabulary a database of this DB type uses (design for unknown kinds).
QString dataTypeNameForDb(quint16 dbType, quint32 code);

// Text fonts by their stored code, 0 to kFontCount - 1 ("roman" is 3).
constexpr quint8 kFontCount = 9;
const QString& fontName(quint8 code); // code < kFontCount
// The code of a font name; -1 when unknown.
int fontCodeOf(const QString& name);

} // namespace oa
