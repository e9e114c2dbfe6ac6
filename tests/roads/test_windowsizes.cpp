// Every window of the invoice road, shown as a user meets it (the entry form with a long
// nature, the list with its settings panel open), fits a 1366 x 768 screen.
#include "../invoicing/entry/entrytest.h"
#include "roadpicture.h"

#include "invoicing/legacy/tfrmnotafiscal.h"
#include "invoicing/legacy/tfrmnotafiscal_item2.h"
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "invoicing/tables/invoicestore.h"
#include "nfe/services/ssl/seletor/tfrmselecionarcertificado.h"
#include "registers/companies/tfrmempresa.h"
#include "treasury/cash/tfrmcaixa.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace kd::testing {
namespace {

constexpr QSize kScreen(1366, 768);

class RoadWindowSizesTest : public NfeEntryTest
{
protected:
    void expectFits(QWidget &window)
    {
        window.show();
        QApplication::processEvents();
        const QSize shown = window.frameGeometry().size().expandedTo(window.size());
        const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize());
        const std::string name = window.metaObject()->className();
        EXPECT_LE(shown.width(), kScreen.width()) << name << " is " << shown.width() << " wide";
        EXPECT_LE(shown.height(), kScreen.height()) << name << " is " << shown.height() << " tall";
        EXPECT_LE(least.width(), kScreen.width()) << name << " needs " << least.width();
        EXPECT_LE(least.height(), kScreen.height()) << name << " needs " << least.height();
    }
};

TEST_F(RoadWindowSizesTest, EveryWindowOfTheInvoiceRoadFitsA1366By768Screen)
{
    // The entry form with a customer and a nature as long as the column takes.
    sql(QStringLiteral("update c000030 set NATUREZA = ? where CFOP = '5102'"),
        {QStringLiteral("VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS EM OPERACAO "
                        "COM MERCADORIA SUJEITA AO REGIME DE SUBSTITUICAO TRIBUTARIA NA "
                        "CONDICAO DE CONTRIBUINTE SUBSTITUTO")});
    auto entry = open();
    WindowDriver driver(*entry, &m_script);
    driver.click(QStringLiteral("bcliente"));
    leave(*entry, QStringLiteral("ecfop"), QStringLiteral("5102"));
    expectFits(*entry);
    driver.click(QStringLiteral("bincluir_item"));
    ASSERT_NE(entry->itemEditor(), nullptr);
    expectFits(*entry->itemEditor());
    entry->itemEditor()->close();
    {
        invoicing::Tfrm_nfe_pgto payment(
            *entry, {QStringLiteral("000001"), QDate::currentDate(), 100, 0, 0}, entry.get());
        expectFits(payment);
    }

    invoicing::LegacyInvoiceServices legacyServices{*m_modulo, &m_forms, {}, {}, {}, {}, {}};
    invoicing::Tfrmnotafiscal legacy(legacyServices);
    expectFits(legacy);
    {
        invoicing::TfrmNotaFiscal_Item2 item(legacy, -1, &legacy);
        expectFits(item);
    }
    {
        invoicing::Tfrmnotafiscal_pagamento split(legacyServices, legacy.draft(), {}, &legacy);
        expectFits(split);
    }

    invoicing::InvoiceListServices listServices(*m_modulo, &m_forms);
    invoicing::Tfrmnotafiscal_menu list(listServices);
    expectFits(list);
    if (auto *settings = list.findChild<QPushButton *>(QStringLiteral("bt_log")))
        settings->click();
    expectFits(list);

    nfe::ssl::TfrmSelecionarCertificado picker({}, &list);
    expectFits(picker);

    bool multiloja = false;
    companies::Tfrmempresa company(
        *m_services, *m_modulo,
        {[&multiloja] { return multiloja; }, [&multiloja] { multiloja = true; }});
    expectFits(company);
}

// The cash book with its summary tab shown (the taller of the two) fits with its buttons.
TEST_F(RoadWindowSizesTest, TheCashBookFitsA1366By768Screen)
{
    cash::Tfrmcaixa book(*m_modulo, cash::CashServices{});
    expectFits(book);
    auto *tabs = book.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(1);
    expectFits(book);
    // Opened below the ribbon (y = 40) under a title bar, its buttons stay on the screen.
    EXPECT_LE(book.height() + 40 + 40, kScreen.height()) << book.height();
    auto *sair = book.findChild<QPushButton *>(QStringLiteral("bsair"));
    ASSERT_NE(sair, nullptr);
    EXPECT_LE(sair->mapTo(&book, QPoint(0, sair->height())).y(), kScreen.height());
}

// The entry form "NFE | Criação" with a company, a customer and a nature whose names fill
// their columns (50, 80 and 200 characters), the customer's address, CPF and RG as long as
// theirs, and every button of its bottom row within the screen.
TEST_F(RoadWindowSizesTest, TheEntryFormFitsWithTheLongestNamesItsColumnsHold)
{
    const auto filled = [](const char *words, int width) {
        const QString text = QString::fromUtf8(words);
        return text.repeated(width / text.size() + 1).left(width);
    };
    sql(QStringLiteral("update c000004 set FILIAL = ? where CODIGO = '000001'"),
        {filled("COMERCIAL PARANAENSE DE MATERIAIS ESCOLARES ", 50)});
    sql(QStringLiteral("update c000007 set NOME = ?, ENDERECO = ?, CPF = ?, RG = ?, CIDADE = ? "
                       "where CODIGO = '000001'"),
        {filled("JOSE MARIA DE ALBUQUERQUE CAVALCANTI BRAGANCA ", 80),
         filled("RUA MARECHAL DEODORO DA FONSECA ESQUINA COM ", 80),
         QStringLiteral("11.222.333/0001-81"), filled("1234567890 SSP PR ", 25),
         filled("SAO JOSE DOS PINHAIS ", 40)});
    sql(QStringLiteral("update c000030 set NATUREZA = ? where CFOP = '5102'"),
        {filled("VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS ", 200)});
    auto entry = open();
    WindowDriver driver(*entry, &m_script);
    driver.click(QStringLiteral("bcliente"));
    leave(*entry, QStringLiteral("ecfop"), QStringLiteral("5102"));
    expectFits(*entry);
    roadPicture(*entry, QStringLiteral("entry_longest_names"));
    // A name cut where the form ends is read whole in its tip.
    EXPECT_EQ(entry->findChild<QWidget *>(QStringLiteral("lcliente"))->toolTip(),
              filled("JOSE MARIA DE ALBUQUERQUE CAVALCANTI BRAGANCA ", 80).trimmed());
    for (const char *name : {"bgravar", "bcancelar", "eserie", "efilial"}) {
        SCOPED_TRACE(name);
        auto *control = entry->findChild<QWidget *>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr);
        const QRect shown(control->mapTo(entry.get(), QPoint(0, 0)), control->size());
        EXPECT_TRUE(QRect(QPoint(0, 0), kScreen).contains(shown))
            << name << " at " << shown.x() << "," << shown.y() << " " << shown.width() << "x"
            << shown.height();
    }
}

// The payment dialog's "Forma" list shows its longest form whole ("CARTAO DE CREDITO"), not
// cut in its middle.
TEST_F(RoadWindowSizesTest, ThePaymentDialogShowsEachFormOfPaymentWhole)
{
    for (const auto &[code, forma] :
         {std::pair{"000002", "CHEQUE A VISTA"}, std::pair{"000003", "CARTAO DE CREDITO"}})
        sql(QStringLiteral("insert into c000014 (CODIGO, FORMAPGTO) values (?, ?)"),
            {QString::fromLatin1(code), QString::fromLatin1(forma)});
    auto entry = open();
    invoicing::Tfrm_nfe_pgto payment(
        *entry, {QStringLiteral("000001"), QDate::currentDate(), 100, 0, 0}, entry.get());
    payment.show();
    QApplication::processEvents();
    auto *line = qobject_cast<QComboBox *>(payment.grid()->cellWidget(0, 0));
    ASSERT_NE(line, nullptr);
    const int text = line->fontMetrics().horizontalAdvance(QStringLiteral("CARTAO DE CREDITO"));
    // The text, and the arrow of the list beside it.
    EXPECT_GE(line->width(), text + line->height()) << "text " << text;
}

// The company register as a new shop opens it: at the size it takes on a 1366 x 768 screen
// (its title bar and a task bar aside) its pages need no scroll bar either way.
TEST_F(RoadWindowSizesTest, TheCompanyRegisterOpensWholeOnA1366By768Screen)
{
    bool multiloja = false;
    companies::Tfrmempresa company(
        *m_services, *m_modulo,
        {[&multiloja] { return multiloja; }, [&multiloja] { multiloja = true; }});
    // A size of its own, set as it is built, is the one it opens at; else its pages decide.
    const bool ownSize = company.testAttribute(Qt::WA_Resized);
    const QSize own = company.size();
    // A new company with its longest choices, as a shop fills it.
    company.start();
    company.button(QStringLiteral("bincluir"))->click();
    company.show();
    for (const char *name : {"ecrt", "euf"}) {
        auto *list = company.findChild<QComboBox *>(QString::fromLatin1(name));
        ASSERT_NE(list, nullptr) << name;
        list->setFocus(Qt::OtherFocusReason);
        for (int i = list->currentIndex(); i < list->count() - 1; ++i)
            QTest::keyClick(list, Qt::Key_Down);
    }
    company.hide();
    // The size it opens at on a screen with room.
    const QSize opened = ownSize ? own : company.sizeHint();
    const QSize room(kScreen.width(), kScreen.height() - 40 - 30);
    EXPECT_LE(opened.width(), room.width());
    EXPECT_LE(opened.height(), room.height());
    expectFits(company);
    company.resize(opened);
    QApplication::processEvents();
    for (const QScrollArea *area : company.findChildren<QScrollArea *>()) {
        EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "sideways scroll";
        EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "scroll down";
    }
}

// The list opens the entry form modally; the item editor over it is parented to it and modal
// above it, so it takes the keys typed into it: F5, a product searched and Enter, F2.
TEST_F(RoadWindowSizesTest, TheItemEditorOverTheModalEntryFormTakesTheKeys)
{
    auto entry = open();
    entry->hide();
    entry->setWindowModality(Qt::ApplicationModal);
    entry->show();
    WindowDriver(*entry, &m_script).click(QStringLiteral("bcliente"));
    QTest::keyClick(entry.get(), Qt::Key_F5);
    invoicing::Tfrm_nfe_item *editor = entry->itemEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->parentWidget(), entry.get());
    EXPECT_NE(editor->windowModality(), Qt::NonModal);
    EXPECT_EQ(QApplication::activeModalWidget(), editor);
    auto *produto = editor->findChild<QLineEdit *>(QStringLiteral("eproduto"));
    ASSERT_NE(produto, nullptr);
    QTest::keyClicks(produto, QStringLiteral("CANETA"));
    QTest::keyClick(produto, Qt::Key_Return);
    QTest::keyClick(editor, Qt::Key_F2);
    ASSERT_EQ(entry->entry().items.size(), 1);
    EXPECT_EQ(entry->entry().items[0].codproduto, QStringLiteral("000030"));
}

} // namespace
} // namespace kd::testing
