/*
 * Prepares a database where two members of one agreement owe one purchase each, beside two more
 * purchases that a billing of the agreement must pass over. SetUp() writes the rows through the
 * module's main connection and leaves the cash dataset on the general cash. The reading helpers
 * turn whole tables into one string, so a test compares a result with a single literal. They read
 * through a second connection and see committed rows only, which is why the rows built here are
 * committed as they are added.
 */
#pragma once

// A receivables workstation with an agreement, two members and their purchases on it, the
// general cash open on its business date.

#include "receivablesworkstation.h"

#include "platform/db/dataset.h"
#include "support/rows.h"

#include <QSqlQuery>

namespace kd::testing {

// A derived SetUp() has to call this one before adding its own rows, because the agreement, the
// counter and the selected cash come from here.
class AgreementWorkstation : public ReceivablesWorkstation
{
protected:
    // The day of the general cash and the base date for billing. The purchases are placed around
    // it: 1 and 9 March fall before it, 11 March after.
    const QDate businessDate{2026, 3, 10};

    void SetUp() override
    {
        ReceivablesWorkstation::SetUp();
        // The base data may already hold cash 000099, so the row is updated if it is there and
        // inserted otherwise.
        sql(QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                           "VALUES ('000099', 'CAIXA GERAL', ?, 1) MATCHING (CODIGO)"),
            {businessDate.startOfDay()});
        sql(QStringLiteral("UPDATE C000001 SET PLANO_RECEBTO_CREDIARIO = '000300', "
                           "CONTASRECEBER_DESCONTO_PERMITIR = 2, "
                           "CONTASRECEBER_DESCONTO_PERCENT = 5"));
        sql(QStringLiteral("INSERT INTO C000071 (CODIGO, NOME, DIA_FECHAMENTO, CNPJ) VALUES "
                           "('000001', 'FARMACIA CENTRAL', 10, '11.222.333/0001-81')"));
        // The agreement above took 000001 by hand, so the counter is moved to 2 to keep the next
        // generated code from colliding with it.
        setCounter(QStringLiteral("000071"), QStringLiteral("C000071"), 2);
        addMember(QStringLiteral("000007"), QStringLiteral("ANA SOUZA"));
        addMember(QStringLiteral("000008"), QStringLiteral("BRUNO LIMA"));
        addReceivable(QStringLiteral("000501/01"), QStringLiteral("000007"), 300.0,
                      QDate(2026, 3, 1));
        addReceivable(QStringLiteral("000502/01"), QStringLiteral("000008"), 200.0,
                      QDate(2026, 3, 9));
        // Left alone: another kind, and a purchase after the base date.
        addReceivable(QStringLiteral("000503/01"), QStringLiteral("000007"), 50.0,
                      QDate(2026, 3, 2), QStringLiteral("CARTEIRA"));
        // Issued one day after businessDate, the nearest date that must be left out.
        addReceivable(QStringLiteral("000504/01"), QStringLiteral("000008"), 70.0,
                      QDate(2026, 3, 11));
        sql(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, NOME_AGENCIA, SALDO) "
                           "VALUES ('000001', '12345-6', 'CENTRO', 1000)"));
        // The cash in use is the row this dataset stands on. It is reopened so that it sees the
        // cash written above, then placed on 000099; if that fails, the test body does not run.
        kd::db::Dataset &ds = *m_modulo->qrcaixa_operador;
        ds.close();
        ds.setSql(QStringLiteral("select * from c000045 order by codigo"));
        ds.open();
        ASSERT_TRUE(ds.locate(QStringLiteral("CODIGO"), QStringLiteral("000099")));
    }

    void addMember(const QString &code, const QString &name,
                   const QString &agreement = QStringLiteral("000001"))
    {
        sql(QStringLiteral("INSERT INTO C000007 (CODIGO, NOME, CODCONVENIO, SITUACAO) "
                           "VALUES (?, ?, ?, 1)"),
            {code, name, agreement});
    }

    // The sale code is the part before the slash, 000501 for "000501/01", and the due date is 30
    // days after issue, so 1 March falls due on 31 March.
    void addReceivable(const QString &code, const QString &customer, double value,
                       const QDate &issued, const QString &kind = QStringLiteral("CONVENIO"))
    {
        kd::testing::instalment(code, customer, value)
            .set(QStringLiteral("CODVENDA"), code.left(6))
            .set(QStringLiteral("DATA_EMISSAO"), issued.startOfDay())
            .due(issued.addDays(30))
            .set(QStringLiteral("DOCUMENTO"), code)
            .set(QStringLiteral("TIPO"), kind)
            .set(QStringLiteral("FILTRO"), 1)
            .insert(m_modulo->Conexao);
        // The builder inserts inside a transaction on the main connection; uncommitted, the row
        // would be invisible to rowsOf().
        commit();
    }

    // What the builders inserted, seen by the other connections as sql() leaves its rows.
    void commit()
    {
        if (m_modulo->Conexao.inTransaction())
            m_modulo->Conexao.commit();
    }

    // Rows of a statement on another connection (committed only), cells joined by "|".
    QString rowsOf(const QString &statement, int columns, const QVariantList &params = {})
    {
        // Opened anew for each call, so it starts with no older view of the data and shows what
        // the program really committed.
        db::Connection other(QStringLiteral("other"), m_modulo->Conexao.params());
        other.open();
        QSqlQuery q = db::exec(other, statement, params);
        QStringList out;
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < columns; ++i) {
                const QVariant v = q.value(i);
                // Doubles get two decimals, 300 becoming "300.00", and other values are trimmed
                // because fixed-width text columns come padded with blanks.
                cells << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2)
                                                          : v.toString().trimmed());
            }
            out << cells.join(QLatin1Char('|'));
        }
        // Rows are separated by a blank: two rows of a code and a state read "000501/01|1
        // 000502/01|2". No rows give an empty string.
        return out.join(QLatin1Char(' '));
    }

    QString states()
    {
        return rowsOf(QStringLiteral("SELECT CODIGO, SITUACAO FROM C000049 ORDER BY CODIGO"), 2);
    }

    // Amounts pass through asDouble() so that they arrive as doubles and get the two decimals of
    // rowsOf(). COALESCE turns an unset amount into 0.00 instead of an empty cell. The 8 must
    // match the selected columns: the account, six amounts and CAIXA_BANCO.
    QString receipts()
    {
        return rowsOf(
            QStringLiteral(
                "SELECT CODCONTA, %1, %2, %3, %4, %5, %6, CAIXA_BANCO FROM C000050 ORDER BY "
                "CODCONTA")
                .arg(asDouble(QStringLiteral("VALOR_PARCELA")),
                     asDouble(QStringLiteral("VALOR_DESCONTO")),
                     asDouble(QStringLiteral("VALOR_JUROS")),
                     asDouble(QStringLiteral("VALOR_PAGO")),
                     asDouble(QStringLiteral("COALESCE(DINHEIRO, 0)")),
                     asDouble(QStringLiteral("COALESCE(BOLETO, 0)"))),
            8);
    }

    // Ordered by code, so the movements are compared in the order of their keys. The 5 again
    // counts the selected columns.
    QString cashRows()
    {
        return rowsOf(
            QStringLiteral(
                "SELECT MOVIMENTO, %1, %2, HISTORICO, CODOPERADOR FROM C000044 ORDER BY CODIGO")
                .arg(asDouble(QStringLiteral("ENTRADA")), asDouble(QStringLiteral("VALOR"))),
            5);
    }
};

} // namespace kd::testing
