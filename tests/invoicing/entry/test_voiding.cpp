#include "standinfixture.h"

#include "invoicing/entry/tfrminutiliza_numeracao.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "ssl/sslteste.h"

#include <QDate>
#include <QLineEdit>

namespace kd::nfe::services::test {
namespace {

const QByteArray kVoidingPath = "/ws/NFeInutilizacao4.asmx";

class VoidingWindowTest : public StandinTest
{
protected:
    void SetUp() override
    {
        StandinTest::SetUp();
        TConfiguracoesNFe &cfg = fis->Configuracoes();
        cfg.Geral().setSSLCryptLib(ssl::cryWinCrypt);
        cfg.Geral().setSSLXmlSignLib(ssl::xsLibXml2);
        cfg.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        cfg.Arquivos().PathInu = artefatos + QStringLiteral("/inu");
        window = std::make_unique<invoicing::Tfrminutiliza_numeracao>(
            *fis, QStringLiteral("11.222.333/0001-81"));
        window->show();
        type("enumero_inicial", "10");
        type("enumero_final", "12");
        type("ejustificativa", "Numeracao pulada por erro no sistema");
    }

    void type(const char *field, const char *text)
    {
        window->findChild<QLineEdit *>(QString::fromLatin1(field))
            ->setText(QString::fromUtf8(text));
    }

    // Declared before the window, so it is destroyed after it and is still there while the window
    // closes.
    dialogs::ScopedDialogScript script;
    std::unique_ptr<invoicing::Tfrminutiliza_numeracao> window;
};

TEST_F(VoidingWindowTest, AConfirmedRangeIsSentOnceSigned)
{
    // Checked first, because the next step overwrites the year the window proposed.
    EXPECT_EQ(window->findChild<QLineEdit *>(QStringLiteral("eano"))->text(),
              QDate::currentDate().toString(QStringLiteral("yyyy")));
    // The stand-in's reply was written for a range of 2022.
    type("eano", "2022");
    standin->answer(kVoidingPath, Reply::with(200, reply("retinutnfe-102.xml")));
    script.accept(); // the confirmation
    script.accept(); // "Numeração Inutilizada."
    EXPECT_TRUE(window->inutilizar());
    // An ASSERT, since front() on an empty list would be undefined.
    ASSERT_EQ(standin->requests().size(), 1);
    const QByteArray body = standin->requests().front().body;
    EXPECT_NE(body.indexOf("<nNFIni>10</nNFIni>"), -1) << body.toStdString();
    EXPECT_NE(body.indexOf("<nNFFin>12</nNFFin>"), -1);
    EXPECT_NE(body.indexOf("<serie>1</serie>"), -1);
    EXPECT_NE(body.indexOf("<mod>55</mod>"), -1);
    EXPECT_NE(body.indexOf("<Signature"), -1);
    EXPECT_EQ(script.calls().last().text, QStringLiteral("Numeração Inutilizada."));
    EXPECT_EQ(window->result(), QDialog::Accepted);
}

TEST_F(VoidingWindowTest, CancellingSendsNothing)
{
    // The refusal answers the confirmation; the accept closes the notice that follows it.
    script.reject();
    script.accept();
    EXPECT_FALSE(window->inutilizar());
    EXPECT_TRUE(standin->requests().empty());
    EXPECT_EQ(script.calls().last().text, QStringLiteral("Operação Cancelada."));
    EXPECT_TRUE(window->isVisible());
}

TEST_F(VoidingWindowTest, ANumberThatIsNoneStopsBeforeSending)
{
    type("enumero_final", "doze");
    script.accept();
    script.answer(dialogs::Button::Ok);
    // The text "doze" cannot be read as a number, so the last dialog has to be the error and the
    // service must see no request.
    EXPECT_FALSE(window->inutilizar());
    EXPECT_TRUE(standin->requests().empty());
    EXPECT_EQ(script.calls().last().title, QStringLiteral("Erro"));
}

} // namespace
} // namespace kd::nfe::services::test
