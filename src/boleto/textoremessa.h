#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text step of a remittance file and the joining of its folder and name.
namespace kd::boleto {

// The entries of a run as file bytes: every entry split at its line breaks, each line
// followed by CR LF, no byte-order mark. The text is upper-case ASCII: accented letters
// become plain capitals and anything else outside printable ASCII a space. A line that is
// not `largura` long is refused (kd::Error): a bank writer that broke its record would
// otherwise shift every field after it.
QByteArray bytesRemessa(const QStringList &entradas, int largura);

// Accented letters to plain ones; every other character outside printable ASCII a space.
QString semAcentosAscii(const QString &texto);

// The folder without trailing separators (the root stays "/").
QString pastaRemessa(const QString &pasta);
// A caller's file name without its leading "\" or "/".
QString nomeSemSeparadorInicial(const QString &nome);

} // namespace kd::boleto
