#pragma once

// The paper invoices of a shop's pre-sale closing (model "01" on the pre-printed form): one
// exit invoice, or for an exchange an entry invoice of the goods given back and an exit
// invoice of the goods sold. The drafts are made before the sale's unit of work; their
// numbers are decided and their rows written inside it (the branch counter raised by one
// per invoice, under the branch row's lock); they print after the commit, never writing
// again.

#include "presale/presaledesk.h"

#include "invoicing/printing/printlines.h"
#include "platform/error/error.h"
#include "platform/textprint/textdocument.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::presale {

enum class ShopInvoiceModel {
    None,     // nothing selected: nothing written
    Single,   // "01 - Nota Fiscal"
    Exchange, // "02 - NF + NF (Troca)"
};

// OPTANTE_SIMPLES and OPTANTE_SUPER_SIMPLES of the branch (vfil_simples, vfil_ssimples).
struct ShopRegime
{
    QString simples, ssimples;
};

struct ShopInvoiceItem
{
    QString codproduto, produto, unidade, cst;
    double qtde = 0, unitario = 0, total = 0, icms = 0;
};

struct ShopInvoice
{
    bool entrada = false;
    QString proposed, typed; // the number dialog's proposal and what it held on Enter
    QString codigo, numero;  // given in the unit of work
    QVariantMap header;      // the c000061 columns but CODIGO and NUMERO
    QList<ShopInvoiceItem> items;
};

struct ShopSaleValues
{
    QDateTime data; // the sale's DATA
    QString codcliente;
    double subtotal = 0, total = 0, desconto = 0;
    QString hora; // the clock's time as text
};

// The invoices of the model over the pre-sale's items, in print order. An exchange side
// with no item is left out; an item of quantity 0 goes into neither side of an exchange.
QList<ShopInvoice> shopInvoices(ShopInvoiceModel model, const QVector<PreSaleItem> &items,
                                const ShopSaleValues &sale, const ShopRegime &regime);

// The branch whose counter numbers the shop's invoices, and its settings.
struct ShopBranch
{
    static QString code() { return QStringLiteral("000001"); }
    QString notafiscal; // the proposal, zero-filled to six
    bool ecf = true;    // ECF is not "N": the invoice prompt runs
    ShopRegime regime;
    static ShopBranch read(db::Connection &connection);
};

// "Configuração da Nota Fiscal inválida: ..." for settings whose page jump comes before
// the last item line (the lines would never reach it); empty when they are sound.
QString pageSettingsFault(const invoicing::printing::PageSettings &settings);

// A typed number a valid model-01 invoice of the branch holds; empty when it is free.
QString numberHeld(db::Connection &connection, const QString &numero);

class ShopInvoiceWriter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;
    ShopInvoiceWriter(db::Connection &connection, CodeSource codes);

    // Inside the sale's unit of work: numbers through invoicing::InvoiceNumbering::take (a
    // proposal still standing takes the counter as it is now; a typed number held by a valid
    // invoice throws invoicing::NumberTaken), the rows, and the sale's NUMERO_CUPOM_FISCAL =
    // the last number. `afterInvoice` runs after each invoice's rows.
    void write(QList<ShopInvoice> &invoices, const QString &saleCode,
               const std::function<void(int)> &afterInvoice = {});

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

// The cl00004 lines of an invoice (its discount row after the items).
report::RowSet shopInvoiceLines(const ShopInvoice &invoice,
                                const invoicing::printing::PageSettings &settings);

// The invoice on the pre-printed form: `customer` is its c000007 row, `natureza` the CFOP's.
textprint::TextDocument shopInvoiceDocument(const ShopInvoice &invoice,
                                            const QVariantMap &customer, const QString &natureza,
                                            const invoicing::printing::PageSettings &settings,
                                            const ShopRegime &regime);

} // namespace kd::presale
