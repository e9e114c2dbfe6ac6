#pragma once

// The pre-sale's text printouts for dot-matrix printers on continuous forms: the razão
// layout (16 item rows a page) and the carta layout (40 rows, a form feed at the end), as
// one pure function of a small context that the quote printouts fill the same way.

#include "platform/textprint/textdocument.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace kd::textprint {
class PrintJob;
} // namespace kd::textprint

namespace kd::presale {

// ESC/P sequences of these layouts (beside textprint::escp's).
namespace printoutcodes {
// 12 cpi, condensed, double-strike, double width for the rest of the line.
inline constexpr QByteArrayView kHeadMode("\x1B\x4D\x0F\x1B\x47\x0E");
// 12 cpi, condensed off, double-strike off, double width off.
inline constexpr QByteArrayView kNormalMode("\x1B\x4D\x12\x1B\x48\x14");
// As the normal mode, double-strike on.
inline constexpr QByteArrayView kBoldMode("\x1B\x4D\x12\x1B\x47\x14");
} // namespace printoutcodes

// The customer block both layouts print.
struct PrintoutCustomer
{
    QString codigo, nome, endereco, bairro, cidade, uf, cep, telefones, cpf, rg;
};

struct PrintoutItem
{
    QString codproduto, produto, unidade;
    double qtde = 0, unitario = 0, total = 0;
};

struct TextPrintout
{
    enum class Ending {
        ThreeLines, // razão: three empty lines after the signature
        FormFeed,   // carta: a form feed after the signature
    };
    // Header.
    QString fantasia, telefone, codigo, data, hora, vendedor;
    PrintoutCustomer customer;
    QList<PrintoutItem> items;
    double subtotal = 0, desconto = 0, acrescimo = 0, total = 0;
    int rowsPerPage = 16;
    Ending ending = Ending::ThreeLines;
    QString mascaraValor = QStringLiteral("###,###,##0.00");
    QString mascaraQtde = QStringLiteral("###,###,##0.000");
    // The printer's code page (text::printerCodePage).
    int codePage = 437;

    static TextPrintout razao() { return {}; }
    static TextPrintout carta()
    {
        TextPrintout p;
        p.rowsPerPage = 40;
        p.ending = Ending::FormFeed;
        return p;
    }
};

// One copy.
textprint::TextDocument textPrintout(const TextPrintout &printout);

// The walk-in customer's block.
PrintoutCustomer walkInCustomer();
inline const QString kWalkIn = QStringLiteral("S/CLIE");

// `copies` copies on one open device; 0 opens and empties it. Throws textprint::PrintError.
void printCopies(textprint::PrintJob &job, const textprint::TextDocument &copy, int copies);

} // namespace kd::presale
