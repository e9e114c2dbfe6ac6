/*
 * Imports a fiscal coupon into a draft invoice, saves that draft with the real writer and then
 * tries to import the same coupon again. The fixture seeds one coupon of four lines as stock
 * movements, and the import helper drives the dialog and keeps its memo text. The test goes in
 * order: an unknown coupon, the good one, the save, then the refusal, which depends on the rows
 * the save has marked.
 */
#include "legacytest.h"

#include "invoicing/legacy/legacysave.h"
#include "invoicing/legacy/registerforms.h"
#include "invoicing/legacy/tfrmnotafiscal_importacupom.h"
#include "invoicing/legacy/tfrmnotafiscal_pagamento.h"
#include "platform/db/connection.h"

#include <QPlainTextEdit>

namespace kd::testing {
namespace {

class LegacyCouponTest : public LegacyInvoiceTest
{
protected:
    void SetUp() override
    {
        LegacyInvoiceTest::SetUp();
        invoicing::legacy::registerImportForm(m_forms);
        sql(QStringLiteral("insert into c000081 (CODIGO, EQUIPAMENTO, SERIE_EMPRESA, "
                           "SERIE_EQUIPAMENTO) values ('000001', 'ECF', '001', 'BEMA123')"));
        // The ECF is registered with the same serial, BEMA123, that the coupon's movements carry
        // in ECF_SERIE.
        struct Line
        {
            const char *code, *product, *item, *vendedor;
            double total, desconto, aliquota;
        };
        // Read from the last item: 3, 2, 1, then the product no longer registered.
        const Line lines[] = {{"000901", "000040", "1", "000001", 100, 0, 18},
                              {"000902", "000050", "2", "000002", 50, 0, 12},
                              {"000903", "000040", "3", "000003", 100, 10, 18},
                              {"000904", "000999", "0", "000004", 5, 0, 0}};
        // All four movements share coupon 000123, model and ECF serial, and differ in item,
        // product, seller and amounts. Product 000999 is not registered, so its line can be
        // reported but not imported.
        for (const Line &l : lines)
            movement(QString::fromLatin1(l.code), QString::fromLatin1(l.product), 2, 1)
                .set(QStringLiteral("UNITARIO"), l.total)
                .set(QStringLiteral("TOTAL"), l.total)
                .set(QStringLiteral("DESCONTO"), l.desconto)
                .set(QStringLiteral("ALIQUOTA"), l.aliquota)
                .set(QStringLiteral("CUPOM_NUMERO"), QStringLiteral("000123"))
                .set(QStringLiteral("CUPOM_ITEM"), QString::fromLatin1(l.item))
                .set(QStringLiteral("CUPOM_MODELO"), QStringLiteral("2D"))
                .set(QStringLiteral("ECF_SERIE"), QStringLiteral("BEMA123"))
                .set(QStringLiteral("CODVENDEDOR"), QString::fromLatin1(l.vendedor))
                .insert(m_modulo->Conexao);
    }

    // F8 on the form: the import dialog takes `typed` and imports it.
    QString import(invoicing::Tfrmnotafiscal &form, const QString &typed)
    {
        QString shown;
        // The runner writes to a local of this call through a reference, so every import installs
        // its own before opening the dialog.
        m_forms.setModalRunner([&](QDialog &dialog) {
            auto &importer = dynamic_cast<invoicing::Tfrmnotafiscal_importacupom &>(dialog);
            leave(importer, QStringLiteral("ecupom"), typed);
            // Read before Importar runs, so the caller sees what leaving the field made of the
            // typed number: 123 becomes 000123.
            shown = fieldText(importer, QStringLiteral("ecupom"));
            importer.Importar();
            memo = importer.findChild<QPlainTextEdit *>(QStringLiteral("cxMemo1"))->toPlainText();
            return importer.result();
        });
        form.importarCupom();
        return shown;
    }

    // Holds the dialog's memo from the latest import, copied out because the dialog belongs to the
    // form that opened it.
    QString memo;
};

TEST_F(LegacyCouponTest, ACouponBecomesTheDraftsItemsWithTheirOwnDiscountAndIsInvoicedOnce)
{
    auto form = open();
    enter(*form, QStringLiteral("ecliente"), QStringLiteral("1"));
    leave(*form, QStringLiteral("ecfop"), QStringLiteral("5102"));
    form->draft().setText(QStringLiteral("MODELO_NF"), QStringLiteral("55"));

    // The answer has to be scripted before the import, since the message comes up while the call
    // is still running.
    m_script.answer(dialogs::Button::Ok);
    import(*form, QStringLiteral("999"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Cupom Não Encontrado!"));

    EXPECT_EQ(import(*form, QStringLiteral("123")), QStringLiteral("000123"));
    const invoicing::LegacyInvoiceDraft &d = form->draft();
    // Four lines were seeded and three arrive; the one with the unregistered product is dropped
    // and named in the memo instead.
    ASSERT_EQ(d.items.size(), 3);
    const int items[] = {3, 2, 1};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(d.items[k].item, items[k]);
    // The seller is the one of item 3, the first line read. Had the last line read won, this would
    // be 000004.
    EXPECT_EQ(d.text(QStringLiteral("CODVENDEDOR")), QStringLiteral("000003"));
    EXPECT_TRUE(memo.contains(QStringLiteral("000999"))) << memo.toStdString();
    // The discounted line: its item carries the discount, its base and its ICMS.
    EXPECT_DOUBLE_EQ(d.items[0].desconto, 10);
    // 100 less the discount of 10 gives 90, and 18 % of 90 is 16.20.
    EXPECT_DOUBLE_EQ(d.items[0].total, 90);
    EXPECT_DOUBLE_EQ(d.items[0].baseCalculo, 90);
    EXPECT_DOUBLE_EQ(d.items[0].valorIcms, 16.2);
    // 100 at 18 % and 50 at 12 % give 150 and 24; the discounted line adds 90 and 16,20.
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("BASE_CALCULO")), 240);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("VALOR_ICMS")), 40.2);
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("DESCONTO")), 10);
    // The discount is already out of the item, so the total is 100 + 50 + 90 = 240 and the 10 is
    // not taken off twice.
    EXPECT_DOUBLE_EQ(d.number(QStringLiteral("TOTAL_NOTA")), 240);
    EXPECT_EQ(d.text(QStringLiteral("INF1")), QStringLiteral("REF. AO CUPOM NÚMERO 000123"));

    // From here the form saves through the real writer, so the checks that follow can read stored
    // rows.
    m_save = invoicing::saveLegacyInvoice;
    // The click on bgravar does not return until the dialog it opens is closed, so the step
    // confirming that dialog is queued first.
    m_steps.enqueue([this](QDialog &dialog) {
        WindowDriver(dialog, &m_script).click(QStringLiteral("bconfirmar"));
        return dialog.result();
    });
    WindowDriver(*form, &m_script).click(QStringLiteral("bgravar"));
    ASSERT_EQ(form->result(), int(QDialog::Accepted));
    const QString codigo = form->draft().codigo();
    EXPECT_DOUBLE_EQ(db::scalar(m_modulo->Conexao,
                                QStringLiteral("select VALOR_ICMS from c000061 where CODIGO = ?"),
                                {codigo})
                         .toDouble(),
                     40.2);
    // The coupon's movements now carry the invoice's code and MOVIMENTO 99. Three match, not four,
    // because the line that was not imported stays out of the invoice.
    EXPECT_EQ(db::scalar(m_modulo->Conexao,
                         QStringLiteral("select count(*) from c000032 where CODNOTA = ? and "
                                        "MOVIMENTO = 99 and CUPOM_NUMERO = '000123'"),
                         {codigo})
                  .toInt(),
              3);

    // A second, untouched draft shows that the refusal comes from what the first save stored and
    // not from the state of the first form.
    auto next = open();
    enter(*next, QStringLiteral("ecliente"), QStringLiteral("1"));
    m_script.answer(dialogs::Button::Ok);
    import(*next, QStringLiteral("123"));
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Já Foi Emitido Uma Nota Fiscal Para Esse Cupom!"));
    // The refusal comes before any line is taken, so the draft is left empty.
    EXPECT_TRUE(next->draft().items.isEmpty());
}

} // namespace
} // namespace kd::testing
