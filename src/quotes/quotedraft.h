#pragma once

// A quote while it is being edited: header, items, instalments and photo rows held in memory,
// so nothing stays open on the database while the user types or a modal window shows. The
// money rules are plain functions of the draft; the store (quotestore.h) reads and writes it.
//
// Amounts are kept in cents (Arredondar's rule); the quote total is always
// SUBTOTAL + ACRESCIMO - DESCONTO.

#include "platform/dialogs/dialogtypes.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kd::receivables {
struct Condition;
} // namespace kd::receivables

namespace kd::quotes {

struct QuoteItem
{
    QString item; // "001"
    QString codproduto, codbarra, produto, numeracao, unidade, cst, piscofins, codsubgrupo, serial,
        codgrade, terminal, lote;
    double qtde = 0, unitario = 0, desconto = 0, acrescimo = 0, total = 0, aliquota = 0;
    int tipo = 0;
};

struct QuoteInstalment
{
    int prestacao = 0;
    double valor = 0;
    QString documento;
    QString tipo;
    QDate vencimento;
};

// A c000140 row of the quote (TABELA "000056", CODREF the quote); codigo empty until saved.
struct QuotePhoto
{
    QString codigo;
    QByteArray img;
};

struct QuoteDraft
{
    QString codigo;
    QDate data;
    QString codcliente, codvendedor;
    double subtotal = 0, desconto = 0, acrescimo = 0, total = 0;
    QString obs[4];
    QString codnf, codvenda;
    int geraNf = 0;
    QString condpagtocliente;
    QString chklst;
    int status = 0;
    QList<QuoteItem> items;
    QList<QuoteInstalment> instalments;
    QList<QuotePhoto> photos;
};

// A refusal as the window shows it.
struct Refusal
{
    dialogs::Icon icon = dialogs::Icon::Warning;
    QString title;
    QString text;
};

// TOTAL from SUBTOTAL, ACRESCIMO and DESCONTO.
void retotal(QuoteDraft &draft);
// An item confirmed by the item form: SUBTOTAL grows by its total, the quote is totalled.
void postItem(QuoteDraft &draft, QuoteItem item);
// After the item form closes: SUBTOTAL is the sum of the items, the quote is totalled again
// with its discount and increase.
void recount(QuoteDraft &draft);

// Why an exchange item (kinds 11, 12, 21, 22) cannot leave the quote; nothing for the others.
std::optional<QString> removalRefusal(const QuoteItem &item);
// Removes the item at index (which may be removed), totals the quote and numbers the rest
// "001", "002" ... in order.
void removeItem(QuoteDraft &draft, int index);

// The quote discount and increase as the four fields set them. A percent of 0 or below
// leaves the money value as it is.
void setDiscountPercent(QuoteDraft &draft, double percent);
void setDiscountMoney(QuoteDraft &draft, double money);
void setIncreasePercent(QuoteDraft &draft, double percent);
void setIncreaseMoney(QuoteDraft &draft, double money);

// The instalments a condition gives on the quote's total: due the quote's date plus the
// row's days, each row's share of the total rounded to cents with the remainder on the last,
// then raised by its interest (so a condition with interest no longer sums to the total).
QList<QuoteInstalment> instalmentsFrom(const receivables::Condition &condition,
                                       const QDate &quoteDate, double total);

// Whether typed is the beginning of one of the payment forms (case as typed).
bool isPaymentForm(const QString &typed, const QStringList &forms);

// Enter on row k (0-based) of the instalment grid after value was typed there: the later
// rows share what is left of the total and the next row becomes current. TooLarge: the rows
// up to k reach the total; nothing but row k's value changes.
enum class GridEnter { Spread, TooLarge, NothingAfter };
GridEnter enterInstalment(QuoteDraft &draft, int k, double value);

inline const QString kLastRowText = QStringLiteral("A Ultima parcela é gerada automaticamente!");
QString tooLargeText();

// The check of "F2 | Gravar" over the instalments; nothing when the quote may be saved.
std::optional<Refusal> saveCheck(const QuoteDraft &draft);

// The check-list items of ORCAMENTO_CHKLST: every part before a ";".
QStringList checkListItems(const QString &setting);

// The item number as stored: "001".
QString itemNumber(int n);

} // namespace kd::quotes
