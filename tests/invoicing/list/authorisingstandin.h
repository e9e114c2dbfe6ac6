#pragma once

// The tax-authority stand-in authorising the lot the invoice list sends: the lot is held
// until the receipt's reply is written from the note the lot carries (its key and
// DigestValue), then let go.

#include "nfereplies.h"
#include "taxauthoritystandin.h"

#include <QRegularExpression>

#include <thread>

namespace kd::invoicing::test {

// The receipt's answer from then on: the lot's note (its key and DigestValue) authorised;
// `key` gets its access key.
inline void answerAuthorised(kd::nfe::test::TaxAuthorityStandin &standin, const QByteArray &lot,
                             QByteArray &key)
{
    const QString body = QString::fromUtf8(lot);
    const auto id = QRegularExpression(QStringLiteral("Id=\"NFe(\\d{44})\"")).match(body);
    const auto digest
        = QRegularExpression(QStringLiteral("<DigestValue>([^<]+)</DigestValue>")).match(body);
    key = id.captured(1).toLatin1();
    standin.answer(kRecibo, kd::nfe::test::StandinReply::with(
                                200, issueRetReci(key, 100, "Autorizado o uso da NF-e",
                                                  digest.captured(1).toLatin1())));
}

// Answers the next lot with cStat 100 for its note; `key` gets the note's access key.
inline std::thread authoriseWhatIsSent(kd::nfe::test::TaxAuthorityStandin &standin,
                                       QByteArray &key)
{
    using Reply = kd::nfe::test::StandinReply;
    standin.answer(kLote, Reply::heldUntilReleased(200, issueRetEnvi103()));
    return std::thread([&standin, &key] {
        if (const auto request = standin.waitForRequest(kLote, 60000))
            answerAuthorised(standin, request->body, key);
        standin.release();
    });
}

// The next lot after those already sent, for a stand-in whose held answers the first
// authorisation let go: the receipt answers "Lote em processamento" until the lot came, then
// carries the lot's note authorised. The component must wait between its receipt queries.
inline std::thread authoriseNextSent(kd::nfe::test::TaxAuthorityStandin &standin, QByteArray &key)
{
    using Reply = kd::nfe::test::StandinReply;
    const auto lots = [&standin] {
        QList<kd::nfe::test::RecordedRequest> sent;
        for (const auto &request : standin.requests())
            if (request.path == kLote)
                sent << request;
        return sent;
    };
    const qsizetype before = lots().size();
    standin.answer(kLote, Reply::with(200, issueRetEnvi103()));
    standin.answer(kRecibo, Reply::with(200, issueRetReci105()));
    return std::thread([&standin, &key, lots, before] {
        for (int waited = 0; waited < 60000; waited += 5) {
            const auto sent = lots();
            if (sent.size() > before) {
                answerAuthorised(standin, sent.last().body, key);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
}

} // namespace kd::invoicing::test
