#pragma once

// The one writer of a closed sale: in a single unit of work of the main connection it writes
// the cash movements of every form of payment into the open register (read again under a
// lock first), the receivables, the finance company's credit, the sale row c000048, the card
// receivables, the deliveries, the stock movements and the customer's last-purchase date,
// and whatever the caller adds inside (the work table's rows going), then commits once.
// A lost race runs it all again from the start; any other failure leaves nothing written
// and reaches the caller as the error it was. Nothing here opens a window. The cheques typed
// for the sale are its first rows.

#include "sales/closing/saledescriptor.h"
#include "salesdocs/printing/salecontext.h"
#include "treasury/cash/currentregister.h"

#include <functional>
#include <optional>
#include <vector>

namespace kd::db {
class Connection;
class Transaction;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::sales {

// What a variant of sale writes beside the rows every sale has. Each SaleVariant has one
// table (rulesOf); a new closing adds its variant and its table, not a new path.
struct SaleRules
{
    enum class History {
        Sale,      // "Venda No. " + code + " - " + customer
        Credit,    // "Venda Crediario No. " ...
        Agreement, // "Venda Convenio No. " ...
        Finance,   // "Venda Financeira " + finance company + " No. " ...
        Order,     // "O.S. No. " + code + " - " + customer
        Slip,      // "Venda BOLETO No. " + code + " - " + customer
    };
    struct CashKind
    {
        int movimento; // c000044.MOVIMENTO; its account is the kind's PLANO_* setting
        text::Money PaymentSplit::*amount;
        History history;
    };
    // Where the instalments (c000049) are written.
    enum class Receivables {
        AfterTheirKind, // right after the cash row of kind 4 or 40
        AfterCashRows,  // once, after every cash row
        // once, after every cash row, coded "<code>s00" (the paid part), "<code>s01", ...
        // under CODVENDA "<code>s"
        ServiceOrder,
        // once, after every cash row: the paid cash under the bare sale code ("ENTRADA"),
        // then one row per store-credit and bank-slip row of the plan (quoteReceivables)
        Quote,
    };
    // How the quote roads code their instalments: "<prefix><code>/nn".
    struct QuoteReceivables
    {
        QString creditPrefix = QStringLiteral("CR");
        QString slipPrefix = QStringLiteral("BL");
        bool sharedNumber = false; // one running n over both kinds, else each from 1
        std::optional<int> emailDown, emailInstalment; // EMAIL_ENVIADO, when written
    };
    // The date written beside the sale.
    enum class LastDate {
        CustomerPurchase, // c000007.DATA_ULTIMACOMPRA
        ProductSale,      // c000025.DATA_ULTIMAVENDA of every product sold
        None,
    };
    enum class MovementNumber {
        Zeroes,   // NUMERONOTA "000000"
        SaleCode, // NUMERONOTA = the sale code
        Quote,    // NUMERONOTA = the quote's code; CUPOM_NUMERO = the invoice number
    };
    // c000048.NRVENDA.
    enum class SaleNumber { None, SaleCode, Quote };

    std::vector<CashKind> cashKinds; // in the order they are written
    Receivables receivables = Receivables::AfterTheirKind;
    // The plan's rows numbered 1, 2, ... in their order (else by their PRESTACAO).
    bool renumberInstalments = false;
    MovementNumber movementNumber = MovementNumber::Zeroes;
    QString couponModel;    // CUPOM_MODELO
    bool pisCofins = false; // PIS and COFINS of the branch on "S" products
    bool cardsAndDeliveries = false;
    // The sale row c000048 and the stock movements; a service order writes its own rows.
    bool saleRow = true;
    bool stockMovements = true;
    LastDate lastDate = LastDate::CustomerPurchase;
    QuoteReceivables quoteReceivables;
    SaleNumber saleNumber = SaleNumber::None;
    QString cfop;             // the movements' CFOP
    bool productName = false; // the movements' PRODUTO
    // LOTE_FABRICACAO, and for lot-controlled products the c000130 link and the c000131 stock
    bool lots = false;
    // CUPOM_FISCAL 1 whatever the coupon (the shop's sales are invoiced).
    bool fiscalSale = false;
    // A line's CODGRADE lowers its c000021 cell and goes into the movement when the cell
    // exists; a missing cell leaves both alone.
    bool gridCells = false;
};

const SaleRules &rulesOf(SaleVariant variant);

class SaleWriter
{
public:
    // The points at which a test may stop or kill the writer.
    enum class Step { CashRows, SaleRow, Movements };
    using StepHook = std::function<void(Step)>;
    using InsideUnitOfWork = std::function<void(db::Transaction &)>;

    using CodeSource = std::function<QString(const QString &counter)>;

    // On the main connection, the current register and codifica of the data module.
    explicit SaleWriter(frame::Tfrmmodulo &modulo);
    // A workstation without the data module (a second terminal, a benchmark).
    SaleWriter(db::Connection &connection, const cash::CurrentRegister &current, CodeSource codes);

    // The shop as the printouts show it (the data module's issuer by default).
    void setIssuer(const salesdocs::SaleIssuer &issuer) { m_issuer = issuer; }

    void setStepHook(StepHook hook) { m_hook = std::move(hook); }
    // Runs inside the unit of work after the sale's rows, before the commit.
    void setInsideUnitOfWork(InsideUnitOfWork inside) { m_inside = std::move(inside); }
    // Runs inside the unit of work before any row of the sale: a claim of its document,
    // which may complete the sale's header with what it took under lock (an invoice number).
    using FirstInUnitOfWork = std::function<void(db::Transaction &, SaleDescriptor &)>;
    void setFirstInUnitOfWork(FirstInUnitOfWork first) { m_first = std::move(first); }

    // Writes and commits the sale; answers what its printouts read. Throws kd::Error (the
    // cash register closed meanwhile, an unknown card administrator, a database failure).
    salesdocs::SalePrintContext write(const SaleDescriptor &sale);

    // The sale's codes as written by the last write.
    const QString &financeCode() const { return m_financeCode; }
    // The lost races the last write met and ran again (0 when its first attempt went through).
    int conflictsMet() const { return m_conflicts; }

    static QString zeroedText() { return QStringLiteral("TROCA DE MERCAD.- ZERADA"); }
    static QString creditText() { return QStringLiteral("TROCA DE MERCAD.- CREDIT.VALOR"); }
    static QString refundText() { return QStringLiteral("TROCA DE MERCAD.- DEVOL. VALOR"); }

private:
    void writeCheques(db::Transaction &tx, const SaleDescriptor &sale);
    void writeSale(db::Transaction &tx, const SaleDescriptor &sale, const SaleRules &rules);
    void writeExchange(db::Transaction &tx, const SaleDescriptor &sale);
    void writeReceivables(db::Transaction &tx, const SaleDescriptor &sale, const SaleRules &rules);
    void writeOrderReceivables(db::Transaction &tx, const SaleDescriptor &sale);
    void writeFinance(const SaleDescriptor &sale);
    void writeSaleRow(const SaleDescriptor &sale);
    void writeMovements(const SaleDescriptor &sale, const SaleRules &rules);
    void writeLastDate(const SaleDescriptor &sale, const SaleRules &rules);
    void writeQuoteReceivables(db::Transaction &tx, const SaleDescriptor &sale,
                               const SaleRules &rules);
    void writeLots(const SaleDescriptor &sale);
    void step(Step s);

    salesdocs::SalePrintContext printContext(const SaleDescriptor &sale);

    db::Connection &m_connection;
    cash::CurrentRegister m_current;
    CodeSource m_codes;
    salesdocs::SaleIssuer m_issuer;
    QString m_mascaraValor, m_mascaraQtde;
    StepHook m_hook;
    InsideUnitOfWork m_inside;
    FirstInUnitOfWork m_first;
    QString m_financeCode;
    int m_conflicts = 0;
};

// The stock movement code of a line by its kind and the sale's mode (22 "devolucao",
// 24 "garantia" for the supplier lines).
int movementOf(int tipo, const QString &mode);

} // namespace kd::sales
