#pragma once

#include "receivables/boleto/contacorrente.h"

#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::receivables::boleto {

struct NormalRunOptions
{
    kd::boleto::TFisBoleto::Relogio relogio;
    QString programFolder;
    // The slips' PDF (empty: the print preview) and template.
    QString arquivoImpressao;
    QString modeloImpressao;
    QString instrucoes[3];
    // The six lines of the documents' statement; empty: the three instructions and three
    // blank lines (the selected receivables' run).
    QStringList demonstrativo;
};

// The statement text the component takes: the lines in its font, each ended by a break.
QString textoDemonstrativo(const QStringList &linhas);

struct NormalRunResult
{
    QStringList nossosNumeros;
    // The remittance file written; empty when none was asked for.
    QString remessa;
    // The Sequencia the component was given.
    QString sequencia;
};

// The slips of the selected receivables on a billing account of kind "1" (the cedente
// choice's "Gravar"): in due-date order; own numbers, the receivables' write-back
// (NOSSONUMERO, CODCEDENTE, TIPO := c000001.BOLETO_FORMAPGTO) and NOSSONUMERO_PROXIMO
// (left-filled with "0" to 4) in one unit of work, the account row locked first; printing
// after it; when the account uses remittances, "Deseja gerar remessa?" and, on Yes, the file
// "R_ddmmyyyy_hhnn.txt" (next free name) with REMESSA_SEQUENCIA + 1 in a second one.
NormalRunResult boletosNormais(db::Connection &connection, const QString &contaCodigo,
                               const QStringList &codigos, const NormalRunOptions &options);

// The one slip of the stand-alone form on a kind-1 account: numbered with the account's next
// own number (advanced in one unit of work, the row locked first), then printed. Answers
// its own number.
QString boletoAvulsoNormal(db::Connection &connection, const QString &contaCodigo,
                           const ContaCorrente::Documento &documento,
                           const NormalRunOptions &options);

} // namespace kd::receivables::boleto
