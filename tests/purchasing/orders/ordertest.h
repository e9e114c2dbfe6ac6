#pragma once

// The shop of the purchase tests ordering from its suppliers: branch 000001 "LOJA CENTRO" with
// its e-mail, supplier 000012 (with e-mail) and 000013 (without), and the products of 000012 with a quarter of
// sales behind them (today is 15/03/2026, so the sales period is 15/12/2025 to 15/03/2026):
//
//   000040 ARROZ      sold 10 in the period (and 5 before it), stock 4
//   000041 FEIJAO     sold 10, stock 12
//   000042 MACARRAO   no sales, stock -3
//   000043 OLEO       inactive (SITUACAO 1), sold 2
//   000044 TENIS      sold by sizes (USA_GRADE 1): cells 000501 "38" and 000502 "40"
//   000045 ACUCAR     barcode 7891234567895
//   000123 SAL        cost 1,99
//
// The windows' child windows are acted on by the test's handlers instead of being shown.

#include "purchasing/note/purchasetest.h"
#include "purchasing/orders/orderservices.h"
#include "purchasing/orders/tfrm_email.h"
#include "purchasing/orders/tfrmproduto_grade_pedido.h"
#include "purchasing/orders/tfrmproduto_pedido_item.h"
#include "treasury/recordingreportservices.h"

#include <QDir>
#include <QFile>

namespace kd::testing {

inline const QDate kOrderToday(2026, 3, 15);

class OrderTest : public PurchaseTest
{
protected:
    void SetUp() override
    {
        PurchaseTest::SetUp();
        sql(QStringLiteral("update C000004 set EMAIL = 'compras@lojacentro.test'"));
        sql(QStringLiteral("update C000009 set EMAIL = 'vendas@minas.test', CIDADE = 'BELO "
                           "HORIZONTE' where CODIGO = '000012'"));
        struct P
        {
            const char *code, *name;
            double cost;
            int situacao, grade;
        };
        for (const P &p : {P{"000040", "ARROZ", 12.5, 0, 0}, P{"000041", "FEIJAO", 8, 0, 0},
                           P{"000042", "MACARRAO", 4.25, 0, 0}, P{"000043", "OLEO", 7, 1, 0},
                           P{"000044", "TENIS", 90, 0, 1}, P{"000045", "ACUCAR", 3.1, 0, 0},
                           P{"000123", "SAL", 1.99, 0, 0}})
            product(QString::fromLatin1(p.code), QString::fromLatin1(p.name))
                .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"))
                .set(QStringLiteral("PRECOCUSTO"), p.cost)
                .set(QStringLiteral("SITUACAO"), p.situacao)
                .set(QStringLiteral("USA_GRADE"), p.grade)
                .set(QStringLiteral("CODBARRA"),
                     QString::fromLatin1(p.code) == QLatin1String("000045")
                         ? QStringLiteral("7891234567895")
                         : QStringLiteral("78900000") + QString::fromLatin1(p.code).right(5))
                .insert(db());
        // Another supplier's best seller stays out of 000012's list.
        product(QStringLiteral("000050"), QStringLiteral("ARROZ PREMIUM"))
            .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000013"))
            .insert(db());
        int code = 1;
        auto sale = [&](const char *product, double qtde, const QDate &day, int kind = 2) {
            movement(QStringLiteral("%1").arg(code++, 10, 10, QLatin1Char('0')),
                     QString::fromLatin1(product), kind, qtde)
                .set(QStringLiteral("DATA"), day.startOfDay().addSecs(15 * 3600))
                .insert(db());
        };
        sale("000040", 4, QDate(2026, 1, 10));
        sale("000040", 6, kOrderToday); // the period's last day, in the afternoon
        sale("000040", 5, QDate(2025, 12, 14));
        sale("000040", 20, QDate(2026, 2, 1), 1); // a purchase, not a sale
        sale("000041", 10, QDate(2025, 12, 15));
        sale("000043", 2, QDate(2026, 2, 20));
        sale("000050", 99, QDate(2026, 2, 20));
        setBalance(db(), QStringLiteral("000040"), 4);
        setBalance(db(), QStringLiteral("000041"), 12);
        setBalance(db(), QStringLiteral("000042"), -3);
        for (const auto &[cell, size] : {std::pair{"000501", "38"}, std::pair{"000502", "40"}})
            Row(QStringLiteral("C000021"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(cell))
                .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000044"))
                .set(QStringLiteral("NUMERACAO"), QString::fromLatin1(size))
                .insert(db());
        Row(QStringLiteral("FORNECEDOR_CODIGO"))
            .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000012"))
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000040"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("MINAS-ARZ-5KG"))
            .insert(db());
        // The templates of the source tree, in the program folder.
        QDir().mkpath(m_folder.path() + QStringLiteral("/rel"));
        for (const char *name : {"f000132.xml", "f000132_2.xml"})
            QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/rel/") + name,
                        m_folder.path() + QStringLiteral("/rel/") + name);
    }

    purchasing::orders::OrderServices services()
    {
        purchasing::orders::OrderServices s(*m_modulo);
        s.autentica = [this](const QString &funcao, int nivel) {
            return m_services->authorise(funcao, nivel);
        };
        s.forms = &m_forms;
        s.userLog = [this](const QString &text, int kind) { m_userLog->logUC(text, kind); };
        s.textLog = [this](const QString &text) { m_textLog << text; };
        s.today = [] { return kOrderToday; };
        s.programFolder = m_folder.path() + QStringLiteral("/");
        s.runDialog = [this](QDialog &d) {
            if (auto *item = qobject_cast<purchasing::orders::Tfrmproduto_pedido_item *>(&d)) {
                if (m_onItem)
                    m_onItem(*item);
            } else if (auto *grade = qobject_cast<purchasing::orders::Tfrmproduto_grade_pedido *>(
                           &d)) {
                if (m_onGrade)
                    m_onGrade(*grade);
            } else if (auto *mail = qobject_cast<purchasing::orders::Tfrm_email *>(&d)) {
                if (m_onMail)
                    m_onMail(*mail);
            }
            return d.result();
        };
        return s;
    }

    QStringList m_textLog;
    std::function<void(purchasing::orders::Tfrmproduto_pedido_item &)> m_onItem;
    std::function<void(purchasing::orders::Tfrmproduto_grade_pedido &)> m_onGrade;
    std::function<void(purchasing::orders::Tfrm_email &)> m_onMail;
};

} // namespace kd::testing
