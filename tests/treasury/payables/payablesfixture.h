/*
 * Gives payables tests a ready set of rows, builders for the objects under test and readers for
 * the outcome. SetUp() inserts the rows first and then places the module's register dataset on the
 * general cash. The repository and the payment draw new codes from the same module counters
 * through a callback. addPayable() commits its own transaction, which lets the readers see the row
 * at once.
 */
#pragma once

// A shop with a supplier, a chart account, the general cash open on a day, a bank account and
// cheques in portfolio; readers of what the payables tests look at, as committed.

#include "treasury/payables/payablepayment.h"
#include "treasury/payables/payables.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "treasury/treasuryworkstation.h"

#include <QSqlQuery>

namespace kd::testing {

class PayablesFixture : public TreasuryWorkstation
{
protected:
    // The general cash is opened on this day, and the due dates of cheques are counted from it.
    static inline const QDate kPayDay{2026, 3, 10};

    void SetUp() override
    {
        TreasuryWorkstation::SetUp();
        exec(QStringLiteral("INSERT INTO C000009 (CODIGO, NOME) VALUES ('000001', 'DISTRIBUIDORA "
                            "NORTE')"));
        addAccount(QStringLiteral("000201"), QStringLiteral("FORNECEDORES"), 2,
                   QStringLiteral("2.01.001"));
        addRegister(QStringLiteral("000099"), 1, kPayDay);
        exec(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, SALDO) VALUES "
                            "('000001', '12345-6', '001', 0)"));
        // Comes after addRegister(), since the query has to find register 000099.
        standOnGeneralCash();
    }

    // Reopens the register query so that rows added since are read, and leaves its cursor on
    // 000099. The ASSERT ends only this function, not the test that calls it.
    void standOnGeneralCash()
    {
        db::Dataset &ds = *m_modulo->qrcaixa_operador;
        ds.close();
        ds.setSql(QStringLiteral("select * from c000045 order by codigo"));
        ds.open();
        ASSERT_TRUE(ds.locate(QStringLiteral("CODIGO"), QStringLiteral("000099")));
    }

    // The callback holds this fixture's pointer, so the returned repository must not outlive the
    // test.
    payables::PayableRepository repository()
    {
        return payables::PayableRepository(m_modulo->Conexao, [this](const QString &counter) {
            return m_modulo->codifica(counter);
        });
    }

    // Takes the module's current register when called, so stand on the wanted register first. The
    // same lifetime rule as for repository() holds.
    payables::PayablePayment payment()
    {
        return payables::PayablePayment(
            cash::CurrentRegister(*m_modulo),
            [this](const QString &counter) { return m_modulo->codifica(counter); });
    }

    // Stores an open payable for the supplier and account made in SetUp() and returns its new
    // code. The emission is one month before the due date: due on 10 March gives 10 February, and
    // due on 31 March gives the last day of February.
    QString addPayable(double value, const QDate &due, bool fixed = false,
                       const QString &document = QStringLiteral("000123/1"))
    {
        payables::Payable p;
        p.emission = due.addMonths(-1);
        p.due = due;
        p.supplier = QStringLiteral("000001");
        p.account = QStringLiteral("000201");
        p.value = value;
        p.document = document;
        p.invoice = QStringLiteral("000123");
        p.history = QStringLiteral("MERCADORIAS");
        p.fixed = fixed;
        db::Transaction unitOfWork(m_modulo->Conexao);
        auto repo = repository();
        const QString code = repo.insert(unitOfWork, p);
        // Without the commit, the readers that look at committed data would not find the payable.
        unitOfWork.commit();
        return code;
    }

    // The code also serves as the cheque's number. Its due date is 20 days after kPayDay, which is
    // 30 March 2026.
    void addCheque(const QString &code, double value)
    {
        exec(QStringLiteral("INSERT INTO C000040 (CODIGO, CODCLIENTE, NUMERO, VENCIMENTO, VALOR, "
                            "SITUACAO, CODCONTAS_PAGAR) VALUES (?, '000001', ?, ?, ?, 1, '0')"),
             {code, code, kPayDay.addDays(20).startOfDay(), value});
    }

    QVariant column(const QString &code, const QString &name)
    {
        // name is one of the test's own column names.
        return committed(QStringLiteral("SELECT %1 FROM C000046 WHERE CODIGO = ?").arg(name),
                         {code});
    }

    int count(const QString &table)
    {
        return committed(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // An empty table sums to NULL in SQL; COALESCE turns that into 0.
    double sum(const QString &table)
    {
        return committed(QStringLiteral("SELECT COALESCE(SUM(VALOR), 0) FROM %1").arg(table))
            .toDouble();
    }

    // The account starts at 0, so this is the net effect of what the test has posted to it.
    double saldo()
    {
        return committed(QStringLiteral("SELECT SALDO FROM C000041 WHERE CODIGO = '000001'"))
            .toDouble();
    }

    // "MOVIMENTO|ENTRADA|VALOR" of each committed cash movement.
    QStringList cashRows()
    {
        // Reads over a second connection, which sees only what has been committed; it must stay
        // alive while q is in use.
        auto other = otherWorkstation();
        QSqlQuery q = db::exec(*other, QStringLiteral("SELECT MOVIMENTO, ENTRADA, VALOR FROM "
                                                      "C000044 ORDER BY CODIGO"));
        QStringList out;
        // A movement of kind 3 with ENTRADA 0 and VALOR -12.5 becomes "3|0.00|-12.50". The fixed
        // two decimals keep comparisons of text exact.
        while (q.next())
            out << QStringLiteral("%1|%2|%3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble(), 0, 'f', 2)
                       .arg(q.value(2).toDouble(), 0, 'f', 2);
        return out;
    }
};

} // namespace kd::testing
