/*
 * Joins the messages of a Firebird status vector; fb_interpret moves the pointer forward and
 * returns 0 at the end.
 */
#include "platform/db/firebirdstatus.h"

namespace kd::db {

QString firebirdStatusText(const ISC_STATUS *status, QChar separator)
{
    QString text;
    const ISC_STATUS *vector = status;
    char buffer[1024];
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0) {
        if (!text.isEmpty())
            text += separator;
        text += QString::fromUtf8(buffer);
    }
    return text;
}

} // namespace kd::db
