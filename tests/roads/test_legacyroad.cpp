// A legacy invoice "Prazo" on a database the program created: the model typed is the seeded
// NF-e model, a condition "2X 30/60" picked with the mouse plans on its days, F2 and the
// payment split save it; on another workstation killed while that split is open, nothing is
// written. From the invoice list, Enter opens an invoice, and its save on three instalments
// with the split on store credit closes the form and leaves the list working.
#include "../invoicing/legacy/legacytest.h"
#include "../sales/terminalprocess.h"

#include "frame/startup.h"
#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/registerforms.h"
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "platform/db/connection.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/datebox.h"
#include "platform/ui/modalrunner.h"
#include "roadpicture.h"
#include "support/fakemainwindowaccess.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>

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

// Enter on the list's invoice, "Prazo", the "Faturamento" page, "3X 30/60/90" picked in its
// list, F2 in the instalment grid, "Crediário" for the whole total and F5 in "NFE | Pagamento":
// the invoice is saved on three instalments, its form closes, and the list shows it and goes on.
TEST_F(LegacyRoadTest, AnInvoiceSavedOnThreeInstalmentsFromTheListClosesItsFormAndStaysListed)
{
    sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000003', "
                       "'3X 30/60/90', 3)"));
    for (const auto &[code, dias, percentual] :
         {std::tuple{"000011", 30, 33.33}, std::tuple{"000012", 60, 33.33},
          std::tuple{"000013", 90, 33.34}})
        sql(QStringLiteral("insert into c000016 (CODIGO, CODCONDPGTO, NUMERO, DIAS, PERCENTUAL, "
                           "JUROS) values (?, '000003', 1, ?, ?, 0)"),
            {QString::fromLatin1(code), dias, percentual});
    // The invoice the list shows: a shirt sold at sight, saved by the form itself.
    m_save = invoicing::saveLegacyInvoice;
    {
        auto form = open();
        enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
        leave(*form, QStringLiteral("ecfop"), QStringLiteral("5102"));
        enter(*form, QStringLiteral("ecodmodelo"), QStringLiteral("55"));
        form->draft().putItem(roadShirt(3, 40), -1);
        form->renderItems();
        form->renderTotals();
        m_steps.enqueue([this](QDialog &dialog) {
            WindowDriver(dialog, &m_script).click(QStringLiteral("bconfirmar"));
            return dialog.result();
        });
        QTest::keyClick(form.get(), Qt::Key_F2);
        ASSERT_EQ(form->result(), int(QDialog::Accepted))
            << m_script.problems().join('\n').toStdString();
    }
    const QString codigo = value(QStringLiteral("select max(CODIGO) from c000061")).toString();
    ASSERT_FALSE(codigo.isEmpty());

    frame::test::FakeAccess access;
    frame::FrameServices frame{*m_modulo, access};
    invoicing::legacy::registerForms(m_forms, frame);
    invoicing::InvoiceListServices services(*m_modulo, &m_forms);
    services.autentica = [](const QString &, int) { return true; };
    invoicing::Tfrmnotafiscal_menu list(services);
    list.show();
    QApplication::setActiveWindow(&list);
    ASSERT_TRUE(waitUntilActive(list));
    ASSERT_TRUE(list.selectInvoice(codigo));

    QPointer<invoicing::Tfrmnotafiscal> shown;
    ui::ModalRunner split;
    ui::ModalRunner form;
    // What the clerk does in the form; whatever fails, the form is left.
    const auto steer = [&](invoicing::Tfrmnotafiscal &window) {
        ASSERT_TRUE(waitUntilActive(window));
        auto *tipo = window.findChild<QComboBox *>(QStringLiteral("rtipo"));
        ASSERT_NE(tipo, nullptr);
        tipo->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(tipo, Qt::Key_Down); // "Prazo"
        ASSERT_EQ(tipo->currentText(), QStringLiteral("Prazo"));
        auto *pages = window.findChild<QTabWidget *>();
        QTabBar *bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
        ASSERT_EQ(pages->tabText(pages->currentIndex()), QStringLiteral("Faturamento"));
        // The condition picked in its open list with the mouse.
        auto *condicao = window.findChild<QComboBox *>(QStringLiteral("FAT_FORMA_PGTO"));
        const int index = condicao->findText(QStringLiteral("3X 30/60/90"));
        ASSERT_GE(index, 0);
        condicao->showPopup();
        QAbstractItemView *choices = condicao->view();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(choices->window()));
        const QRect row = choices->visualRect(choices->model()->index(index, 0));
        QTest::mouseClick(choices->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(condicao->currentText(), QStringLiteral("3X 30/60/90"));
        auto *grid = window.findChild<QTableWidget *>(QStringLiteral("grid_parcelas"));
        ASSERT_EQ(grid->rowCount(), 3);
        roadPicture(window, QStringLiteral("legacy_instalments"));
        split.whenShown<invoicing::Tfrmnotafiscal_pagamento>(
            [](invoicing::Tfrmnotafiscal_pagamento &payment) {
                ASSERT_TRUE(waitUntilActive(payment));
                auto *crediario = payment.findChild<QLineEdit *>(QStringLiteral("rcrediario"));
                auto *dinheiro = payment.findChild<QLineEdit *>(QStringLiteral("rdinheiro"));
                const QString total
                    = payment.findChild<QLineEdit *>(QStringLiteral("rtotal"))->text();
                dinheiro->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(dinheiro, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(dinheiro, QStringLiteral("0"));
                crediario->setFocus(Qt::OtherFocusReason);
                QTest::keyClick(crediario, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(crediario, total);
                roadPicture(payment, QStringLiteral("legacy_split"));
                QTest::keyClick(crediario, Qt::Key_F5);
                if (payment.isVisible())
                    payment.reject();
            },
            kRoadWait);
        grid->setFocus(Qt::OtherFocusReason);
        grid->setCurrentCell(0, 4);
        QTest::keyClick(grid, Qt::Key_F2);
    };
    form.whenShown<invoicing::Tfrmnotafiscal>(
        [&](invoicing::Tfrmnotafiscal &window) {
            shown = &window;
            steer(window);
            if (!shown.isNull() && window.isVisible())
                window.reject();
        },
        kRoadWait);
    auto *grid = list.findChild<ui::DataGrid *>();
    ASSERT_NE(grid, nullptr);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Return);
    ASSERT_TRUE(form.called());
    EXPECT_TRUE(split.called()) << m_script.problems().join('\n').toStdString();
    EXPECT_TRUE(shown.isNull()); // closed and freed by its save

    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000117 where COD_NOTA = ?"), {codigo}).toInt(),
        3);
    EXPECT_EQ(
        value(QStringLiteral("select FORMA_CREDIARIO from c000061_1 where CODNOTA = ?"), {codigo})
            .toDouble(),
        120.0);
    // The program goes on: the list holds the invoice and opens it again.
    ASSERT_TRUE(list.isVisible());
    ASSERT_TRUE(list.selectInvoice(codigo));
    ui::ModalRunner again;
    again.whenShown<invoicing::Tfrmnotafiscal>(
        [](invoicing::Tfrmnotafiscal &window) { QTest::keyClick(&window, Qt::Key_Escape); },
        kRoadWait);
    grid->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(again.called());
    EXPECT_TRUE(list.selectInvoice(codigo));
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join('\n').toStdString();
}

} // namespace
} // namespace kd::testing
