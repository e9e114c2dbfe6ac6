#pragma once

// The shared test workstation with what the receivables tests add: payment forms,
// payment conditions and the terminal of the workstation.

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/workstation.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <initializer_list>
#include <memory>

namespace kd::testing {

struct ConditionRowSpec
{
    int dias;
    double percentual;
    double juros;
    const char *tipo;
};

class ReceivablesWorkstation : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        m_modulo->numero_terminal = QStringLiteral("0001");
        int n = 0;
        for (const char *form : {"DINHEIRO", "CHEQUE A VISTA", "CARTAO DE DEBITO",
                                 "CARTAO DE CREDITO", "CARTEIRA", "CONVENIO"}) {
            sql(QStringLiteral("UPDATE OR INSERT INTO C000014 (CODIGO, FORMAPGTO, TIPO) "
                               "VALUES (?, ?, 1) MATCHING (CODIGO)"),
                {QStringLiteral("9000%1").arg(++n, 2, 10, QLatin1Char('0')),
                 QString::fromLatin1(form)});
        }
    }

    // A payment condition and its rows, in that order.
    void addCondition(const QString &code, const QString &name,
                      std::initializer_list<ConditionRowSpec> rows)
    {
        sql(QStringLiteral("INSERT INTO C000015 (CODIGO, CONDPGTO, PARCELAS) VALUES (?, ?, ?)"),
            {code, name, int(rows.size())});
        int n = 0;
        for (const ConditionRowSpec &row : rows) {
            ++n;
            ++m_conditionRows;
            sql(QStringLiteral("INSERT INTO C000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, "
                               "PERCENTUAL, JUROS, TIPO) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QStringLiteral("8%1").arg(m_conditionRows, 5, 10, QLatin1Char('0')), code, n,
                 row.dias, row.percentual, row.juros, QString::fromLatin1(row.tipo)});
        }
    }

    // What another workstation sees: only committed rows.
    QVariant committed(const QString &statement, const QVariantList &params = {})
    {
        db::Connection other(QStringLiteral("other"), m_modulo->Conexao.params());
        other.open();
        return db::scalar(other, statement, params);
    }

    int m_conditionRows = 0;

    // Shown and active, so that keys and focus changes reach it.
    static void activate(QWidget &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace kd::testing
