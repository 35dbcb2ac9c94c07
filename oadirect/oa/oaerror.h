#pragma once

#include <QString>
#include <stdexcept>

namespace oa {

// The format error of the codec: a malformed file. The message is kept as
// UTF-8 (what() returns it) so that it survives the trip through std::exception.
class OaError : public std::runtime_error {
public:
    explicit OaError(const QString& message);
    ~OaError() override;

    // The message decoded from UTF-8 again.
    QString message() const;
};

} // namespace oa
