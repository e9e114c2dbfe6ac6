/*
 * Numbers receivables as bank slips on one account, prints them and, if wanted, writes their
 * remittance file; a second entry numbers and prints a single document supplied by the caller. The
 * database work runs inside retryOnLostRace, whose body may run more than once, so each body
 * rebuilds or removes what an earlier try left behind. ContaCorrente carries the documents from
 * the numbering to the printer and the remittance, and therefore lives outside those bodies. The
 * account row is locked before its next number is read, and printing waits until the numbering
 * body has ended.
 */
#include "receivables/boleto/normalrun.h"

#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/db/retry.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/instalments.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>

namespace kd::receivables::boleto {

namespace {

// Steps 2 to 6 of a run: the account's settings and the texts of its documents.
void configurarConta(ContaCorrente &cc, const BillingAccount &conta,
                     const NormalRunOptions &options)
{
    cc.CodigoAgencia = conta.agencia;
    // agenciaDigConta wins when it is filled; agenciaDig is only the fallback.
    cc.AgenciaDigito = conta.agenciaDigConta.isEmpty() ? conta.agenciaDig : conta.agenciaDigConta;
    cc.NumeroContaCorrente = conta.codconta;
    cc.ContaDigito = conta.contaDig;
    cc.CodigoCedente = conta.codigoCedente;
    cc.NomeCedente = conta.descricao;
    cc.CNPJCedente = conta.cnpj;
    cc.FimNossoNumero = conta.nossoNumeroFim;
    cc.ProximoNossoNumero = conta.nossoNumeroProximo;
    // This becomes the carteira of each title; without a variation it stays empty, as in a newly
    // built ContaCorrente.
    if (!conta.variacaoModalidade.isEmpty())
        cc.OutroDadoConfiguracao1 = conta.variacaoModalidade;
    cc.PadroesBoleto.PadroesBoletoImpresso.CaminhoImagensCodigoBarras
        = options.programFolder + QStringLiteral("/cob/CobreBemX/Imagens");
    cc.ArquivoImpressao = options.arquivoImpressao;
    cc.ModeloImpressao = options.modeloImpressao;
}

// Writes the column back to itself: no value changes, but the row stays held for the transaction,
// so another run on the same account can't take the same next number meanwhile. It belongs inside
// a unit of work and before loadBillingAccount, since a number read earlier could be used up by
// the time the lock is granted. An unknown code updates no row and is caught by the load that
// follows.
void lockAccount(db::Connection &connection, const QString &codigo)
{
    db::exec(connection,
             QStringLiteral("UPDATE C000064 SET NOSSONUMERO_PROXIMO = NOSSONUMERO_PROXIMO WHERE "
                            "CODIGO = ?"),
             {codigo});
}

} // namespace

QString textoDemonstrativo(const QStringList &linhas)
{
    // A break follows each line, the last included, and a blank line still gets its own, so empty
    // entries keep their row in the statement.
    QString texto = QStringLiteral("<font face=\"Courier New\" size = \"\">");
    for (const QString &linha : linhas)
        texto += linha + QStringLiteral("<br> ");
    return texto + QStringLiteral("</font>");
}

NormalRunResult boletosNormais(db::Connection &connection, const QString &contaCodigo,
                               const QStringList &codigos, const NormalRunOptions &options)
{
    const QString *i = options.instrucoes;
    // Without a statement from the caller, three empty entries pad the instructions to six lines.
    const QString demonstrativo = textoDemonstrativo(
        options.demonstrativo.isEmpty() ? QStringList{i[0], i[1], i[2], {}, {}, {}}
                                        : options.demonstrativo);
    // ContaCorrente splits this text at its breaks and drops blank pieces, so neither the leading
    // break nor an empty instruction reaches the slip: A, B and an empty third give just A and B.
    const QString caixa = QStringLiteral("<br>") + i[0] + QStringLiteral("<br>") + i[1]
                          + QStringLiteral("<br>") + i[2];

    // cc and conta are declared outside the retried body because printing and the remittance use
    // them later. Each try assigns both anew, so documents and numbers of a lost try don't survive
    // into the next.
    std::unique_ptr<ContaCorrente> cc;
    BillingAccount conta;
    NormalRunResult result;
    db::retryOnLostRace(connection, [&] {
        // Joins the retry's unit of work, which commits.
        db::Transaction unitOfWork(connection);
        lockAccount(connection, contaCodigo);
        const auto lida = loadBillingAccount(connection, contaCodigo);
        if (!lida)
            throw kd::Error(QStringLiteral("Cedente/Conta não localizado!"));
        conta = *lida;
        cc = std::make_unique<ContaCorrente>(conta.codigoBanco, options.relogio);
        configurarConta(*cc, conta, options);
        const QString tipo
            = db::scalar(connection,
                         db::Dialect(connection)
                             .firstRows(QStringLiteral("SELECT BOLETO_FORMAPGTO FROM C000001"), 1))
                  .toString()
                  .trimmed();
        struct Linha
        {
            QString codigo;
            QDate vencimento;
            QSqlRecord registro;
        };
        // All receivables are read before the first is numbered, so a missing code throws before
        // any write-back, and the numbers can follow the sorted order instead of the selection's.
        QList<Linha> linhas;
        for (const QString &codigo : codigos) {
            // The left join keeps a receivable whose customer row is missing; its payer fields
            // then come out as empty text. The columns are used by position below, 0 to 10, so a
            // change to this list must be carried through there.
            QSqlQuery q = db::exec(
                connection,
                QStringLiteral("SELECT r.CODIGO, r.DATA_EMISSAO, r.DATA_VENCIMENTO, "
                               "r.VALOR_ATUAL, c.NOME, c.CPF, c.ENDERECO, c.BAIRRO, c.CIDADE, "
                               "c.UF, c.CEP FROM C000049 r LEFT JOIN C000007 c ON c.CODIGO = "
                               "r.CODCLIENTE WHERE r.CODIGO = ?"),
                {codigo});
            if (!q.next())
                throw kd::Error(QStringLiteral("Conta a receber não encontrada: ") + codigo);
            linhas.append({q.value(0).toString().trimmed(), q.value(2).toDate(), q.record()});
        }
        // The numbers follow this order. Stability keeps receivables due on the same day in the
        // order they were selected, and an empty due date sorts before real ones.
        std::stable_sort(linhas.begin(), linhas.end(), [](const Linha &x, const Linha &y) {
            return x.vencimento < y.vencimento;
        });
        for (const Linha &l : linhas) {
            auto s = [&l](int k) { return l.registro.value(k).toString().trimmed(); };
            ContaCorrente::Documento &d = cc->AdicionarDocumento();
            d.NumeroDocumento = l.codigo;
            d.NomeSacado = s(4);
            d.CPFSacado = s(5);
            d.EnderecoSacado = s(6);
            d.BairroSacado = s(7);
            d.CidadeSacado = s(8);
            d.EstadoSacado = s(9);
            d.CepSacado = kd::boleto::somenteDigitos(s(10));
            d.DataDocumento = l.registro.value(1).toDate().toString(QStringLiteral("dd/MM/yyyy"));
            d.DataVencimento = l.vencimento.toString(QStringLiteral("dd/MM/yyyy"));
            d.ValorDocumento = text::Money::fromDouble(l.registro.value(3).toDouble());
            d.PadroesBoleto.Demonstrativo = demonstrativo;
            d.PadroesBoleto.InstrucoesCaixa = caixa;
            // Called once per document: the component remembers how many it has numbered, so each
            // call numbers just the one added above and its NossoNumero is ready for the
            // write-back. If the account's range runs out midway, the exception leaves before the
            // commit below.
            cc->CalcularDadosBoletos();
            InstalmentRepository(connection)
                .numberBankSlip(unitOfWork, l.codigo, d.NossoNumero, conta.codigo, tipo);
        }
        // The next free number is the starting one plus the documents numbered: "0120" with three
        // slips gives 123, stored as "0123". Padding only lengthens, so 12345 would keep its five
        // digits. conta still holds the value read under the lock.
        const qint64 contador = conta.nossoNumeroProximo.trimmed().toLongLong()
                                + cc->DocumentosCobranca().size();
        db::exec(connection,
                 QStringLiteral("UPDATE C000064 SET NOSSONUMERO_PROXIMO = ? WHERE CODIGO = ?"),
                 {QString::number(contador).rightJustified(4, u'0'), contaCodigo});
        unitOfWork.commit();
    });
    // Collected once retryOnLostRace has returned, so numbers from a try that was rolled back are
    // not reported.
    for (const auto &d : cc->DocumentosCobranca())
        result.nossosNumeros << d.NossoNumero;

    // Printing stays out of the retried body: another try would print again, and the account row
    // would stay locked while a preview is open. An error here therefore leaves the receivables
    // with the numbers already saved.
    cc->ImprimeBoletos();

    // The question is put only when remessaUtiliza is 1. Returning here gives the numbers with
    // remessa and sequencia empty.
    if (conta.remessaUtiliza != 1
        || dialogs::question(QStringLiteral("Aviso"), QStringLiteral("Deseja gerar remessa?"))
               != dialogs::Button::Yes)
        return result;

    // The clock is read once for both parts of the name, so date and time can't fall on either
    // side of midnight. Two runs in the same minute ask for the same name, and GravaArquivoRemessa
    // then takes the next free one.
    const QDateTime agora = options.relogio ? options.relogio() : QDateTime::currentDateTime();
    cc->ArquivoRemessa.Layout = conta.remessaLayout;
    cc->ArquivoRemessa.Arquivo = QStringLiteral("R_") + agora.toString(QStringLiteral("ddMMyyyy"))
                                 + u'_' + agora.toString(QStringLiteral("HHmm"))
                                 + QStringLiteral(".txt");
    cc->ArquivoRemessa.Diretorio = conta.remessaLocal;
    QString caminho;
    try {
        db::retryOnLostRace(connection, [&] {
            // A rollback undoes the sequence but not a file, so a new try first deletes what the
            // last one wrote.
            if (!caminho.isEmpty())
                QFile::remove(caminho);
            caminho.clear();
            // Adding 1 before reading takes the row lock, so two runs can't be given the same
            // value. The file gets the value from before the addition: a stored 7 becomes 8 and
            // gives "00007", and an empty column becomes 1 and gives "00000".
            db::exec(connection,
                     QStringLiteral("UPDATE C000064 SET REMESSA_SEQUENCIA = "
                                    "COALESCE(REMESSA_SEQUENCIA, 0) + 1 WHERE CODIGO = ?"),
                     {contaCodigo});
            const int sequencia
                = db::scalar(
                      connection,
                      QStringLiteral("SELECT REMESSA_SEQUENCIA FROM C000064 WHERE CODIGO = ?"),
                      {contaCodigo})
                      .toInt()
                  - 1;
            cc->ArquivoRemessa.Sequencia = QString::number(sequencia).rightJustified(5, u'0');
            // caminho is set only once the file is written; if writing throws, it stays empty and
            // the handler below has nothing to delete.
            caminho = cc->GravaArquivoRemessa();
        });
    } catch (...) {
        // A path here means the file was written but its unit of work then failed, so the file
        // carries a sequence number that was not stored.
        if (!caminho.isEmpty())
            QFile::remove(caminho);
        throw;
    }
    result.remessa = caminho;
    result.sequencia = cc->ArquivoRemessa.Sequencia;
    return result;
}

QString boletoAvulsoNormal(db::Connection &connection, const QString &contaCodigo,
                           const ContaCorrente::Documento &documento,
                           const NormalRunOptions &options)
{
    std::unique_ptr<ContaCorrente> cc;
    db::retryOnLostRace(connection, [&] {
        // Joins the retry's unit of work, which commits.
        db::Transaction unitOfWork(connection);
        lockAccount(connection, contaCodigo);
        const auto conta = loadBillingAccount(connection, contaCodigo);
        if (!conta)
            throw kd::Error(QStringLiteral("Cedente/Conta não localizado!"));
        cc = std::make_unique<ContaCorrente>(conta->codigoBanco, options.relogio);
        configurarConta(*cc, *conta, options);
        // The copy brings along whatever NossoNumero the caller left in it; the next call replaces
        // it, because a new ContaCorrente counts no document as numbered yet.
        cc->AdicionarDocumento() = documento;
        cc->CalcularDadosBoletos();
        db::exec(connection,
                 QStringLiteral("UPDATE C000064 SET NOSSONUMERO_PROXIMO = ? WHERE CODIGO = ?"),
                 {QString::number(conta->nossoNumeroProximo.trimmed().toLongLong() + 1)
                      .rightJustified(4, u'0'),
                  contaCodigo});
    });
    cc->ImprimeBoletos();
    return cc->DocumentosCobranca().first().NossoNumero;
}

} // namespace kd::receivables::boleto
