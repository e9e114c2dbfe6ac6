/*
 * Prepares three registers dated kDay and gives tests the means to add cash movements and read the
 * results. SetUp() fills the tables and then places the module's register dataset on the general
 * cash, 000099, which standOn() can change later. Readers such as movements() and registers() open
 * another workstation's connection, so they do not see what the tested code has yet to commit.
 */
#pragma once

// A shop's cash for the cash-day tests: the general cash and two registers with their
// passwords, the accounts of the openings and closings, and readers of what was committed.

#include "treasury/cash/registerpasswords.h"

#include "platform/db/dataset.h"
#include "treasury/treasuryworkstation.h"

#include <QSqlQuery>

namespace kd::testing {

class CashDayFixture : public TreasuryWorkstation
{
protected:
    static inline const QDate kDay{2026, 3, 10};
    static inline const QDate kNextDay{2026, 3, 11};

    void SetUp() override
    {
        // The base set-up has to run first, since the lines below already use the database and
        // m_modulo.
        TreasuryWorkstation::SetUp();
        const cash::RegisterPasswords passwords(frame::Cript(), 1000);
        addRegister(QStringLiteral("000099"), 2, kDay, passwords.hash(QStringLiteral("geral")));
        addRegister(QStringLiteral("000003"), 2, kDay, passwords.hash(QStringLiteral("tres")));
        addRegister(QStringLiteral("000004"), 1, kDay, passwords.hash(QStringLiteral("quatro")));
        // Gives saldo() a known starting value of 150 from which a test can work out the expected
        // balance.
        exec(QStringLiteral("UPDATE C000045 SET SALDO = 150 WHERE CODIGO = '000099'"));
        exec(QStringLiteral("UPDATE C000001 SET PLANO_OUTRAS_ENTRADAS = '000100', "
                            "PLANO_OUTRAS_SAIDAS = '000200', PLANO_VENDA_AV = '000011', "
                            "PLANO_VENDA_AP = '000012'"));
        standOn(QStringLiteral("000099"));
    }

    // Reopening the dataset fetches the registers afresh before the cursor moves. A failed
    // ASSERT_TRUE ends this helper but not the test that called it, so the test would go on with
    // the cursor on the wrong register.
    void standOn(const QString &code)
    {
        db::Dataset &ds = *m_modulo->qrcaixa_operador;
        ds.close();
        ds.setSql(QStringLiteral("select * from c000045 order by codigo"));
        ds.open();
        ASSERT_TRUE(ds.locate(QStringLiteral("CODIGO"), code));
    }

    // The committed rows of a date as "kind|CODCAIXA|CODOPERADOR|ENTRADA|SAIDA|VALOR|CODCONTA|
    // HISTORICO", in code order.
    QStringList movements(const QDate &date)
    {
        // The connection is declared before the query so that it outlives it.
        auto other = otherWorkstation();
        // The range includes the start of the day and excludes the start of the next, so a row
        // counts whatever its time of day. Null codes are read as empty text, which keeps eight
        // cells in each line.
        QSqlQuery rows = db::exec(
            *other,
            QStringLiteral(
                "SELECT MOVIMENTO, COALESCE(CODCAIXA, ''), CODOPERADOR, ENTRADA, SAIDA, "
                "VALOR, COALESCE(CODCONTA, ''), HISTORICO FROM C000044 WHERE "
                "DATA >= ? AND DATA < ? ORDER BY CODIGO"),
            {date.startOfDay(), date.addDays(1).startOfDay()});
        QStringList out;
        while (rows.next()) {
            QStringList cells;
            for (int i = 0; i < 8; ++i) {
                const QVariant v = rows.value(i);
                // Columns 3 to 5 are the amounts and get two decimals, so 150 is compared as
                // "150.00"; the others are taken as text.
                cells << (i >= 3 && i <= 5 ? QString::number(v.toDouble(), 'f', 2) : v.toString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // "CODIGO:SITUACAO:date" of every register, in code order.
    QStringList registers()
    {
        // Only the date part is printed, so the time of day stored in DATA does not affect a
        // comparison.
        auto other = otherWorkstation();
        QSqlQuery rows = db::exec(*other, QStringLiteral("SELECT CODIGO, SITUACAO, DATA FROM "
                                                         "C000045 ORDER BY CODIGO"));
        QStringList out;
        while (rows.next())
            out << rows.value(0).toString() + QLatin1Char(':') + rows.value(1).toString()
                       + QLatin1Char(':')
                       + rows.value(2).toDateTime().date().toString(Qt::ISODate);
        return out;
    }

    double saldo()
    {
        return committed(QStringLiteral("SELECT SALDO FROM C000045 WHERE CODIGO = '000099'"))
            .toDouble();
    }

    // A row written as another subsystem would (a sale, a typed exit of another day).
    QString addMovement(const QString &book, const QString &producer, int kind, double entrada,
                        double saida, double valor, const QString &history,
                        const QDate &date = kNextDay, const QString &account = {},
                        int situacao = 1)
    {
        // The counter is static and runs on across the tests of one process, starting at 901. A
        // test should therefore use the returned code rather than expect a fixed one.
        static int next = 900;
        const QString code = QString::number(++next);
        // The values follow the column order, not the parameter order: producer goes to CODCAIXA
        // and book to CODOPERADOR. The date is stored as the start of the day, which movements()
        // includes for that date.
        exec(QStringLiteral("INSERT INTO C000044 (CODIGO, CODCAIXA, CODOPERADOR, DATA, ENTRADA, "
                            "SAIDA, VALOR, CODCONTA, HISTORICO, MOVIMENTO, SITUACAO) VALUES "
                            "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
             {code, producer, book, date.startOfDay(), entrada, saida, valor, account, history,
              kind, situacao});
        return code;
    }
};

} // namespace kd::testing
