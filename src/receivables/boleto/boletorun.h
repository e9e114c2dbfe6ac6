#pragma once

#include "boleto/tfisboleto.h"
#include "platform/text/money.h"
#include "receivables/boleto/billingaccount.h"
#include "receivables/boleto/configcob.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables::boleto {

// The menu entries of the receivables window's "Boletos" and "Remessa" buttons.
enum class ModoBoleto {
    RemessaSelecionada = 1,
    RemessaListagem = 2,
    BoletoSelecionado = 3,
    BoletoListagem = 4,
};

inline bool geraRemessaDireto(ModoBoleto m)
{
    return m == ModoBoleto::RemessaSelecionada || m == ModoBoleto::RemessaListagem;
}

// What one title of a run is made of: its receivable and that receivable's own customer.
struct TituloReceber
{
    QString codigo;
    QString codVenda;
    QString numeroDocumento;
    QDate vencimento;
    QDate emissao;
    text::Money valor; // in cents from the receivable on: never rounded again on the slip
    QString nossoNumero;
    QString nome;
    QString cpf;
    QString endereco;
    QString numero;
    QString bairro;
    QString cidade;
    QString uf;
    QString cep;
};

// Slips of receivables through the bank-slip model for a billing account of kind "3".
// Three units of work, each whole or nothing:
//  1. numerar: own numbers, the receivables' write-back (NOSSONUMERO, BANCO, CODCEDENTE)
//     and the account's NOSSONUMERO_PROXIMO in one transaction, the account row locked
//     first, so two workstations never hand out one number;
//  2. imprimirPdfs / visualizar: after that commit, one PDF per title holding its slip only;
//  3. gravarRemessa: the bank's file, in the account's REMESSA_LOCAL (the workstation's
//     remittance folder when it is empty), under the next free name and REMESSA_SEQUENCIA + 1 in
//     one transaction; the file is removed when the commit fails, and no earlier file is
//     ever overwritten.
class BoletoModelRun
{
public:
    struct Opcoes
    {
        kd::boleto::TFisBoleto::Relogio relogio;
        ConfigCob pastas;
        // Where the per-title PDFs go (the program folder's "pdf").
        QString pastaPdf;
        // Called inside the numbering transaction after each title's write-back (0-based);
        // what it throws rolls the whole numbering back.
        std::function<void(int)> aposGravarTitulo;
    };

    BoletoModelRun(db::Connection &connection, QString contaCodigo, Opcoes opcoes);

    // Refuses before anything is written: a missing account or one of another kind, and
    // what problemaDoBoleto finds (no beneficiary, an account not registered, a bank
    // without a slip layout).
    const BillingAccount &conta() const { return m_conta; }

    // Receivables by CODIGO, in the order given. With `manterNumerados` (remittance modes) a
    // receivable already numbered on this account keeps its number.
    void numerar(const QStringList &codigos, bool manterNumerados);
    const QList<TituloReceber> &titulos() const { return m_titulos; }

    // Written whole, one per title: pastaPdf/<own number>.pdf. Answers the paths.
    QStringList imprimirPdfs();
    // Every title of the run in the print preview.
    void visualizar(const QString &nomeDocumento);
    // The remittance with the account's sequence number; answers the path written.
    QString gravarRemessa();

    // The components a run builds, for a caller that prints or checks them itself.
    void montar(kd::boleto::TFisBoleto &boleto, const QList<TituloReceber> &titulos) const;

private:
    db::Connection &m_connection;
    QString m_contaCodigo;
    Opcoes m_opcoes;
    BillingAccount m_conta;
    kd::boleto::TFisTipoCobranca m_banco = kd::boleto::TFisTipoCobranca::cobNenhum;
    QList<TituloReceber> m_titulos;
};

// What the clerk is told of a remittance written: the success and the file's full path.
QString remessaGeradaTexto(const QString &caminho);

// "E" + day + the first free four-digit number + ".REM" in `pasta`.
QString proximoArquivoRemessa(const QString &pasta, const QDate &dia);
// `nome` in `pasta` when free, else the same with "_2", "_3" ... before its extension.
QString proximoNomeLivre(const QString &pasta, const QString &nome);
// Bytes to `caminho` through a temporary file in its folder renamed over it.
void gravarInteiro(const QString &caminho, const QByteArray &bytes);

// The whole menu entry with its messages and questions, none inside a transaction.
// Errors reach the caller as kd::Error after what was committed stays committed.
void executarBoletos(db::Connection &connection, const QString &contaCodigo, ModoBoleto modo,
                     const QStringList &codigos, BoletoModelRun::Opcoes opcoes,
                     bool mostrarPreview, const QString &nomeDocumento = {});

} // namespace kd::receivables::boleto
