#pragma once

#include "boleto/tfisboleto.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <gtest/gtest.h>

// The one beneficiary and payer set of the slip tests, a fixed clock, the positional diff of
// remittance files against their goldens, and the artifacts every slip test leaves.
namespace kd::boleto::testing {

inline QDateTime agoraFixo()
{
    return QDateTime(QDate(2022, 5, 10), QTime(14, 30, 15));
}

// The fixture beneficiary (as the receivables fill it: pOutras), for the selected bank.
void preencherCedente(TFisBoleto &boleto);
// Bradesco selected, then the fixture beneficiary.
void prepararBradesco(TFisBoleto &boleto);
// Title 1: a person, 150,00 due 19/05/2022, fine 2 %, interest 0,05 a day, an address with
// a line break. Title 2: a company, 2,675 due 20/06/2022, protest in 5 days, a discount.
TFisTitulo &tituloPessoa(TFisBoleto &boleto);
TFisTitulo &tituloEmpresa(TFisBoleto &boleto);

QString golden(const QString &nome);
QByteArray lerArquivo(const QString &caminho);

// "" when the files are equal; otherwise each differing field by line, record kind, name,
// positions, expected and actual text. `campos` is the field table (campos-400.tsv or
// campos-240.tsv).
std::string diferencasPosicionais(const QByteArray &esperado, const QByteArray &obtido,
                                  const QString &campos);

// "" when a remittance is one a bank takes; otherwise each fault on a line: widths and CR LF,
// upper-case printable ASCII, digits in the numeric fields of the bank's golden table
// (numericos.tsv), CNAB 400 sequence and totals, CNAB 240 segments P and Q paired, the
// batch's sequence and the trailers' counts and sums.
std::string faltasDaRemessa(const QByteArray &bytes);

// build/test-artifacts/<test name>/, made on first use.
QString pastaArtefatos();
// Copies a remittance file there under its own name.
void guardarRemessa(const QString &caminho);
// A line of boletos.tsv: bank, own number, due date, amount, barcode, digitable line.
void registrarBoleto(const TFisTitulo &titulo, const QString &codigoBarras, const QString &linha);

} // namespace kd::boleto::testing
