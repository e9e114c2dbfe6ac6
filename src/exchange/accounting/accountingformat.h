#pragma once

#include <QDate>
#include <QString>
#include <QVariant>

// The small field routines of the accounting files: padding, dates rebuilt from their text,
// amounts of the Prosoft and Mastermaq forms.
namespace kd::exchange::accounting {

// The first `width` characters of a longer text, else the text followed by `fill`.
QString PreencheDireita(const QString &text, int width, QChar fill);
// The first `width` characters of a longer text, else `fill` in front of the text.
QString PreencheEsquerda(const QString &text, int width, QChar fill);
// "yyyymmdd"; a date that is not valid counts as the zero date 30/12/1899.
QString FormataDataExporta(const QDate &date);

// The company record: "10" and its fifteen fields (no pass writes it).
QString RegEmpresa(const QString &CNPJ, const QString &InscEstadual, const QString &RazaoSocial,
                   const QString &Municipio, const QString &UF, const QString &Fax,
                   const QDate &DataInicial, const QDate &Datafinal, const QString &Endereco,
                   const QString &Numero, const QString &Complemento, const QString &Bairro,
                   const QString &CEp, const QString &Responsavel, const QString &Fone);

// The text of a stored date, "dd/mm/yyyy"; empty for a column without value.
QString dateText(const QVariant &value);
// " / /" and "30/12/1899" stand for an empty or zero date.
bool missingDate(const QString &text);
// The date rebuilt from the characters of its text; blank for an empty or missing date.
QString ddmmyy(const QString &text);
QString ddmmyyyy(const QString &text);
QString yyyymmdd(const QString &text);

// Text left-aligned, blank-filled and cut to the width, in plain letters.
QString prosoftText(const QString &text, int width);
// Digits zero-filled in front to the width; a longer text keeps its first characters.
QString zeroFilled(const QString &digits, int width);
// `FormataValorProsoft` kept to its width: width-3 integer digits, ".", two decimals, no sign.
QString prosoftAmount(int width, double value);
// A Mastermaq amount: "0.00" of the value padded in front with "0" to `padded` characters
// (longer: the first ones), then digits only: 13 digits for width 14. The caller passes the
// absolute value, so the line keeps its width.
QString mastermaqAmount(double value, int padded = 14);

} // namespace kd::exchange::accounting
