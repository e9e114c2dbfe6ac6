/*
 * Seeds a workstation database before each test and offers the helpers that pre-sale tests use to
 * add rows, drive the closing window and read back what was written. SetUp runs on top of
 * WorkstationTest and uses the same add helpers as the tests, all of them writing through the data
 * module's connection. The closing's outside needs (authorisation, forms, clock) are replaced in
 * services(), which ties them to the fixture's own members.
 */
#pragma once

// A cashier's workstation with its register open on 17/12/2026, a customer, a seller, two
// products in stock and the pre-sale 000012 of 350,00 (two items) typed at the front end the
// day before.

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "presale/tfrmprevenda.h"
#include "sales/closing/closingservices.h"
#include "support/rows.h"
#include "support/windowdriver.h"
#include "support/workstation.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

namespace kd::testing {

// The register's day and the pre-sale's day differ on purpose in these values, so a test can tell
// which of the two a written row took its date from.
inline const QDate kCashDate(2026, 12, 17);
inline const QDateTime kPreSaleDate(QDate(2026, 12, 16), QTime(10, 30));

class PreSaleTest : public WorkstationTest
{
protected:
    // The order matters: the base class must have set up m_modulo first, and each row goes in
    // before the rows that refer to it, such as the products before the pre-sale's items.
    void SetUp() override
    {
        WorkstationTest::SetUp();
        m_modulo->numero_terminal = QStringLiteral("0001");
        // Matching on CODIGO makes this work whether or not the catalogue already holds register
        // 000001; SITUACAO and DATA are overwritten either way.
        sql(QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                           "values ('000001', 'CAIXA 1', ?, 1) matching (CODIGO)"),
            {kCashDate.startOfDay()});
        // This is the data module's own dataset, not a copy. It is reopened after the statement
        // above so that it sees the register, and locate leaves it on the row that code reading
        // the current register will find.
        db::Dataset &registers = *m_modulo->qrcaixa_operador;
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        // There is no where clause, so the settings hold for whatever row c000001 has. They pin
        // the limits, stock rule and printing options that tests may then change one at a time.
        sql(QStringLiteral("update c000001 set PLANO_VENDA_AV = '1.01', PLANO_VENDA_AP = '1.02', "
                           "VENDA_LIMITE_CLIENTE = 0, ESTOQUE_NEGATIVO = 0, "
                           "IMPRIME_DUPLICATA = 0, VENDA_CADASTRO_CHEQUE = 0, "
                           "TIPO_DUPLICATA = '', VENDA_PORTA_IMPRESSORA = ''"));
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NOME"), QStringLiteral("JOSE DA SILVA"))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("LIMITE"), 0)
            .set(QStringLiteral("CODREGIAO"), QStringLiteral("000002"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("RUA DAS FLORES 10"))
            .set(QStringLiteral("BAIRRO"), QStringLiteral("CENTRO"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("SAO PAULO"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("CEP"), QStringLiteral("01010-000"))
            .set(QStringLiteral("CPF"), QStringLiteral("111.444.777-35"))
            .set(QStringLiteral("RG"), QStringLiteral("12.345.678"))
            .insert(m_modulo->Conexao);
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME) values ('000005', 'ANA VENDAS')"));
        addProduct(QStringLiteral("000030"), QStringLiteral("CANETA"), 50);
        addProduct(QStringLiteral("000031"), QStringLiteral("CADERNO"), 50);
        // The header's total is typed by hand and has to agree with the items below: 2 x 100 + 3 x
        // 50 = 350.
        addPreSale(QStringLiteral("000012"), 350.0);
        addItem(QStringLiteral("000101"), QStringLiteral("000012"), QStringLiteral("000030"), 2,
                100);
        addItem(QStringLiteral("000102"), QStringLiteral("000012"), QStringLiteral("000031"), 3,
                50);
    }

    // The product row is inserted before its balance is set, so the balance refers to a product
    // that exists.
    void addProduct(const QString &code, const QString &name, double stock)
    {
        product(code, name)
            .set(QStringLiteral("CST"), QStringLiteral("060"))
            .set(QStringLiteral("ALIQUOTA"), 18)
            .insert(m_modulo->Conexao);
        setBalance(m_modulo->Conexao, code, stock);
    }

    // Returns the row without inserting it, so a test can set further columns first. The total
    // goes into SUBTOTAL, TOTAL and MEIO_DINHEIRO alike, with no discount or surcharge: a pre-sale
    // paid wholly in cash.
    Row preSale(const QString &code, double total)
    {
        return Row(QStringLiteral("C000074"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("DATA"), kPreSaleDate)
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000001"))
            .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000005"))
            .set(QStringLiteral("SUBTOTAL"), total)
            .set(QStringLiteral("DESCONTO"), 0)
            .set(QStringLiteral("ACRESCIMO"), 0)
            .set(QStringLiteral("TOTAL"), total)
            .set(QStringLiteral("MEIO_DINHEIRO"), total)
            .set(QStringLiteral("TIPO"), 1);
    }
    void addPreSale(const QString &code, double total) { preSale(code, total).insert(db()); }

    // TOTAL is worked out here, 3 at 50 giving 150, but the header is not touched: a test that
    // adds an item must keep the pre-sale's total in step itself. The pre-sale's code fills both
    // CODNOTA and NUMERONOTA.
    Row item(const QString &code, const QString &presale, const QString &product, double qtde,
             double unitario)
    {
        return Row(QStringLiteral("C000075"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("CODNOTA"), presale)
            .set(QStringLiteral("NUMERONOTA"), presale)
            .set(QStringLiteral("DATA"), kPreSaleDate)
            .set(QStringLiteral("CODPRODUTO"), product)
            .set(QStringLiteral("QTDE"), qtde)
            .set(QStringLiteral("UNITARIO"), unitario)
            .set(QStringLiteral("TOTAL"), qtde * unitario)
            .set(QStringLiteral("UNIDADE"), QStringLiteral("UN"))
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000001"));
    }
    void addItem(const QString &code, const QString &presale, const QString &product, double qtde,
                 double unitario)
    {
        item(code, presale, product, qtde, unitario).insert(db());
    }

    db::Connection &db() { return m_modulo->Conexao; }

    // The lambda and the forms pointer refer to this fixture, so the returned services must not be
    // used after the test ends.
    sales::ClosingServices services()
    {
        sales::ClosingServices s(*m_modulo);
        // Each request is noted as "function/level" before it is answered. The answer is read from
        // m_authorised at the time of the call, so a test may change it after handing the services
        // over.
        s.autentica = [this](const QString &funcao, int nivel) {
            m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
            return m_authorised;
        };
        s.forms = &m_forms;
        // A fixed noon keeps the times written by a closing comparable with constants.
        s.clock = [] { return QTime(12, 0); };
        return s;
    }

    // The rows of a statement, each as its values joined with "|".
    QStringList rows(const QString &statement, const QVariantList &params = {})
    {
        QSqlQuery q = db::exec(db(), statement, params);
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                // Doubles go through QString::number, which drops trailing zeros and keeps six
                // significant digits: 350.00 reads "350" and 12345.67 reads "12345.7". Expected
                // strings must be written that way.
                values << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble())
                                                           : v.toString());
            }
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    int count(const char *table)
    {
        // A table name cannot be a bound parameter, so it is joined into the statement as given.
        return value(QStringLiteral("select count(*) from ") + QString::fromLatin1(table)).toInt();
    }

    // Types an amount into a field of the closing window and leaves it with Enter.
    static void typeAmount(QWidget &window, const char *field, const QString &text)
    {
        WindowDriver(window).type(QString::fromLatin1(field), text);
        // The key goes straight to the line edit found by object name, so the field must be a
        // QLineEdit inside the window.
        QTest::keyClick(window.findChild<QLineEdit *>(QString::fromLatin1(field)), Qt::Key_Return);
    }

    QStringList m_asked;
    bool m_authorised = true;
};

} // namespace kd::testing
