/*
 * Undoes a closed sale in two layers. SaleCancellation talks to the user: it checks that the sale
 * exists and is not yet cancelled, has it admitted by log-in or by the invoice window, and picks
 * the register that takes the counter-rows. It then hands both codes to CancellationWriter, which
 * changes the sale and its dependent rows inside one transaction and reports refusals as
 * CancellationRefused. The sale's state and the register are looked at before the transaction and
 * again inside it, because either can change while a dialog is open. The shared flag
 * cancelou_venda_nf links this code to the invoice window: when set it admits one cancellation,
 * and it is cleared on the way out.
 */
#include "sales/list/salecancellation.h"

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/formregistry.h"
#include "receivables/instalments.h"
#include "sales/counter/reservations.h"
#include "stock/ledger/ledger.h"
#include "stock/ledger/retryonconflict.h"
#include "treasury/cards/cardreceivables.h"
#include "treasury/cash/cashmovementwriter.h"
#include "treasury/cash/currentregister.h"

#include <QDialog>
#include <QList>
#include <QSqlQuery>

#include <cmath>
#include <memory>

namespace kd::sales {

namespace {

// The sale row as run() needs it after marking it cancelled. The array meio runs parallel to
// kKinds, so a change to the order of either must be made in both and in the select that fills
// them.
struct StoredSale
{
    QString code, customer, customerName, cashRegister, financeEntry;
    double total = 0.0;
    double meio[8] = {}; // the closing's kinds 3, 5, 6, 7, 8, 4, 40, 42
};

struct MovementToUndo
{
    QString code, product, cell, serial, lot;
    double qtde = 0.0;
    int movimento = 0;
};

StoredSale readSaleToCancel(db::Connection &c, const QString &code)
{
    // The left join keeps a sale whose customer row is gone; its customer name is then simply
    // empty.
    QSqlQuery q = db::exec(
        c,
        QStringLiteral("select s.codigo, s.codcliente, c.nome, s.codcaixa, "
                       "s.cod_financeira_lancto, s.total, s.meio_dinheiro, s.meio_chequeav, "
                       "s.meio_chequeap, s.meio_cartaocred, s.meio_cartaodeb, s.meio_crediario, "
                       "s.meio_convenio, s.meio_financeira from c000048 s "
                       "left join c000007 c on c.codigo = s.codcliente where s.codigo = ?"),
        {code});
    StoredSale sale;
    if (!q.next())
        throw db::Error(QStringLiteral("Venda não encontrada!"));
    sale.code = q.value(0).toString();
    sale.customer = q.value(1).toString();
    sale.customerName = q.value(2).toString();
    sale.cashRegister = q.value(3).toString();
    // Trimmed because run() takes an empty text to mean that there is no finance-company entry to
    // delete.
    sale.financeEntry = q.value(4).toString().trimmed();
    sale.total = q.value(5).toDouble();
    // The eight payment columns start at position 6 of the select: i = 5 reads column 11,
    // meio_crediario, which kKinds[5] books as kind 4.
    for (int i = 0; i < 8; ++i)
        sale.meio[i] = q.value(6 + i).toDouble();
    return sale;
}

// The closing's order of the cash rows, with the kind each column was booked under.
constexpr int kKinds[8] = {3, 5, 6, 7, 8, 4, 40, 42};

// Reads the movements into a list ordered by their code. Both the sale number and the customer
// have to match, a null customer on the movement counting as empty text.
QList<MovementToUndo> movementsOf(db::Connection &c, const StoredSale &sale)
{
    QSqlQuery q = db::exec(
        c,
        QStringLiteral("select codigo, codproduto, codgrade, serial, lote_fabricacao, qtde, "
                       "movimento from c000032 where codnota = ? and coalesce(codcliente, '') = ? "
                       "and coalesce(movimento, 0) <> 9 order by codigo"),
        {sale.code, sale.customer});
    QList<MovementToUndo> rows;
    while (q.next()) {
        MovementToUndo m;
        m.code = q.value(0).toString();
        m.product = q.value(1).toString();
        // Cell and serial are trimmed here so that undoMovement can tell by isEmpty() alone
        // whether the movement used one.
        m.cell = q.value(2).toString().trimmed();
        m.serial = q.value(3).toString().trimmed();
        m.lot = q.value(4).toString();
        m.qtde = q.value(5).toDouble();
        m.movimento = q.value(6).toInt();
        rows << m;
    }
    return rows;
}

// A missing cell changes nothing, as its undoing would have found nothing to give back.
void changeCell(Reservations &units, const QString &cell, double quantity)
{
    // Only ReservationLost is swallowed. Another exception still travels up through run() and ends
    // the transaction before its commit.
    try {
        units.giveToCell(cell, quantity);
    } catch (const ReservationLost &) {
    }
}

// Gives back what one movement took, then removes the movement itself. The lot follows the stored
// sign of qtde, while for cells and serials the direction comes from movimento: 2 gives back, 7
// takes out again.
void undoMovement(db::Connection &c, Reservations &units, const MovementToUndo &m)
{
    const QVariant usaLote = db::scalar(
        c, QStringLiteral("select usa_lote from c000025 where codigo = ?"), {m.product});
    // Without a valid answer from the product table, lots, cells and serials are left alone and
    // only the ledger movement is removed.
    if (usaLote.isValid()) {
        if (usaLote.toInt() == 1)
            db::exec(c,
                     QStringLiteral("update c000131 set estoque = coalesce(estoque, 0) + ? "
                                    "where codproduto = ? and lote = ?"),
                     {m.qtde, m.product, m.lot});
        // The sign is dropped because the branches below set it: a qtde of 3 gives the cell +3
        // under movimento 2 and -3 under movimento 7.
        const double units_ = std::abs(m.qtde);
        if (m.movimento == 2) {
            // The cell goes before the serial: a movement carrying both has only its cell changed.
            if (!m.cell.isEmpty())
                changeCell(units, m.cell, units_);
            else if (!m.serial.isEmpty())
                units.releaseSerial(m.product, m.serial);
        } else if (m.movimento == 7) {
            if (!m.cell.isEmpty())
                changeCell(units, m.cell, -units_);
            else if (!m.serial.isEmpty())
                units.undoReturnSerial(m.product, m.serial);
        }
    }
    // Done for every movement handed in, including those whose movimento is neither 2 nor 7 and
    // those whose product was not found.
    stock::Ledger(c, {}).removeMovement(m.code);
}

} // namespace

// The connection is kept by reference and must outlive the writer; the two callbacks are moved in
// and belong to it.
CancellationWriter::CancellationWriter(db::Connection &connection, CodeSource codes,
                                       UserLogWriter userLog)
    : m_connection(connection)
    , m_codes(std::move(codes))
    , m_userLog(std::move(userLog))
{
}

// Does nothing without a hook. The hook runs inside the open transaction, so an exception it
// throws leaves run() before the commit.
void CancellationWriter::step(Step s)
{
    if (m_hook)
        m_hook(s);
}

// Wraps run() in a transaction that is opened inside the retried body. If the body is run again it
// starts from a new transaction and overwrites the result, so nothing from a failed attempt is
// carried over.
CancelledSale CancellationWriter::cancel(const QString &saleCode, const QString &registerCode)
{
    CancelledSale done;
    stock::retryOnConflict(m_connection, [&] {
        db::Transaction tx(m_connection);
        done = run(tx, saleCode, registerCode);
        tx.commit();
    });
    return done;
}

// The work proper. It expects an open transaction on m_connection and never commits; each refusal
// is a throw, which skips the commit in cancel().
CancelledSale CancellationWriter::run(db::Transaction &joined, const QString &saleCode,
                                      const QString &registerCode)
{
    // The update is also the test: fewer than one affected row means that no sale with this code
    // has situacao 1, and the cancellation stops there.
    db::Connection &c = m_connection;
    // First of all: of two workstations cancelling at once only one gets the row.
    if (db::exec(c,
                 QStringLiteral("update c000048 set situacao = 2 where codigo = ? "
                                "and situacao = 1"),
                 {saleCode})
            .numRowsAffected()
        < 1)
        throw CancellationRefused(alreadyCancelledText(), QStringLiteral("Erro"));
    const StoredSale sale = readSaleToCancel(c, saleCode);

    // The paid part of the sale itself is no received instalment: "/00" of a counter sale,
    // the bare sale code of a quote sale, both documented "ENTRADA".
    const QVariant received = db::scalar(
        c,
        QStringLiteral("select count(*) from c000049 where codvenda = ? "
                       "and codigo not like '%/00' and coalesce(documento, '') <> 'ENTRADA' "
                       "and (situacao = 2 or coalesce(valor_pago, 0) <> 0)"),
        {sale.code});
    // This throw comes after situacao was already set to 2, so it relies on the transaction being
    // left without a commit to make the sale active again.
    if (received.toInt() > 0)
        throw CancellationRefused(receivedInstalmentsText(), QStringLiteral("Atenção"));

    // Written only once the received-instalment test has passed, and before the commit, so that
    // the line stands or falls with the cancellation. An empty callback skips it.
    if (m_userLog)
        m_userLog(QStringLiteral("Cancelou Venda Nr: ") + sale.code, 3);

    db::Dataset registers(c, QStringLiteral("select * from c000045 where codigo = :codigo"));
    registers.setParam(QStringLiteral("codigo"), registerCode);
    registers.open();
    const cash::CurrentRegister target(c, registers);
    cash::RegisterRow reg;
    try {
        // admitAndRun may have looked at the register earlier, but outside this transaction and
        // not at all for the general cash. This is the test that holds, and its row also gives the
        // code and date of the result.
        reg = target.requireOpen(joined);
    } catch (const cash::RegisterNotOpen &) {
        // The text depends on which register was asked for. A sale of 000003 redirected to 000099
        // gets the general-cash text; a sale cancelled in its own register gets the other one.
        throw CancellationRefused(registerCode == sale.cashRegister ? registerClosedText()
                                                                    : generalCashClosedText(),
                                  QStringLiteral("Atenção"));
    }

    // Each row the closing wrote gets its mirror: VALOR negated, so cash kept leaves the
    // drawer as SAIDA and a refund comes back as ENTRADA.
    const bool exchange = sale.total < 0.0;
    // The cut is made at the end, so an overlong customer name is shortened before the sale number
    // is touched.
    const QString history = (QStringLiteral("CANCELAMENTO Venda No. ") + sale.code
                             + QStringLiteral(" - ") + sale.customerName)
                                .left(cash::CashMovementWriter::kHistoryLength);
    cash::CashMovementWriter cashRows(target, m_codes);
    for (int i = 0; i < 8; ++i) {
        // The amount is rounded before the test for zero, so a tiny remainder in a payment column
        // does not produce an empty cash row.
        const double amount = text::Arredondar(2, sale.meio[i]);
        if (amount == 0.0)
            continue;
        cash::CashMovement row;
        row.kind = kKinds[i];
        row.amount = -amount;
        row.history = history;
        // Only kinds 3 and 4 of a sale with a negative total get this account. For example, a
        // total of -80.00 with meio_dinheiro -80.00 gives a row of kind 3 with +80.00 and this
        // setting.
        if (exchange && (row.kind == 3 || row.kind == 4))
            row.accountSetting = QStringLiteral("PLANO_OUTRAS_ENTRADAS");
        cashRows.write(joined, row);
    }
    step(Step::CashRows);

    // Must come after the received-instalment count above, which needs these receivables still in
    // place.
    receivables::InstalmentRepository(c).removeOrigin(joined, sale.code);
    step(Step::Receivables);

    // movementsOf has read the whole list before the first movement is removed, so the loop does
    // not walk a query over rows it is deleting.
    Reservations units(c);
    for (const MovementToUndo &m : movementsOf(c, sale))
        undoMovement(c, units, m);
    step(Step::Movements);

    // The sale holds the code of its finance-company entry, so the row is deleted by its own code
    // and not by the sale's.
    if (!sale.financeEntry.isEmpty())
        db::exec(c, QStringLiteral("delete from c000123 where codigo = ?"), {sale.financeEntry});
    // The hook runs between the finance-company delete and the card removal; an exception here has
    // to take back everything done above.
    step(Step::CardRows);
    cards::CardReceivables(c, m_codes).removeSale(joined, sale.code);

    // Register and date come from the register that took the counter-rows, which is not the sale's
    // own when the general cash was used.
    CancelledSale done;
    done.code = sale.code;
    done.customerName = sale.customerName;
    done.total = sale.total;
    done.cashRegister = reg.code;
    done.cashDate = reg.date;
    return done;
}

// m_writer is built from m_services, so m_services has to stay declared before it in the class.
// The code lambda holds a pointer to the data module itself, which outlives the moved parameter.
SaleCancellation::SaleCancellation(CancellationServices services)
    : m_services(std::move(services))
    , m_writer(
          m_services.modulo.Conexao,
          [m = &m_services.modulo](const QString &counter) { return m->codifica(counter); },
          m_services.userLog)
{
}

std::optional<CancelledSale> SaleCancellation::cancel(const QString &saleCode, QWidget *owner)
{
    // Admits exactly one cancellation, whatever the way out.
    struct ClearFlag
    {
        // The destructor clears the flag on a return and on an exception alike. Without it, a flag
        // left set would let the next sale through without a log-in.
        frame::Tfrmmodulo &modulo;
        ~ClearFlag() { modulo.cancelou_venda_nf = false; }
    } clear{m_services.modulo};
    return admitAndRun(saleCode, owner);
}

// Decides whether the cancellation may go on. It answers true for a flag already set, for an
// authorised sale without a fiscal number, or when the invoice window has set the flag.
bool SaleCancellation::admitted(const QString &fiscalNumber, QWidget *owner)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    if (modulo.cancelou_venda_nf)
        return true;
    // A missing autentica callback counts as a refusal, so a caller that forgets to set it cannot
    // cancel through the log-in path.
    const bool authorised = m_services.autentica
                            && m_services.autentica(QStringLiteral("Cancelar Venda"),
                                                    modulo.nivel_autorizacao);
    if (!authorised) {
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
        return false;
    }
    if (fiscalNumber.isEmpty())
        return true;
    if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Aviso"),
                         QStringLiteral("Esta venda possui Nota fiscal!\nDeseja abrir a tela de "
                                        "Notas Fiscais para seu cancelamento?"),
                         dialogs::Button::Yes | dialogs::Button::No)
        != dialogs::Button::Yes)
        return false;
    std::unique_ptr<QDialog> invoices(
        m_services.forms ? m_services.forms->create(invoiceWindow(), owner) : nullptr);
    if (!invoices) {
        dialogs::error(QStringLiteral("Aviso"),
                       QStringLiteral("A tela de Notas Fiscais não está disponível!"));
        return false;
    }
    // The number is stored before exec(), which blocks until the window is closed.
    modulo.NUMERO_CUPOM_FISCAL = fiscalNumber;
    invoices->setProperty("Tag", 100);
    invoices->exec();
    // The flag was false when this method passed its first test, so true here means that it was
    // set in the meantime. Closing the window without setting it refuses the sale.
    return modulo.cancelou_venda_nf;
}

std::optional<CancelledSale> SaleCancellation::admitAndRun(const QString &saleCode, QWidget *owner)
{
    frame::Tfrmmodulo &modulo = m_services.modulo;
    db::Connection &c = modulo.Conexao;
    QString fiscalNumber, cashRegister;
    QDate saleDay;
    // These reads are made outside the transaction and serve early messages; run() repeats the
    // test of situacao with its first update.
    try {
        QSqlQuery q = db::exec(c,
                               QStringLiteral("select situacao, numero_cupom_fiscal, codcaixa, "
                                              "data from c000048 where codigo = ?"),
                               {saleCode});
        if (!q.next()) {
            dialogs::error(QStringLiteral("Erro"), QStringLiteral("Venda não encontrada!"));
            return std::nullopt;
        }
        if (q.value(0).toInt() == 2) {
            dialogs::error(QStringLiteral("Erro"), CancellationWriter::alreadyCancelledText());
            return std::nullopt;
        }
        fiscalNumber = q.value(1).toString().trimmed();
        cashRegister = q.value(2).toString();
        // Only the day is kept, because it is compared with the register's business date, which
        // has no time.
        saleDay = q.value(3).toDateTime().date();
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), db::userMessage(e.text(), e.nativeCode()));
        return std::nullopt;
    }

    if (!admitted(fiscalNumber, owner))
        return std::nullopt;

    QString target = cashRegister;
    const cash::RegisterRow reg = cash::readRegister(c, cashRegister);
    // The sale's own register is used only while its business date is still the day of the sale.
    // If 000003 has moved from the 10th to the 11th, a sale of the 10th goes to the general cash
    // after a question; if it is still on the 10th but closed, the sale is refused.
    if (reg.found && reg.date == saleDay) {
        if (reg.state != cash::Aberto) {
            dialogs::error(QStringLiteral("Atenção"), CancellationWriter::registerClosedText());
            return std::nullopt;
        }
    } else {
        // No is the default button, so a careless Enter does not move the counter-rows to another
        // register.
        if (dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"),
                             QStringLiteral("Esta venda não foi feita nesta data! "
                                            "Deseja continuar?"),
                             dialogs::Button::Yes | dialogs::Button::No, dialogs::Button::No)
            != dialogs::Button::Yes)
            return std::nullopt;
        // Whether the general cash is open is not asked here; requireOpen in run() refuses it if
        // it is closed.
        target = cash::kGeneralCash;
    }

    CancelledSale done;
    // CancellationRefused derives from db::Error and has to be caught first, or its title would be
    // lost and its text wrapped in the general failure message.
    try {
        done = m_writer.cancel(saleCode, target);
    } catch (const CancellationRefused &refused) {
        dialogs::error(refused.title(), refused.text());
        return std::nullopt;
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi possível cancelar a venda. Nada foi gravado.\n")
                           + db::userMessage(e.text(), e.nativeCode()));
        return std::nullopt;
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"),
                       QStringLiteral("Não foi possível cancelar a venda. Nada foi gravado.\n")
                           + e.text());
        return std::nullopt;
    }

    // The audit row follows the commit; its failure does not undo the cancellation.
    try {
        modulo.log(modulo.codigo_usuario, QStringLiteral("VENDA"), done.customerName,
                   QStringLiteral("EXCLUIU"), done.code);
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
    }
    return done;
}

} // namespace kd::sales
