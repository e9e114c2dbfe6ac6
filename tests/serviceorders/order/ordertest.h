/*
 * Prepares the database rows and form services that the service-order tests start from. SetUp()
 * runs the base workstation's first, because the rows go in through the connection of its
 * m_modulo, and ends with a new working set in m_set. Tests then save that set directly, or pass a
 * set to openForm(), and read results back with stock() or, for committed rows only, committed().
 * The cash log-in is simulated through cashLogIns and cashAccepted.
 */
#pragma once

// A workstation at terminal 0001 with the general cash open on 10/03/2026, an attendant, a
// customer, a service of 100,00, a product with 10 in stock and a product sold by serial.

#include "frame/datamodule.h"
#include "platform/db/connection.h"
#include "platform/db/query.h"
#include "serviceorders/order/osworkingset.h"
#include "serviceorders/order/tfrmos.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QDate>

#include <memory>

namespace kd::testing {

// One day before kCashDay, so a test can tell the order's date from the day of the cash.
inline const QDate kOsDate(2026, 3, 9);
inline const QDate kCashDay(2026, 3, 10);

class OrderTest : public WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        m_modulo->numero_terminal = QStringLiteral("0001");
        db::Connection &c = m_modulo->Conexao;
        // Matching on CODIGO updates the row of 000099 if there is one and inserts it otherwise,
        // so the cash ends up open either way.
        sql(QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                           "values ('000099', 'CAIXA GERAL', ?, 1) matching (CODIGO)"),
            {kCashDay.startOfDay()});
        Row(QStringLiteral("c000008"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NOME"), QStringLiteral("ANA ATENDENTE"))
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(c);
        Row(QStringLiteral("c000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000007"))
            .set(QStringLiteral("NOME"), QStringLiteral("JOSE CLIENTE"))
            .insert(c);
        Row(QStringLiteral("c000011"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000100"))
            .set(QStringLiteral("SERVICO"), QStringLiteral("REVISAO GERAL"))
            .set(QStringLiteral("VALOR"), 100.0)
            .insert(c);
        product(QStringLiteral("000010"), QStringLiteral("FILTRO DE AR"))
            .set(QStringLiteral("PRECOVENDA"), 25.0)
            .insert(c);
        setBalance(c, QStringLiteral("000010"), 10);
        product(QStringLiteral("000020"), QStringLiteral("MODULO ELETRONICO"))
            .set(QStringLiteral("PRECOVENDA"), 300.0)
            .set(QStringLiteral("USA_SERIAL"), 1)
            .insert(c);
        // A balance of 1 agrees with the single serial row inserted below; a test that adds
        // serials does not change this figure.
        setBalance(c, QStringLiteral("000020"), 1);
        Row(QStringLiteral("c000022"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000020"))
            .set(QStringLiteral("SERIAL"), QStringLiteral("SN-777"))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("PRECOVENDA"), 0)
            .insert(c);
        // The code 000500 is fixed here rather than drawn from the counter, so queries can name
        // it; no row of the order exists yet.
        m_set = std::make_unique<serviceorders::OsWorkingSet>(
            serviceorders::OsWorkingSet::include(QStringLiteral("000500"), kOsDate));
    }

    serviceorders::OsFormServices formServices()
    {
        serviceorders::OsFormServices services{*m_modulo};
        // Both pickers answer 0 at once, without opening a window that would wait for a user.
        services.pickSerial = [](QWidget *, const QList<QVariantMap> &) { return 0; };
        services.pickCell = [](QWidget *, const QList<QVariantMap> &) { return 0; };
        // Notes each function asked for and reads cashAccepted at the time of the call, so a test
        // may change the answer after the form is built. It captures the fixture, which must
        // outlive the form.
        services.autenticaCaixa = [this](QWidget *, const QString &funcao, int) {
            cashLogIns << funcao;
            return cashAccepted;
        };
        return services;
    }

    // An order with its attendant and customer, its form prepared.
    std::unique_ptr<serviceorders::Tfrmos> openForm(serviceorders::OsWorkingSet &set)
    {
        auto form = std::make_unique<serviceorders::Tfrmos>(formServices(), set);
        form->prepare();
        set.setValue(QStringLiteral("CODATENDENTE"), QStringLiteral("000001"));
        set.setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
        return form;
    }

    // What another workstation sees: only committed rows.
    QVariant committed(const QString &statement, const QVariantList &params = {})
    {
        // A second connection is needed because the first one sees its own uncommitted rows, which
        // would hide a missing commit.
        db::Connection other(QStringLiteral("other"), m_modulo->Conexao.params());
        other.open();
        return db::scalar(other, statement, params);
    }

    // A null balance reads as 0, the same as an empty stock.
    double stock(const QString &product)
    {
        return value(QStringLiteral("select estoque_atual from c000100 where codproduto = ?"),
                     {product})
            .toDouble();
    }

    std::unique_ptr<serviceorders::OsWorkingSet> m_set;
    QStringList cashLogIns;
    bool cashAccepted = true;
};

} // namespace kd::testing
