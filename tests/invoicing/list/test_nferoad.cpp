// The whole road of an invoice: saved by the NF-e entry form, sent from the invoice list's
// "Enviar" to the tax-authority stand-in, authorised, its nfeProc checked by tools that share
// nothing with the component, its DANFE printed and saved; then its correction letter sent
// and printed from the stored event.
#include "../entry/entrytest.h"
#include "../nfebuild/buildfixture.h"

#include "authorisingstandin.h"
#include "companycertificates.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/services/tfisnfe.h"
#include "nfeproccheck.h"
#include "nfereplies.h"
#include "platform/report/report.h"
#include "taxauthoritystandin.h"

#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>

#include <thread>

namespace kd::testing {
namespace {

using dialogs::Button;
using Reply = kd::nfe::test::StandinReply;
using namespace kd::invoicing::test;

// Gives an empty text when pdftotext cannot be started or takes more than 30 seconds, so the
// caller's search fails and prints nothing. Whitespace is folded to single spaces, which lets a
// search match across line breaks.
QString pdfText(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(30000))
        return {};
    return QString::fromUtf8(text.readAllStandardOutput()).simplified();
}

// A shop whose branch in SP holds the test company's CNPJ, and the list's component aimed at
// the stand-in with the company certificate, in homologation.
class NFeRoadTest : public NfeEntryTest
{
protected:
    void SetUp() override
    {
        NfeEntryTest::SetUp();
        const auto &certs = nfe::ssl::test::CompanyCertificates::get();
        // A fatal failure in SetUp keeps the test body from running, so a missing certificate set
        // is reported once, with its own text.
        ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
        m_standin = std::make_unique<kd::nfe::test::TaxAuthorityStandin>(
            certs.servidorPem, certs.servidorKey, certs.caPem);
        // Sets one column at a time on the row with code 000001. Table and column names cannot be
        // bound as parameters and are put into the statement; the values are bound.
        const auto update =
            [this](const char *table,
                   std::initializer_list<std::pair<const char *, const char *>> values) {
                for (const auto &[column, value] : values)
                    sql(QStringLiteral("update %1 set %2 = ? where CODIGO = '000001'")
                            .arg(QString::fromLatin1(table), QString::fromLatin1(column)),
                        {QString::fromLatin1(value)});
            };
        update("c000004", {{"FILIAL", "EMPRESA TESTE LTDA"},
                           {"CNPJ", "11.222.333/0001-81"},
                           {"IE", "110042490114"},
                           {"CEP", "01001-000"},
                           {"COD_MUNICIPIO_IBGE", "3550308"},
                           {"CIDADE", "SAO PAULO"},
                           {"ENDERECO", "PRACA DA SE"},
                           {"NUMERO", "100"},
                           {"BAIRRO", "CENTRO"},
                           {"TELEFONE", "1133334444"},
                           {"CRT", "3"},
                           {"CONHECIMENTO", "1"}});
        // The customer has the branch's municipality code, 3550308, so the sale stays within SP.
        update("c000007", {{"CPF", "123.456.789-09"},
                           {"CEP", "01310-100"},
                           {"COD_MUNICIPIO_IBGE", "3550308"},
                           {"CIDADE", "SAO PAULO"},
                           {"ENDERECO", "AVENIDA PAULISTA"},
                           {"NUMERO", "1000"},
                           {"BAIRRO", "BELA VISTA"},
                           {"TELEFONE1", "(11) 3333-4444"}});
        sql(QStringLiteral("update c000007 set TIPO = 1 where CODIGO = '000001'"));
        // This is the product savedInvoice sells; the note takes its unit and fiscal
        // classification from here, so they are set before the form opens.
        sql(QStringLiteral("update c000025 set UNIDADE = 'UN', CLASSIFICACAO_FISCAL = "
                           "'8471.30.12' where CODIGO = '000030'"));
        // The dataset was filled before the updates above and would go on showing the old branch
        // data. Reopening it reads the new values, and locate puts it back on branch 000001.
        db::Dataset &filial = *m_modulo->qrFilial;
        filial.close();
        filial.open();
        filial.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));

        QFile table(QStringLiteral(KARDOMIR_FIXTURES "/nfe/replies/FisNFeServicos-standin.ini"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        QByteArray text = table.readAll();
        // The inserted line has a {PORT} of its own and therefore goes in before the placeholders
        // are replaced.
        text.replace("[NFe_SP_H]\n", "[NFe_SP_H]\nRecepcaoEvento_4.00=https://127.0.0.1:{PORT}/ws/"
                                     "NFeRecepcaoEvento4.asmx\n");
        text.replace("{PORT}", QByteArray::number(m_standin->port()));
        // Kept in a member because the component that reads it does not exist yet: it is set up
        // later, when openList creates the window.
        m_servicesIni = m_folder.filePath(QStringLiteral("servicos.ini"));
        QFile out(m_servicesIni);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        // Closed so that the text is on disk when the component opens the file.
        out.close();
        m_pdfFolder = m_folder.filePath(QStringLiteral("PDF"));
        QDir().mkpath(m_pdfFolder);
        // The event template where the window looks for it, in the program folder.
        QDir().mkpath(m_folder.filePath(QStringLiteral("nfe/danfe")));
        // A copy, so that the letter test can delete the template without touching the source
        // tree.
        QFile::copy(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/nfe/danfe/EVENTOS.xml"),
                    m_folder.filePath(QStringLiteral("nfe/danfe/EVENTOS.xml")));
    }

    // The component as the settings page leaves it, then aimed at the stand-in; every
    // printout goes to a PDF kept with the test.
    void aimAtStandin(nfe::services::TFisNFe &fis, nfe::danfe::TFisNFeDANFEFR &danfe)
    {
        // Called back through setupNFe with the component and the DANFE printer of the list
        // window, so the tests need no access to the window's insides.
        const auto &certs = nfe::ssl::test::CompanyCertificates::get();
        auto &c = fis.Configuracoes();
        c.Geral().setSSLLib(nfe::services::TSSLLib::libOpenSSL);
        c.Geral().setSSLCryptLib(nfe::ssl::cryWinCrypt);
        c.Geral().setSSLXmlSignLib(nfe::ssl::xsLibXml2);
        c.Certificados().setArquivoPFX(certs.empresa.pfx);
        c.Certificados().setSenha(certs.empresa.password.toUtf8());
        c.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        // Notes, events and voidings share one folder under the test's own, apart from the PDFs.
        const QString notes = m_folder.filePath(QStringLiteral("nfe"));
        c.Arquivos().PathNFe = notes;
        c.Arquivos().PathEvento = notes;
        c.Arquivos().PathInu = notes;
        c.Arquivos().setPathSalvar(m_folder.filePath(QStringLiteral("salvar")));
        c.Arquivos().setIniServicos(m_servicesIni);
        c.WebServices().setUF(QStringLiteral("SP"));
        c.WebServices().Ambiente = nfe::codes::TnfeTipoAmbiente::taHomologacao;
        c.WebServices().setArquivoCA(certs.caPem);
        c.WebServices().AguardarConsultaRet = 0;
        // A fixed offset makes the times in the XML independent of the time zone of the machine.
        c.WebServices().TimeZoneConf.SetModoDeteccao(nfe::xml::TTimeZoneModoDeteccao::tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        danfe.TipoDANFE = nfe::codes::TnfeTipoImpressao::tiRetrato;
        danfe.setPathPDF(m_pdfFolder + QLatin1Char('/'));
        danfe.setFastFile(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/nfe/danfe/DANFE.xml"));
        danfe.MostraPreview = false;
        // Takes the place of the printer: the report is exported to a PDF and its kept path is
        // added to m_printed. Files are numbered from the list's size, impresso-1.pdf first, so
        // clearing the list starts the numbers again. The callback holds this fixture, so the
        // window must be gone before the fixture is.
        danfe.dmDanfe().AoImprimir = [this](report::Report &r, const auto &) {
            const QString printed = m_folder.filePath(
                QStringLiteral("impresso-%1.pdf").arg(m_printed.size() + 1));
            r.exportPdf(printed);
            m_printed << keepArtifact(printed);
        };
    }

    // Invoice 000125 of customer 000001: one pen of 10,00 paid in cash, saved by the form.
    QString savedInvoice()
    {
        // Goes through the real form, so the row that the list sends later is what the form stores
        // and not one written by the test.
        auto form = open();
        WindowDriver driver(*form, &m_script);
        driver.click(QStringLiteral("bcliente"));
        addItem(*form, QStringLiteral("000030"));
        // Has to be ready before bgravar is clicked: saving opens the payment window, and the
        // click does not return until that window is closed.
        ui::ModalRunner runner;
        confirmPaymentAtOnce(runner);
        driver.click(QStringLiteral("bgravar"));
        // Without this check a save that skipped the payment would go unnoticed.
        EXPECT_TRUE(runner.called());
        EXPECT_EQ(form->result(), QDialog::Accepted);
        return form->nfe_codigo;
    }

    std::unique_ptr<invoicing::Tfrmnotafiscal_menu> openList()
    {
        // Set before the window is created, so that the list comes up with NF-e in use.
        m_modulo->usa_nfe = QStringLiteral("1");
        invoicing::InvoiceListServices services(*m_modulo, &m_forms);
        // Any user and right is accepted, so no password dialog gets in the way of the buttons.
        services.autentica = [](const QString &, int) { return true; };
        services.settingsFile = m_folder.filePath(QStringLiteral("Kardomir.ini"));
        services.setupNFe = [this](nfe::services::TFisNFe &fis,
                                   nfe::danfe::TFisNFeDANFEFR &danfe) {
            aimAtStandin(fis, danfe);
        };
        // Dialogs are not executed here. One with a field named memo gets m_correction as its text
        // and a click on bok; another is left alone and returns the result it already has, which
        // for an untouched QDialog is Rejected. m_correction is read at that moment, so it is set
        // before the button is clicked.
        services.runDialog = [this](QDialog &dialog) {
            if (auto *memo = dialog.findChild<QPlainTextEdit *>(QStringLiteral("memo"))) {
                memo->setPlainText(m_correction);
                WindowDriver(dialog, &m_script).click(QStringLiteral("bok"));
            }
            return dialog.result();
        };
        // The services hold callbacks into this fixture. The tests keep the window in a local
        // variable, so it is destroyed first.
        auto window = std::make_unique<invoicing::Tfrmnotafiscal_menu>(services);
        window->show();
        return window;
    }

    // The key is not known before the form's invoice reaches the authority, so the replies cannot
    // be queued in advance. A second thread makes them while the click keeps the test's own thread
    // busy. Start it before the click and join it after; a fatal assertion in between would
    // destroy a thread not yet joined, which ends the program.
    std::thread authoriseWhatIsSent()
    {
        // The full name is needed: without it the call would find this member function instead of
        // the helper.
        return invoicing::test::authoriseWhatIsSent(*m_standin, m_key);
    }

    // Reads one column of the invoice as text, so states are compared as "3" or "6". The column
    // name goes into the statement, the code is bound.
    QString stored(const char *column, const QString &codigo)
    {
        return text(QStringLiteral("select %1 from c000061 where CODIGO = ?")
                        .arg(QString::fromLatin1(column)),
                    {codigo});
    }

    std::unique_ptr<kd::nfe::test::TaxAuthorityStandin> m_standin;
    QString m_servicesIni, m_pdfFolder, m_correction;
    // Written by the authority's thread; read it after join().
    QByteArray m_key;
    // Paths of the printouts in the order of printing, the DANFE of a successful sending first.
    QStringList m_printed;
};

// From the saved form to the printed DANFE through the window's own button. Unlike the tests on
// the issue alone, the print succeeds here because it goes to a PDF, so both a printed and a saved
// document can be read.
TEST_F(NFeRoadTest, AnInvoiceOfTheEntryFormIsAuthorisedThroughEnviar)
{
    const QString codigo = savedInvoice();
    // The starting point: the form leaves a new invoice in state 3, one for which the list offers
    // sending.
    ASSERT_EQ(stored("NFE_SITUACAO", codigo), QStringLiteral("3"));
    auto window = openList();
    ASSERT_TRUE(window->selectInvoice(codigo));
    std::thread authority = authoriseWhatIsSent();
    WindowDriver(*window, &m_script).click(QStringLiteral("bt_nfe_validar"));
    authority.join();
    // The join has made m_key readable; 44 digits show that the authority did find a key in the
    // lot.
    ASSERT_EQ(m_key.size(), 44);

    QStringList paths;
    for (const auto &request : m_standin->requests())
        paths << QString::fromLatin1(request.path);
    // One lot and one query of its receipt; a second sending would make the list longer.
    EXPECT_EQ(paths, (QStringList{QString::fromLatin1(kLote), QString::fromLatin1(kRecibo)}));
    EXPECT_EQ(stored("NFE_SITUACAO", codigo), QStringLiteral("6"));
    const QString proc = stored("NFE_XML", codigo);
    EXPECT_EQ(QFileInfo(proc).fileName(), QString::fromLatin1(m_key) + QStringLiteral("-nfe.xml"));
    ASSERT_TRUE(QFileInfo::exists(proc)) << proc.toStdString();
    keepArtifact(proc);
    EXPECT_TRUE(
        window->statusTexts().contains(QStringLiteral("Enviando dados da NFe, Aguarde...")))
        << window->statusTexts().join(u'|').toStdString();
    // The lot's wait and poll of its receipt is the component's "RetRecepcao" state.
    EXPECT_TRUE(
        window->statusTexts().contains(QStringLiteral("Recebendo Dados da NFe, Aguarde...")))
        << window->statusTexts().join(u'|').toStdString();

    // The checker gets the company certificate as a PEM file, while the component signed with the
    // PFX of the same set.
    EXPECT_EQ(
        independentNfeProcCheck(proc, nfe::ssl::test::CompanyCertificates::get().empresa.pem),
        QString());

    // The DANFE printed and saved, both showing the formatted key and the protocol.
    QString formatted;
    // 44 digits make 11 groups of four, as the DANFE shows them; the space after the last group is
    // trimmed before the search.
    for (int i = 0; i < m_key.size(); i += 4)
        formatted += QString::fromLatin1(m_key.mid(i, 4)) + u' ';
    const QString pdf = m_pdfFolder + QLatin1Char('/') + QString::fromLatin1(m_key)
                        + QStringLiteral("-nfe.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf)) << pdf.toStdString();
    keepArtifact(pdf);
    // One click may print the DANFE once. The assertion also protects the index in the loop below.
    ASSERT_EQ(m_printed.size(), 1);
    for (const QString &document : {pdf, m_printed[0]}) {
        const QString page = pdfText(document);
        EXPECT_TRUE(page.contains(QStringLiteral("135260000000001"))) << page.toStdString();
        EXPECT_TRUE(page.contains(formatted.trimmed())) << page.toStdString();
    }
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join(u'\n').toStdString();
}

// "Imprimir CCe" prints the invoice's last letter from its stored event; without a letter it
// does nothing, and a template that cannot be read is reported.
TEST_F(NFeRoadTest, TheCorrectionLetterIsPrintedFromItsStoredEvent)
{
    // The letter needs an authorised note, so the invoice is first sent as in the test above.
    const QString codigo = savedInvoice();
    auto window = openList();
    ASSERT_TRUE(window->selectInvoice(codigo));
    std::thread authority = authoriseWhatIsSent();
    WindowDriver driver(*window, &m_script);
    driver.click(QStringLiteral("bt_nfe_validar"));
    authority.join();
    ASSERT_EQ(stored("NFE_SITUACAO", codigo), QStringLiteral("6"));
    // Drops the DANFE printed by the sending, so that the counts below are of letters.
    m_printed.clear();

    driver.click(QStringLiteral("btn_ImprCCe"));
    EXPECT_TRUE(m_printed.isEmpty());

    // runDialog types this text into the letter's memo when Btn_cce opens its dialog.
    m_correction = QStringLiteral("Corrige o peso bruto dos volumes para 4,5 kg");
    m_standin->answer(
        "/ws/NFeRecepcaoEvento4.asmx",
        Reply::with(200, issueRetEnvEvento(m_key, 135, "Evento registrado e vinculado a NF-e",
                                           "110110", 1)));
    m_script.answer(Button::Ok); // "Carta de Correção Homologada"
    driver.click(QStringLiteral("Btn_cce"));
    // Fatal, because the printing below reads the row recorded here.
    ASSERT_EQ(value(QStringLiteral("select count(*) from NFE_CCE")).toInt(), 1);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Carta de Correção Homologada"));

    driver.click(QStringLiteral("btn_ImprCCe"));
    ASSERT_EQ(m_printed.size(), 1) << m_script.calls().last().text.toStdString();
    // Protocol and text together show that the page was filled from the reply as well as from what
    // the clerk wrote.
    const QString page = pdfText(m_printed[0]);
    EXPECT_TRUE(page.contains(QStringLiteral("135260000000077"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("Corrige o peso bruto dos volumes para 4,5 kg")))
        << page.toStdString();

    // Removes the copied template, so the next print fails although the letter is still stored.
    QFile::remove(m_folder.filePath(QStringLiteral("nfe/danfe/EVENTOS.xml")));
    m_script.answer(Button::Ok);
    driver.click(QStringLiteral("btn_ImprCCe"));
    // Still one printout, the earlier one: the failed attempt adds none.
    EXPECT_EQ(m_printed.size(), 1);
    EXPECT_TRUE(m_script.calls().last().text.startsWith(
        QStringLiteral("Erro ao criar/imprimir CCe!\rMensagem: ")))
        << m_script.calls().last().text.toStdString();
}

// Opened by the sale cancellation, the list closes once the authority accepts the invoice's
// cancellation, with the flag set for the sale it leaves to its caller; a refusal keeps it
// open and the flag clear.
TEST_F(NFeRoadTest, OpenedForASaleTheListClosesOnceTheCancellationIsAccepted)
{
    // The invoice is authorised before the loop because a cancellation event refers to an
    // authorised note.
    const QString codigo = savedInvoice();
    // The number of the invoice that savedInvoice creates, given as the sale that is being
    // cancelled.
    m_modulo->NUMERO_CUPOM_FISCAL = QStringLiteral("000125");
    auto window = openList();
    // This value tells the window that it was opened for a sale; it is set before the button is
    // used, as the closing checked below depends on it.
    window->setProperty("Tag", 100);
    ASSERT_TRUE(window->selectInvoice(codigo));
    std::thread authority = authoriseWhatIsSent();
    WindowDriver driver(*window, &m_script);
    driver.click(QStringLiteral("bt_nfe_validar"));
    authority.join();
    ASSERT_EQ(stored("NFE_SITUACAO", codigo), QStringLiteral("6"));

    struct Case
    {
        int cStat;
        const char *motivo;
        bool closes;
    };
    // The refusal has to come first: it leaves the window open for the second click, while the
    // accepted event closes it.
    for (const Case &c : {Case{573, "Rejeicao: Duplicidade de Evento", false},
                          Case{135, "Evento registrado e vinculado a NF-e", true}}) {
        SCOPED_TRACE(c.cStat);
        m_standin->answer("/ws/NFeRecepcaoEvento4.asmx",
                          Reply::with(200, issueRetEnvEvento(m_key, c.cStat, c.motivo)));
        // The two texts and the button are used up in this order, so the queue has to follow the
        // order of the dialogs.
        m_script.answerText(QStringLiteral("1"));
        m_script.answerText(QStringLiteral("Cliente desistiu da compra"));
        m_script.answer(Button::Ok); // the authority's reason
        driver.click(QStringLiteral("bt_nfe_cancelar"));
        EXPECT_EQ(m_script.calls().last().text, QString::fromLatin1(c.motivo));
        // Window, flag and row are checked in both rounds, so a refusal that set the flag or
        // closed the list would be caught.
        EXPECT_EQ(window->isVisible(), !c.closes);
        EXPECT_EQ(m_modulo->cancelou_venda_nf, c.closes);
        // One comparison for three columns: "6|1|" after the refusal, with the empty reason made
        // visible by coalesce, and "8|2|" with the clerk's reason after acceptance.
        EXPECT_EQ(text(QStringLiteral("select NFE_SITUACAO || '|' || SITUACAO || '|' || "
                                      "coalesce(MOTIVO, '') from c000061 where CODIGO = ?"),
                       {codigo}),
                  c.closes ? QStringLiteral("8|2|Cliente desistiu da compra")
                           : QStringLiteral("6|1|"));
    }
    // The unique_ptr keeps the closed window alive, so its result can still be read; Accepted is
    // what the caller gets to see.
    EXPECT_EQ(window->result(), int(QDialog::Accepted));
}

} // namespace
} // namespace kd::testing
