/*
 * Reads and writes the manifestation rows and the NSU position through one database connection.
 * gravarResposta walks through the documents of a distribution answer in order: a summary inserts
 * or refreshes a row, and a cancellation event marks an existing one. It then saves the position
 * reached in the same transaction. The confirmation state, SIT_CONF, starts at '0' on insert and
 * changes afterwards through gravarSituacaoConfirmacao alone.
 */
#include "nfeimport/manifestation/manifestationstore.h"

#include "frame/schema/schemaupdate.h"
#include "nfe/model/codes/eventcodes.h"
#include "nfe/services/distmessages.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/text/money.h"

#include <QDate>

namespace kd::nfeimport::manifestation {
namespace {

// The enumerator's number is what SIT_NF holds, so renumbering TSituacaoDFe would change the
// meaning of rows already stored.
QString situacaoDoResumo(nfe::codes::TSituacaoDFe s)
{
    return QString::number(static_cast<int>(s));
}

QDate dataDe(const nfe::document::DateTime &d)
{
    return d.isNull() ? QDate() : QDate(d.year(), d.month(), d.day());
}

} // namespace

ManifestationStore::ManifestationStore(db::Connection &connection)
    : m_connection(connection)
{
}

QString ManifestationStore::ultimoNSU()
{
    // A missing, NULL or blank value all end up as an empty text here and are answered as "0".
    const QString nsu = db::scalar(m_connection, QStringLiteral("select ULTNSU from C000001"))
                            .toString()
                            .trimmed();
    return nsu.isEmpty() ? QStringLiteral("0") : nsu;
}

QDateTime ManifestationStore::ultimaConsultaVazia()
{
    return db::scalar(m_connection, QStringLiteral("select ULTNSU_DATA from C000001"))
        .toDateTime();
}

int ManifestationStore::gravarResposta(const nfe::services::TRetDistDFeInt &resposta,
                                       const QDateTime &agora)
{
    using nfe::codes::TSchemaDFe;
    // The documents and the new NSU are committed together at the end. An exception on the way
    // skips the commit, so the position cannot move past documents that were not stored.
    db::Transaction work(m_connection);
    int encontradas = 0;
    const QString cancelada = situacaoDoResumo(nfe::codes::TSituacaoDFe::snCancelado);
    for (const auto &item : resposta.docZip) {
        const QString chave = QString::fromStdString(item.resDFe.chDFe).trimmed();
        if (!chave.isEmpty()) {
            // Known keys count as well: two new summaries, one known summary and one cancellation
            // event give 3.
            ++encontradas;
            const QString situacao = situacaoDoResumo(item.resDFe.cSitDFe);
            const QVariant cod = db::scalar(
                m_connection,
                QStringLiteral("select COD from NOTAS_MANIFESTACAO where CHAVE_NOTA = ?"),
                {chave});
            // A valid value means that a row for this key exists. The update leaves SIT_CONF
            // alone, so a manifestation already made survives a repeated summary.
            if (cod.isValid()) {
                // A later summary tells the situation as it is now.
                db::exec(m_connection,
                         QStringLiteral(
                             "update NOTAS_MANIFESTACAO set SIT_NF = ? where CHAVE_NOTA = ?"),
                         {situacao, chave});
                continue;
            }
            // The column's two decimals, halves away from zero.
            const double valorNF = text::Money::fromDecimal4(item.resDFe.vNF).toDouble();
            // The sequence name cannot be a bound parameter and is put into the text; the other
            // values are bound in column order. DATA_ENTRADA receives the issue date at midnight,
            // the issuer's name is cut to 100 characters, and CNPJ and IE to 20.
            db::exec(
                m_connection,
                QStringLiteral(
                    "insert into NOTAS_MANIFESTACAO (COD, CHAVE_NOTA, DATA_ENTRADA, EMITENTE, "
                    "CNPJ_EMI, IE_EMI, VALOR_NF, TIPO_NF, SIT_NF, SIT_CONF) values "
                    "(NEXT VALUE FOR %1, ?, ?, ?, ?, ?, ?, ?, ?, '0')")
                    .arg(schema::manifestationGeneratorName()),
                {chave, QDateTime(dataDe(item.resDFe.dhEmi), QTime(0, 0)),
                 QString::fromStdString(item.resDFe.xNome).left(100),
                 QString::fromStdString(item.resDFe.CNPJCPF).left(20),
                 QString::fromStdString(item.resDFe.IE).left(20), valorNF,
                 item.resDFe.tpNF == nfe::codes::TnfeTipoNFe::tnEntrada ? QStringLiteral("E")
                                                                        : QStringLiteral("S"),
                 situacao});
            continue;
        }
        // A cancellation registered after the summary was stored.
        QString chaveDoEvento;
        // A cancellation can arrive as an event summary or as a full processed event, and the key
        // is read from whichever part the schema says is filled. Other event types leave
        // chaveDoEvento empty and change nothing.
        if (item.schema == TSchemaDFe::schresEvento
            && item.resEvento.tpEvento == nfe::codes::TnfeTpEvento::teCancelamento)
            chaveDoEvento = QString::fromStdString(item.resEvento.chDFe);
        else if (item.schema == TSchemaDFe::schprocEventoNFe
                 && item.procEvento.tpEvento == nfe::codes::TnfeTpEvento::teCancelamento)
            chaveDoEvento = QString::fromStdString(item.procEvento.chDFe);
        // An event for a key with no row updates nothing and raises no error; it does not create a
        // row.
        if (!chaveDoEvento.trimmed().isEmpty())
            db::exec(
                m_connection,
                QStringLiteral("update NOTAS_MANIFESTACAO set SIT_NF = ? where CHAVE_NOTA = ?"),
                {cancelada, chaveDoEvento.trimmed()});
    }
    // Just a 137 moves ULTNSU_DATA; other answers keep the earlier moment. Neither update has a
    // where clause, as C000001 is read the same way, as a single row.
    if (resposta.cStat == 137)
        db::exec(m_connection, QStringLiteral("update C000001 set ULTNSU = ?, ULTNSU_DATA = ?"),
                 {QString::fromStdString(resposta.ultNSU), agora});
    else
        db::exec(m_connection, QStringLiteral("update C000001 set ULTNSU = ?"),
                 {QString::fromStdString(resposta.ultNSU)});
    work.commit();
    return encontradas;
}

void ManifestationStore::gravarSituacaoConfirmacao(const QString &chave, const QString &sitConf)
{
    db::Transaction work(m_connection);
    db::exec(m_connection,
             QStringLiteral("update NOTAS_MANIFESTACAO set SIT_CONF = ? where CHAVE_NOTA = ?"),
             {sitConf, chave});
    work.commit();
}

// Gives an empty text when the key has no row, which differs from the '0' of a row not yet
// manifested.
QString ManifestationStore::situacaoConfirmacao(const QString &chave)
{
    return db::scalar(
               m_connection,
               QStringLiteral("select SIT_CONF from NOTAS_MANIFESTACAO where CHAVE_NOTA = ?"),
               {chave})
        .toString()
        .trimmed();
}

} // namespace kd::nfeimport::manifestation
