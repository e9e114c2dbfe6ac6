/*
 * Converts error texts between QString and the UTF-8 that std::runtime_error holds.
 */
#include "platform/error/error.h"

#include <QString>

namespace kd {

Error::Error(const QString &text)
    : std::runtime_error(text.toStdString())
{
}

QString Error::text() const
{
    return QString::fromUtf8(what());
}

} // namespace kd
