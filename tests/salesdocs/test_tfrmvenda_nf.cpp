/*
 * Checks the small dialog that asks for an invoice number and hands it over through numero_nf of
 * the shared data module. Confirming by Enter, by the button or by confirmar() pads the digits to
 * six and stores them. A refused or cancelled entry leaves the module's number alone, which the
 * tests show by setting numero_nf beforehand.
 */
#include "salesdocs/printing/tfrmvenda_nf.h"

#include "frame/datamodule.h"
#include "platform/dialogs/scopeddialogscript.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using kd::dialogs::Button;
using kd::dialogs::ScopedDialogScript;
using kd::salesdocs::Tfrmvenda_nf;

class InvoiceNumberDialog : public ::testing::Test
{
protected:
    kd::frame::Tfrmmodulo m_modulo;
};

TEST_F(InvoiceNumberDialog, TypedDigitsAreZeroFilledAndHandedOver)
{
    Tfrmvenda_nf form(m_modulo);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("PEDIDO DE VENDA | Emitir NF"));
    EXPECT_EQ(form.enf()->text(), QStringLiteral("000000"));
    form.enf()->clear();
    QTest::keyClicks(form.enf(), QStringLiteral("123"));
    QTest::keyClick(form.enf(), Qt::Key_Return);
    EXPECT_EQ(form.enf()->text(), QStringLiteral("000123"));
    EXPECT_EQ(m_modulo.numero_nf, QStringLiteral("000123"));
    EXPECT_EQ(form.result(), QDialog::Accepted);

    Tfrmvenda_nf preset(m_modulo);
    // setNumero() pads at once, so "41" already reads 000041 before the button is clicked; typed
    // digits are padded on confirming.
    preset.setNumero(QStringLiteral("41"));
    EXPECT_EQ(preset.enf()->text(), QStringLiteral("000041"));
    QTest::mouseClick(preset.bok(), Qt::LeftButton);
    EXPECT_EQ(m_modulo.numero_nf, QStringLiteral("000041"));

    Tfrmvenda_nf longer(m_modulo);
    longer.enf()->clear();
    // Six digits are a minimum width, not a limit: eight digits pass through uncut.
    QTest::keyClicks(longer.enf(), QStringLiteral("12345678"));
    QTest::keyClick(longer.enf(), Qt::Key_Enter);
    EXPECT_EQ(m_modulo.numero_nf, QStringLiteral("12345678"));
}

TEST_F(InvoiceNumberDialog, OnlyDigitsAreTaken)
{
    m_modulo.numero_nf = QStringLiteral("000040");
    Tfrmvenda_nf form(m_modulo);
    form.enf()->clear();
    QTest::keyClicks(form.enf(), QStringLiteral("12a"));
    EXPECT_EQ(form.enf()->text(), QStringLiteral("12"));

    // Text that bypasses the keyboard is refused too, and nothing is handed over.
    form.enf()->setText(QStringLiteral("12a"));
    ScopedDialogScript script;
    script.answer(Button::Ok);
    EXPECT_FALSE(form.confirmar());
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].text,
              QStringLiteral(u"Informe o número da nota fiscal, somente com dígitos."));
    EXPECT_EQ(m_modulo.numero_nf, QStringLiteral("000040"));
    EXPECT_NE(form.result(), QDialog::Accepted);

    // An empty number and Enter: one warning, and the window stays.
    form.enf()->clear();
    script.answer(Button::Ok);
    QTest::keyClick(form.enf(), Qt::Key_Return);
    // The script keeps the earlier call, so a total of 2 means that this Enter raised exactly one
    // warning.
    EXPECT_EQ(script.calls().size(), 2);
    EXPECT_NE(form.result(), QDialog::Accepted);
}

TEST_F(InvoiceNumberDialog, CancelKeepsTheCallersNumber)
{
    m_modulo.numero_nf = QStringLiteral("000040");
    Tfrmvenda_nf form(m_modulo);
    form.setNumero(QStringLiteral("000040"));
    form.enf()->clear();
    QTest::keyClicks(form.enf(), QStringLiteral("77"));
    QTest::mouseClick(form.bcancelar(), Qt::LeftButton);
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(m_modulo.numero_nf, QStringLiteral("000040"));

    Tfrmvenda_nf esc(m_modulo);
    // Escape goes to the dialog itself and must end like the cancel button.
    QTest::keyClick(&esc, Qt::Key_Escape);
    EXPECT_EQ(esc.result(), QDialog::Rejected);
    EXPECT_EQ(m_modulo.numero_nf, QStringLiteral("000040"));
}
