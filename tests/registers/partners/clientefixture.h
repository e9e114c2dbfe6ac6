#pragma once

// A workstation for the customer register, its counter past the codes the tests write.

#include "support/workstation.h"

#include "platform/db/dataset.h"
#include "platform/db/query.h"

#include <QSqlQuery>

namespace kd::testing {

class ClienteFixture : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        if (HasFatalFailure())
            return;
        setCounter(QStringLiteral("000007"), QStringLiteral("CLIENTES"), 101);
        m_services->watchRowAtUserLog(*m_modulo->qrcliente, QStringLiteral("c000007"));
    }

    // A customer row written directly; answers its code.
    QString addCustomer(const QString &code, const QString &name, const QString &cpf = {})
    {
        sql(QStringLiteral("insert into c000007 (codigo, nome, uf, cpf, tipo, situacao, "
                           "endereco) values (?, ?, 'AL', ?, 1, 1, 'RUA DAS FLORES, 10')"),
            {code, name, cpf.isEmpty() ? QVariant() : QVariant(cpf)});
        return code;
    }
};

} // namespace kd::testing
