/*
 * Converts error text to UTF-8 for std::runtime_error and back through what().
 */
#include "oaerror.h"

namespace oa {

OaError::OaError(const QString& message)
    : std::runtime_error(message.toUtf8().toStdString())
{
}

OaError::~OaError() = default;

QString OaError::message() const
{
    return QString::fromUtf8(what());
}

} // namespace oa
