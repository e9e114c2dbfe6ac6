/*
 * Drives the certificate picker as a user would and checks what it shows and what TDFeSSL loads
 * afterwards. SelecionarCertificado() blocks while the modal form is open, so answerPicker() must
 * be called before it: it queues a callback that runs inside the form's own event loop, records
 * the texts and presses a button. The test goes through one choice and one cancel on the same
 * TDFeSSL object.
 */
#include "companycertificates.h"
#include "nfe/services/ssl/seletor/tfrmselecionarcertificado.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace kd::nfe::ssl;
using kd::nfe::ssl::test::CompanyCertificates;

namespace {

// Answers the picker once it is shown: the row to choose, or -1 to cancel.
void answerPicker(int row, QStringList *shown)
{
    // The callback runs after this function has returned, so the list behind shown must stay alive
    // until the picker closes.
    QTimer::singleShot(0, [row, shown] {
        auto *form = qobject_cast<TfrmSelecionarCertificado *>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        shown->append(form->windowTitle());
        for (const QLabel *label : form->findChildren<QLabel *>())
            shown->append(label->text());
        auto *lista = form->findChild<QTreeWidget *>(QStringLiteral("lvCertificados"));
        // Each row becomes one string of its three columns, subject, serial and expiry, joined by
        // a bar.
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            shown->append(lista->topLevelItem(i)->text(0) + QLatin1Char('|')
                          + lista->topLevelItem(i)->text(1) + QLatin1Char('|')
                          + lista->topLevelItem(i)->text(2));
        // The texts are recorded before this point, so a cancelled picker fills shown as well.
        if (row < 0) {
            form->findChild<QPushButton *>(QStringLiteral("btnCancelar"))->click();
            return;
        }
        lista->setCurrentItem(lista->topLevelItem(row));
        form->findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
    });
}

} // namespace

TEST(SelecionarCertificadoTest, ThePickerListsTheStoreAndLoadsTheChoice)
{
    const CompanyCertificates &c = CompanyCertificates::get();
    ASSERT_TRUE(c.error.isEmpty()) << c.error.toStdString();
    TDFeSSL ssl;
    ssl.setSSLCryptLib(cryWinCrypt);
    ssl.PastaCertificados = c.store;
    ssl.setSenha(c.storePassword.toUtf8());
    ssl.Seletor = seletorDeCertificados();

    QStringList shown;
    // Row 1 is the second line of the list, the certificate with serial 2345.
    answerPicker(1, &shown);
    EXPECT_EQ(ssl.SelecionarCertificado(), QStringLiteral("2345"));
    // Title, one label and two certificates make four; the at() calls below rely on that count.
    ASSERT_EQ(shown.size(), 4);
    EXPECT_EQ(shown.at(0), QStringLiteral("Selecione um Certificado"));
    EXPECT_EQ(shown.at(1), QStringLiteral("Selecione o Certificado que deseja utilizar:"));
    // Matches the -days 400 the certificates are issued with, counted from today because they are
    // generated during the run.
    const QString venc = QDate::currentDate().addDays(400).toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_TRUE(
        shown.at(2).contains(QStringLiteral("EMPRESA TESTE LTDA:11222333000181|0080ABCDEF|")));
    EXPECT_TRUE(shown.at(3).startsWith(QStringLiteral("C=BR, O=ICP-Brasil, CN=OUTRA EMPRESA SA")));
    EXPECT_TRUE(shown.at(3).endsWith(QStringLiteral("|2345|") + venc))
        << shown.at(3).toStdString();
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("2345"));
    EXPECT_EQ(ssl.CertRazaoSocial(), QStringLiteral("OUTRA EMPRESA SA"));

    shown.clear();
    answerPicker(-1, &shown);
    EXPECT_EQ(ssl.SelecionarCertificado(), QString());
    EXPECT_EQ(ssl.NumeroSerie(), QStringLiteral("2345")); // a cancel changes nothing
}
