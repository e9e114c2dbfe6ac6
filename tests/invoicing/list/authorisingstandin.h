#pragma once

// The tax-authority stand-in authorising the lot the invoice list sends: the lot is held
// until the receipt's reply is written from the note the lot carries (its key and
// DigestValue), then let go.

#include "nfereplies.h"
#include "taxauthoritystandin.h"

#include <QRegularExpression>

#include <thread>

namespace kd::invoicing::test {

// Answers the next lot with cStat 100 for its note; `key` gets the note's access key.
inline std::thread authoriseWhatIsSent(kd::nfe::test::TaxAuthorityStandin &standin,
                                       QByteArray &key)
{
    using Reply = kd::nfe::test::StandinReply;
    standin.answer(kLote, Reply::heldUntilReleased(200, issueRetEnvi103()));
    return std::thread([&standin, &key] {
        if (const auto request = standin.waitForRequest(kLote, 60000)) {
            const QString body = QString::fromUtf8(request->body);
            const auto id = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(body);
            const auto digest = QRegularExpression(
                                    QStringLiteral("<DigestValue>([^<]+)</DigestValue>"))
                                    .match(body);
            key = id.captured(1).toLatin1();
            standin.answer(kRecibo,
                           Reply::with(200, issueRetReci(key, 100, "Autorizado o uso da NF-e",
                                                         digest.captured(1).toLatin1())));
        }
        standin.release();
    });
}

} // namespace kd::invoicing::test
