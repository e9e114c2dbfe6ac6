#pragma once

#include <QChar>
#include <QString>

// Text helpers of the fixed-width printouts, exports, registers and look-ups. Their
// results go into files and printouts with fixed columns, so they are exact to the
// character.
namespace kd::text {

// Accented letters to the Windows-1252 characters whose bytes are the code page 437 codes
// of a dot-matrix printer ("Ç" becomes "€", byte 80), or to plain letters.
QString tiraacento(const QString &Str);

// Pads or cuts `Texto` (after tiraacento) to `qtde_caracteres`: "E" fills on the left,
// "D" on the right, "C" on both sides (an odd width is first lowered by one); the result
// keeps the first characters. Any other `tipo` gives the converted text unchanged.
QString texto_justifica(const QString &Texto, int qtde_caracteres, const QString &tipo,
                        QChar caracter);

// "àâêôûãõáéíóúçü" and their capitals to plain letters; other characters unchanged.
QString RemoveAcentos(const QString &Str);

QString somenteNumero(const QString &sNum); // digits 0 to 9 only
QString tira_ponto(const QString &Texto);   // without "." and ","
QString tira_aspa(const QString &Texto);    // without apostrophes
QString Space(int Len);
QString tbReplChar(QChar Ch, int Len);

// The amount rounded to two decimals, digits only, left-filled with "0" to fQtde - 1
// digits and a "." before the last two: (10, 123.456) gives "0000123.46".
QString FormataValorProsoft(int fQtde, double fValor);

// The number in `Str` with the Brazilian decimal comma ("1,5"), or 0 when it is none.
double isFloat(const QString &Str);

// "99999-999" from the digits of `cep`; empty when it holds no digit.
QString FormataCEP(const QString &cep);

// True for the empty text and for a state abbreviation (also FN and EX), in any case.
bool ChecaEstado(const QString &Dado);

// EAN-13 check digit of the first 12 digits; empty when those are not 12 digits.
QString CalculaDigEAN13(const QString &Cod);

} // namespace kd::text
