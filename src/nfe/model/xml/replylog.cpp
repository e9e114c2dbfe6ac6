#include "nfe/model/xml/replylog.h"

#include <QLoggingCategory>
#include <QString>

namespace kd::nfe::xml {

namespace {
Q_LOGGING_CATEGORY(replyLog, "kardomir.nfe.reply")
} // namespace

void logUnreadableReply(const char *group, const std::exception &error)
{
    qCWarning(replyLog).noquote() << "resposta" << QString::fromUtf8(group)
                                  << "ilegível:" << QString::fromUtf8(error.what());
}

} // namespace kd::nfe::xml
