/*
 * Drives the carrier register through its own boxes and buttons and checks what reaches the
 * current record, the table, the dialogs and the user log. The fixture inserts a city and opens
 * the window before each test; tests that put carriers in by SQL open it again afterwards. Answers
 * to dialogs are queued before the action that raises them, and the dialogs shown are then read
 * back from the script. Unsaved values are read from the module's dataset, stored ones by SQL. The
 * last test leaves the register aside and prints the carrier list, collecting the text of its
 * pages.
 */
#include "funcionariofixture.h"

#include "platform/db/dataset.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "registers/lookups/reportwindow.h"
#include "registers/lookups/tfrmxloc_cidade.h"
#include "registers/partners/lista_transportador2.h"
#include "registers/partners/transportador.h"
#include "support/typeddates.h"
#include "support/windowdriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace {

using kd::dialogs::Button;
using kd::partners::Tfrmtransportador;

// The punctuated form, as the register stores it. The tests also type the same digits bare,
// 11222333000181, and expect both forms to find the same carrier.
const QString kCarrierCnpj = QStringLiteral("11.222.333/0001-81");

class TransportadorTest : public kd::testing::CadastroFixture
{
protected:
    void SetUp() override
    {
        CadastroFixture::SetUp();
        if (HasFatalFailure())
            return;
        // This is the city that the search tests expect to be chosen, with all four of its other
        // values copied to the carrier.
        sql(QStringLiteral("insert into c000006 (codigo, cidade, uf, ibge, estado, municipio) "
                           "values ('000001', 'MACEIO', 'AL', '27', 'ALAGOAS', '2704302')"));
        open();
    }

    void TearDown() override
    {
        // The window was built on the base's module, services and forms, so it goes before the
        // base takes its own things down.
        m_window.reset();
        CadastroFixture::TearDown();
    }

    void open()
    {
        // On a second call the new window is built before the assignment destroys the former one,
        // so for a moment both stand on the same module.
        m_window = std::make_unique<Tfrmtransportador>(*m_modulo, *m_services, &m_forms);
        m_window->start();
    }

    // Writes straight to the table, past the checks of the window. An empty document is stored as
    // null, and the name is a QVariant so that it can be null too.
    void addCarrier(const QString &code, const QVariant &name, const QString &cpf = {},
                    int tipo = 2)
    {
        sql(QStringLiteral("insert into c000010 (codigo, nome, cpf, tipo, cidade) values (?, ?, "
                           "?, ?, 'MACEIO')"),
            {code, name, cpf.isEmpty() ? QVariant() : QVariant(cpf), tipo});
    }

    // The default type suits the plain edit boxes; a label, combo box or date box has to be asked
    // for by its own type.
    template<typename T = QLineEdit>
    T *child(const QString &name) const
    {
        return kd::testing::WindowDriver(*m_window).child<T>(name);
    }

    void type(const QString &name, const QString &text)
    {
        kd::testing::WindowDriver(*m_window).type(name, text);
    }

    void click(const QString &name) { kd::testing::WindowDriver(*m_window).click(name); }

    // This dataset holds the record being typed as well as the stored ones, so a test can read a
    // field before anything is saved.
    kd::db::Dataset &carriers() const
    {
        return m_modulo->dataset(QStringLiteral("qrtransportador"));
    }

    std::unique_ptr<Tfrmtransportador> m_window;
};

TEST_F(TransportadorTest, NewCarrierIsStoredWithItsCodeNumberAndUserLog)
{
    click(QStringLiteral("bincluir"));
    ASSERT_TRUE(m_window->isEditing());
    // The code is given as the inclusion begins, not on saving. It is kept here because the stored
    // row is looked up by it further down.
    const QString code = carriers().field(QStringLiteral("CODIGO")).asString();
    EXPECT_EQ(code.size(), 6);
    type(QStringLiteral("etipo"), QStringLiteral("1"));
    type(QStringLiteral("enome"), QStringLiteral("joao das cargas"));
    type(QStringLiteral("ecidade"), QStringLiteral("maceio"));
    type(QStringLiteral("enumero"), QStringLiteral("12"));
    // Called directly to run the fill to five digits, which is why the row holds 00012 and not 12.
    m_window->sairNumero();
    type(QStringLiteral("ecep"), QStringLiteral("57000000"));
    click(QStringLiteral("bgravar"));
    ASSERT_FALSE(m_window->isEditing());

    QSqlQuery row = kd::db::exec(m_modulo->Conexao,
                                 QStringLiteral("select nome, numero, tipo, cep, cidade from "
                                                "c000010 where codigo = ?"),
                                 {code});
    ASSERT_TRUE(row.next()) << code.toStdString();
    // The name was typed in lower case and is stored in capitals; likewise the CEP typed as
    // 57000000 gains its hyphen.
    EXPECT_EQ(row.value(0).toString(), QStringLiteral("JOAO DAS CARGAS"));
    EXPECT_EQ(row.value(1).toString(), QStringLiteral("00012"));
    EXPECT_EQ(row.value(2).toInt(), 1);
    EXPECT_EQ(row.value(3).toString(), QStringLiteral("57000-000"));
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Transportadoras - JOAO DAS CARGAS"), 1), 1);
    // Carriers get no audit row.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000101")).toInt(), 0);
}

// The registration date of a new carrier, which entering it sets to today, typed over by keys
// and left by Tab, then saved by F2: a date without separators is shown with them, saved as
// that day and shown so once saved; an impossible day and a five-digit year are refused as the
// box is left ("Data Inválida", the focus and the text kept) and again by the save, with
// nothing stored.
TEST_F(TransportadorTest, TheDateTypedByKeysIsSavedAsItReadsOrRefusedWithNothingStored)
{
    // Keyboard focus needs a shown and active window, and the date is judged as the focus leaves
    // its box, so the test ends here if the window never becomes active.
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // Emptied on each pass, so that the query without a where clause reads this pass's row
        // alone and a refused save can be seen to store nothing.
        sql(QStringLiteral("delete from c000010"));
        click(QStringLiteral("bincluir"));
        ASSERT_TRUE(m_window->isEditing());
        type(QStringLiteral("etipo"), QStringLiteral("1"));
        type(QStringLiteral("enome"), QStringLiteral("tche fretes"));
        type(QStringLiteral("ecidade"), QStringLiteral("pelotas"));
        auto *box = child<kd::ui::DateBox>(QStringLiteral("edata"));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->caption(), QStringLiteral("Data Cadastro:"));
        // Entered, it offers today.
        box->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(box->text(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
        // A fatal failure in the helper would return only from the helper; the macro ends the test
        // as well, before the next date is typed into a window in an unknown state.
        ASSERT_NO_FATAL_FAILURE(typeLeaveAndSave(*m_window, box, c, QStringLiteral("c000010")));
        // An invalid expected date marks a text that must be refused, so there is no stored day to
        // compare.
        if (c.read.isValid())
            EXPECT_EQ(value(QStringLiteral("select data from c000010")).toDate(), c.read);
    }
    // Shown as saved once the register is opened again.
    open();
    // The table is emptied on each pass, so this rests on the last case of kTypedDates being an
    // accepted one that reads as 15 March 2027.
    EXPECT_EQ(child(QStringLiteral("edata"))->text(), QStringLiteral("15/03/2027"));
}

TEST_F(TransportadorTest, ACepShortOfItsEightDigitsIsRefusedOnSaving)
{
    click(QStringLiteral("bincluir"));
    type(QStringLiteral("enome"), QStringLiteral("joao das cargas"));
    // Seven digits, one short of the eight required.
    type(QStringLiteral("ecep"), QStringLiteral("5700000"));
    // The dialog is raised inside the click, so its answer has to be waiting beforehand.
    m_script.answer(Button::Ok);
    click(QStringLiteral("bgravar"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("CEP deve ter 8 dígitos. (Apenas números)"));
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000010")).toInt(), 0);
}

TEST_F(TransportadorTest, NumberIsZeroFilledToFiveOnLeaving)
{
    // A short number is filled from the left, an empty one becomes all zeros, and one that already
    // has five digits is left as it is.
    const struct
    {
        const char *typed;
        const char *stored;
    } rows[] = {{"12", "00012"}, {"", "00000"}, {"12345", "12345"}};
    // One inclusion serves the three rows, each number being typed over the one before.
    click(QStringLiteral("bincluir"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        type(QStringLiteral("enumero"), QString::fromLatin1(row.typed));
        m_window->sairNumero();
        EXPECT_EQ(carriers().field(QStringLiteral("NUMERO")).asString(),
                  QString::fromLatin1(row.stored));
    }
}

TEST_F(TransportadorTest, CancelledInclusionGivesItsCodeBack)
{
    click(QStringLiteral("bincluir"));
    const QString first = carriers().field(QStringLiteral("CODIGO")).asString();
    click(QStringLiteral("bcancelar"));
    EXPECT_FALSE(m_window->isEditing());
    click(QStringLiteral("bincluir"));
    // The second inclusion gets the very code the first had drawn, so a cancelled record leaves no
    // gap in the numbering.
    EXPECT_EQ(carriers().field(QStringLiteral("CODIGO")).asString(), first);
    click(QStringLiteral("bcancelar"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000010")).toInt(), 0);
}

TEST_F(TransportadorTest, EmptyNameIsRefused)
{
    click(QStringLiteral("bincluir"));
    // Only the kind is filled in, so the save stops at the missing name. The record stays open for
    // typing, and the table stays empty.
    type(QStringLiteral("etipo"), QStringLiteral("2"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bgravar"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Favor informar um nome válido para este transportador!"));
    EXPECT_TRUE(m_window->isEditing());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000010")).toInt(), 0);
}

TEST_F(TransportadorTest, TypeSetsTheDocumentCaptions)
{
    // Kind 3 has no captions because it is refused; kinds 1 and 2 relabel both document boxes.
    const struct
    {
        const char *tipo;
        const char *rg;
        const char *cpf;
        bool accepted;
    } rows[] = {{"1", "RG:", "CPF", true},
                {"2", "Insc.Est.:", "CNPJ:", true},
                {"3", nullptr, nullptr, false}};
    click(QStringLiteral("bincluir"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.tipo);
        // Forgets the dialogs of the row before, so that the counts below speak of this row alone.
        m_script.clear();
        type(QStringLiteral("etipo"), QString::fromLatin1(row.tipo));
        // An answer is queued only where a dialog is due; the accepted kinds must raise none.
        if (!row.accepted)
            m_script.answer(Button::Ok);
        EXPECT_EQ(m_window->sairTipo(), row.accepted);
        if (row.accepted) {
            EXPECT_EQ(child<QLabel>(QStringLiteral("lrg"))->text(), QString::fromUtf8(row.rg));
            EXPECT_EQ(child<QLabel>(QStringLiteral("lcpf"))->text(), QString::fromUtf8(row.cpf));
            EXPECT_TRUE(m_script.calls().isEmpty());
        } else {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Favor digitar 1 ou 2!"));
        }
    }
}

TEST_F(TransportadorTest, DocumentIsCheckedAndStoredFormatted)
{
    // Each refused document differs from an accepted one only in its two check digits, 00 in place
    // of 25 for the CPF and of 81 for the CNPJ. A CNPJ typed with its punctuation is stored the
    // same as one typed bare.
    const struct
    {
        const char *tipo;
        const char *typed;
        const char *stored; // nullptr: refused
        const char *message;
    } rows[] = {
        {"1", "52998224725", "529.982.247-25", nullptr},
        {"1", "52998224700", nullptr, "CPF Inválido!"},
        {"2", "11222333000181", "11.222.333/0001-81", nullptr},
        {"2", "11.222.333/0001-81", "11.222.333/0001-81", nullptr},
        {"2", "11222333000100", nullptr, "CNPJ Inválido!"},
    };
    click(QStringLiteral("bincluir"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        m_script.clear();
        // The kind goes in before the document because it decides which check applies: the refusal
        // speaks of a CPF under 1 and of a CNPJ under 2.
        type(QStringLiteral("etipo"), QString::fromLatin1(row.tipo));
        type(QStringLiteral("ecpf"), QString::fromLatin1(row.typed));
        if (!row.stored)
            m_script.answer(Button::Ok);
        EXPECT_EQ(m_window->sairDocumento(), row.stored != nullptr);
        if (row.stored) {
            EXPECT_EQ(carriers().field(QStringLiteral("CPF")).asString(),
                      QString::fromLatin1(row.stored));
        } else {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text, QString::fromUtf8(row.message));
        }
    }
}

TEST_F(TransportadorTest, KnownDocumentAnsweredYesChangesThatCarrierAndKeepsTheCode)
{
    // ANA comes first and has no document, so ending on 000002 shows that the window went to the
    // matching carrier and not merely to the first row.
    addCarrier(QStringLiteral("000001"), QStringLiteral("ANA"));
    addCarrier(QStringLiteral("000002"), QStringLiteral("RAPIDO LTDA"), kCarrierCnpj);
    // The counter row is replaced by one with a known sequence, past the two codes already taken
    // by the inserts above.
    sql(QStringLiteral("delete from c000000 where codigo = '000010'"));
    sql(QStringLiteral("insert into c000000 (codigo, tabela, sequencia) values ('000010', "
                       "'TRANSPORTADOR', 3)"));
    open();
    click(QStringLiteral("bincluir"));
    // Read once the inclusion has its code, so the last check shows that going over to the known
    // carrier leaves the counter as it stood.
    const int after = counter(QStringLiteral("000010"));
    type(QStringLiteral("etipo"), QStringLiteral("2"));
    type(QStringLiteral("ecpf"), QStringLiteral("11222333000181"));
    m_script.answer(Button::Yes);
    m_window->sairDocumento();

    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Existe um transportador cadastrado com este CNPJ/CPF! Deseja "
                             "cancelar esta ficha de cadastro e ir até a ficha deste "
                             "transportador?"));
    // No is the default, so confirming without choosing does not abandon the new record.
    EXPECT_EQ(m_script.calls()[0].defaultButton, Button::No);
    EXPECT_TRUE(m_window->isEditing());
    // The state is Edit and no longer Insert: the inclusion was dropped and the carrier found is
    // open for changes in its place.
    EXPECT_EQ(carriers().state(), kd::db::DatasetState::Edit);
    EXPECT_EQ(carriers().field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000002"));
    EXPECT_EQ(counter(QStringLiteral("000010")), after);
}

TEST_F(TransportadorTest, KnownDocumentAnsweredNoEmptiesTheField)
{
    addCarrier(QStringLiteral("000002"), QStringLiteral("RAPIDO LTDA"), kCarrierCnpj);
    open();
    click(QStringLiteral("bincluir"));
    type(QStringLiteral("etipo"), QStringLiteral("2"));
    // Typed with its punctuation here, where the test above types the digits alone; both must
    // match the stored document.
    type(QStringLiteral("ecpf"), kCarrierCnpj);
    m_script.answer(Button::No);
    // The result is false, as for an invalid document, but the inclusion goes on with the box
    // emptied so that another number can be typed.
    EXPECT_FALSE(m_window->sairDocumento());
    EXPECT_TRUE(child(QStringLiteral("ecpf"))->text().isEmpty());
    EXPECT_EQ(carriers().state(), kd::db::DatasetState::Insert);
}

TEST_F(TransportadorTest, DeletingNeedsOnlyTheLogInEvenWhenSalesNameTheCarrier)
{
    addCarrier(QStringLiteral("000001"), QStringLiteral("RAPIDO LTDA"));
    // A sale that names the carrier. It does not hold back the deletion below, which asks only for
    // permission.
    sql(QStringLiteral("insert into c000048 (codigo, codtransportador, hora) values "
                       "('0000000001', '000001', current_timestamp)"));
    open();
    // With permission refused, one error is shown and the row stays.
    m_services->authorised = false;
    m_script.answer(Button::Ok);
    click(QStringLiteral("bexcluir"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Erro!"));
    EXPECT_EQ(m_script.calls()[0].text, QStringLiteral("Acesso não permitido!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000010")).toInt(), 1);

    m_services->authorised = true;
    // No answer is queued for this click, since a permitted deletion asks for no confirmation.
    click(QStringLiteral("bexcluir"));
    // Both attempts are on the list, the refused one included, so permission is asked again for
    // each deletion.
    EXPECT_EQ(m_services->authorisations,
              (QStringList{QStringLiteral("Excluir transportador/4"),
                           QStringLiteral("Excluir transportador/4")}));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000010")).toInt(), 0);
    EXPECT_EQ(userLogEntries(QStringLiteral("Excluiu Transportador - RAPIDO LTDA"), 3), 1);
}

TEST_F(TransportadorTest, CitySearchFillsCityStateAndIbgeCodes)
{
    int opened = 0;
    // Stands in for running the form modally, which would wait for a user: it picks a city and
    // reports the form as accepted.
    m_forms.setModalRunner([&opened](QDialog &form) {
        auto *search = dynamic_cast<kd::lookups::Tfrmxloc_cidade *>(&form);
        // A fatal ASSERT can only be used in a function returning void, and this lambda returns
        // int; hence the plain expectation and the test for null below.
        EXPECT_NE(search, nullptr);
        ++opened;
        if (search) {
            search->prepare();
            search->chooseAny();
        }
        return int(QDialog::Accepted);
    });
    click(QStringLiteral("bincluir"));
    click(QStringLiteral("bcidade"));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(carriers().field(QStringLiteral("CIDADE")).asString(), QStringLiteral("MACEIO"));
    EXPECT_EQ(carriers().field(QStringLiteral("UF")).asString(), QStringLiteral("AL"));
    EXPECT_EQ(carriers().field(QStringLiteral("IBGE")).asString(), QStringLiteral("27"));
    EXPECT_EQ(carriers().field(QStringLiteral("COD_MUNICIPIO_IBGE")).asString(),
              QStringLiteral("2704302"));
    // The box on the window has to follow the record, not just the dataset field.
    EXPECT_EQ(child<QComboBox>(QStringLiteral("euf"))->currentText(), QStringLiteral("AL"));
}

TEST_F(TransportadorTest, NfeExportEntriesOpenTheirExportersOnlyWhileBrowsing)
{
    QStringList opened;
    // Builds a form factory that notes its name and returns null, so no exporter is really opened.
    // The name is captured by copy because the factory runs after the argument is gone, while the
    // list is shared by reference.
    const auto record = [&opened](const QString &name) {
        return [&opened, name](QWidget *) -> QDialog * {
            opened << name;
            return nullptr;
        };
    };
    m_forms.add(QStringLiteral("Tfrmnfe_exporta_transportador"), record(QStringLiteral("one")));
    m_forms.add(QStringLiteral("Tfrmnfe_exporta_transportadores"), record(QStringLiteral("all")));
    auto *one = m_window->findChild<QAction *>(
        QStringLiteral("NFeExportarTransportadorSelecionado1"));
    auto *all = m_window->findChild<QAction *>(
        QStringLiteral("NFeExportartodososTransportadores1"));
    ASSERT_NE(one, nullptr);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(one->text(), QStringLiteral("NFe - Exportar Transportador Selecionado"));
    one->trigger();
    all->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("one"), QStringLiteral("all")}));
    click(QStringLiteral("bincluir"));
    // During an inclusion the entry does nothing, so the list stays at the two names noted while
    // browsing.
    one->trigger();
    EXPECT_EQ(opened.size(), 2);
}

TEST_F(TransportadorTest, TypingGoesOnInTheNextFieldAfterTheCitySearchOfALeftName)
{
    m_forms.setModalRunner([](QDialog &form) {
        if (auto *search = dynamic_cast<kd::lookups::Tfrmxloc_cidade *>(&form)) {
            search->prepare();
            search->chooseAny();
        }
        return int(QDialog::Accepted);
    });
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    click(QStringLiteral("bincluir"));
    child(QStringLiteral("etipo"))->setText(QStringLiteral("2"));
    QLineEdit *name = child(QStringLiteral("enome"));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("rapido"));
    // Return leaves the name box, and that alone brings up the city search; the city button is not
    // clicked in this test.
    QTest::keyClick(name, Qt::Key_Return);
    ASSERT_EQ(carriers().field(QStringLiteral("CIDADE")).asString(), QStringLiteral("MACEIO"));
    QWidget *typingIn = QApplication::focusWidget();
    ASSERT_NE(typingIn, nullptr);
    // The focus has to pass beyond the city, which the search has already filled, and must not
    // fall back to the name.
    EXPECT_NE(typingIn, child(QStringLiteral("ecidade")));
    EXPECT_NE(typingIn, name);
    QTest::keyClicks(typingIn, QStringLiteral("rua a"));
    // Had the focus stopped in the city box, the keys of "rua a" would have gone into it and
    // MACEIO would no longer stand there alone.
    EXPECT_EQ(child(QStringLiteral("ecidade"))->text(), QStringLiteral("MACEIO"));
}

// The report services of a workstation whose templates are those of the source tree.
class ListServices : public kd::lookups::ReportServices
{
public:
    QString programFolder() const override
    {
        return QStringLiteral(KARDOMIR_SOURCE_DIR) + QStringLiteral("/runtime/");
    }
    // Kept in a list so that the test can show that printing writes nothing to the user log.
    void writeUserLog(const QString &text, int) override { logged << text; }
    // Permission and the opening of forms are both refused, and the list has to print all the
    // same.
    bool authorise(const QString &, int) override { return false; }
    bool openForm(const QString &, QWidget *) override { return false; }

    QStringList logged;
};

TEST_F(TransportadorTest, ListPrintsNamedCarriersInTheOrderChosen)
{
    addCarrier(QStringLiteral("000001"), QStringLiteral("ZECA FRETES"));
    // A carrier without a name, which the list must leave out; its code is looked for among the
    // printed texts below.
    addCarrier(QStringLiteral("000002"), QVariant());
    addCarrier(QStringLiteral("000003"), QStringLiteral("ALFA CARGAS"));
    ListServices services;
    kd::partners::Tfrmlista_transportador2 list(*m_modulo, services);
    list.FormShow();
    EXPECT_EQ(list.windowTitle(), QStringLiteral("TRANSPORTADORES | Relatórios"));
    QStringList printed;
    // Takes the place of the preview window and gathers the text of each item on each page, in
    // page order.
    list.setPreviewRunner([&printed](kd::report::Report &report) {
        for (const auto &page : report.pages())
            for (const auto &item : page.items)
                printed << item.text();
    });
    // The names and codes run opposite ways: by NOME, ALFA comes before ZECA, while by CODIGO,
    // 000001 ZECA comes before 000003 ALFA.
    for (const char *order : {"NOME", "CODIGO"}) {
        SCOPED_TRACE(order);
        printed.clear();
        list.combo_ordem()->setCurrentText(QString::fromLatin1(order));
        ASSERT_TRUE(list.visualizar());
        const qsizetype alfa = printed.indexOf(QStringLiteral("ALFA CARGAS"));
        const qsizetype zeca = printed.indexOf(QStringLiteral("ZECA FRETES"));
        // A text that is not found has index -1, which would pass for an earlier place in the
        // comparison, so both must be present first.
        ASSERT_GE(alfa, 0);
        ASSERT_GE(zeca, 0);
        EXPECT_EQ(alfa < zeca, QLatin1String(order) == QLatin1String("NOME"));
        EXPECT_TRUE(printed.contains(QStringLiteral("RELAÇÃO DE TRANSPORTADORES")));
        EXPECT_FALSE(printed.contains(QStringLiteral("000002")));
    }
    EXPECT_TRUE(services.logged.isEmpty());
}

} // namespace
