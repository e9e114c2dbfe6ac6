// A legacy invoice "Prazo" on a database the program created: the model typed is the seeded
// NF-e model, a condition "2X 30/60" picked with the mouse plans on its days, F2 and the
// payment split save it; on another workstation killed while that split is open, nothing is
// written.
#include "../invoicing/legacy/legacytest.h"
#include "../sales/terminalprocess.h"

#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "platform/db/connection.h"
#include "platform/ui/datebox.h"

#include <QComboBox>
#include <QTabWidget>

namespace kd::testing {
namespace {

class LegacyRoadTest : public LegacyInvoiceTest
{
protected:
    bool programCreatedDatabase() const override { return true; }

    // "2X 30/60": half in thirty days, half in sixty.
    void twoByThirtySixty()
    {
        sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', "
                           "'2X 30/60', 2)"));
        for (const auto &[code, dias] : {std::pair{"000001", 30}, std::pair{"000002", 60}})
            sql(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, "
                               "PERCENTUAL, JUROS) values (?, '000001', 1, ?, 50, 0)"),
                {QString::fromLatin1(code), dias});
    }
};

invoicing::InvoiceItem roadShirt(double qtde, double unitario)
{
    invoicing::InvoiceItem i;
    i.codproduto = QStringLiteral("000040");
    i.produto = QStringLiteral("CAMISETA");
    i.unidade = QStringLiteral("UN");
    i.cfop = QStringLiteral("5102");
    i.cst = QStringLiteral("000");
    i.qtde = qtde;
    i.unitario = unitario;
    i.subtotal = i.total = i.baseCalculo = qtde * unitario;
    i.icms = 18;
    i.valorIcms = i.subtotal * 0.18;
    return i;
}

TEST_F(LegacyRoadTest, A2x3060InvoiceSavedOnAFreshDatabaseFallsOnTheConditionsDays)
{
    twoByThirtySixty();
    m_save = invoicing::saveLegacyInvoice;
    auto form = open();
    WindowDriver driver(*form, &m_script);
    enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("5102"));
    enter(*form, QStringLiteral("ecodmodelo"), QStringLiteral("55"));
    EXPECT_EQ(fieldText(*form, QStringLiteral("DBEdit42")), QStringLiteral("NFE"));
    invoicing::LegacyInvoiceDraft &d = form->draft();
    d.putItem(roadShirt(1, 30), -1);
    d.putItem(roadShirt(2, 35), -1);
    form->renderItems();
    form->renderTotals();
    driver.child<QComboBox>(QStringLiteral("rtipo"))->setCurrentIndex(1);
    driver.child<ui::DateBox>(QStringLiteral("edata_cadastro"))->setDate(QDate(2026, 12, 18));
    form->findChild<QTabWidget *>()->setCurrentIndex(1);
    ASSERT_EQ(d.instalments.size(), 1); // planned before any condition

    auto *condicao = driver.child<QComboBox>(QStringLiteral("FAT_FORMA_PGTO"));
    const int index = condicao->findText(QStringLiteral("2X 30/60"));
    ASSERT_GE(index, 0);
    condicao->setCurrentIndex(index);
    emit condicao->activated(index);

    m_steps.enqueue([this](QDialog &dialog) {
        auto &split = dynamic_cast<invoicing::Tfrmnotafiscal_pagamento &>(dialog);
        WindowDriver(split, &m_script).click(QStringLiteral("bconfirmar"));
        return split.result();
    });
    QTest::keyClick(form.get(), Qt::Key_F2);
    ASSERT_EQ(form->result(), int(QDialog::Accepted))
        << m_script.problems().join('\n').toStdString();
    QSqlQuery q = db::exec(m_modulo->Conexao, QStringLiteral("select VENCIMENTO, VALOR from "
                                                             "c000117 order by NUMERO"));
    QStringList stored;
    while (q.next())
        stored << q.value(0).toDate().toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(' ')
                      + QString::number(q.value(1).toDouble(), 'f', 2);
    EXPECT_EQ(stored, (QStringList{QStringLiteral("17/01/2027 50.00"),
                                   QStringLiteral("16/02/2027 50.00")}));
    EXPECT_EQ(value(QStringLiteral("select MODELO_NF from c000061")).toString(),
              QStringLiteral("55"));
}

// The same invoice on a workstation of its own, killed while its payment split is open:
// every table is as it was. This workstation lets the database go meanwhile (one program at
// a time opens an embedded database).
TEST_F(LegacyRoadTest, AWorkstationKilledAtThePaymentSplitWritesNothing)
{
    twoByThirtySixty();
    const QStringList before = everyRow(m_modulo->Conexao);
    ASSERT_GT(before.size(), 0);
    const db::ConnectionParams params = m_modulo->Conexao.params();
    m_services.reset();
    m_userLog.reset();
    m_access.reset();
    frame::Tfrmmodulo::setCurrent(nullptr);
    m_modulo.reset();
    {
        ChildWorkstation workstation(QStringLiteral(LEGACY_SPLIT_WORKSTATION), params, {});
        ASSERT_EQ(workstation.says().toStdString(), "ready");
        workstation.letGo();
        ASSERT_EQ(workstation.says().toStdString(), "split");
        ASSERT_TRUE(workstation.kill());
    }
    db::Connection after(QStringLiteral("after"), params);
    after.open();
    EXPECT_EQ(everyRow(after), before);
}

} // namespace
} // namespace kd::testing
