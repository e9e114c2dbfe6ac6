/*
 * Drives the settings window Tfrmconfig the way a user would, through widgets looked up by object
 * name, and checks where the values end up: the rows c000001 and c999999, the values cached in the
 * data module, the user's settings file and an ini file. The fixture gives the tests a prepared
 * window; a test that needs other stored data first, or wants to see values read back, builds
 * another one on the same data module. aplicar() and gravar() store, while cancelar() goes back to
 * what was last stored. Answers to dialogues are queued on m_script before the call that opens
 * them, and its recorded calls are checked afterwards.
 */
#include "settingsfixture.h"

#include "catalogue/tools/productfile.h"
#include "frame/datamodule.h"
#include "frame/settings/integrationsettings.h"
#include "frame/settings/tfrmconfig.h"
#include "platform/db/dataset.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

namespace {

using kd::dialogs::Button;
using kd::frame::Tfrmconfig;

// Adds one window, already prepared, to the base fixture. It has read its data before the test
// body starts, so a test that changes a row by SQL and wants it shown has to build a window of its
// own.
class TfrmconfigTest : public kd::testing::SettingsFixture
{
protected:
    void SetUp() override
    {
        // The base goes first because the window is built on *m_modulo and takes its FTP ini path
        // from path().
        SettingsFixture::SetUp();
        m_window = new Tfrmconfig(*m_modulo);
        m_window->setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
        m_window->prepare();
    }
    void TearDown() override
    {
        // The window refers to the data module, so it is destroyed before the base fixture tears
        // down. If the window is already gone the QPointer gives null, and deleting null does
        // nothing.
        delete m_window.data();
        SettingsFixture::TearDown();
    }
    // Looks through the whole widget tree for a match of both name and type, so a renamed widget
    // and one changed to another class both give null. EXPECT is used because ASSERT cannot stand
    // in a function that returns a value: the failure is recorded, but the test runs on with the
    // null pointer. Check the result with ASSERT_NE before relying on it.
    template<typename T>
    T *child(const char *name)
    {
        T *found = m_window->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // The column name is pasted into the statement because SQL placeholders stand for values, not
    // for names. There is no where clause, so c000001 is read as a table of one row.
    int configInt(const char *column)
    {
        return count(QStringLiteral("select %1 from c000001").arg(QString::fromLatin1(column)));
    }

    // Turns null by itself when the window is destroyed elsewhere, which keeps TearDown() from
    // deleting it twice.
    QPointer<Tfrmconfig> m_window;
};

TEST_F(TfrmconfigTest, AplicarChangesTheMasksAndLineOfBusinessAtOnceAndCancelarKeepsThem)
{
    // Taken before the line of business changes, to be compared with the count after aplicar().
    const int vendaItems = child<QComboBox>("evenda_tiponota")->count();
    child<QComboBox>("ecasas_decimais_valor")->setCurrentText(QStringLiteral("3"));
    child<QComboBox>("ecasas_decimais_qtde")->setCurrentText(QStringLiteral("3"));
    child<QRadioButton>("eramo_atividade_4")->setChecked(true);

    // The later checks and the cancelar() half build on this stored state, so a refusal ends the
    // test here.
    ASSERT_TRUE(m_window->aplicar());

    // The number of decimals becomes the number of zeros after the point: 3 gives "0.000" at the
    // end of the mask.
    EXPECT_EQ(m_modulo->mascara_valor, QStringLiteral("###,###,##0.000"));
    EXPECT_EQ(m_modulo->casas_valor, 3);
    EXPECT_EQ(m_modulo->mascara_qtde, QStringLiteral("###,###,##0.000"));
    EXPECT_EQ(m_modulo->ramo_loja, 4);
    // The new mask has to reach the fields of the product and price datasets too, not just the
    // cached string, or grids would go on showing the old decimals.
    EXPECT_EQ(m_modulo->qrproduto->displayFormat(QStringLiteral("PRECOVENDA")),
              QStringLiteral("###,###,##0.000"));
    EXPECT_EQ(m_modulo->qrpreco->displayFormat(QStringLiteral("LUCRO")),
              QStringLiteral("###,###,##0.000"));
    EXPECT_EQ(configInt("RAMO_ATIVIDADE"), 4);
    // Storing must leave the row in edit again, because the window stays open and the user may go
    // on changing it.
    EXPECT_TRUE(m_modulo->qrconfig->isEditing());
    // The "Venda:" items follow the line of business only when the window is made again.
    EXPECT_EQ(child<QComboBox>("evenda_tiponota")->count(), vendaItems);

    // These second changes are never applied. cancelar() has to return to 3 and 4, the values of
    // the last aplicar(), and not to those the window opened with.
    child<QComboBox>("ecasas_decimais_valor")->setCurrentText(QStringLiteral("5"));
    child<QRadioButton>("eramo_atividade_2")->setChecked(true);
    m_window->cancelar();

    EXPECT_EQ(configInt("CASAS_DECIMAIS_VALOR"), 3);
    EXPECT_EQ(configInt("RAMO_ATIVIDADE"), 4);
    EXPECT_EQ(m_modulo->casas_valor, 3);
    EXPECT_EQ(m_modulo->ramo_loja, 4);
}

TEST_F(TfrmconfigTest, FuelStationRowOffersTheFiveSaleLayouts)
{
    // The row is changed before the window is built, since the sale items are chosen while it is
    // being made. The fixture's own window is too old to show them.
    exec(QStringLiteral("update c000001 set RAMO_ATIVIDADE = 4, VENDA_TIPONOTA = 3"));
    Tfrmconfig window(*m_modulo);
    window.setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
    window.prepare();
    auto *venda = window.findChild<QComboBox *>(QStringLiteral("evenda_tiponota"));
    ASSERT_NE(venda, nullptr);
    EXPECT_EQ(venda->count(), 5);
    // The column holds a position counted from zero while the labels count from one, so the stored
    // 3 selects the item that begins with "04".
    EXPECT_EQ(venda->currentText(), QStringLiteral("04 - Cupom Fiscal / CNFV"));
    // This window shares m_modulo with the fixture's window, so its edit is ended before it goes
    // out of scope.
    window.cancelar();
}

TEST_F(TfrmconfigTest, GravarStoresLayoutPositionsAndTheChecklist)
{
    struct Case
    {
        const char *name;
        QStringList items;
        QString stored;
    };
    // Each item is stored with a semicolon after it, the last one included: two items give
    // "PNEUS;FREIOS;" and an empty list gives an empty string, not a lone semicolon.
    const Case cases[] = {
        {"empty", {}, QString()},
        {"one item", {QStringLiteral("PNEUS")}, QStringLiteral("PNEUS;")},
        {"two items",
         {QStringLiteral("PNEUS"), QStringLiteral("FREIOS")},
         QStringLiteral("PNEUS;FREIOS;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh window for each case, so that one gravar() cannot lean on widget state left by
        // the case before.
        auto *window = new Tfrmconfig(*m_modulo);
        window->setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
        window->prepare();
        auto *list = window->findChild<QListWidget *>(QStringLiteral("lbchecklist"));
        // The row still holds what the previous case stored. Should prepare() load it into the
        // list, the third case would otherwise end as "PNEUS;PNEUS;FREIOS;".
        list->clear();
        auto *item = window->findChild<QLineEdit *>(QStringLiteral("enome_item"));
        for (const QString &text : c.items) {
            // adicionarItemChecklist() takes no argument: it picks the text up from this box, so
            // the box is filled before each call.
            item->setText(text);
            window->adicionarItemChecklist();
        }
        // Both combos are stored as the position chosen, not as the text. The positions differ, 1
        // and 2, so two swapped columns would be noticed.
        window->findChild<QComboBox *>(QStringLiteral("eorcamento_tiponota"))->setCurrentIndex(1);
        window->findChild<QComboBox *>(QStringLiteral("eentrega_impressao"))->setCurrentIndex(2);
        ASSERT_TRUE(window->gravar());
        EXPECT_EQ(value(QStringLiteral("select ORCAMENTO_CHKLST from c000001")).toString(),
                  c.stored);
        EXPECT_EQ(configInt("ORCAMENTO_TIPONOTA"), 1);
        EXPECT_EQ(configInt("ENTREGA_IMPRESSAO"), 2);
        delete window;
    }
}

TEST_F(TfrmconfigTest, TheInvoicePrinterPathIsStoredWholeAndAsTyped)
{
    QString device = QStringLiteral("/var/spool/kardomir");
    // Starts at 19 characters and grows by 15 a round: twelve rounds give 199, so a thirteenth is
    // added and the path ends at 214. A length limit in the box or in the column that is shorter
    // than this would cut it and fail the comparison.
    while (device.size() < 200)
        device += QStringLiteral("/Fila_Matricial");
    auto *printer = child<QLineEdit>("enf_impressora");
    ASSERT_NE(printer, nullptr);
    // Real key events are sent instead of setText(), because typing passes through validators and
    // emits textEdited, which setText() does not. Selecting everything first makes the typed text
    // replace the old path instead of joining it.
    printer->setFocus();
    printer->selectAll();
    QTest::keyClicks(printer, device);
    ASSERT_TRUE(m_window->gravar());
    EXPECT_EQ(value(QStringLiteral("select NF_IMPRESSORA from c000001")).toString(), device);
}

TEST_F(TfrmconfigTest, TheMatrixPrinterPathIsStoredAsTyped)
{
    // The samples mix upper and lower case, slashes, colons and an underscore, and are compared
    // exactly, so any change of case or characters on the way shows. Inside the loop the name path
    // is the sample and hides the fixture's path().
    for (const char *path : {"/home/loja/impressora.txt", "/dev/usb/lp0", "cups:Epson_LX350",
                             "socket://192.168.0.50:9100"}) {
        SCOPED_TRACE(path);
        auto *printer = child<QLineEdit>("evenda_porta_impressora");
        ASSERT_NE(printer, nullptr);
        printer->setFocus();
        printer->selectAll();
        QTest::keyClicks(printer, QString::fromLatin1(path));
        // The same window serves all the samples, so this also needs it to take and store a new
        // value after an earlier aplicar().
        ASSERT_TRUE(m_window->aplicar());
        EXPECT_EQ(value(QStringLiteral("select VENDA_PORTA_IMPRESSORA from c000001")).toString(),
                  QString::fromLatin1(path));
    }
}

TEST_F(TfrmconfigTest, ThePrinterCodePageIsChosenByKeysStoredAndShownAgain)
{
    // The combo gets its choice by keyboard here, so the window must really be on screen and the
    // combo's page must be the current one before it can take the focus.
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    m_window->findChild<QTabWidget *>(QStringLiteral("pgconfig"))->setCurrentIndex(1);
    auto *page = child<QComboBox>("evenda_pagina_codigo");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->count(), 3);
    page->setFocus();
    // Steps down until 860 is reached, with at most three presses. The limit matters because Down
    // on the last item changes nothing, and a missing 860 would otherwise loop for ever. The
    // ASSERT after the loop tells the two endings apart.
    for (int i = 0; i < 3 && page->currentText() != QStringLiteral("860"); ++i)
        QTest::keyClick(page, Qt::Key_Down);
    ASSERT_EQ(page->currentText(), QStringLiteral("860"));
    ASSERT_TRUE(m_window->gravar());
    EXPECT_EQ(value(QStringLiteral("select VENDA_PAGINA_CODIGO from c000001")).toString(),
              QStringLiteral("860"));

    // A new window has only the stored data to go by, so showing 860 proves that the value is read
    // back and not just written.
    Tfrmconfig again(*m_modulo);
    again.setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
    again.prepare();
    auto *shown = again.findChild<QComboBox *>(QStringLiteral("evenda_pagina_codigo"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->currentText(), QStringLiteral("860"));
    shown->setFocus();
    // The entry 850 lies directly above 860, so one press reaches it. Storing it shows that a
    // loaded choice can still be changed; the order of the items matters to this step.
    QTest::keyClick(shown, Qt::Key_Up);
    ASSERT_TRUE(again.gravar());
    EXPECT_EQ(value(QStringLiteral("select VENDA_PAGINA_CODIGO from c000001")).toString(),
              QStringLiteral("850"));
}

TEST_F(TfrmconfigTest, IssuerChangeIsDiscardedByCancelar)
{
    const QString before = value(QStringLiteral("select NOME from c999999")).toString();
    m_window->alterarEmitente();
    child<QLineEdit>("emit_nome")->setText(QStringLiteral("OUTRA LOJA"));
    m_window->gravarEmitente();
    // The new name is live in the data module as soon as gravarEmitente() returns, before anything
    // is final. Without this check the test would also pass if gravarEmitente() did nothing,
    // because the old name would simply still be there.
    EXPECT_EQ(m_modulo->emitente_nome, QStringLiteral("OUTRA LOJA"));

    m_window->cancelar();

    // The row and the cached name must go back together, or the program would go on using a name
    // that is no longer stored.
    EXPECT_EQ(value(QStringLiteral("select NOME from c999999")).toString(), before);
    EXPECT_EQ(m_modulo->emitente_nome, before);
}

TEST_F(TfrmconfigTest, IssuerChangeIsCommittedByAplicar)
{
    // Takes the same steps as the cancelled change, alterarEmitente(), typing, gravarEmitente(),
    // and differs just in how the window is closed off: aplicar() makes the name last.
    m_window->alterarEmitente();
    child<QLineEdit>("emit_nome")->setText(QStringLiteral("LOJA NOVA LTDA"));
    m_window->gravarEmitente();
    ASSERT_TRUE(m_window->aplicar());
    EXPECT_EQ(value(QStringLiteral("select NOME from c999999")).toString(),
              QStringLiteral("LOJA NOVA LTDA"));
}

TEST_F(TfrmconfigTest, MailPasswordStaysOutOfTheSharedRow)
{
    // Stands for a shop whose password is still in the shared row. The window must show that one
    // at first, and storing must then empty the column.
    exec(QStringLiteral("update c000001 set SENHA_EMAIL = 'antiga'"));
    Tfrmconfig window(*m_modulo);
    window.setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
    window.prepare();
    auto *password = window.findChild<QLineEdit *>(QStringLiteral("esenha_email"));
    EXPECT_EQ(password->text(), QStringLiteral("antiga"));
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    password->setText(QStringLiteral("nova"));
    ASSERT_TRUE(window.aplicar());
    EXPECT_TRUE(value(QStringLiteral("select SENHA_EMAIL from c000001")).toString().isEmpty());
    window.cancelar();

    // The column is empty by now, so the new password can reach this second window only from
    // somewhere other than c000001.
    Tfrmconfig again(*m_modulo);
    again.setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
    again.prepare();
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("esenha_email"))->text(),
              QStringLiteral("nova"));
    again.cancelar();
}

TEST_F(TfrmconfigTest, ZerarEstoqueNeedsTheAuthorisation)
{
    // No authorizer has been set on the window, and that counts as a refusal. A single call means
    // the user is told so and the question about clearing the stock is never asked.
    m_script.answer(Button::Ok);
    m_window->zerarEstoque();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro!"));
}

TEST_F(TfrmconfigTest, ZerarEstoqueAsksAndReports)
{
    exec(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOCUSTO, UNIDADE,"
                        " INVERTE_PRECO_QTD) values ('000001', 'ARROZ', 2, 'UN', 0)"));
    // Gives the product a movement before the clearing, so the run has stock to work on.
    movement(QStringLiteral("1"), QStringLiteral("000001"), 10, 4);
    // Agrees to one exact pair, the name "Zerar estoque" with level 4. A change to either argument
    // would be refused and leave one dialogue instead of two, so the test pins both.
    m_window->setAuthorizer([](const QString &funcao, int nivel) {
        return funcao == QLatin1String("Zerar estoque") && nivel == 4;
    });
    // Answers are used in the order they are queued: Yes for the question, then Ok for the closing
    // message.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);

    m_window->zerarEstoque();

    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Tem certeza que deseja zerar o estoque?"));
    // No is the default, so pressing Enter without reading does not clear the stock.
    EXPECT_EQ(m_script.calls()[0].defaultButton, Button::No);
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral("Processamento concluído!"));
    EXPECT_EQ(value(QStringLiteral("select ESTOQUE_ATUAL from c000100 where CODPRODUTO = ?"),
                    {QStringLiteral("000001")})
                  .toDouble(),
              0.0);
}

TEST_F(TfrmconfigTest, CfopImportErrorIsShownAndTheOldTableComesBack)
{
    // This row is the old table. It has to be there before the import, as its survival is what the
    // test looks for.
    exec(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values ('5405', 'ST', 2)"));
    // The first line is complete and the second breaks off after two fields, so the import fails
    // with one good line already behind it.
    const QString file = writeFile(QStringLiteral("cfop.txt"),
                                   QStringLiteral("5102;VENDA;x;y;Saida\r\n5103;CURTA\r\n"));
    m_script.answerText(file);
    m_script.answer(Button::Ok);

    m_window->importarCfop();

    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_TRUE(m_script.calls()[1].text.startsWith(QStringLiteral("Erro: ")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000030")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000030 where CFOP = '5405'")), 1);
}

TEST_F(TfrmconfigTest, NcmImportOfAHeaderAloneReportsSuccess)
{
    // A heading with no data lines is a valid file and ends in the success message, not in an
    // error about an empty one.
    const QString file = writeFile(QStringLiteral("ncm.csv"),
                                   QStringLiteral("codigo;ex;tipo;descricao;nac;imp;est;mun\r\n"));
    m_script.answerText(file);
    m_script.accept();

    m_window->importarNcm();

    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Selecione o Arquivo"));
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral("Processo concluído com sucesso!"));
}

TEST_F(TfrmconfigTest, ProductImportOfAMissingFileSaysSo)
{
    // The scripted file choice hands over a name that does not exist, so the import itself has to
    // notice and report it.
    m_script.answerText(path(QStringLiteral("nada.brovast")));
    m_script.accept();
    m_window->importarCadastro();
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls()[1].text, QStringLiteral("Arquivo não encontrada."));
    EXPECT_EQ(m_script.calls()[1].title, QStringLiteral("Varentis"));
}

// The tools the program hands the window: the file written from the products, and read back
// into a register that lost them, stock and balance included.
TEST_F(TfrmconfigTest, ProductFileToolsExportAndImportThroughTheWindow)
{
    // With no tools handed over, exporting ends in one error message. One call in all means that
    // no file name was asked for first.
    m_script.accept();
    m_window->exportarCadastro();
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls()[0].text.startsWith(QStringLiteral("Erro: "))) << "no tools";

    exec(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, PRECOCUSTO, UNIDADE,"
                        " INVERTE_PRECO_QTD) values ('000321', 'CAFE TORRADO', 6, 9.5, 'PC', 0)"));
    m_window->setProductFileTools(kd::catalogue::productFileTools(*m_modulo));
    // The name is given without an extension, and the file is then expected as lojas.brovast, so
    // the export adds it.
    m_script.answerText(path(QStringLiteral("lojas")));
    m_script.accept();
    m_window->exportarCadastro();
    // The record of calls runs through the whole test: one from the attempt without tools, then
    // two for each run, the file name and the closing message. That makes 3 here and 5 after the
    // import.
    ASSERT_EQ(m_script.calls().size(), 3);
    EXPECT_EQ(m_script.calls()[2].text, QStringLiteral("Processo concluído."));
    ASSERT_TRUE(QFile::exists(path(QStringLiteral("lojas.brovast"))));

    // Movements and balances name a product by its code, so they are emptied before the products
    // themselves.
    for (const char *table : {"c000032", "c000100", "c000025"})
        exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(table)));
    m_script.answerText(path(QStringLiteral("lojas.brovast")));
    m_script.accept();
    m_window->importarCadastro();
    ASSERT_EQ(m_script.calls().size(), 5);
    EXPECT_EQ(m_script.calls()[4].text, QStringLiteral("Processo concluído. Com 0 Erros."));
    EXPECT_EQ(
        value(QStringLiteral("select PRODUTO from c000025 where CODIGO = '000321'")).toString(),
        QStringLiteral("CAFE TORRADO"));
    // The quantity 6 written with the product must come back in two places: as the balance here,
    // and as one movement of kind 10 with quantity 6 below. Checking just one would miss a balance
    // without its movement.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100"
                                          " where CODPRODUTO = '000321'"))
                         .toDouble(),
                     6.0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000032 where CODPRODUTO = '000321'"
                                   " and MOVIMENTO = 10 and QTDE = 6")),
              1);
    EXPECT_TRUE(m_script.problems().isEmpty());
}

} // namespace

namespace {

// Pictures of the window for review: only when KARDOMIR_SCREENSHOTS names a folder.
TEST_F(TfrmconfigTest, PicturesOfThePagesWhenAsked)
{
    const QString folder = qEnvironmentVariable("KARDOMIR_SCREENSHOTS");
    // An unset variable and an empty one both read as an empty string, and both skip the test
    // instead of failing it.
    if (folder.isEmpty())
        GTEST_SKIP() << "KARDOMIR_SCREENSHOTS not set";
    m_window->show();
    auto *pages = child<QTabWidget>("pgconfig");
    for (int i : {0, 1, 4, 5, 11}) {
        pages->setCurrentIndex(i);
        // Lets the newly chosen page lay itself out and paint before it is grabbed.
        QApplication::processEvents();
        // The number in the name is the page index, so the last picture is tfrmconfig-11.png. The
        // folder must already exist, because saving a picture does not create it.
        const QString name = QStringLiteral("%1/tfrmconfig-%2.png").arg(folder).arg(i);
        EXPECT_TRUE(m_window->grab().save(name)) << name.toStdString();
    }
    m_window->cancelar();
}

} // namespace

TEST_F(TfrmconfigTest, TheIntegrationPageShowsTheDefaultsAndStoresWhatIsTyped)
{
    Tfrmconfig window(*m_modulo);
    window.setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
    window.prepare();
    auto *portal = window.findChild<QLineEdit *>(QStringLiteral("eportal_nfse"));
    auto *tarvelmo = window.findChild<QLineEdit *>(QStringLiteral("epasta_tarvelmo"));
    auto *grades = window.findChild<QLineEdit *>(QStringLiteral("epasta_grades"));
    ASSERT_NE(portal, nullptr);
    ASSERT_NE(tarvelmo, nullptr);
    ASSERT_NE(grades, nullptr);
    EXPECT_EQ(portal->text(), QStringLiteral("notacarioca.rio.gov.br"));
    EXPECT_EQ(tarvelmo->text(), kd::os::baseFolder() + QStringLiteral("Tarvelmo"));
    // With nothing stored, the grades folder starts out equal to the Tarvelmo folder.
    EXPECT_EQ(grades->text(), tarvelmo->text());

    // The two folders get different values, so storing one in place of the other, or still copying
    // the first into the second, would be seen.
    portal->setText(QStringLiteral("nfse.example.gov.br"));
    tarvelmo->setText(QStringLiteral("/srv/legado"));
    grades->setText(QStringLiteral("/srv/legado/grades"));
    ASSERT_TRUE(window.aplicar());
    // Read through a new Registry object, so the values come from what was stored and not from the
    // window.
    const auto stored = kd::frame::IntegrationSettings::load(kd::os::Registry());
    EXPECT_EQ(stored.nfsePortalHost, QStringLiteral("nfse.example.gov.br"));
    EXPECT_EQ(stored.tarvelmoFolder, QStringLiteral("/srv/legado"));
    EXPECT_EQ(stored.gradesFolder, QStringLiteral("/srv/legado/grades"));
    window.cancelar();
}

// The pump automation's account is set in the window, kept in this user's settings file and
// its password never shown again.
TEST_F(TfrmconfigTest, FuelStationUserAndPasswordAreSetHereAndThePasswordNeverShown)
{
    Tfrmconfig window(*m_modulo);
    window.setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
    window.prepare();
    auto *user = window.findChild<QLineEdit *>(QStringLiteral("eusuario_posto"));
    auto *password = window.findChild<QLineEdit *>(QStringLiteral("esenha_posto"));
    ASSERT_NE(user, nullptr);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    auto *host = window.findChild<QLineEdit *>(QStringLiteral("ehost_posto"));
    host->setText(QStringLiteral("10.0.0.9"));
    // setText() clears the modified flag and does not emit editingFinished, so both are supplied
    // by hand to make this look like a finished edit. The user and password boxes are stored
    // without that step.
    host->setModified(true);
    emit host->editingFinished();
    user->setText(QStringLiteral("frentista"));
    password->setText(QStringLiteral("segredo"));
    ASSERT_TRUE(window.aplicar());
    window.cancelar();
    // The values part ways here: the host goes to the row c000001, while user and password go to
    // the user's own settings.
    EXPECT_EQ(value(QStringLiteral("select HOST_POSTO from c000001")).toString(),
              QStringLiteral("10.0.0.9"));
    const kd::frame::DatabaseAccounts stored = kd::frame::DatabaseAccounts::fromRegistry();
    EXPECT_EQ(stored.postoUser, QStringLiteral("frentista"));
    EXPECT_EQ(stored.postoPassword, QStringLiteral("segredo"));
    QFile file(kd::os::Registry::defaultPath());
    // Masks out the read bits of group and others and wants both clear: mode 0600 passes, 0640
    // leaves ReadGroup set and fails.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);

    Tfrmconfig again(*m_modulo);
    again.setFtpPath(path(QStringLiteral("ini/FTPConfig.ini")));
    again.prepare();
    EXPECT_EQ(again.findChild<QLineEdit *>(QStringLiteral("eusuario_posto"))->text(),
              QStringLiteral("frentista"));
    // An empty box keeps the stored password.
    EXPECT_TRUE(again.findChild<QLineEdit *>(QStringLiteral("esenha_posto"))->text().isEmpty());
    // Applies with the password box left blank. Blank has to mean unchanged, or opening the window
    // to alter something else would wipe the password.
    ASSERT_TRUE(again.aplicar());
    again.cancelar();
    EXPECT_EQ(kd::frame::DatabaseAccounts::fromRegistry().postoPassword,
              QStringLiteral("segredo"));
}

TEST_F(TfrmconfigTest, TheShopsOwnKeyIsTypedTwiceAndWrittenToTheSettingsFile)
{
    m_window->show();
    auto *chave = child<QPushButton>("bchave_cript");
    ASSERT_NE(chave, nullptr);
    // Two different keys change nothing.
    m_script.answerText(QStringLiteral("CHAVE-DA-LOJA-1"));
    // Differs from the first entry in its last character alone, so the two have to be compared in
    // full.
    m_script.answerText(QStringLiteral("CHAVE-DA-LOJA-2"));
    m_script.answer(Button::Ok);
    // The click runs both prompts and the message before it returns, so the three answers are
    // queued beforehand.
    QTest::mouseClick(chave, Qt::LeftButton);
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("As duas chaves digitadas não conferem. Nada foi mudado."));
    EXPECT_FALSE(QFile(path(QStringLiteral("ini/com.ini"))).readAll().contains("CHAVE-DA-LOJA"));

    m_script.answerText(QStringLiteral("CHAVE-DA-LOJA-1"));
    m_script.answerText(QStringLiteral("CHAVE-DA-LOJA-1"));
    m_script.answer(Button::Ok);
    QTest::mouseClick(chave, Qt::LeftButton);
    EXPECT_TRUE(m_script.calls().last().text.startsWith(QStringLiteral("Chave gravada")))
        << m_script.calls().last().text.toStdString();
    QFile ini(path(QStringLiteral("ini/com.ini")));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    // The file is read as raw bytes, which checks the section and key names as they are written
    // and not through the code that wrote them.
    const QByteArray text = ini.readAll();
    EXPECT_TRUE(text.contains("[Cript]")) << text.toStdString();
    EXPECT_TRUE(text.contains("Chave=CHAVE-DA-LOJA-1")) << text.toStdString();
    // The rest of the file is kept.
    EXPECT_TRUE(text.contains("999-001")) << text.toStdString();
}
