#pragma once

// The shared test workstation with what the treasury tests add: a second workstation on the
// same database, and cash-register rows.

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/workstation.h"

#include <QApplication>
#include <QDate>
#include <QTest>

#include <memory>

namespace kd::testing {

class TreasuryWorkstation : public WorkstationTest
{
protected:
    void exec(const QString &statement, const QVariantList &params = {})
    {
        sql(statement, params);
    }

    // Another workstation: its own connection to the same database.
    std::unique_ptr<db::Connection> otherWorkstation()
    {
        auto other = std::make_unique<db::Connection>(QStringLiteral("other"),
                                                      m_modulo->Conexao.params());
        other->open();
        return other;
    }

    // What another workstation sees: only committed rows.
    QVariant committed(const QString &statement, const QVariantList &params = {})
    {
        return db::scalar(*otherWorkstation(), statement, params);
    }

    // A register row (the general cash exists already as a seed row).
    void addRegister(const QString &code, int state, const QDate &date, const QString &senha = {})
    {
        exec(QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DESCRICAO, SENHA, DATA, "
                            "SITUACAO) VALUES (?, ?, ?, ?, ?) MATCHING (CODIGO)"),
             {code, QStringLiteral("CAIXA ") + code, senha, date.startOfDay(), state});
    }

    // A chart row; the level follows the classification's length.
    void addAccount(const QString &code, const QString &name, int kind,
                    const QString &classification, const QString &group = {})
    {
        exec(QStringLiteral("INSERT INTO C000035 (CODIGO, CONTA, TIPO, CLASSIFICACAO, CODGRUPO, "
                            "NIVEL) VALUES (?, ?, ?, ?, ?, ?)"),
             {code, name, kind, classification, group, classification.size() < 5 ? 2 : 3});
    }

    // Shown and active, so that keys and focus changes reach it.
    static void activate(QWidget &window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

} // namespace kd::testing
