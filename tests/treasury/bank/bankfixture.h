/*
 * Seeds banks and accounts for the tests built on it and reads the stored bank and safe rows back
 * in a form that is easy to compare. The readers look at committed rows only, so a test has to
 * commit its unit of work before it asks for a balance, a count or a list. Movements and safe rows
 * come back as strings joined with a bar, one per row and sorted by code, so a whole table can be
 * checked in one comparison.
 */
#pragma once

// A workstation with bank accounts, and readers of the bank and safe rows as stored.

#include "platform/db/query.h"
#include "treasury/treasuryworkstation.h"

namespace kd::testing {

class BankWorkstation : public TreasuryWorkstation
{
protected:
    void addBank(const QString &numero, const QString &name)
    {
        exec(QStringLiteral("INSERT INTO C000013 (NUMERO, BANCO) VALUES (?, ?)"), {numero, name});
    }

    // Does not create the bank row, so the caller adds it with addBank(). The agency number 1234
    // and the holder LOJA are fixed, and the statement test looks for both in the printed text.
    void addBankAccount(const QString &code, const QString &conta, double saldo,
                        const QString &banco = QStringLiteral("001"))
    {
        exec(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, AGENCIA, NOME_AGENCIA, "
                            "TITULAR, SALDO) VALUES (?, ?, ?, '1234', ?, 'LOJA', ?)"),
             {code, conta, banco, QStringLiteral("AG ") + conta, saldo});
    }

    double saldo(const QString &code)
    {
        return committed(QStringLiteral("SELECT SALDO FROM C000041 WHERE CODIGO = ?"), {code})
            .toDouble();
    }

    // A table name cannot be a bound parameter, so it is put into the statement text.
    int rows(const QString &table)
    {
        // table is one of the test's own names.
        return committed(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
    }

    // "CODIGO|CODCONTACORRENTE|VALOR|TIPO|HISTORICO|DOCUMENTO" of each committed movement,
    // in code order.
    QStringList bankRows()
    {
        // Declared before the query that runs on it, so it is destroyed after that query.
        auto other = otherWorkstation();
        QSqlQuery q = db::exec(
            *other,
            QStringLiteral(
                "SELECT CODIGO, CODCONTACORRENTE, CAST(VALOR AS NUMERIC(15,2)), TIPO, HISTORICO, "
                "DOCUMENTO FROM C000042 ORDER BY CODIGO"));
        QStringList out;
        while (q.next()) {
            QStringList f;
            // A NULL column gives an empty field, so the later fields keep their places.
            for (int i = 0; i < 6; ++i)
                f << q.value(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }

    // "CODCAIXA|CODOPERACAO|VALOR|TIPO|TIPO_MOVIMENTACAO" of each committed safe row.
    QStringList safeRows()
    {
        auto other = otherWorkstation();
        QSqlQuery q = db::exec(*other, QStringLiteral("SELECT CODCAIXA, CODOPERACAO, CAST(VALOR "
                                                      "AS DECIMAL(15,2)), TIPO, TIPO_MOVIMENTACAO "
                                                      "FROM C000138 ORDER BY CODIGO"));
        QStringList out;
        while (q.next()) {
            QStringList f;
            for (int i = 0; i < 5; ++i)
                f << q.value(i).toString();
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace kd::testing
