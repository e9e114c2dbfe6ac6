/*
 * Gives the closing tests a prepared order, a window over it and queries that turn the written
 * tables into comparable strings. SetUp builds the order and then the form over it, and closing()
 * builds its window over that form, so all three work on one state. The window's two outside
 * calls, authorisation and modal windows, end in lambdas that read the fixture's members, so a
 * test steers them by setting those members before the call is made.
 */
#pragma once

// Order 000123 of JOSE CLIENTE (limit 1000) with one service of 150,00, its form prepared on
// the workstation of the order tests, the general cash open and the OS accounts configured;
// the closing window over it, and the rows it leaves as text.

#include "../order/ordertest.h"
#include "platform/db/dataset.h"
#include "serviceorders/closing/tfrmos_contasreceber.h"
#include "serviceorders/closing/tfrmos_fechamento.h"
#include "support/qtprinters.h"

#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>

#include <functional>

namespace kd::testing {

class ClosingTest : public OrderTest
{
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        sql(QStringLiteral("update c000001 set PLANO_OS_AV = '1.10', PLANO_OS_AP = '1.20', "
                           "VENDA_LIMITE_CLIENTE = 0"));
        sql(QStringLiteral("update c000007 set LIMITE = 1000 where codigo = '000007'"));
        // The dataset is closed before its statement is replaced, then left on register 000099,
        // the code the expected cash rows and orders carry.
        db::Dataset &registers = *m_modulo->qrcaixa_operador;
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000099"));
        m_order = std::make_unique<serviceorders::OsWorkingSet>(
            serviceorders::OsWorkingSet::include(QStringLiteral("000123"), kOsDate));
        m_order->addService(
            {QStringLiteral("000100"), QStringLiteral("REVISAO GERAL"), {}, {}, {}, 150.0});
        m_form = openForm(*m_order);
    }

    // The closing over the order form; instalments answers its instalment window.
    std::unique_ptr<serviceorders::Tfrmos_fechamento> closing()
    {
        serviceorders::OsClosingServices services;
        // Reads authorised at each call, so a test can change the answer while the window is open.
        services.autentica = [this](const QString &funcao, int nivel) {
            authorisations << funcao + QLatin1Char('/') + QString::number(nivel);
            return authorised;
        };
        // The cast is unchecked and holds only while the instalment window is the one dialog run
        // here. It returns 0 (QDialog::Rejected) even after a confirmed plan, so the closing does
        // not depend on this value.
        services.runModal = [this](QDialog &form) {
            auto &plan = static_cast<serviceorders::Tfrmos_contasreceber &>(form);
            if (instalments)
                instalments(plan);
            return 0;
        };
        return std::make_unique<serviceorders::Tfrmos_fechamento>(services, *m_form);
    }

    // setText alone does not emit editingFinished, so it is emitted by hand. A failed ASSERT_NE
    // leaves this helper only, not the calling test.
    static void typeAmount(serviceorders::Tfrmos_fechamento &w, const char *name,
                           const QString &text)
    {
        QLineEdit *edit = w.field(QString::fromLatin1(name));
        ASSERT_NE(edit, nullptr) << name;
        edit->setText(text);
        emit edit->editingFinished();
    }

    // One string per row, columns joined by '|'. Doubles get six significant digits: 150.00 reads
    // 150, but 12345.67 would read 12345.7.
    QStringList rows(const QString &statement, const QVariantList &params = {})
    {
        QSqlQuery q = db::exec(m_modulo->Conexao, statement, params);
        QStringList out;
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i) {
                const QVariant v = q.value(i);
                if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate)
                    values << v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
                else if (v.typeId() == QMetaType::Double)
                    values << QString::number(v.toDouble());
                else
                    values << v.toString().trimmed();
            }
            out << values.join(QLatin1Char('|'));
        }
        return out;
    }
    QStringList cashRows()
    {
        return rows(QStringLiteral("select movimento, entrada, saida, valor, codconta, codcaixa, "
                                   "codoperador, data, historico from c000044 order by codigo"));
    }
    QStringList receivableRows()
    {
        return rows(QStringLiteral(
            "select codigo, codvenda, codcliente, codvendedor, codcaixa, data_emissao, "
            "data_vencimento, valor_original, valor_pago, valor_atual, documento, tipo, "
            "situacao from c000049 order by codigo"));
    }
    // Empty when order 000123 has no row, since value(0) tolerates an empty list.
    QString orderRow()
    {
        return rows(QStringLiteral("select st, situacao, combustivel, codcaixa, total, "
                                   "desconto, meio_dinheiro, meio_cartaocred, meio_crediario "
                                   "from c000051 where codigo = '000123'"))
            .value(0);
    }
    // Needs "union all": a plain union would fold the equal 1s into one row. Rows planted by the
    // test itself count too.
    int written()
    {
        return value(QStringLiteral("select count(*) from (select 1 as n from c000044 union all "
                                    "select 1 from c000049 union all select 1 from c000051 union "
                                    "all select 1 from servicos_periodicos) written"))
            .toInt();
    }

    // Declared before m_form, so it is destroyed after the form opened over it.
    std::unique_ptr<serviceorders::OsWorkingSet> m_order;
    std::unique_ptr<serviceorders::Tfrmos> m_form;
    std::function<void(serviceorders::Tfrmos_contasreceber &)> instalments;
    QStringList authorisations;
    bool authorised = true;
};

} // namespace kd::testing
