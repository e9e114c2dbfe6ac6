// The NF-e road of a new shop, by key and mouse events on shown windows only: the company
// with its street number, the NF-e settings with a PKCS#12 certificate chosen through the
// picker, a customer, two products, an invoice typed in the entry form and its item editor
// with ten instalments, the DANFE preview of the unsent note, "Enviar" to the tax-authority
// stand-in, the authority's answer in the reply panel, and the nfeProc checked by tools that
// share nothing with the program. Then the authorised note to its end: its DANFE saved from
// the preview, and its cancellation with the reason typed, reversing what the customer owes.
#include "../invoicing/list/authorisingstandin.h"
#include "../invoicing/list/nfeproccheck.h"
#include "../invoicing/list/nfereplies.h"
#include "../invoicing/nfebuild/buildfixture.h"
#include "roaddrive.h"
#include "roadpicture.h"

#include "catalogue/product/tfrmproduto.h"
#include "companycertificates.h"
#include "frame/datamodule.h"
#include "invoicing/entry/tfrm_nfe_incluir.h"
#include "invoicing/entry/tfrm_nfe_item.h"
#include "invoicing/entry/tfrm_nfe_pgto.h"
#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "nfe/model/danfe/tfisnfedanfefr.h"
#include "nfe/services/ssl/seletor/tfrmselecionarcertificado.h"
#include "nfe/services/tfisnfe.h"
#include "platform/db/query.h"
#include "platform/report/previewwindow.h"
#include "platform/report/report.h"
#include "platform/ui/lookupwindow.h"
#include "platform/ui/modalrunner.h"
#include "registers/companies/tfrmempresa.h"
#include "registers/lookups/lookupforms.h"
#include "registers/partners/cliente.h"
#include "registers/partners/cliente_inicio.h"
#include "support/windowdriver.h"
#include "support/workstation.h"
#include "taxauthoritystandin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <thread>

namespace kd::testing {
namespace {

using dialogs::Button;
using Reply = kd::nfe::test::StandinReply;
using namespace kd::invoicing::test;
using roads::pdfText;

// Focus, the keys, then Tab: a field left as a clerk leaves it.
void typeInto(QWidget *field, const QString &text)
{
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

void leaveBy(QWidget *field, Qt::Key key = Qt::Key_Tab)
{
    ASSERT_NE(field, nullptr);
    QTest::keyClick(field, key);
}

void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    ASSERT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A list chosen by typing the start of the entry on the closed list.
void chooseByKeys(QComboBox *combo, const QString &entry)
{
    ASSERT_NE(combo, nullptr);
    combo->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(combo, entry);
    ASSERT_EQ(combo->currentText(), entry);
}

// The tab of that caption, by a click on its title.
void showTab(QTabWidget *pages, const QString &caption)
{
    ASSERT_NE(pages, nullptr);
    for (int i = 0; i < pages->count(); ++i)
        if (pages->tabText(i) == caption) {
            QTabBar *bar = pages->tabBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
            ASSERT_EQ(pages->currentIndex(), i);
            return;
        }
    FAIL() << "no tab " << caption.toStdString();
}

template<typename T = QWidget>
T *in(const QWidget &window, const char *name)
{
    T *found = window.findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

class InvoiceRoad : public WorkstationTest
{
protected:
    bool programCreatedDatabase() const override { return true; }

    void SetUp() override
    {
        WorkstationTest::SetUp();
        const auto &certs = nfe::ssl::test::CompanyCertificates::get();
        ASSERT_TRUE(certs.error.isEmpty()) << certs.error.toStdString();
        m_standin = std::make_unique<kd::nfe::test::TaxAuthorityStandin>(
            certs.servidorPem, certs.servidorKey, certs.caPem);
        QFile table(QStringLiteral(KARDOMIR_FIXTURES "/nfe/replies/FisNFeServicos-standin.ini"));
        ASSERT_TRUE(table.open(QIODevice::ReadOnly));
        QByteArray text = table.readAll();
        text.replace("[NFe_SP_H]\n", "[NFe_SP_H]\nRecepcaoEvento_4.00=https://127.0.0.1:{PORT}/ws/"
                                     "NFeRecepcaoEvento4.asmx\n");
        text.replace("{PORT}", QByteArray::number(m_standin->port()));
        m_servicesIni = m_folder.filePath(QStringLiteral("servicos.ini"));
        QFile out(m_servicesIni);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        out.close();
        m_pdfFolder = m_folder.filePath(QStringLiteral("PDF"));
        QDir().mkpath(m_pdfFolder);
        lookups::registerForms(m_forms, *m_modulo);
    }

    // The search windows the road opens find `text` and take the first row, as a clerk
    // types and presses Enter.
    void chooseInLookups(const QString &text)
    {
        m_forms.setModalRunner([text](QDialog &form) {
            if (auto *search = dynamic_cast<ui::SearchWindow *>(&form)) {
                search->prepare();
                search->searchEdit()->setText(text);
                search->search();
                search->chooseCurrent();
            }
            return int(QDialog::Accepted);
        });
    }

    // What only the shop's network and printer stand for: the authority's address and its
    // certificate authority, the folders, and the printer writing a PDF kept with the test.
    // The certificate, the state and the environment come from the settings page.
    void aimAtStandin(nfe::services::TFisNFe &fis, nfe::danfe::TFisNFeDANFEFR &danfe)
    {
        const auto &certs = nfe::ssl::test::CompanyCertificates::get();
        auto &c = fis.Configuracoes();
        c.Arquivos().setPathSchemas(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/Schemas/"));
        const QString notes = m_folder.filePath(QStringLiteral("nfe"));
        c.Arquivos().PathNFe = notes;
        c.Arquivos().PathEvento = notes;
        c.Arquivos().PathInu = notes;
        c.Arquivos().setIniServicos(m_servicesIni);
        c.WebServices().setArquivoCA(certs.caPem);
        c.WebServices().AguardarConsultaRet = 0;
        c.WebServices().TimeZoneConf.SetModoDeteccao(nfe::xml::TTimeZoneModoDeteccao::tzManual);
        c.WebServices().TimeZoneConf.SetTimeZoneStr("-03:00");
        // Between two queries of a receipt, a short pause of the worker (the shop's network).
        fis.Aguardar = [](int ms) {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 200)));
        };
        danfe.TipoDANFE = nfe::codes::TnfeTipoImpressao::tiRetrato;
        danfe.setPathPDF(m_pdfFolder + QLatin1Char('/'));
        danfe.setFastFile(QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/nfe/danfe/DANFE.xml"));
        danfe.MostraPreview = false;
        m_danfe = &danfe;
        danfe.dmDanfe().AoImprimir = [this](report::Report &r, const auto &) {
            const QString printed = m_folder.filePath(
                QStringLiteral("impresso-%1.pdf").arg(m_printed.size() + 1));
            r.exportPdf(printed);
            m_printed << printed;
        };
    }

    std::thread authoriseWhatIsSent()
    {
        return invoicing::test::authoriseWhatIsSent(*m_standin, m_key);
    }

    void company();
    void settings(invoicing::Tfrmnotafiscal_menu &list);
    void customer();
    void product(const QString &name, const QString &price, const QString &ncm);
    void typeInvoice(invoicing::Tfrm_nfe_incluir &entry);
    // The company, the customer and the two products, typed in their registers.
    void shop();
    // The invoice list over the stand-in, shown and active, its settings saved.
    std::unique_ptr<invoicing::Tfrmnotafiscal_menu> openList();
    // "F2 | Incluir" and the invoice typed in the entry form; its code, selected in the list.
    QString typedInvoice(invoicing::Tfrmnotafiscal_menu &list);
    // "Enviar", the stand-in authorising the note.
    void authorise(invoicing::Tfrmnotafiscal_menu &list);

    std::unique_ptr<kd::nfe::test::TaxAuthorityStandin> m_standin;
    nfe::danfe::TFisNFeDANFEFR *m_danfe = nullptr;
    QString m_servicesIni, m_pdfFolder;
    QByteArray m_key;
    QStringList m_printed;
    QStringList m_products;
};

void InvoiceRoad::company()
{
    companies::BranchMode single{[] { return false; }, [] {}};
    companies::Tfrmempresa window(*m_services, *m_modulo, single);
    window.start();
    window.show();
    QApplication::setActiveWindow(&window);
    click(window.button(QStringLiteral("bincluir")));
    ASSERT_TRUE(window.isEditing());
    const std::pair<const char *, const char *> fields[] = {
        {"efilial", "empresa teste ltda"},
        {"eendereco", "praca da se"},
        {"enumero", "100"},
        {"ebairro", "centro"},
        {"ecidade", "sao paulo"},
        {"ecod_municipio_ibge", "3550308"},
        {"ecep", "01001000"},
        {"etelefone", "1133334444"},
        {"eie", "110042490114"},
        {"ecnpj", "11222333000181"},
        {"econhecimento", "1"},
        {"enotafiscal", "1"},
    };
    for (const auto &[name, text] : fields) {
        SCOPED_TRACE(name);
        typeInto(in(window, name), QString::fromLatin1(text));
        leaveBy(in(window, name));
    }
    chooseByKeys(in<QComboBox>(window, "euf"), QStringLiteral("SP"));
    auto *crt = in<QComboBox>(window, "ecrt");
    crt->setFocus(Qt::OtherFocusReason);
    for (int i = crt->currentIndex(); i < crt->count() - 1; ++i)
        QTest::keyClick(crt, Qt::Key_Down);
    roadPicture(window, QStringLiteral("invoice_company"));
    click(window.button(QStringLiteral("bgravar")));
    ASSERT_FALSE(window.isEditing()) << m_script.problems().join(u'\n').toStdString();
}

void InvoiceRoad::settings(invoicing::Tfrmnotafiscal_menu &list)
{
    const auto &certs = nfe::ssl::test::CompanyCertificates::get();
    click(in(list, "bt_log"));
    auto *log = in(list, "pn_nfe_log");
    ASSERT_TRUE(log->isVisible());
    showTab(log->findChild<QTabWidget *>(), QStringLiteral("Configurações"));
    QWidget *page = in(list, "Configuracoes");
    auto *pages = page->findChild<QTabWidget *>();
    showTab(pages, QStringLiteral("Certificado"));
    // The "..." of the serial: the picker, and in it a PKCS#12 file with its password.
    m_script.answerText(certs.empresa.pfx);
    m_script.answerText(certs.empresa.password);
    ui::ModalRunner picker;
    picker.whenShown<nfe::ssl::TfrmSelecionarCertificado>(
        [](nfe::ssl::TfrmSelecionarCertificado &form) {
            QTest::qWaitForWindowExposed(&form);
            roadPicture(form, QStringLiteral("invoice_picker"));
            QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnArquivoPFX")),
                              Qt::LeftButton);
            QTest::mouseClick(form.findChild<QPushButton *>(QStringLiteral("btnOK")),
                              Qt::LeftButton);
            if (form.isVisible())
                form.reject();
        },
        kRoadWait);
    click(in(*page, "sbtnGetCert"));
    ASSERT_TRUE(picker.called());
    ASSERT_EQ(in<QLineEdit>(*page, "edtCaminho")->text(), certs.empresa.pfx);
    showTab(pages, QStringLiteral("WebService"));
    chooseByKeys(in<QComboBox>(*page, "cbUF"), QStringLiteral("SP"));
    for (auto *option : page->findChildren<QRadioButton *>())
        if (option->text() == QStringLiteral("Homologação"))
            QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    roadPicture(list, QStringLiteral("invoice_settings"));
    click(in(*page, "btnSalvarConfig"));
}

void InvoiceRoad::customer()
{
    partners::Tfrmcliente window(*m_modulo, *m_services, &m_forms);
    window.start();
    window.show();
    QApplication::setActiveWindow(&window);
    // The first step asks the CPF when the shop wants it.
    ui::ModalRunner first;
    first.whenShown<partners::Tfrmcliente_inicio>([](partners::Tfrmcliente_inicio &step) {
        auto *field = step.findChild<QLineEdit *>(QStringLiteral("ED_CPF"));
        QTest::keyClicks(field, QStringLiteral("12345678909"));
        QTest::keyClick(field, Qt::Key_Return);
    });
    click(window.findChild<QPushButton *>(QStringLiteral("bincluir")));
    ASSERT_TRUE(window.isEditing()) << m_script.problems().join(u'\n').toStdString();
    if (!first.called()) {
        first.stop();
        typeInto(in(window, "ecpf"), QStringLiteral("12345678909"));
        leaveBy(in(window, "ecpf"));
    }
    const std::pair<const char *, const char *> fields[] = {
        {"enome", "jose da silva"}, {"eendereco", "avenida paulista"},
        {"enumero", "1000"},        {"ebairro", "bela vista"},
        {"ecep", "01310100"},       {"etelefone1", "1133334444"},
    };
    for (const auto &[name, text] : fields) {
        SCOPED_TRACE(name);
        typeInto(in(window, name), QString::fromLatin1(text));
        leaveBy(in(window, name));
    }
    chooseByKeys(in<QComboBox>(window, "euf"), QStringLiteral("SP"));
    chooseInLookups(QStringLiteral("SAO PAULO"));
    click(in(window, "bcidade"));
    roadPicture(window, QStringLiteral("invoice_customer"));
    click(window.findChild<QPushButton *>(QStringLiteral("bgravar")));
    ASSERT_FALSE(window.isEditing()) << m_script.problems().join(u'\n').toStdString();
}

void InvoiceRoad::product(const QString &name, const QString &price, const QString &ncm)
{
    catalogue::Tfrmproduto window(*m_modulo, *m_services, &m_forms);
    window.show();
    QApplication::setActiveWindow(&window);
    click(window.findChild<QPushButton *>(QStringLiteral("bincluir")));
    ASSERT_TRUE(window.isEditing());
    m_products << window.findChild<QLineEdit *>(QStringLiteral("ecodigo"))->text();
    for (const auto &[field, text] : {std::pair{"eproduto", name}, std::pair{"evenda", price},
                                      std::pair{"eestoque", QStringLiteral("50")}}) {
        typeInto(in(window, field), text);
        leaveBy(in(window, field));
    }
    // A new shop has not imported the NCM table yet: the code typed is kept.
    m_script.answer(Button::Yes);
    typeInto(in(window, "eclassificacao_fiscal"), ncm);
    leaveBy(in(window, "eclassificacao_fiscal"));
    // It is asked once the cursor has moved on.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_script.pendingAnswers() == 0; }))
        << m_script.problems().join(u'\n').toStdString();
    roadPicture(window, QStringLiteral("invoice_product"));
    m_script.answer(Button::Yes); // "Tributação Não Encontrada!, Deseja utilizar a Padrão?"
    click(window.findChild<QPushButton *>(QStringLiteral("bgravar")));
    if (window.isEditing())
        click(window.findChild<QPushButton *>(QStringLiteral("bgravar")));
    ASSERT_FALSE(window.isEditing()) << m_script.problems().join(u'\n').toStdString();
}

// The customer by its search, "Prazo", two items typed in the item editor, "F2 | Gravar" and
// ten instalments, the first thirty days on, in the payment dialog.
void InvoiceRoad::typeInvoice(invoicing::Tfrm_nfe_incluir &entry)
{
    QTest::qWaitForWindowExposed(&entry);
    roadPicture(entry, QStringLiteral("invoice_entry"));
    chooseInLookups(QStringLiteral("JOSE"));
    click(in(entry, "bcliente"));
    chooseByKeys(in<QComboBox>(entry, "cboperacao"), QStringLiteral("Prazo"));
    // "F5 | Incluir Item": the editor stays for the next item after each F2; Esc closes it.
    QTest::keyClick(&entry, Qt::Key_F5);
    invoicing::Tfrm_nfe_item *editor = entry.itemEditor();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([editor] { return QApplication::activeWindow() == editor; }));
    int typed = 0;
    for (const auto &[code, quantity] : {std::pair{m_products.value(0), QStringLiteral("2")},
                                         std::pair{m_products.value(1), QStringLiteral("3")}}) {
        typeInto(in(*editor, "eproduto"), code);
        leaveBy(in(*editor, "eproduto"), Qt::Key_Return);
        typeInto(in(*editor, "eqtde"), quantity);
        leaveBy(in(*editor, "eqtde"));
        roadPicture(*editor, QStringLiteral("invoice_item"));
        QTest::keyClick(editor, Qt::Key_F2);
        ASSERT_EQ(entry.entry().items.size(), ++typed)
            << m_script.problems().join(u'\n').toStdString();
    }
    QTest::keyClick(editor, Qt::Key_Escape);
    ASSERT_FALSE(editor->isVisible());
    ui::ModalRunner payment;
    payment.whenShown<invoicing::Tfrm_nfe_pgto>(
        [](invoicing::Tfrm_nfe_pgto &dialog) {
            QTest::qWaitForWindowActive(&dialog);
            typeInto(in(dialog, "edias"), QStringLiteral("30"));
            leaveBy(in(dialog, "edias"), Qt::Key_Return);
            typeInto(in(dialog, "eparcelas"), QStringLiteral("10"));
            leaveBy(in(dialog, "eparcelas"), Qt::Key_Return);
            EXPECT_EQ(dialog.grid()->rowCount(), 10);
            roadPicture(dialog, QStringLiteral("invoice_payment"));
            QTest::keyClick(&dialog, Qt::Key_F2);
            if (dialog.isVisible())
                dialog.reject();
        },
        kRoadWait);
    QTest::keyClick(&entry, Qt::Key_F2);
    EXPECT_TRUE(payment.called());
}

void InvoiceRoad::shop()
{
    company();
    ASSERT_FALSE(HasFatalFailure());
    customer();
    ASSERT_FALSE(HasFatalFailure());
    product(QStringLiteral("CANETA AZUL"), QStringLiteral("10,00"), QStringLiteral("96081000"));
    product(QStringLiteral("CADERNO"), QStringLiteral("30,00"), QStringLiteral("48202000"));
}

std::unique_ptr<invoicing::Tfrmnotafiscal_menu> InvoiceRoad::openList()
{
    m_modulo->usa_nfe = QStringLiteral("1");
    invoicing::InvoiceListServices services(*m_modulo, &m_forms);
    services.autentica = [](const QString &, int) { return true; };
    services.settingsFile = m_folder.filePath(QStringLiteral("Kardomir.ini"));
    services.setupNFe = [this](nfe::services::TFisNFe &fis, nfe::danfe::TFisNFeDANFEFR &danfe) {
        aimAtStandin(fis, danfe);
    };
    auto list = std::make_unique<invoicing::Tfrmnotafiscal_menu>(services);
    list->show();
    QApplication::setActiveWindow(list.get());
    EXPECT_TRUE(QTest::qWaitForWindowActive(list.get()));
    settings(*list);
    return list;
}

QString InvoiceRoad::typedInvoice(invoicing::Tfrmnotafiscal_menu &list)
{
    ui::ModalRunner entry;
    entry.whenShown<invoicing::Tfrm_nfe_incluir>(
        [this](invoicing::Tfrm_nfe_incluir &form) {
            typeInvoice(form);
            if (form.isVisible())
                form.reject();
        },
        kRoadWait);
    list.activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&list] { return QApplication::activeWindow() == &list; }));
    QTest::keyClick(&list, Qt::Key_F2);
    EXPECT_TRUE(entry.called());
    const QString codigo = db::scalar(m_modulo->Conexao,
                                      QStringLiteral("select max(CODIGO) from c000061"))
                               .toString();
    EXPECT_FALSE(codigo.isEmpty()) << m_script.problems().join(u'\n').toStdString();
    EXPECT_TRUE(list.selectInvoice(codigo));
    return codigo;
}

void InvoiceRoad::authorise(invoicing::Tfrmnotafiscal_menu &list)
{
    // The stand-in holds its first answer; the next ones answer as the authority does while
    // it processes a lot.
    std::thread authority = m_key.isEmpty()
                                ? authoriseWhatIsSent()
                                : invoicing::test::authoriseNextSent(*m_standin, m_key);
    click(in(list, "bt_nfe_validar"));
    authority.join();
    ASSERT_EQ(m_key.size(), 44) << m_script.problems().join(u'\n').toStdString();
}

TEST_F(InvoiceRoad, ANewShopTypesSendsAndReadsTheAnswerOfAnNFeWithTenInstalments)
{
    shop();
    ASSERT_FALSE(HasFatalFailure());

    auto window = openList();
    ASSERT_FALSE(HasFatalFailure());
    invoicing::Tfrmnotafiscal_menu &list = *window;

    // "F2 | Incluir": the entry form over the list.
    const QString codigo = typedInvoice(list);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_EQ(db::scalar(m_modulo->Conexao,
                         QStringLiteral("select count(*) from c000117 where COD_NOTA = ?"),
                         {codigo})
                  .toInt(),
              10);

    // The DANFE of the unsent note: a preview, showing both items.
    m_script.answer(Button::Ok); // "Sem XML, nota não enviada, será gerada uma prévia."
    click(in(list, "bt_nfe_danfe"));
    ASSERT_EQ(m_printed.size(), 1) << m_script.problems().join(u'\n').toStdString();
    const QString preview = pdfText(keepArtifact(m_printed[0]));
    EXPECT_TRUE(preview.contains(QStringLiteral("CANETA AZUL"))) << preview.toStdString();
    EXPECT_TRUE(preview.contains(QStringLiteral("CADERNO"))) << preview.toStdString();

    // "Enviar": the authority authorises; its answer is in the reply panel.
    authorise(list);
    ASSERT_FALSE(HasFatalFailure());
    auto *reply = in<QPlainTextEdit>(list, "MemoResp");
    EXPECT_TRUE(reply->isVisible());
    EXPECT_TRUE(reply->toPlainText().contains(QStringLiteral("<cStat>100</cStat>")))
        << reply->toPlainText().toStdString();
    roadPicture(list, QStringLiteral("invoice_reply"));

    const QString proc = db::scalar(m_modulo->Conexao,
                                    QStringLiteral("select NFE_XML from c000061 where CODIGO = ?"),
                                    {codigo})
                             .toString()
                             .trimmed();
    ASSERT_TRUE(QFileInfo::exists(proc)) << proc.toStdString();
    keepArtifact(proc);
    EXPECT_EQ(
        independentNfeProcCheck(proc, nfe::ssl::test::CompanyCertificates::get().empresa.pem),
        QString());
    QFile file(proc);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(xml.contains(QStringLiteral("<enderEmit><xLgr>PRACA DA SE</xLgr><nro>100</nro>")))
        << xml.toStdString();
    EXPECT_EQ(xml.count(QStringLiteral("<dup>")), 10);
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join(u'\n').toStdString();
}

// The DANFE of an authorised note in the preview: "Salvar como PDF" twice in a row, each
// under a name of the clerk's, and the list goes on working (the preview opens again).
TEST_F(InvoiceRoad, TheDanfePreviewOfAnAuthorisedNoteSavesItsPdfTwiceAndTheListGoesOn)
{
    shop();
    ASSERT_FALSE(HasFatalFailure());
    auto list = openList();
    ASSERT_FALSE(HasFatalFailure());
    typedInvoice(*list);
    ASSERT_FALSE(HasFatalFailure());
    authorise(*list);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(m_danfe, nullptr);
    m_danfe->MostraPreview = true;

    const QStringList saved{m_folder.filePath(QStringLiteral("danfe-cliente.pdf")),
                            m_folder.filePath(QStringLiteral("danfe-arquivo.pdf"))};
    for (const QString &path : saved)
        m_script.answerText(path);
    ui::ModalRunner preview;
    preview.whenShown<report::PreviewWindow>(
        [](report::PreviewWindow &window) {
            QTest::qWaitForWindowExposed(&window);
            roadPicture(window, QStringLiteral("invoice_danfe_preview"));
            for (int i = 0; i < 2; ++i)
                click(in(window, "bpdf"));
            click(in(window, "bfechar"));
        },
        kRoadWait);
    click(in(*list, "bt_nfe_danfe"));
    ASSERT_TRUE(preview.called());
    for (const QString &path : saved) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(QFileInfo::exists(path));
        const QString page = pdfText(keepArtifact(path));
        EXPECT_TRUE(page.contains(QStringLiteral("CANETA AZUL"))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("135260000000001"))) << page.toStdString();
    }

    ui::ModalRunner again;
    again.whenShown<report::PreviewWindow>(
        [](report::PreviewWindow &window) { click(in(window, "bfechar")); }, kRoadWait);
    click(in(*list, "bt_nfe_danfe"));
    EXPECT_TRUE(again.called());
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join(u'\n').toStdString();
}

// An authorised NF-e of ten instalments cancelled at the authority with the reason typed: the
// whole reason is kept and what the customer owed for it is gone; a reason too short is
// refused in Portuguese before anything is sent; and an accepted event whose recording fails
// is kept, and "Consultar" records it once the database writes again.
TEST_F(InvoiceRoad, AnAuthorisedNFeCancelledKeepsItsWholeReasonAndLeavesNothingOwed)
{
    shop();
    ASSERT_FALSE(HasFatalFailure());
    auto window = openList();
    ASSERT_FALSE(HasFatalFailure());
    invoicing::Tfrmnotafiscal_menu &list = *window;
    db::Connection &c = m_modulo->Conexao;
    const QString stockOf = QStringLiteral("select coalesce(sum(ESTOQUE_ATUAL), 0) from c000100 "
                                           "where CODPRODUTO in (?, ?)");
    const QVariantList products{m_products.value(0), m_products.value(1)};
    const auto owed = [&c](const QString &codigo) {
        return db::scalar(c,
                          QStringLiteral("select count(*) from c000049 where CODVENDA = ? and "
                                         "SITUACAO = 1"),
                          {QStringLiteral("NF") + codigo})
                   .toInt()
               + db::scalar(c, QStringLiteral("select count(*) from c000117 where COD_NOTA = ?"),
                            {codigo})
                     .toInt();
    };
    const auto marks = [&c](const QString &codigo) {
        return db::scalar(c,
                          QStringLiteral("select SITUACAO || '|' || NFE_SITUACAO || '|' || "
                                         "coalesce(SITUACAO_A, '') || '|' || coalesce(MOTIVO, "
                                         "'') from c000061 where CODIGO = ?"),
                          {codigo})
            .toString();
    };
    const auto reasonOf = [](int length) {
        const QString words = QStringLiteral("Cliente de Curitiba desistiu da compra do material "
                                             "escolar por atraso na entrega. ");
        QString reason = words.repeated(length / words.size() + 1).left(length);
        reason[length - 1] = u'.';
        return reason;
    };
    const auto eventRequests = [this] {
        int n = 0;
        for (const auto &request : m_standin->requests())
            n += request.path == "/ws/NFeRecepcaoEvento4.asmx";
        return n;
    };
    const QString accepted = QStringLiteral("Evento registrado e vinculado a NF-e");

    for (const int length : {41, 200}) {
        SCOPED_TRACE(length);
        const double stockBefore = db::scalar(c, stockOf, products).toDouble();
        const QString codigo = typedInvoice(list);
        ASSERT_FALSE(HasFatalFailure());
        authorise(list);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(owed(codigo), 20);
        const QString reason = reasonOf(length);
        m_standin->answer("/ws/NFeRecepcaoEvento4.asmx",
                          Reply::with(200, issueRetEnvEvento(m_key, 135, accepted.toLatin1())));
        m_script.answerText(QStringLiteral("1"));
        m_script.answerText(reason);
        m_script.answer(Button::Ok); // the authority's reason
        click(in(list, "bt_nfe_cancelar"));
        EXPECT_EQ(m_script.calls().last().text, accepted)
            << m_script.problems().join(u'\n').toStdString();
        EXPECT_EQ(marks(codigo), QStringLiteral("2|8|C|") + reason);
        EXPECT_EQ(owed(codigo), 0);
        EXPECT_EQ(db::scalar(c, stockOf, products).toDouble(), stockBefore);
        EXPECT_FALSE(in(list, "bt_nfe_cancelar")->isEnabled());
        roadPicture(list, QStringLiteral("invoice_cancelled"));
    }

    // Ten characters: the sentence, the justification asked again, nothing sent.
    const QString codigo = typedInvoice(list);
    ASSERT_FALSE(HasFatalFailure());
    authorise(list);
    ASSERT_FALSE(HasFatalFailure());
    const int sent = eventRequests();
    m_script.answerText(QStringLiteral("1"));
    m_script.answerText(QStringLiteral("Desistiu!!"));
    m_script.answer(Button::Ok);
    m_script.reject();
    click(in(list, "bt_nfe_cancelar"));
    ASSERT_GE(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[m_script.calls().size() - 2].text,
              QStringLiteral("A justificativa deve ter de 15 a 255 caracteres."));
    EXPECT_EQ(eventRequests(), sent);
    EXPECT_EQ(marks(codigo), QStringLiteral("1|6||"));

    // Accepted, and the database refuses the row (a trigger of this test's): the event is
    // kept, the clerk told to consult; "Consultar" records it once the database takes it.
    db::exec(c, QStringLiteral("create exception KD_RECUSA 'gravacao recusada pelo teste'"));
    db::exec(c, QStringLiteral("create trigger KD_RECUSA_NOTA for c000061 before update as "
                               "begin if (new.NFE_SITUACAO = 8) then exception KD_RECUSA; end"));
    const QString reason = reasonOf(120);
    m_standin->answer("/ws/NFeRecepcaoEvento4.asmx",
                      Reply::with(200, issueRetEnvEvento(m_key, 135, accepted.toLatin1())));
    m_script.answerText(QStringLiteral("2"));
    m_script.answerText(reason);
    m_script.answer(Button::Ok); // cannot be recorded
    click(in(list, "bt_nfe_cancelar"));
    const QString told = m_script.calls().last().text;
    EXPECT_TRUE(told.contains(QStringLiteral("Consultar"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("135260000000077"))) << told.toStdString();
    QStringList events;
    for (QDirIterator it(m_folder.path(),
                         {QStringLiteral("*110111") + QString::fromLatin1(m_key)
                          + QStringLiteral("*-procEventoNFe.xml")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();)
        events << it.next();
    ASSERT_EQ(events.size(), 1) << told.toStdString();
    QFile event(keepArtifact(events[0]));
    ASSERT_TRUE(event.open(QIODevice::ReadOnly));
    const QString eventXml = QString::fromUtf8(event.readAll());
    EXPECT_TRUE(eventXml.contains(QStringLiteral("<xJust>") + reason + QStringLiteral("</xJust>")))
        << eventXml.toStdString();
    EXPECT_EQ(marks(codigo), QStringLiteral("1|6||"));
    EXPECT_EQ(owed(codigo), 20);

    db::exec(c, QStringLiteral("drop trigger KD_RECUSA_NOTA"));
    db::exec(c, QStringLiteral("drop exception KD_RECUSA"));
    m_standin->answer("/ws/NFeConsultaProtocolo4.asmx",
                      Reply::with(200, consultRetCancelled(m_key, reason.toLatin1())));
    m_script.answer(Button::Ok); // "Cancelamento de NF-e homologado"
    click(in(list, "bt_nfe_consultar"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Cancelamento de NF-e homologado"));
    EXPECT_EQ(marks(codigo), QStringLiteral("2|8|C|") + reason);
    EXPECT_EQ(owed(codigo), 0);
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join(u'\n').toStdString();
}

} // namespace
} // namespace kd::testing
