// The quote road through its windows, by key and mouse events only: a new quote for the
// customer typed "1", an item typed in the item form, the save and "Sim" to the printout (the
// roll receipt), then "Funções" and "F11 | Venda Simples" bill it to a sale.
#include "../quotes/printing/printtest.h"

#include "roaddrive.h"
#include "roadpicture.h"

#include "invoicing/entry/tfrmopnatureza.h"
#include "platform/ui/modalrunner.h"
#include "quotes/printing/tfrmopfaturar.h"
#include "quotes/printing/tfrmorcamento_impressao.h"
#include "quotes/tfrmos_item.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace kd::testing {
namespace {

using roads::click;

class QuoteRoad : public PrintTest
{
public:
    void SetUp() override
    {
        PrintTest::SetUp();
        sql(QStringLiteral("update c000001 set IMPRIMI_ORCAMENTO_AUTO = 0"));
        reloadConfig();
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NOME"), QStringLiteral("JOAO PRIMEIRO"))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("RUA UM, 1"))
            .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000003"))
            .set(QStringLiteral("CONDPGTO"), QStringLiteral("30/30/40"))
            .insert(db());
    }

    static void typeInto(QWidget *field, const QString &text)
    {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // "Incluir", the customer typed, two of product 123 typed in the item form: the new
    // quote's code.
    static QString typeQuote(quotes::TfrmOrcamento &w, const QString &customer)
    {
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        click(w.findChild<QPushButton *>(QStringLiteral("bincluir")));
        EXPECT_TRUE(w.isEditing());
        const QString code = w.draft().codigo;
        typeInto(w.findChild<QLineEdit *>(QStringLiteral("ecliente")), customer);
        roadPicture(w, QStringLiteral("quote_customer"));

        // The item form: the product by its code, two of it, "Confirmar", then Esc.
        ui::ModalRunner item;
        item.whenShown<quotes::TfrmOS_item>(
            [](quotes::TfrmOS_item &form) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
                typeInto(form.findChild<QLineEdit *>(QStringLiteral("eproduto")),
                         QStringLiteral("123"));
                auto *qtde = form.findChild<QLineEdit *>(QStringLiteral("rqtde"));
                qtde->setFocus();
                qtde->selectAll();
                typeInto(qtde, QStringLiteral("2"));
                click(form.findChild<QPushButton *>(QStringLiteral("bgravar")));
                QTest::keyClick(&form, Qt::Key_Escape);
                if (form.isVisible())
                    form.reject();
            },
            kRoadWait);
        click(w.findChild<QPushButton *>(QStringLiteral("AdvGlowButton1")));
        EXPECT_TRUE(item.called());
        return code;
    }

    // "Funções", then a button of the billing options ("AdvGlowButton2" F11, "AdvGlowButton1"
    // F12) by the mouse: a key needs the window active first.
    static void billingOption(quotes::TfrmOrcamento &w, const QString &button)
    {
        ui::ModalRunner billing;
        billing.whenShown<quotes::printing::TfrmOpFaturar>(
            [button](quotes::printing::TfrmOpFaturar &form) {
                EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
                roadPicture(form, QStringLiteral("quote_billing"));
                click(form.findChild<QPushButton *>(button));
                if (form.isVisible())
                    form.reject();
            },
            kRoadWait);
        click(w.findChild<QToolButton *>(QStringLiteral("AdvGlowButton2")));
        EXPECT_TRUE(billing.called());
    }
};

TEST_F(QuoteRoad, AQuoteForCustomerOneIsPrintedAndBilledToASale)
{
    auto w = quoteWindow();
    const QString code = typeQuote(*w, QStringLiteral("1"));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("ecliente"))->text(), "000001");
    ASSERT_EQ(w->draft().items.size(), 1);
    EXPECT_DOUBLE_EQ(w->draft().total, 20);
    // The clerk reads two of it and a stock of fifty, not two and fifty thousand.
    EXPECT_EQ(w->findChild<QTableWidget *>(QStringLiteral("wwDBGrid1"))->item(0, 5)->text(),
              QStringLiteral("2,000"));
    EXPECT_EQ(w->findChild<QLabel *>(QStringLiteral("lestoque"))->text(),
              QStringLiteral("50,000"));
    // Ctrl+R, "Refazer Cond. Pagto": through the customer's condition again for the new total.
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier);
    auto *condition = w->findChild<QComboBox *>(QStringLiteral("combocondpgto"));
    ASSERT_TRUE(condition->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(w->draft().instalments.size(), 3);
    roadPicture(*w, QStringLiteral("quote_items"));

    // "F2 | Gravar", "Sim" to the printout: the roll receipt to the sale printer.
    ui::ModalRunner print;
    print.whenShown<quotes::printing::Tfrmorcamento_impressao>(
        [](quotes::printing::Tfrmorcamento_impressao &form) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            form.combo_modelo()->setCurrentIndex(
                quotes::printing::Tfrmorcamento_impressao::Bobina);
            roadPicture(form, QStringLiteral("quote_print"));
            click(form.findChild<QPushButton *>(QStringLiteral("bgravar")));
            if (form.isVisible())
                form.reject();
        },
        kRoadWait);
    m_script.answer(dialogs::Button::Yes);
    click(w->findChild<QPushButton *>(QStringLiteral("bgravar")));
    EXPECT_FALSE(w->isEditing()) << m_script.problems().join('\n').toStdString();
    EXPECT_EQ(m_script.calls().last().text, QString::fromUtf8("Deseja imprimir este orçamento?"));
    EXPECT_TRUE(print.called());
    EXPECT_EQ(
        rows(QStringLiteral("select CODCLIENTE, TOTAL from c000056 where CODIGO = ?"), {code}),
        QStringList{"000001|20"});
    const QByteArray roll = printed();
    EXPECT_TRUE(roll.contains("Cliente...: 000001 JOAO PRIMEIRO")) << roll.toStdString();
    QDir().mkpath(artifactFolder(QStringLiteral("QuoteRoad")));
    QFile copy(artifactFolder(QStringLiteral("QuoteRoad")) + QStringLiteral("/orcamento.prn"));
    if (copy.open(QIODevice::WriteOnly))
        copy.write(roll);

    // "Funções", then F11 in the billing options.
    billingOption(*w, QStringLiteral("AdvGlowButton2"));
    const QString sale = value(QStringLiteral("select CODVENDA from c000056 where CODIGO = ?"),
                               {code})
                             .toString();
    QStringList said;
    for (const auto &call : m_script.calls())
        said << call.text;
    ASSERT_FALSE(sale.isEmpty()) << said.join(u'\n').toStdString();
    EXPECT_EQ(
        rows(QStringLiteral("select CODCLIENTE, TOTAL from c000048 where CODIGO = ?"), {sale}),
        QStringList{"000001|20"});
    EXPECT_EQ(rows(QStringLiteral("select count(*), sum(VALOR_ORIGINAL), min(CODCLIENTE) from "
                                  "c000049 where CODVENDA = ?"),
                   {sale}),
              QStringList{"3|20|000001"});
}

} // namespace
} // namespace kd::testing

namespace kd::testing {
namespace {

// A shop of Sergipe on a database the program made: a quote billed by "Venda Simples" is then
// refused by "F12 | Nota Fiscal", so that its goods are never invoiced a second time.
class QuoteBilledOnceRoad : public QuoteRoad
{
protected:
    bool programCreatedDatabase() const override { return true; }

    void SetUp() override
    {
        QuoteRoad::SetUp();
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
            .set(QStringLiteral("NOME"), QStringLiteral("AUTO PECAS SAO CRISTOVAO"))
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("UF"), QStringLiteral("SE"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("SAO CRISTOVAO"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("RUA DA MATRIZ, 12"))
            .set(QStringLiteral("CODVENDEDOR"), QStringLiteral("000003"))
            .set(QStringLiteral("CONDPGTO"), QStringLiteral("30/30/40"))
            .insert(db());
        m_forms.add(QStringLiteral("TfrmOpNatureza"), [this](QWidget *owner) -> QDialog * {
            return new invoicing::TfrmOpNatureza(*m_modulo, owner);
        });
    }
};

TEST_F(QuoteBilledOnceRoad, AQuoteSoldByVendaSimplesIsRefusedAsAnInvoice)
{
    auto w = quoteWindow();
    const QString code = typeQuote(*w, QStringLiteral("2"));
    ASSERT_EQ(w->draft().items.size(), 1);
    // Ctrl+R: the customer's condition for the total.
    QApplication::setActiveWindow(w.get());
    QTest::keyClick(w.get(), Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(w->draft().instalments.size(), 3);
    // "F2 | Gravar", no printout.
    m_script.answer(dialogs::Button::No);
    click(w->findChild<QPushButton *>(QStringLiteral("bgravar")));
    ASSERT_FALSE(w->isEditing()) << m_script.problems().join('\n').toStdString();

    billingOption(*w, QStringLiteral("AdvGlowButton2"));
    const QString sale = value(QStringLiteral("select CODVENDA from c000056 where CODIGO = ?"),
                               {code})
                             .toString();
    ASSERT_FALSE(sale.isEmpty()) << m_script.problems().join('\n').toStdString();

    // "F12 | Nota Fiscal", "F1 - Venda": refused with the invoice road's words.
    ui::ModalRunner nature;
    nature.whenShown<invoicing::TfrmOpNatureza>(
        [](invoicing::TfrmOpNatureza &form) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
            click(form.findChild<QPushButton *>(QStringLiteral("bvenda")));
            if (form.isVisible())
                form.reject();
        },
        kRoadWait);
    m_script.answer(dialogs::Button::Ok);
    billingOption(*w, QStringLiteral("AdvGlowButton1"));
    EXPECT_TRUE(nature.called());
    ASSERT_FALSE(m_script.calls().isEmpty());
    EXPECT_EQ(m_script.calls().last().text,
              QString::fromUtf8("Já Foi Gerado Venda Para Esse Orçamento,Impossível gerar NF!"));
    EXPECT_EQ(m_script.calls().last().title, QString::fromUtf8("Atenção!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000061")).toInt(), 0);
    EXPECT_EQ(rows(QStringLiteral("select CODVENDA, coalesce(CODNF, '') from c000056 where "
                                  "CODIGO = ?"),
                   {code}),
              QStringList{sale + QStringLiteral("|")});
}

} // namespace
} // namespace kd::testing
