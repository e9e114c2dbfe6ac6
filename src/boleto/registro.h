#pragma once

#include <QString>

#include <cstdint>

namespace kd::boleto {

// One fixed-width record of a remittance file, built field by field from position 1 on.
// A CR, LF or TAB inside a value becomes a space, so no value can split its record (the
// file's text step makes the whole record upper-case ASCII). Numeric fields hold digits only,
// zero-filled on the left, and a number that does not fit is refused (a cut would
// send another amount or date to the bank); text fields keep their leftmost characters.
// Fields must follow each other without gap, and texto() refuses a record that is not of its
// width: both are faults of a layout table, reported rather than written.
class Registro
{
public:
    // `contexto` names the bank and the record in a refusal; `titulo` is the title's
    // NumeroDocumento (empty for the file's own records).
    Registro(int largura, QString contexto, QString titulo = QString());

    // Numeric, zero-filled on the left; a value with anything but digits, or too long, is
    // refused with "Campo <contexto> <campo> (posições a-b) não comporta <valor> no título
    // <titulo>" (with " (só dígitos)" before the title when it held other characters).
    Registro &n(int de, int ate, const QString &campo, const QString &valor);
    Registro &n(int de, int ate, const QString &campo, std::int64_t valor);
    // Text, left-aligned, spaces on the right, leftmost characters kept.
    Registro &a(int de, int ate, const QString &valor);
    // Text, right-aligned, spaces on the left, leftmost characters kept.
    Registro &ad(int de, int ate, const QString &valor);
    // A value that must fill its field exactly (constants and codes of known width).
    Registro &c(int de, int ate, const QString &valor);
    Registro &brancos(int de, int ate);
    Registro &zeros(int de, int ate);

    QString texto() const;

private:
    void posicao(int de, int ate);
    // Appends a value with its CR, LF and TAB made spaces.
    void anexar(QStringView valor);

    int m_largura;
    QString m_contexto;
    QString m_titulo;
    QString m_texto;
};

} // namespace kd::boleto
