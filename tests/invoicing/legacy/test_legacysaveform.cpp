/*
 * Exercises the save of a legacy invoice from the click on "bgravar" to the rows it leaves in the
 * database. A test opens a form, fills its draft partly through widgets and partly directly,
 * queues what the nested dialogs are to do, clicks, and then reads the tables back with SQL.
 * Dialog steps go into `m_steps` and message box answers into `m_script`, and both must be queued
 * before the click, because the dialogs run inside it. `savedRows` gives snapshots for the paths
 * that must write nothing. One test leaves the form out and drives the payment split dialog
 * directly over drafts built for each case.
 */
#include "legacytest.h"

#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "platform/db/connection.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/ui/datebox.h"
#include "salesdocs/delivery/tfrmvenda_entrega.h"
#include "stock/ledger/ledger.h"
#include "support/golden.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>

namespace kd::testing {
namespace {

// Every row a save may write, as text.
QStringList savedRows(db::Connection &c)
{
    QStringList rows;
    // The table name opens each row, so equal contents in two tables still give different lines. A
    // table that is not in this list has to be checked separately, as the failure test does for
    // c000040.
    for (const char *table : {"c000061", "c000062", "c000032", "c000021", "c000022", "c000117",
                              "c000049", "c000004"}) {
        // The fixed order by CODIGO is what lets two snapshots be compared as plain lists.
        QSqlQuery q = db::exec(
            c, QStringLiteral("select * from %1 order by CODIGO").arg(QString::fromLatin1(table)));
        while (q.next()) {
            QStringList values{QString::fromLatin1(table)};
            // Going through toString makes a null and an empty text look the same, so a change
            // from one to the other does not show in a comparison.
            for (int i = 0; i < q.record().count(); ++i)
                values << q.value(i).toString();
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Builds one line of product 000040 with its amounts already worked out, since the item goes into
// the draft without passing through the item fields. shirt(2, 35) gives a subtotal, total and tax
// base of 70.00 and a valorIcms of 12.60.
invoicing::InvoiceItem shirt(double qtde, double unitario)
{
    invoicing::InvoiceItem i;
    i.codproduto = QStringLiteral("000040");
    i.produto = QStringLiteral("CAMISETA");
    i.unidade = QStringLiteral("UN");
    i.cfop = QStringLiteral("5102");
    i.cst = QStringLiteral("000");
    i.qtde = qtde;
    i.unitario = unitario;
    i.subtotal = qtde * unitario;
    i.total = i.subtotal;
    // The rate is a percentage here and the factor 0.18 below; change both together or the tax
    // value no longer agrees with its rate.
    i.icms = 18;
    i.baseCalculo = i.subtotal;
    i.valorIcms = i.subtotal * 0.18;
    return i;
}

// Adds to the invoice fixture a form that is ready to save, a queued run through the payment split
// and a one-value query.
class LegacySaveTest : public LegacyInvoiceTest
{
protected:
    // Invoice 000123 of branch 000001 for customer 000001 with items of 30.00 and 70.00, a
    // discount of 10,00 typed and six equal instalments; the box as `moves`.
    std::unique_ptr<invoicing::Tfrmnotafiscal> filled(bool moves)
    {
        // Keeps a save function that a test has already put in place; otherwise the real one is
        // used. The failure test calls this in a loop and overwrites `m_save` after each form is
        // filled.
        if (!m_save)
            m_save = invoicing::saveLegacyInvoice;
        auto form = open();
        WindowDriver driver(*form, &m_script);
        driver.child<QCheckBox>(QStringLiteral("check_estoque"))->setChecked(moves);
        // Customer and CFOP go through their fields so that the form's own handlers fill in the
        // draft; the items below are put straight into it.
        enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
        leave(*form, QStringLiteral("ecfop"), QStringLiteral("5102"));
        invoicing::LegacyInvoiceDraft &d = form->draft();
        d.setText(QStringLiteral("MODELO_NF"), QStringLiteral("55"));
        // The index -1 adds a line instead of replacing one, so the draft ends with two items: 1 x
        // 30.00 and 2 x 35.00, together 100.00 and three units of stock.
        d.putItem(shirt(1, 30), -1);
        d.putItem(shirt(2, 35), -1);
        // The draft was changed behind the widgets' back, so items and totals are drawn again
        // before the discount is typed into the form.
        form->renderItems();
        form->renderTotals();
        leave(*form, QStringLiteral("DESCONTO"), QStringLiteral("10,00"));
        // Has to come after the discount: totalNota() is then 100 - 10 = 90, and six parts give
        // 15.00 each, the figure the tests look for in the header, the instalments and the
        // receivables.
        d.instalments = invoicing::equalInstalments(d.totalNota(), 6, QDate(2027, 1, 10),
                                                    d.text(QStringLiteral("NUMERO")));
        return form;
    }

    // The split dialog takes these amounts (field, text) and is confirmed (or, with `sem`,
    // saved without payment); `seen` gets whether it closed as finished.
    void queuePayment(const QList<std::pair<const char *, const char *>> &amounts,
                      bool *seen = nullptr, bool sem = false)
    {
        // The step runs later, when the save opens the split, so `amounts` is captured by value.
        // `seen` is a bare pointer and its target must still exist when the click happens. With no
        // amounts the dialog is confirmed on what it proposes itself, which is the whole total in
        // cash.
        m_steps.enqueue([this, amounts, seen, sem](QDialog &dialog) {
            // A cast to a reference throws std::bad_cast if another dialog turns up at this place
            // in the queue, so a wrong order of windows cannot pass unnoticed.
            auto &split = dynamic_cast<invoicing::Tfrmnotafiscal_pagamento &>(dialog);
            WindowDriver driver(split, &m_script);
            for (const auto &[field, text] : amounts)
                driver.type(QString::fromLatin1(field), QString::fromUtf8(text));
            if (sem)
                driver.click(QStringLiteral("bsem_pagamento"));
            else
                driver.click(QStringLiteral("bconfirmar"));
            if (seen)
                *seen = split.bFinalizado;
            return split.result();
        });
    }

    QVariant value(const QString &sql, const QVariantList &args = {})
    {
        return db::scalar(m_modulo->Conexao, sql, args);
    }
};

// Follows one invoice through four saves: cancelled at the split, stored, stored again with
// another split, and stored without payment. The balances and row counts after each save depend on
// the ones before it, so the blocks cannot be reordered.
TEST_F(LegacySaveTest, F2StoresTheWholeInvoiceInOneCommit)
{
    // A sale of the same number with its instalment, and an invoice 000123 of another branch.
    instalment(QStringLiteral("000123/01"), QStringLiteral("000001"), 5)
        .set(QStringLiteral("CODVENDA"), QStringLiteral("000123"))
        .insert(m_modulo->Conexao);
    // Number 000123 now exists three times: as a sale, as an invoice of branch 000002 and as the
    // invoice about to be saved. A save that looked rows up by number alone would touch the wrong
    // ones, which the checks on '999999' and '000123/01' would show.
    branch(QStringLiteral("000002"), QStringLiteral("RJ"), QStringLiteral("500"));
    sql(QStringLiteral("insert into c000061 (CODIGO, NUMERO, CODFILIAL, NATUREZA, INDPRES) values "
                       "('999999', '000123', '000002', 'REMESSA', 0)"));
    m_modulo->natoperacao = QStringLiteral("VENDA");
    const double before
        = stock::Ledger(m_modulo->Conexao, {}).balance(QStringLiteral("000040")).estoqueAtual;

    auto form = filled(true);
    // The draft has its code before the first save, so the rows can be looked up by it afterwards.
    const QString codigo = form->draft().codigo();
    // The split cancelled: nothing is written and the form stays open.
    const QStringList untouched = savedRows(m_modulo->Conexao);
    // Leaving the split by "bcancelar" must stop the save before its first write. The same form is
    // then used for the real save, so it also has to remain usable.
    m_steps.enqueue([this](QDialog &dialog) {
        WindowDriver(dialog, &m_script).click(QStringLiteral("bcancelar"));
        return dialog.result();
    });
    WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(savedRows(m_modulo->Conexao), untouched);

    // 30.00 in cash and 60.00 in store credit make up the 90.00 of the invoice. The cash part
    // beside the store credit becomes a down payment with a receivable of its own, numbered "/00".
    queuePayment({{"rdinheiro", "30,00"}, {"rcrediario", "60,00"}});
    WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
    EXPECT_EQ(form->result(), int(QDialog::Accepted)) << m_script.calls().size();
    ASSERT_TRUE(m_steps.isEmpty());
    QSqlQuery split = db::exec(
        m_modulo->Conexao,
        QStringLiteral("select FORMA_DINHEIRO, FORMA_CREDIARIO, TOTAL, TROCO "
                       "from c000061_1 where CODNOTA = ?"),
        {codigo});
    ASSERT_TRUE(split.next());
    EXPECT_DOUBLE_EQ(split.value(0).toDouble(), 30);
    EXPECT_DOUBLE_EQ(split.value(1).toDouble(), 60);
    EXPECT_DOUBLE_EQ(split.value(2).toDouble(), 90);
    EXPECT_DOUBLE_EQ(split.value(3).toDouble(), 0);
    // The down payment is stored as already settled: SITUACAO 2 with VALOR_PAGO 30, while the
    // instalments checked further down have SITUACAO 1. The "NF" prefix in CODVENDA keeps invoice
    // receivables apart from those of a sale with the same digits.
    QSqlQuery entrada = db::exec(m_modulo->Conexao,
                                 QStringLiteral("select CODVENDA, VALOR_PAGO, SITUACAO, DOCUMENTO "
                                                "from c000049 where CODIGO = ?"),
                                 {QStringLiteral("NF") + codigo + QStringLiteral("/00")});
    ASSERT_TRUE(entrada.next());
    EXPECT_EQ(entrada.value(0).toString().trimmed(), QStringLiteral("NF") + codigo);
    EXPECT_DOUBLE_EQ(entrada.value(1).toDouble(), 30);
    EXPECT_EQ(entrada.value(2).toInt(), 2);
    EXPECT_EQ(entrada.value(3).toString().trimmed(), QStringLiteral("ENTRADA"));

    QSqlQuery items = db::exec(m_modulo->Conexao,
                               QStringLiteral("select DESCONTO, TOTAL, CODLANCAMENTO from c000062 "
                                              "where CODNOTA = ? order by ITEM"),
                               {codigo});
    // The discount of 10 is shared out by each item's part of the 100.00: 30.00 carries 3 and
    // leaves 27, 70.00 carries 7 and leaves 63. The shares add up to 10 and the totals to the 90
    // of the header.
    const double shares[][2] = {{3, 27}, {7, 63}};
    for (const auto &s : shares) {
        ASSERT_TRUE(items.next());
        EXPECT_DOUBLE_EQ(items.value(0).toDouble(), s[0]);
        EXPECT_DOUBLE_EQ(items.value(1).toDouble(), s[1]);
        // CODLANCAMENTO links the item to its stock movement. Type 2 takes the goods out of stock;
        // with the box unticked the movements get type 99 instead.
        EXPECT_EQ(value(QStringLiteral("select MOVIMENTO from c000032 where CODIGO = ?"),
                        {items.value(2)})
                      .toInt(),
                  2);
    }
    // The header repeats the instalments in numbered columns. Their numbers are built from the
    // invoice number with no leading zero, "000123/4", whereas the receivable is built from the
    // code and ends in "/04".
    QSqlQuery h = db::exec(m_modulo->Conexao,
                           QStringLiteral("select DESCONTO, TOTAL_NOTA, FATURAMENTO_VALOR1, "
                                          "FATURAMENTO_VALOR4, FATURAMENTO_NUMERO4, NUMERO, "
                                          "NATUREZA, BAIXA_ESTOQUE from c000061 where CODIGO = ?"),
                           {codigo});
    ASSERT_TRUE(h.next());
    EXPECT_DOUBLE_EQ(h.value(0).toDouble(), 10);
    EXPECT_DOUBLE_EQ(h.value(1).toDouble(), 90);
    EXPECT_DOUBLE_EQ(h.value(2).toDouble(), 15);
    EXPECT_DOUBLE_EQ(h.value(3).toDouble(), 15);
    EXPECT_EQ(h.value(4).toString().trimmed(), QStringLiteral("000123/4"));
    EXPECT_EQ(h.value(5).toString().trimmed(), QStringLiteral("000123"));
    EXPECT_EQ(h.value(6).toString().trimmed(), QStringLiteral("VENDA"));
    EXPECT_EQ(h.value(7).toString().trimmed(), QStringLiteral("S"));
    EXPECT_EQ(value(QStringLiteral("select NATUREZA from c000061 where CODIGO = '999999'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("REMESSA"));

    // The amount is part of the condition, so the count reaches 6 only if each of the six
    // instalments was stored with 15.00.
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000117 where COD_NOTA = ? and VALOR = 15"),
              {codigo})
            .toInt(),
        6);
    // Sorting by CODIGO puts "/00" first and then "/01" to "/06", so the loop can compare by
    // position. The pattern "/0%2" holds for single-digit instalments only.
    QSqlQuery r = db::exec(m_modulo->Conexao,
                           QStringLiteral("select CODIGO, CODCAIXA, VALOR_ATUAL, SITUACAO from "
                                          "c000049 where CODVENDA = ? order by CODIGO"),
                           {QStringLiteral("NF") + codigo});
    ASSERT_TRUE(r.next()); // the down payment, "/00"
    for (int n = 1; n <= 6; ++n) {
        ASSERT_TRUE(r.next()) << n;
        EXPECT_EQ(r.value(0).toString().trimmed(), QStringLiteral("NF%1/0%2").arg(codigo).arg(n));
        EXPECT_EQ(r.value(1).toString().trimmed(), QStringLiteral("000099"));
        EXPECT_DOUBLE_EQ(r.value(2).toDouble(), 15);
        EXPECT_EQ(r.value(3).toInt(), 1);
    }
    // Nothing may follow the sixth instalment; the sale's '000123/01' is not in this result
    // because its CODVENDA has no prefix.
    EXPECT_FALSE(r.next());
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select VALOR_ATUAL from c000049 where CODIGO = "
                                          "'000123/01'"))
                         .toDouble(),
                     5);
    // One unit of the first item and two of the second leave the stock: before - 3.
    EXPECT_DOUBLE_EQ(
        stock::Ledger(m_modulo->Conexao, {}).balance(QStringLiteral("000040")).estoqueAtual,
        before - 3);
    // The branch counter moves on from the 123 just used to 124 and is stored without padding.
    EXPECT_EQ(value(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("124"));

    // Saved again with another split: the down payment is replaced, the stock moved once.
    const QString entradaCode = QStringLiteral("NF") + codigo + QStringLiteral("/00");
    // Opening by code loads the stored invoice, so this save replaces rows instead of adding them:
    // the new split is 40 + 50 = 90 and the down payment must read 40, not 30 or 70.
    auto again = open(codigo);
    queuePayment({{"rdinheiro", "40,00"}, {"rcrediario", "50,00"}});
    WindowDriver(*again, &m_script).click(QStringLiteral("bgravar"));
    EXPECT_EQ(again->result(), int(QDialog::Accepted));
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select VALOR_PAGO from c000049 where CODIGO = ?"), {entradaCode})
            .toDouble(),
        40);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061_1 where CODNOTA = ?"), {codigo})
                  .toInt(),
              1);
    // One down payment and six instalments. A second save that did not clear the old receivables
    // first would leave more than seven rows or fail on the repeated codes.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where CODVENDA = ?"),
                    {QStringLiteral("NF") + codigo})
                  .toInt(),
              7);
    // Still before - 3: a second round of movements would have given before - 6.
    EXPECT_DOUBLE_EQ(
        stock::Ledger(m_modulo->Conexao, {}).balance(QStringLiteral("000040")).estoqueAtual,
        before - 3);
    // "Sem pagamento" takes the split and its down payment away.
    auto third = open(codigo);
    queuePayment({}, nullptr, true);
    WindowDriver(*third, &m_script).click(QStringLiteral("bgravar"));
    EXPECT_EQ(third->result(), int(QDialog::Accepted));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061_1 where CODNOTA = ?"), {codigo})
                  .toInt(),
              0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where CODIGO = ?"), {entradaCode})
                  .toInt(),
              0);
}

// An instalment already received keeps the receivables as they are; the save goes on.
TEST_F(LegacySaveTest, PaidInstalmentsAreKeptAndTheSaveGoesOn)
{
    // The default split puts the whole total in cash and adds no "/00" row, so the invoice has
    // exactly six receivables here, against seven in the test above.
    auto form = filled(true);
    const QString codigo = form->draft().codigo();
    queuePayment({});
    WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
    ASSERT_EQ(form->result(), int(QDialog::Accepted));
    // Marks the first instalment as received, the state that stops the save from building the
    // receivables again.
    sql(QStringLiteral("update c000049 set VALOR_PAGO = 15, SITUACAO = 2 where CODIGO = ?"),
        {QStringLiteral("NF") + codigo + QStringLiteral("/01")});

    auto again = open(codigo);
    // Leaving the count field with 2 plans the draft anew, so the invoice's own instalments and
    // the stored receivables now differ in number.
    leave(*again, QStringLiteral("FAT_QTDE_PRESTACAO"), QStringLiteral("2"));
    queuePayment({});
    // The warning has a single button and comes up during the save, so its answer must be waiting
    // before the click.
    m_script.answer(dialogs::Button::Ok);
    WindowDriver(*again, &m_script).click(QStringLiteral("bgravar"));
    EXPECT_EQ(again->result(), int(QDialog::Accepted));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Esta nota fiscal possue prestações que já foram feito pagamentos! "
                             "Não será possível recriar as prestações!"));
    // The six old receivables stay, the paid one among them, while c000117 below follows the new
    // plan and holds two rows.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000049 where CODVENDA = ?"),
                    {QStringLiteral("NF") + codigo})
                  .toInt(),
              6);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000117 where COD_NOTA = ?"), {codigo}).toInt(),
        2);
}

// The split's checks, each on its own dialog over an invoice of `total`.
TEST_F(LegacySaveTest, ThePaymentSplitChecksTheAmountsTheChangeAndTheCustomersCredit)
{
    // Switches on the check of the customer's credit limit. "update or insert ... matching" works
    // whether or not the settings row exists already.
    sql(QStringLiteral("update or insert into c000001 (CODIGO, VENDA_LIMITE_CLIENTE) values "
                       "('000001', 1) matching (CODIGO)"));
    customer(QStringLiteral("000003"), QStringLiteral("BLOQUEADO"), QStringLiteral("SP"));
    // Customer 000003 is blocked and gets refused outright; customer 000004 has a limit of 50.00,
    // which a user with the right may let a sale exceed.
    sql(QStringLiteral("update c000007 set SITUACAO = 3 where CODIGO = '000003'"));
    customer(QStringLiteral("000004"), QStringLiteral("LIMITADO"), QStringLiteral("SP"));
    sql(QStringLiteral("update c000007 set LIMITE = 50 where CODIGO = '000004'"));
    struct Case
    {
        // `total` becomes the draft's total and `rights` is what the access check will answer.
        // `dinheiro` and `troco` are compared only when `refusal` is empty.
        double total;
        const char *customer;
        QList<std::pair<const char *, const char *>> amounts;
        bool rights;
        QString refusal; // empty: confirmed
        double dinheiro, troco;
    };
    const QString change = QStringLiteral(
        "Os valores informados nas formas de pagamento não "
        "confere com o valor total desta venda! Favor verificar!");
    const QString storeCredit = QStringLiteral(
        "Os lançamentos em crediário/convênio não pode "
        "ultrapassar o valor total da venda! Favor verificar!");
    const QString shortSum = QStringLiteral(
        "O Somatório dos valores pagos é inferior ao total da venda!");
    // The first rows set the basic rules. Nothing typed pays 150 in cash; 120 in cash for 100 is
    // accepted with 20 of change; 120 by credit card for 100 is refused, since change can only
    // come out of cash. In the last two rows the store credit of 100 and then 70 exceeds the limit
    // of 50, so the outcome depends on `rights` alone.
    const Case cases[] = {
        {150, "000001", {}, false, {}, 150, 0},
        {100, "000001", {{"rdinheiro", "120,00"}}, false, {}, 120, 20},
        {100, "000001", {{"rcartaocred", "120,00"}}, false, change, 0, 0},
        {100,
         "000001",
         {{"rcrediario", "60,00"}, {"rconvenio", "40,00"}},
         false,
         QStringLiteral("Não é possível efetuar pagamento de convênio em conjunto com crediário! "
                        "Favor verificar"),
         0,
         0},
        // The 0,10 tolerance lets the store credit through to the change rule; 0,11 is not.
        {100, "000001", {{"rcrediario", "100,10"}}, false, change, 0, 0},
        {100, "000001", {{"rcrediario", "100,11"}}, false, storeCredit, 0, 0},
        {100, "000001", {{"rdinheiro", "99,99"}}, false, shortSum, 0, 0},
        // Amounts as a person types them: the one reader, "." never stripped.
        {1500.50, "000001", {{"rdinheiro", "1.500,50"}}, false, {}, 1500.50, 0},
        {1500.50, "000001", {{"rdinheiro", "1500,50"}}, false, {}, 1500.50, 0},
        {1500.50, "000001", {{"rdinheiro", "1500.50"}}, false, {}, 1500.50, 0},
        {10.25, "000001", {{"rdinheiro", "10.25"}}, false, {}, 10.25, 0},
        {10.25,
         "000001",
         {{"rdinheiro", "abc"}},
         false,
         QStringLiteral("O valor digitado em \"Dinheiro/Outros:\" não é um número válido: "
                        "\"abc\"!"),
         0,
         0},
        {10.25,
         "000001",
         {{"rdinheiro", "15,25"}, {"rcartaodeb", "-5"}},
         false,
         QStringLiteral("O valor digitado em \"Cartão de Débito:\" não pode ser negativo: "
                        "\"-5\"!"),
         0,
         0},
        {100,
         "000003",
         {{"rcrediario", "100,00"}},
         false,
         QStringLiteral("Cliente com crédito bloqueado! Não será possível prosseguir com o "
                        "fechamento!"),
         0,
         0},
        {100,
         "000004",
         {{"rcrediario", "100,00"}},
         false,
         QStringLiteral("Desculpe! Seu acesso não foi autorizado!"),
         0,
         0},
        {100, "000004", {{"rdinheiro", "30,00"}, {"rcrediario", "70,00"}}, true, {}, 30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.total).arg(c.refusal).toStdString());
        // The draft has no items; setting VALOR_PRODUTOS and recomputing the total is enough for
        // the split, which works on the total and the customer.
        invoicing::LegacyInvoiceDraft d = invoicing::LegacyInvoiceDraft::fresh({});
        d.setText(QStringLiteral("CODCLIENTE"), QString::fromLatin1(c.customer));
        d.setNumber(QStringLiteral("VALOR_PRODUTOS"), c.total);
        d.recomputeTotal();
        // The access check below reads `m_rights` when it is called, so the value must be set
        // before the click. Clearing `m_asked` keeps requests of earlier cases out of the
        // comparison at the end.
        m_rights = c.rights;
        m_asked.clear();
        invoicing::LegacyInvoiceServices services{
            *m_modulo, &m_forms, [this](const QString &funcao, int nivel) {
                m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
                return m_rights;
            }};
        invoicing::Tfrmnotafiscal_pagamento split(services, d, {});
        WindowDriver driver(split, &m_script);
        for (const auto &[field, text] : c.amounts)
            driver.type(QString::fromLatin1(field), QString::fromUtf8(text));
        // Going over the limit first asks whether to go on. That Yes has to be queued ahead of the
        // Ok for the refusal, because the answers are used up in order.
        if (QByteArray(c.customer) == "000004")
            m_script.answer(dialogs::Button::Yes);
        if (!c.refusal.isEmpty())
            m_script.answer(dialogs::Button::Ok);
        driver.click(QStringLiteral("bconfirmar"));
        EXPECT_EQ(split.bFinalizado, c.refusal.isEmpty());
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(m_script.calls().last().text, c.refusal);
            // A refused split has no result to compare, so the amounts are checked for confirmed
            // cases only.
            continue;
        }
        EXPECT_DOUBLE_EQ(split.payment().dinheiro.toDouble(), c.dinheiro);
        EXPECT_DOUBLE_EQ(split.payment().troco.toDouble(), c.troco);
        // The total is the sum of what was handed over, before change: for 120 in cash on an
        // invoice of 100 it is 120, with 20 in `troco`. The last case gives 30 + 70 = 100.
        EXPECT_DOUBLE_EQ(split.payment().total.toDouble(),
                         c.dinheiro + split.payment().crediario.toDouble());
        // The right must have been asked for exactly once, by this name and at level 3.
        if (QByteArray(c.customer) == "000004")
            EXPECT_EQ(m_asked, QStringList{QStringLiteral("Liberar venda/3")});
    }
}

// The movements are written in either case; only their type differs. Both items get type 99, which
// the ledger leaves out of its balance, so the stock is equal before and after.
TEST_F(LegacySaveTest, TheBoxUntickedWritesMovementsWithoutStockEffect)
{
    const double before
        = stock::Ledger(m_modulo->Conexao, {}).balance(QStringLiteral("000040")).estoqueAtual;
    auto form = filled(false);
    const QString codigo = form->draft().codigo();
    queuePayment({});
    WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000032 where CODNOTA = ? and "
                                   "MOVIMENTO = 99"),
                    {codigo})
                  .toInt(),
              2);
    EXPECT_EQ(value(QStringLiteral("select BAIXA_ESTOQUE from c000061 where CODIGO = ?"), {codigo})
                  .toString()
                  .trimmed(),
              QStringLiteral("N"));
    EXPECT_DOUBLE_EQ(
        stock::Ledger(m_modulo->Conexao, {}).balance(QStringLiteral("000040")).estoqueAtual,
        before);
}

// An invoice without items (a correction) is stored only once the question is confirmed: No
// writes nothing and leaves the form on its items; Yes stores the header with its number and
// nature, without a split, movements or instalments.
TEST_F(LegacySaveTest, AnInvoiceWithoutItemsIsStoredOnlyWhenConfirmed)
{
    // The save function is set by hand because this test does not go through `filled`, which would
    // add items.
    m_save = invoicing::saveLegacyInvoice;
    m_modulo->natoperacao = QStringLiteral("CORRECAO");
    auto form = open();
    enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("5102"));
    form->draft().setText(QStringLiteral("MODELO_NF"), QStringLiteral("55"));
    const QString codigo = form->draft().codigo();
    const QStringList before = savedRows(m_modulo->Conexao);
    const QString question = QStringLiteral("Não há nenhum Produto lançado para esta Nota ou a "
                                            "Nota é de Correção! Continua?");

    // Answering No has to leave the rows as in `before` and put the focus on the item grid, where
    // a product can be entered.
    m_script.answer(dialogs::Button::No);
    WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls().last().text, question);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->focusWidget(), form->findChild<QWidget *>(QStringLiteral("grid1")));
    EXPECT_EQ(savedRows(m_modulo->Conexao), before);

    // No split window is queued: the split is not asked on this path.
    m_script.answer(dialogs::Button::Yes);
    WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_EQ(m_script.calls().last().text, question);
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join(u'\n').toStdString();
    QSqlQuery h = db::exec(m_modulo->Conexao,
                           QStringLiteral("select NUMERO, NATUREZA, SITUACAO, TOTAL_NOTA, ITENS "
                                          "from c000061 where CODIGO = ?"),
                           {codigo});
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value(0).toString().trimmed(), QStringLiteral("000123"));
    EXPECT_EQ(h.value(1).toString().trimmed(), QStringLiteral("CORRECAO"));
    EXPECT_EQ(h.value(2).toInt(), 1);
    EXPECT_DOUBLE_EQ(h.value(3).toDouble(), 0);
    EXPECT_EQ(h.value(4).toInt(), 0);
    // An invoice without items uses up its number too, so the counter still moves to 124.
    EXPECT_EQ(value(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"))
                  .toString()
                  .trimmed(),
              QStringLiteral("124"));
    // These counts cover whole tables, which works because neither the fixture nor the earlier No
    // has put rows there. Inside the loop `sql` is the query text and hides the helper of that
    // name.
    for (const char *sql : {"select count(*) from c000061_1", "select count(*) from c000032",
                            "select count(*) from c000117", "select count(*) from c000062"})
        EXPECT_EQ(value(QString::fromLatin1(sql)).toInt(), 0) << sql;
}

// With deliveries controlled the delivery window comes after the split, and what the customer
// takes now is recorded with the invoice.
TEST_F(LegacySaveTest, TheDeliveryControlIsRecordedWithTheInvoice)
{
    // This setting makes the save open the delivery window as well, so two steps must be queued,
    // the split first.
    sql(QStringLiteral("update or insert into c000001 (CODIGO, CONTROLA_ENTREGA) values "
                       "('000001', 1) matching (CODIGO)"));
    auto form = filled(true);
    const QString codigo = form->draft().codigo();
    queuePayment({});
    m_steps.enqueue([](QDialog &dialog) {
        auto &entrega = dynamic_cast<salesdocs::TfrmVenda_Entrega &>(dialog);
        EXPECT_EQ(entrega.lines().size(), 2);
        // The window starts with the full quantities, 1 and 2. Lowering the second line (index 1)
        // to one unit leaves 1 + 1 = 2 delivered, where an unchanged window would store 3.
        entrega.setDelivered(1, 1);
        entrega.bgravarClick();
        return entrega.result();
    });
    WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
    ASSERT_EQ(form->result(), int(QDialog::Accepted));
    EXPECT_TRUE(m_steps.isEmpty());
    // Deliveries are stored under the plain invoice code, without the "NF" prefix that the
    // receivables use.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(QTDE_ENTREGUE) from c000115 where "
                                          "CODVENDA = ?"),
                           {codigo})
                         .toDouble(),
                     2);
}

// A fault at any step of the writer, or a serial sold meanwhile by another workstation,
// leaves the database as it was and the form open with the error shown.
TEST_F(LegacySaveTest, AFailureAnywhereWritesNothing)
{
    // The first four names are points where the writer calls its hook; "serial" makes the writer's
    // own check fail instead. A pass must leave nothing behind, since the next one saves number
    // 000123 in the same database again.
    for (const char *step : {"movements", "receivables", "cheques", "header", "serial"}) {
        SCOPED_TRACE(step);
        auto form = filled(true);
        invoicing::LegacyInvoiceDraft &d = form->draft();
        QString expected = QStringLiteral("fault at ") + QString::fromLatin1(step);
        if (QByteArray(step) == "serial") {
            invoicing::InvoiceItem phone = shirt(1, 500);
            phone.codproduto = QStringLiteral("000050");
            phone.serial = QStringLiteral("SN-A");
            d.putItem(phone, -1);
            // The serial is marked as gone only after the item is in the draft, as if another
            // workstation had sold it between entry and save.
            sql(QStringLiteral("update c000022 set SITUACAO = 2 where SERIAL = 'SN-A'"));
            expected = QStringLiteral("O serial SN-A não está mais disponível!");
        }
        // Takes the place of the real save for the form already open, so that a hook can be set on
        // the writer. No split is queued for this path. Returning false keeps the form open; true
        // would let it close as accepted.
        m_save = [step](invoicing::Tfrmnotafiscal &f) {
            frame::Tfrmmodulo &modulo = f.services().modulo;
            invoicing::LegacySaveResult save = invoicing::computeLegacySave(f.draft(), {});
            // A cheque captured after the split joins the invoice's unit of work.
            bank::Cheque cheque;
            cheque.customer = QStringLiteral("000001");
            cheque.due = QDate(2027, 2, 10);
            cheque.value = 10;
            cheque.document = f.draft().codigo();
            cheque.code = QStringLiteral("009001");
            // Gives the "cheques" step a row to write, so that the other failures also show
            // whether a cheque is left behind.
            save.cheques << cheque;
            invoicing::LegacyInvoiceWriter writer(
                modulo.Conexao, [&modulo](const QString &c) { return modulo.codifica(c); });
            // The names are compared by content through QByteArray; comparing the two pointers
            // would depend on where the literals are stored.
            writer.hook = [step](const char *at) {
                if (QByteArray(at) == step)
                    throw kd::Error(QStringLiteral("fault at ") + QString::fromLatin1(at));
            };
            try {
                writer.write(save, QStringLiteral("000123"));
            } catch (const std::exception &e) {
                dialogs::error(QStringLiteral("Erro"), QString::fromUtf8(e.what()));
                return false;
            }
            return true;
        };
        // Taken after the serial was changed, because c000022 is one of the tables in the snapshot
        // and the test's own update would otherwise count as a difference.
        const QStringList before = savedRows(m_modulo->Conexao);
        m_script.answer(dialogs::Button::Ok);
        WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
        EXPECT_EQ(m_script.calls().last().text, expected);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(savedRows(m_modulo->Conexao), before);
        // Cheques are not part of `savedRows`, so their table is counted here.
        EXPECT_EQ(value(QStringLiteral("select count(*) from c000040")).toInt(), 0);
        // Puts the serial back on sale after the comparison, so the change does not reach beyond
        // this pass.
        sql(QStringLiteral("update c000022 set SITUACAO = 1 where SERIAL = 'SN-A'"));
    }
}

// The billing page plans the instalments in the draft (equal parts, then a condition, with
// the sums shown); after the save the duplicates are previewed over "fsduplicata".
TEST_F(LegacySaveTest, TheBillingPagePlansInstalmentsAndTheSaveShowsTheDuplicates)
{
    // The issuer's data goes into the printed duplicates, so these values are part of what the
    // golden file is compared with.
    m_modulo->emitente_fantasia = QStringLiteral("LOJA DO ZE");
    m_modulo->emitente_nome = QStringLiteral("ZE COMERCIO LTDA");
    m_modulo->emitente_telefone = QStringLiteral("(19) 3333-4444");
    m_modulo->emitente_endereco = QStringLiteral("RUA UM, 10");
    m_modulo->emitente_cidade = QStringLiteral("CAMPINAS");
    m_modulo->emitente_cep = QStringLiteral("13000-000");
    m_modulo->emitente_cnpj = QStringLiteral("11.222.333/0001-81");
    m_modulo->emitente_ie = QStringLiteral("123.456.789.110");
    sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', "
                       "'30/60', 2)"));
    // One row per instalment of the condition: half the total after 30 days and half after 60.
    for (const auto &[code, dias] : {std::pair{"000001", 30}, std::pair{"000002", 60}})
        sql(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, "
                           "JUROS) values (?, '000001', 1, ?, 50, 0)"),
            {QString::fromLatin1(code), dias});
    m_programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
    int previews = 0;
    // Counts previews instead of showing them. The counter is captured by reference and must
    // outlive the save.
    m_preview = [&previews](report::Report &) { ++previews; };

    auto form = filled(true);
    invoicing::LegacyInvoiceDraft &d = form->draft();
    WindowDriver driver(*form, &m_script);
    // The days of a condition are counted from this date, so it is set before any plan is made on
    // this page.
    driver.child<ui::DateBox>(QStringLiteral("edata_cadastro"))->setDate(QDate(2027, 1, 10));
    form->findChild<QTabWidget *>()->setCurrentIndex(1);
    // Three equal parts of 90.00 are 30.00 each, so the sum shown is 90,00 and the difference
    // 0,00.
    leave(*form, QStringLiteral("FAT_QTDE_PRESTACAO"), QStringLiteral("3"));
    ASSERT_EQ(d.instalments.size(), 3);
    EXPECT_EQ(driver.child<QLabel>(QStringLiteral("lsomatorio"))->text(), QStringLiteral("90,00"));
    EXPECT_EQ(driver.child<QLabel>(QStringLiteral("ldiferenca"))->text(), QStringLiteral("0,00"));

    auto *condicao = driver.child<QComboBox>(QStringLiteral("FAT_FORMA_PGTO"));
    condicao->setCurrentText(QStringLiteral("NENHUMA"));
    m_script.answer(dialogs::Button::Ok);
    // Setting the text from code does not raise editingFinished, so the signal is emitted by hand,
    // as if the user had left the field. An unknown condition must give the message and leave the
    // three instalments alone.
    emit condicao->lineEdit()->editingFinished();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Condição de Pagamento não encontrada!"));
    EXPECT_EQ(d.instalments.size(), 3);
    condicao->setCurrentText(QStringLiteral("30/60"));
    emit condicao->lineEdit()->editingFinished();
    ASSERT_EQ(d.instalments.size(), 2);
    // 10 January plus 60 days: 21 days to the end of January, 28 in February and 11 more give 11
    // March 2027.
    EXPECT_EQ(d.instalments[1].value(QStringLiteral("VENCIMENTO")).toDate(), QDate(2027, 3, 11));
    EXPECT_EQ(d.text(QStringLiteral("FAT_FORMA_PGTO")), QStringLiteral("30/60"));
    // The condition also writes its own number of instalments into the count field, replacing the
    // 3 typed before.
    EXPECT_EQ(fieldText(*form, QStringLiteral("FAT_QTDE_PRESTACAO")), QStringLiteral("2"));

    leave(*form, QStringLiteral("FAT_QTDE_PRESTACAO"), QStringLiteral("3"));
    driver.child<QCheckBox>(QStringLiteral("check_duplicata"))->setChecked(true);
    queuePayment({});
    driver.click(QStringLiteral("bgravar"));
    EXPECT_EQ(form->result(), int(QDialog::Accepted));
    // One preview holds all the duplicates; it is not opened once per instalment.
    EXPECT_EQ(previews, 1);

    report::RowSet bills = invoicing::legacyTradeBills(*m_modulo, form->draft());
    // The column names form the first line, so a renamed or moved column shows up as a difference
    // as well as a changed value.
    QByteArray dump = bills.columns().join(QLatin1Char('|')).toUtf8() + '\n';
    for (int r = 0; r < bills.rowCount(); ++r) {
        QStringList cells;
        for (const QString &column : bills.columns())
            cells << bills.at(r, column).toString();
        dump += cells.join(QLatin1Char('|')).toUtf8() + '\n';
    }
    // The test's name makes the folder its own, so output of different tests does not mix.
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                           + QString::fromLatin1(
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    EXPECT_EQ(
        kd::testing::compareWithGolden(
            QStringLiteral(KARDOMIR_FIXTURES "/invoicing/legacy-duplicatas.txt"), dump, folder),
        QString());
}

// A condition picked from the list with the mouse plans on its days, as the quote billing
// does (18/12 + 30 and 60 days); leaving the count it set keeps them, and the save stores them.
TEST_F(LegacySaveTest, AConditionPickedFromTheListPlansOnItsDaysAndTheCountKeepsThem)
{
    sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', "
                       "'2X 30/60', 2)"));
    for (const auto &[code, dias] : {std::pair{"000001", 30}, std::pair{"000002", 60}})
        sql(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, "
                           "JUROS) values (?, '000001', 1, ?, 50, 0)"),
            {QString::fromLatin1(code), dias});
    auto form = filled(true);
    invoicing::LegacyInvoiceDraft &d = form->draft();
    // Without instalments the billing page has to make a first plan itself when it is opened; the
    // six from `filled` would hide that.
    d.instalments.clear();
    WindowDriver driver(*form, &m_script);
    driver.child<ui::DateBox>(QStringLiteral("edata_cadastro"))->setDate(QDate(2026, 12, 18));
    form->findChild<QTabWidget *>()->setCurrentIndex(1);
    // Before any condition: one instalment of the whole total.
    ASSERT_EQ(d.instalments.size(), 1);
    EXPECT_DOUBLE_EQ(d.instalments[0].value(QStringLiteral("VALOR")).toDouble(), d.totalNota());

    auto *condicao = driver.child<QComboBox>(QStringLiteral("FAT_FORMA_PGTO"));
    // findText returns -1 for a missing entry, and the test stops there instead of selecting
    // nothing.
    const int index = condicao->findText(QStringLiteral("2X 30/60"));
    ASSERT_GE(index, 0);
    condicao->setCurrentIndex(index);
    // QComboBox raises activated only for a choice made by the user, so setCurrentIndex alone
    // would not reach the form's handler.
    emit condicao->activated(index);
    const auto dues = [&d] {
        QList<QDate> out;
        for (const QVariantMap &p : d.instalments)
            out << p.value(QStringLiteral("VENCIMENTO")).toDate();
        return out;
    };
    // From 18 December 2026, 30 days are 13 to the end of the month and 17 in January; 60 days are
    // 13 + 31 + 16, which is 16 February.
    const QList<QDate> expected{QDate(2027, 1, 17), QDate(2027, 2, 16)};
    EXPECT_EQ(dues(), expected);
    // The count is the one the condition has just set. Planning again at this point would lose the
    // condition's dates, so an unchanged count must leave the plan alone.
    leave(*form, QStringLiteral("FAT_QTDE_PRESTACAO"), QStringLiteral("2"));
    EXPECT_EQ(dues(), expected);

    queuePayment({});
    driver.click(QStringLiteral("bgravar"));
    ASSERT_EQ(form->result(), int(QDialog::Accepted))
        << m_script.problems().join('\n').toStdString();
    // No filter by invoice is needed, as this test stores a single one; ordering by NUMERO returns
    // the due dates in instalment order.
    QSqlQuery q = db::exec(m_modulo->Conexao,
                           QStringLiteral("select VENCIMENTO from c000117 order by NUMERO"));
    QList<QDate> stored;
    while (q.next())
        stored << q.value(0).toDate();
    EXPECT_EQ(stored, expected);
}

} // namespace
} // namespace kd::testing
