// The service-order road through its windows, by key and mouse events only: the shop's first
// service group typed in the group list, its first service in the service register, an order
// with that service and a part, closed in cash and one instalment of store credit.
#include "../serviceorders/order/ordertest.h"
#include "roadpicture.h"

#include "frame/startup.h"
#include "platform/db/dataset.h"
#include "platform/ui/codefield.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/modalrunner.h"
#include "serviceorders/closing/registerforms.h"
#include "serviceorders/closing/tfrmos_contasreceber.h"
#include "serviceorders/closing/tfrmos_fechamento.h"
#include "serviceorders/printing/registerforms.h"
#include "serviceorders/registers/tfrmgrupo_servico.h"
#include "serviceorders/registers/tfrmservico.h"
#include "support/fakemainwindowaccess.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    QTest::mouseClick(widget, Qt::LeftButton);
}

void typeAndEnter(QWidget *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus();
    if (auto *edit = qobject_cast<QLineEdit *>(field))
        edit->selectAll();
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
}

class ServiceOrderRoad : public OrderTest
{
protected:
    void SetUp() override
    {
        OrderTest::SetUp();
        sql(QStringLiteral("update c000001 set PLANO_OS_AV = '1.10', PLANO_OS_AP = '1.20', "
                           "VENDA_LIMITE_CLIENTE = 0"));
        sql(QStringLiteral("update c000007 set LIMITE = 1000 where codigo = '000007'"));
        // The shop's registers start empty.
        sql(QStringLiteral("delete from c000011"));
        sql(QStringLiteral("delete from c000012"));
        db::Dataset &registers = *m_modulo->qrcaixa_operador;
        registers.close();
        registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
        registers.open();
        registers.locate(QStringLiteral("CODIGO"), QStringLiteral("000099"));
    }
};

TEST_F(ServiceOrderRoad, AGroupAServiceAndAnOrderWithAPartClosedInCashAndStoreCredit)
{
    // The first group: typed in the empty list, kept on "ESC | Sair".
    {
        serviceorders::Tfrmgrupo_servico groups(*m_modulo);
        showActive(groups);
        QTest::keyClick(groups.grid(), Qt::Key_M);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ecanica"));
        roadPicture(groups, QStringLiteral("os_groups"));
        click(groups.findChild<QPushButton *>(QStringLiteral("bsair")));
    }
    const QString group = value(QStringLiteral("select CODIGO from c000012 where GRUPO = "
                                               "'MECANICA'"))
                              .toString();
    ASSERT_FALSE(group.isEmpty());

    // The first service, of that group typed by its number.
    {
        serviceorders::Tfrmservico services(*m_modulo, *m_services, &m_forms);
        services.start();
        showActive(services);
        click(services.findChild<QPushButton *>(QStringLiteral("bincluir")));
        typeAndEnter(services.findChild<QLineEdit *>(QStringLiteral("eservico")),
                     QStringLiteral("troca de oleo"));
        typeAndEnter(services.findChild<QLineEdit *>(QStringLiteral("evalor")),
                     QStringLiteral("80,00"));
        typeAndEnter(services.ecodgrupo(), QString::number(group.toInt()));
        roadPicture(services, QStringLiteral("os_service"));
        click(services.findChild<QPushButton *>(QStringLiteral("bgravar")));
        ASSERT_FALSE(services.isEditing()) << m_script.problems().join('\n').toStdString();
    }
    const QString service
        = value(QStringLiteral("select CODIGO from c000011 where SERVICO = 'TROCA DE OLEO' and "
                               "CODGRUPO = ?"),
                {group})
              .toString();
    ASSERT_FALSE(service.isEmpty());

    // The order: attendant, customer, the service by its code, the part by "F9 | Incluir".
    frame::test::FakeAccess access;
    frame::FrameServices frame{*m_modulo, access};
    serviceorders::registerClosingForms(m_forms, [](const QString &, int) { return true; });
    serviceorders::registerPrintingForms(m_forms, frame);
    serviceorders::OsFormServices services = formServices();
    services.forms = &m_forms;
    services.pickProduct = [](QWidget *) { return QStringLiteral("000010"); };
    serviceorders::Tfrmos form(services, *m_set);
    form.prepare();
    showActive(form);
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("eatendent")), QStringLiteral("1"));
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("ecliente")), QStringLiteral("7"));
    form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))
        ->setCurrentIndex(serviceorders::Tfrmos::Servicos);
    typeAndEnter(form.findChild<QLineEdit *>(QStringLiteral("enovo_servico")), service);
    form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))
        ->setCurrentIndex(serviceorders::Tfrmos::Produtos);
    m_script.answerText(QStringLiteral("1"));
    click(form.findChild<QPushButton *>(QStringLiteral("bincluir_produto")));
    ASSERT_EQ(m_set->services().size(), 1);
    EXPECT_DOUBLE_EQ(m_set->money(QStringLiteral("TOTAL")), 105.0);

    // "FECHADA" chosen by keys, the save opens the closing: 50,00 in cash, 55,00 on credit in
    // one instalment.
    form.findChild<QTabWidget *>(QStringLiteral("PageControl1"))
        ->setCurrentIndex(serviceorders::Tfrmos::Laudo);
    auto *situacao = form.findChild<QComboBox *>(QStringLiteral("combosituacao"));
    situacao->setFocus();
    for (int i = 0; i < situacao->count()
                    && situacao->currentText() != serviceorders::OsWorkingSet::fechada();
         ++i)
        QTest::keyClick(situacao, Qt::Key_Down);
    ASSERT_EQ(situacao->currentText(), serviceorders::OsWorkingSet::fechada());
    roadPicture(form, QStringLiteral("os_order"));
    ui::ModalRunner closing;
    ui::ModalRunner plan;
    closing.whenShown<serviceorders::Tfrmos_fechamento>(
        [&](serviceorders::Tfrmos_fechamento &w) {
            QTest::qWaitForWindowActive(&w);
            typeAndEnter(w.field(QStringLiteral("rdinheiro")), QStringLiteral("50,00"));
            typeAndEnter(w.field(QStringLiteral("rcrediario")), QStringLiteral("55,00"));
            roadPicture(w, QStringLiteral("os_closing"));
            plan.whenShown<serviceorders::Tfrmos_contasreceber>(
                [](serviceorders::Tfrmos_contasreceber &p) {
                    QTest::qWaitForWindowActive(&p);
                    p.rqtde()->setFocus();
                    p.rqtde()->selectAll();
                    QTest::keyClicks(p.rqtde(), QStringLiteral("1"));
                    QTest::keyClick(p.rqtde(), Qt::Key_Tab);
                    roadPicture(p, QStringLiteral("os_instalment"));
                    click(p.findChild<QPushButton *>(QStringLiteral("bgravar")));
                    // Left open it would wait for a person: the closing then writes nothing.
                    if (p.isVisible())
                        p.reject();
                },
                kRoadWait);
            click(w.findChild<QPushButton *>(QStringLiteral("bgravar")));
            if (w.isVisible())
                w.reject();
        },
        kRoadWait);
    click(form.findChild<QPushButton *>(QStringLiteral("bgravar")));
    ASSERT_TRUE(closing.called()) << m_script.problems().join('\n').toStdString();
    EXPECT_TRUE(plan.called());
    EXPECT_TRUE(form.osFinalizada());

    EXPECT_EQ(value(QStringLiteral("select SITUACAO || '|' || cast(TOTAL as numeric(15,2)) || "
                                   "'|' || cast(MEIO_DINHEIRO as numeric(15,2)) || '|' || "
                                   "cast(MEIO_CREDIARIO as numeric(15,2)) from c000051 where "
                                   "CODIGO = '000500'"))
                  .toString(),
              QStringLiteral("FECHADA|105.00|50.00|55.00"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000053 where CODOS = '000500' and "
                                   "CODSERVICO = ?"),
                    {service})
                  .toInt(),
              1);
    EXPECT_EQ(value(QStringLiteral("select list(MOVIMENTO || ':' || cast(ENTRADA as "
                                   "numeric(15,2)) || ':' || cast(VALOR as numeric(15,2)), ' ') "
                                   "from c000044"))
                  .toString(),
              QStringLiteral("18:50.00:50.00 19:0.00:55.00"));
    EXPECT_EQ(value(QStringLiteral("select count(*) || '|' || cast(sum(VALOR_ORIGINAL) as "
                                   "numeric(15,2)) from c000049 where CODCLIENTE = '000007' and "
                                   "DOCUMENTO <> 'ENTRADA'"))
                  .toString(),
              QStringLiteral("1|55.00"));
    EXPECT_DOUBLE_EQ(stock(QStringLiteral("000010")), 9);
}

} // namespace
} // namespace kd::testing
