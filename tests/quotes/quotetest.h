/*
 * Sets up the database state that the quote tests share and gives them short ways to add to it and
 * read it back. SetUp writes the settings, seller, customer, payment forms, condition and products
 * in one go, on the connection that the program itself uses. Tests then add their own conditions,
 * products or quotes and compare table contents as plain strings. The settings are held in an open
 * dataset, so a test that changes them by SQL must call reloadConfig() before code that reads that
 * dataset can see the change.
 */
#pragma once

// A workstation with terminal 0001 and what a quote needs: the customer 000007 of the seller
// 000003 paying by the condition "30/30/40" (0, 30 and 60 days, in CARTEIRA), the payment forms
// DINHEIRO and CARTEIRA, and the products 000123 (10,00, barcode 7891000000017) and 000124
// (25,00, barcode 7891000000024), both with stock.

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "support/documentrows.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace kd::testing {

// Fixed, so that due dates can be written out in the tests: 30 days later is 09/02/2023.
inline const QDate kQuoteDate(2023, 1, 10);

class QuoteTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        // Has to run first, since everything below works on the module and the database it
        // prepares.
        WorkstationTest::SetUp();
        m_modulo->numero_terminal = QStringLiteral("0001");
        m_modulo->natoperacao = QStringLiteral("venda");
        sql(QStringLiteral("update c000001 set ESTOQUE_NEGATIVO = 0, IMPRIMI_ORCAMENTO_AUTO = 1, "
                           "FIXA_FORMA_PGTO_CLIENTE = 0, DESCONTO_PRODUTO = 5, "
                           "ORCAMENTO_CHKLST = 'TELA;BATERIA;CARREGADOR;'"));
        // The dataset was opened before the update and would go on showing the old values.
        reloadConfig();
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME, SITUACAO, F_VENDEDOR) "
                           "values ('000003', 'ANA VENDAS', 1, 1)"));
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000007"))
            .set(QStringLiteral("NOME"), QStringLiteral("MARIA SOUZA"))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000003"))
            .set(QStringLiteral("CONDPGTO"), QStringLiteral("30/30/40"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("CAMPINAS"))
            .insert(db());
        // A database the program made has its own payment forms under these codes.
        sql(QStringLiteral("delete from c000014 where CODIGO in ('000001', '000002')"));
        sql(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO) values ('000001', "
                           "'DINHEIRO')"));
        sql(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO) values ('000002', "
                           "'CARTEIRA')"));
        // Each pair is days and percentage, so a total of 100 splits into 30 at once, 30 after 30
        // days and 40 after 60. The name must equal the customer's CONDPGTO, which refers to the
        // condition by name and not by code.
        addCondition(QStringLiteral("000001"), QStringLiteral("30/30/40"),
                     {{0, 30}, {30, 30}, {60, 40}});
        addProduct(QStringLiteral("000123"), QStringLiteral("PARAFUSO"), 10,
                   QStringLiteral("7891000000017"));
        addProduct(QStringLiteral("000124"), QStringLiteral("PORCA"), 25,
                   QStringLiteral("7891000000024"));
    }

    void reloadConfig()
    {
        m_modulo->qrconfig->close();
        m_modulo->qrconfig->open();
    }

    // Adds a condition and one row for each instalment, with the instalment count taken from the
    // list. All the rows get the same interest and the form CARTEIRA.
    void addCondition(const QString &code, const QString &name,
                      const QList<std::pair<int, double>> &rows, double juros = 0)
    {
        sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values (?, ?, ?)"),
            {code, name, int(rows.size())});
        int n = 0;
        for (auto [dias, pct] : rows) {
            ++n;
            sql(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, "
                               "PERCENTUAL, JUROS, TIPO) values (?, ?, ?, ?, ?, ?, 'CARTEIRA')"),
                {code.right(4) + QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), code, n,
                 dias, pct, juros});
        }
    }

    void addProduct(const QString &code, const QString &name, double price, const QString &barcode,
                    double stock = 50)
    {
        product(code, name)
            .set(QStringLiteral("CODBARRA"), barcode)
            .set(QStringLiteral("PRECOVENDA"), price)
            .set(QStringLiteral("CST"), QStringLiteral("060"))
            .set(QStringLiteral("ALIQUOTA"), 18)
            .set(QStringLiteral("SITUACAO"), 0)
            .insert(db());
        setBalance(db(), code, stock);
    }

    // Returns the row builder with date, customer, seller and total already set, so a test can
    // chain on only what is special to its quote.
    QuoteRows quote(const QString &code, double total, const QString &customer = "000007")
    {
        return QuoteRows(db(), code)
            .dated(kQuoteDate)
            .customer(customer)
            .seller(QStringLiteral("000003"))
            .total(total);
    }

    db::Connection &db() { return m_modulo->Conexao; }

    // Runs a query and returns each row as one string with its values joined by "|", so a whole
    // result can be compared with a QStringList. Text that is null comes out empty, which makes
    // two such columns read "|".
    QStringList rows(const QString &statement, const QVariantList &params = {})
    {
        QSqlQuery q = db::exec(db(), statement, params);
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Doubles lose trailing zeros, so 10.00 reads "10", and QString::number keeps six
                // significant digits. Date-times are cut to the day.
                values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                           : v.typeId() == QMetaType::QDateTime
                               ? v.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                               : v.toString());
            }
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    // Takes what follows "from", so a where clause can come after the table name.
    int count(const QString &statement, const QVariantList &params = {})
    {
        return value(QStringLiteral("select count(*) from ") + statement, params).toInt();
    }
};

} // namespace kd::testing
