#pragma once

#include "platform/error/error.h"
#include "platform/textprint/textdocument.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// The label types of the print run as bytes: the PPLA command files (one label per product,
// three across, two across), the ESC/P continuous form, and the per-label rows they walk.
// Pure functions of their rows, so the bytes are the same whatever writes them.
namespace kd::devices {

// A refusal of the run before anything is written; its text is shown as it stands.
class LabelRunError : public kd::Error
{
public:
    using kd::Error::Error;
};

// One row of the queue (cl00005) with the product's look-up fields.
struct LabelQueueRow
{
    QString codproduto;
    int qtde = 1;
    QString produto;
    double valor = 0;
    QString codbarra, tamanho, texto, grade, validade;
    double precovenda[5] = {0, 0, 0, 0, 0};
    QString unidade; // display only
    // Looked up from the product.
    QString localizacao, fornecedor, marca, complemento, autoAplicacao;
    QDate ultimaCompra;
};

// One label (CL00007).
struct LabelWorkRow
{
    QString codigo, codbarra, produto, unidade, localizacao, complemento, aplicacao, fornecedor,
        marca, referencia, composicao1, composicao2, restrito;
    double estoque = 0;
    double preco = 0;
    bool temPreco = false;
    QDateTime ultimaCompra, validade;
};

// What the layouts print besides the rows.
struct LabelTexts
{
    QString fantasia;    // emitente_fantasia
    QString homepage;    // c999999.HOMEPAGE
    double desconto = 0; // type 7's percentage
    int etiqueta07 = 0, etiqueta07_1 = 0, etiqueta07_2 = 0;
};

namespace labels {

// Label types by the position of the type list.
int typeOfIndex(int index); // 0 when the position is none
// The types that rebuild the work table.
bool rebuildsWorkTable(int type);

// "R$ 1.234,50", the separators fixed whatever the workstation's locale.
QString priceText(double value);
QString priceNumber(double value); // "1.234,50"
// The code left-filled with "0" to six characters (longer ones unchanged).
QString code6(const QString &code);
// yyyymmdd of a date; empty for none.
QString dateCode(const QDateTime &date);
// A record literal with its column field (characters 12 to 15) moved by `offset`.
QByteArray shifted(const QByteArray &record, int offset);

// The work table rebuilt from the queue for a type: one row per label, the copies of a
// product together; a row of QTDE 0 or less gives none. Texts are cut to the table's sizes.
QList<LabelWorkRow> workRows(int type, const QList<LabelQueueRow> &queue, const QDateTime &now);

// The ten opening commands with the type's KW line.
void openingCommands(textprint::TextDocument &doc, int type);

// Types 1 and 10: the whole job for every queue row.
textprint::TextDocument oneAcross(int type, const QList<LabelQueueRow> &queue,
                                  const LabelTexts &texts);
// Types 2, 5, 8, 9, 11, 17 and 19.
textprint::TextDocument threeAcross(int type, const QList<LabelWorkRow> &rows,
                                    const LabelTexts &texts);
// Types 6, 7 and 12. Throws LabelRunError as checkRows does.
textprint::TextDocument twoAcross(int type, const QList<LabelWorkRow> &rows,
                                  const LabelTexts &texts);
// Type 4, five across. Throws LabelRunError for a price that does not fit its column.
textprint::TextDocument continuousForm(const QList<LabelWorkRow> &rows, const QString &fantasia);

// Every row of a type checked before a command file or port is opened: the instalment
// counts of types 6 and 7, type 7's cash price, type 4's price widths.
void checkRows(int type, const QList<LabelWorkRow> &rows, const LabelTexts &texts);

} // namespace labels
} // namespace kd::devices
