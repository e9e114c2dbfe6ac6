#pragma once

// The shared test workstation with what the treasury tests add: a second workstation on the
// same database, and cash-register rows.

#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "support/workstation.h"

#include <QDate>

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
    void addRegister(const QString &code, int state, const QDate &date,
                     const QString &senha = {})
    {
        exec(QStringLiteral("UPDATE OR INSERT INTO C000045 (CODIGO, DESCRICAO, SENHA, DATA, "
                            "SITUACAO) VALUES (?, ?, ?, ?, ?) MATCHING (CODIGO)"),
             {code, QStringLiteral("CAIXA ") + code, senha, date.startOfDay(), state});
    }
};

} // namespace kd::testing
