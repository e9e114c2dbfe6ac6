/*
 * Prepares a database and a module from which quotes can be billed, and lets a test write a quote,
 * bill it and read back what was left. QItem and QPay describe a quote's lines and payments, which
 * addQuote turns into rows with computed totals. The context method hands the billing a set of
 * callbacks that record their calls in the fixture or give fixed answers, so a context must not
 * outlive its test. The tables are then read back as short texts that compare in one expectation.
 */
#pragma once

// A cashier's workstation ready to bill quotes: register 000001 open on 17/12/2026, the
// workstation clock on 18/12/2026 15:00 (quotes are dated 10/01/2023, so each of the three
// dates shows where it goes), the branch 000001 in SP with its invoice counter at 41, the
// customer 000007 in SP, the products 000123 (10,00) and 000124 (25,00) of the quote tests, the
// configured sale and return CFOPs, and a quote builder.

#include "../quotetest.h"
#include "platform/text/money.h"
#include "quotes/billing/quotebilling.h"

#include <QDateTime>

namespace kd::testing {

inline const QDate kCashDate(2026, 12, 17);
inline const QDateTime kNow(QDate(2026, 12, 18), QTime(15, 0));

// A quote line whose trailing arguments have defaults. They are positional, so a test that needs
// only a lot must also spell out the discount, CST, rate, unit, kind and serial before it.
struct QItem
{
    QItem(QString product_, double qtde_, double unitario_, double desconto_ = 0,
          QString cst_ = QStringLiteral("060"), double aliquota_ = 18,
          QString unidade_ = QStringLiteral("UN"), int tipo_ = 0, QString serial_ = {},
          QString lote_ = {})
        : product(std::move(product_))
        , qtde(qtde_)
        , unitario(unitario_)
        , desconto(desconto_)
        , cst(std::move(cst_))
        , aliquota(aliquota_)
        , unidade(std::move(unidade_))
        , tipo(tipo_)
        , serial(std::move(serial_))
        , lote(std::move(lote_))
    {
    }
    QString product;
    // The discount is an amount taken off the whole line, neither a percentage nor a value per
    // unit: 2 at 10 with a discount of 3 total 17.
    double qtde, unitario, desconto;
    QString cst;
    double aliquota;
    QString unidade;
    int tipo;
    QString serial, lote;
};

struct QPay
{
    QString tipo;
    double valor = 0;
    // Days from the quote's date to the due date; 0 makes the payment due on the day of the quote.
    int days = 30;
};

// The helpers are public so that tables of cases can use them.
class BillingTest : public QuoteTest
{
public:
    void SetUp() override
    {
        QuoteTest::SetUp();
        // The statement updates or inserts by code, so it works whether or not the base fixture
        // already left this register.
        sql(QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                           "values ('000001', 'CAIXA 1', ?, 1) matching (CODIGO)"),
            {kCashDate.startOfDay()});
        // The dataset is reopened after the write so that it contains the register, and then
        // placed on it, since the current row is what the module shares.
        db::Dataset &registers = *m_modulo->qrcaixa_operador;
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        // The switches start off, so a test turns on just the one it is about. The update has no
        // condition and reaches every row of the table.
        sql(QStringLiteral(
            "update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02', "
            "CADASTRO_PRODUTO = 'NORMAL', VENDA_CADASTRO_CHEQUE = 0, VENDA_CADASTRO_CARTAO = 0, "
            "USA_CAIXA_PADRAO_USUARIO = 0, IND_CFOP_VENDA_DENTRO = '5102', "
            "IND_CFOP_VENDA_FORA = '6102', IND_CFOP_DEVOLUCAO_DENTRO = '5202', "
            "IND_CFOP_DEVOLUCAO_FORA = '6202'"));
        sql(QStringLiteral(
            "update or insert into c000004 (CODIGO, COD_EMP, CAMINHO_BANCO, FILIAL, UF, "
            "NOTAFISCAL, CONHECIMENTO, OPTANTE_SIMPLES, PIS, COFINS) values ('000001', 1, "
            "'local', "
            "'LOJA', 'SP', '41', 1, 'N', 1.65, 7.6) matching (CODIGO)"));
        // The customer shares the branch's state, which makes a sale in-state unless a test
        // changes it.
        sql(QStringLiteral("update c000007 set UF = 'SP' where CODIGO = '000007'"));
        sql(QStringLiteral("update c000025 set IND_CFOP = '5405', PISCOFINS = 'S', "
                           "UNIDADE = 'UN'"));
        m_modulo->numero_cupom.clear();
    }

    void exec(const QString &statement, const QVariantList &params = {})
    {
        sql(statement, params);
    }

    // The quote, its items (c000057) and payment rows (c000060, due days after the quote).
    void addQuote(const QString &code, const QList<QItem> &items, const QList<QPay> &pays,
                  double desconto = 0, double acrescimo = 0, int geraNf = 0)
    {
        // The subtotal adds line totals already rounded to cents, so it agrees with the stored
        // items to the cent.
        double subtotal = 0;
        QuoteRows document = quote(code, 0);
        for (const QItem &i : items) {
            const double total = text::roundToCents(i.qtde * i.unitario - i.desconto);
            subtotal += total;
            document.item(i.product, QStringLiteral("ITEM ") + i.product, i.qtde, i.unitario)
                .itemSet(QStringLiteral("UNIDADE"), i.unidade)
                .itemSet(QStringLiteral("DESCONTO"), i.desconto)
                .itemSet(QStringLiteral("TOTAL"), total)
                .itemSet(QStringLiteral("CST"), i.cst)
                .itemSet(QStringLiteral("ALIQUOTA"), i.aliquota)
                .itemSet(QStringLiteral("TIPO"), i.tipo)
                .itemSet(QStringLiteral("SERIAL"), i.serial)
                .itemSet(QStringLiteral("LOTE"), i.lote);
        }
        // The total is the subtotal less the discount plus the increase: 200 with a discount of 20
        // gives 180. The payments are written as given and not checked against it, so the caller
        // keeps the two in step.
        document.set(QStringLiteral("SUBTOTAL"), subtotal)
            .set(QStringLiteral("DESCONTO"), desconto)
            .set(QStringLiteral("ACRESCIMO"), acrescimo)
            .set(QStringLiteral("TOTAL"), text::roundToCents(subtotal - desconto + acrescimo))
            .set(QStringLiteral("GERA_NF"), geraNf);
        for (const QPay &pay : pays)
            document.payment(pay.valor, pay.tipo, kQuoteDate.addDays(pay.days));
        document.insert();
    }

    // Starts from the module's own context and replaces what would need a person or the real
    // clock. Each call returns a fresh copy, so a test can override a callback without affecting
    // the next context.
    quotes::billing::BillingContext context()
    {
        quotes::billing::BillingContext c = quotes::billing::contextOf(*m_modulo);
        // The answer is read when the billing asks, so a test may change m_authorised before or
        // after it takes the context.
        c.autenticaCaixa = [this](const QString &funcao, int nivel) {
            m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        c.clock = [] { return kNow; };
        c.openForm = [this](const quotes::billing::AfterCommitForm &f) {
            // A cheque form for 50 of a sale is noted as "cheque:50:" followed by the sale code.
            m_forms_opened << QStringLiteral("%1:%2:%3")
                                  .arg(f.kind == quotes::billing::AfterCommitForm::Kind::Cheque
                                           ? QStringLiteral("cheque")
                                           : QStringLiteral("card"))
                                  .arg(f.soma)
                                  .arg(f.sale);
        };
        return c;
    }

    // What the billing left, table by table, as a test compares it.
    QStringList written()
    {
        // The order of the tables is part of the result: kNothing lists them the same way.
        QStringList out;
        for (const char *table :
             {"c000044", "c000048", "c000032", "c000049", "c000061", "c000062", "c000130"})
            out << QString::fromLatin1(table) + QLatin1Char('=')
                       + QString::number(count(QString::fromLatin1(table)));
        return out;
    }
    // An open quote reads "|", as nulls become empty texts. A code that does not exist gives an
    // empty string instead, so the two cannot be confused.
    QString quoteState(const QString &code)
    {
        return rows(QStringLiteral("select coalesce(CODVENDA, ''), coalesce(CODNF, '') from "
                                   "c000056 where CODIGO = ?"),
                    {code})
            .value(0);
    }
    QString counterNf()
    {
        return value(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"))
            .toString()
            .trimmed();
    }

    // Each register log-in asked for, as function/level; empty when the billing never asked.
    QStringList m_asked;
    bool m_authorised = true;
    QStringList m_forms_opened;
};

} // namespace kd::testing
