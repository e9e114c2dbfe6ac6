/*
 * Sends a correction event for an invoice and keeps the registered ones in NFE_CCE. send() looks
 * the invoice up by CODIGO, but the letters are filed under its NUMERO, which is what
 * nextSequence() and latestXml() expect. The reply is read back from fisNFe after the call. Only a
 * registered letter adds a row, so a refused one leaves its sequence number to be used again.
 */
#include "invoicing/list/correctionletter.h"

#include "nfe/model/events/teventonfe.h"
#include "nfe/services/tfisnfe.h"
#include "nfe/services/workerrunner.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

namespace kd::invoicing {

const QString CorrectionLetter::kCounter = QStringLiteral("777777");

namespace {

QString digitsOf(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("[^0-9]")));
}

// The clock fields are taken as local time; a null value gives an invalid QDateTime.
QDateTime fromNFeDateTime(const nfe::document::DateTime &d)
{
    if (d.isNull())
        return {};
    return QDateTime(QDate(d.year(), d.month(), d.day()), QTime(d.hour(), d.minute(), d.second()));
}

} // namespace

CorrectionLetter::CorrectionLetter(db::Connection &connection, CodeSource codes)
    : m_connection(connection)
    , m_codes(std::move(codes))
{
}

// No rows give 1, and rows 1 and 2 give 3. Nothing is reserved: the number is taken once send()
// inserts its row.
int CorrectionLetter::nextSequence(const QString &numero) const
{
    return db::scalar(m_connection,
                      QStringLiteral("select coalesce(max(NUMCCE), 0) from NFE_CCE where "
                                     "CODNOTA = ?"),
                      {numero})
               .toInt()
           + 1;
}

QString CorrectionLetter::latestXml(const QString &numero) const
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select XMLCCE from NFE_CCE where CODNOTA = ? order by "
                                          "NUMCCE"),
                           {numero});
    // Rows come in ascending order, so the last one read has the highest NUMCCE.
    QString last;
    while (q.next())
        last = q.value(0).toString();
    return last;
}

CorrectionResult CorrectionLetter::send(nfe::services::TFisNFe &fisNFe, const QString &codigo,
                                        const QString &branch, const QString &text)
{
    QSqlQuery q = db::exec(m_connection,
                           QStringLiteral("select NUMERO, NFE_XML from c000061 where CODIGO = ?"),
                           {codigo});
    // Early returns leave recorded false; cStat stays 0 unless a reply was read.
    CorrectionResult result;
    if (!q.next())
        return result;
    const QString numero = q.value(0).toString().trimmed();
    const QString file = q.value(1).toString().trimmed();
    // Releases the select so that it does not stay active during the call.
    q = QSqlQuery();
    const QString cnpj = digitsOf(
        db::scalar(m_connection, QStringLiteral("select CNPJ from c000004 where CODIGO = ?"),
                   {branch})
            .toString());
    // The file name must contain no digits besides the access key's; folder digits are left out by
    // fileName().
    const QString key = digitsOf(QFileInfo(file).fileName()).trimmed();
    result.sequence = nextSequence(numero);
    const QDateTime now = QDateTime::currentDateTime();
    // March 5 of year 24 at 14:07 gives 2403051407, too large for a signed 32-bit integer.
    const std::int64_t lot = now.toString(QStringLiteral("yyMMddhhmm")).toLongLong();

    nfe::services::WorkerRunner(fisNFe).run([&] {
        fisNFe.NotasFiscais().Clear();
        fisNFe.NotasFiscais().LoadFromFile(file);
        auto &events = fisNFe.EventoNFe();
        // Leaves the new event as the only one, so events[0] below is its reply.
        events.Evento.Clear();
        events.idLote = lot;
        nfe::events::TInfEvento &event = events.Evento.New().InfEvento;
        event.chNFe = key.toStdString();
        // An access key opens with the issuing state's two-digit code.
        event.setcOrgao(key.left(2).toInt());
        event.CNPJ = cnpj.toStdString();
        event.dhEvento = nfe::document::DateTime::fromDateTime(
            now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
            now.time().minute(), now.time().second());
        event.tpEvento = nfe::codes::TnfeTpEvento::teCCe;
        event.nSeqEvento = result.sequence;
        event.detEvento.xCorrecao = text.toStdString();
        return fisNFe.EnviarEvento(lot);
    });
    const auto &events = fisNFe.EventoNFe().Evento;
    if (events.Count() == 0)
        return result;
    const nfe::events::TRetInfEvento &reply = events[0].RetInfEvento;
    result.cStat = reply.cStat;
    result.xMotivo = QString::fromStdString(reply.xMotivo);
    if (reply.cStat != 135 && reply.cStat != 136)
        return result;
    db::Transaction work(m_connection);
    // RECIBO is a literal, so the list binds twelve values for thirteen columns. m_codes is called
    // only here, so a refused letter uses up no code.
    db::exec(
        m_connection,
        QStringLiteral("insert into NFE_CCE (CODIGO, IDEMITENTE, CODNOTA, NUMCCE, CHAVE, DATA, "
                       "DESCRICAO, PROTOCOLO, RECIBO, XMLCCE, IDSTATUS, STATUS, AMBIENTE) "
                       "values (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, ?, ?)"),
        {m_codes(kCounter), branch, numero, result.sequence, key,
         fromNFeDateTime(reply.dhRegEvento), text, QString::fromStdString(reply.nProt),
         QString::fromStdString(reply.XML), reply.cStat, result.xMotivo.left(250),
         reply.tpAmb == nfe::codes::TnfeTipoAmbiente::taProducao ? QStringLiteral("1")
                                                                 : QStringLiteral("2")});
    work.commit();
    // Set only after commit() has returned.
    result.recorded = true;
    return result;
}

} // namespace kd::invoicing
