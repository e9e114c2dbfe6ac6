/*
 * Opens three invoice dialogs by themselves, acts on them by text, keys and clicks, and checks
 * what each leaves for its caller: a corrected text, values in the shared module, or a confirmed
 * flag.
 */
#include "frame/datamodule.h"
#include "invoicing/entry/tfrmcorrecao.h"
#include "invoicing/entry/tfrmnotafiscal_cancelar.h"
#include "invoicing/entry/tfrmopnatureza.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/windowdriver.h"

#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace kd::invoicing {
namespace {

TEST(TfrmCorrecaoTest, TakesTheTextWithoutAccentsWithinTheEventsLimits)
{
    dialogs::ScopedDialogScript script;
    TfrmCorrecao window;
    auto *memo = window.findChild<QPlainTextEdit *>(QStringLiteral("memo"));
    // Fourteen characters are one too few, and the 1001 below one too many, for the 15 to 1000
    // that the NF-e correction event takes.
    memo->setPlainText(QStringLiteral("14 caracteres!"));
    // Queued before ok(), because the message is shown, and has to be answered, inside that call.
    script.answer(dialogs::Button::Ok);
    window.ok();
    EXPECT_EQ(script.calls().last().text, TfrmCorrecao::lengthMessage());
    EXPECT_FALSE(window.correcao().has_value());
    memo->setPlainText(QString(1001, QLatin1Char('x')));
    script.answer(dialogs::Button::Ok);
    window.ok();
    EXPECT_FALSE(window.correcao().has_value());

    memo->setPlainText(QStringLiteral("Correção do endereço: rua é\nnúmero 10"));
    window.ok();
    ASSERT_TRUE(window.correcao().has_value());
    // The event's schema takes no line break: the lines go as one.
    EXPECT_EQ(*window.correcao(), QStringLiteral("Correcao do endereco: rua e numero 10"));
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST(TfrmOpNaturezaTest, KeysChooseTheNatureAndEscStopsTheSale)
{
    frame::Tfrmmodulo modulo;
    modulo.natoperacao = QStringLiteral("venda");
    modulo.bcontinua_venda = true;
    {
        // The block destroys the first window before the module is set back for the Esc case.
        TfrmOpNatureza window(modulo);
        window.show();
        QTest::keyClick(&window, Qt::Key_F2);
        EXPECT_EQ(modulo.natoperacao, QStringLiteral("devolucao"));
        EXPECT_TRUE(modulo.bcontinua_venda);
    }
    modulo.natoperacao = QStringLiteral("venda");
    TfrmOpNatureza window(modulo);
    window.show();
    QTest::keyClick(&window, Qt::Key_Escape);
    // Esc leaves the nature as it was; it is the cleared bcontinua_venda that tells the sale to
    // stop.
    EXPECT_EQ(modulo.natoperacao, QStringLiteral("venda"));
    EXPECT_FALSE(modulo.bcontinua_venda);
    EXPECT_EQ(window.result(), QDialog::Rejected);
}

TEST(TfrmnotafiscalCancelarTest, EnterAtOnceReturnsWithoutConfirming)
{
    Tfrmnotafiscal_cancelar window;
    window.show();
    // Falls back to the window when nothing has the focus, so the name check fails instead of a
    // null pointer being read.
    QWidget *focused = window.focusWidget() ? window.focusWidget() : &window;
    EXPECT_EQ(focused->objectName(), QStringLiteral("bretornar"));
    QTest::keyClick(focused, Qt::Key_Return);
    EXPECT_FALSE(window.confirmed());
    EXPECT_FALSE(window.isVisible());

    Tfrmnotafiscal_cancelar second;
    second.show();
    testing::WindowDriver(second).click(QStringLiteral("bconfirmar"));
    EXPECT_TRUE(second.confirmed());
}

} // namespace
} // namespace kd::invoicing
