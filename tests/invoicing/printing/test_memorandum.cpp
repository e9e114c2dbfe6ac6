// The export memorandum: finding its invoices, the proposed number, the save as one unit
// of work, the delete behind the question and the log-in, and its printout.
#include "printtest.h"

#include "invoicing/memorandum/memorandumstore.h"
#include "invoicing/memorandum/tfrmmemorando.h"
#include "invoicing/memorandum/tfrmmemorando_menu.h"
#include "invoicing/printing/memorandumprint.h"
#include "invoicing/printing/tfrmmemorando_impressao.h"
#include "platform/db/dataset.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"
#include "support/golden.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using kd::dialogs::Button;
using kd::invoicing::memorandum::MemorandumServices;
using kd::invoicing::memorandum::MemorandumStore;
using kd::invoicing::memorandum::Tfrmmemorando;
using kd::invoicing::memorandum::Tfrmmemorando_menu;
using kd::invoicing::printing::prepareMemorandumPrint;
using kd::invoicing::printing::Tfrmmemorando_impressao;

namespace kd::testing {
namespace {

// Export invoice 000045 of branch 000001 (7101, 7101, 7102) and an invoice 000045 of branch
// 000002 (model 55, stored before it); the sender 000002 has entry invoice 000900 (quantities 4 and 6) and exit invoice
// 000901; customer 000001 has entry invoice 000902. Carrier 000005.
class MemorandumTest : public PrintTest
{
protected:
    void SetUp() override
    {
        PrintTest::SetUp();
        m_artifacts = testArtifactFolder();
        for (const char *code : {"000001", "000002"})
            Row(QStringLiteral("C000004"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("COD_EMP"), QString::fromLatin1(code).toInt())
                .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
                .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA ") + QString::fromLatin1(code))
                .set(QStringLiteral("UF"), QStringLiteral("SP"))
                .insert(m_modulo->Conexao);
        db::Dataset &filial = *m_modulo->qrFilial;
        // The branches were inserted behind the data set's back, so it is closed and opened to
        // read them. The record it then stands on is the working branch, by which the export
        // invoice is looked up.
        filial.close();
        filial.open();
        filial.locate(QStringLiteral("CODIGO"), QStringLiteral("000001"));
        // The items come to 2 x 50 + 1 x 100 = 200 for CFOP 7101 and 5 x 3 = 15 for 7102, the
        // subtotals the printouts are checked for.
        invoice(QStringLiteral("000701"), QStringLiteral("000045"), QStringLiteral("S"),
                {{"000040", "7101", 2, 50}, {"000041", "7101", 1, 100}, {"000042", "7102", 5, 3}});
        // Stored first, so only the branch tells the two apart.
        invoice(QStringLiteral("000700"), QStringLiteral("000045"), QStringLiteral("S"),
                {{"000042", "5102", 1, 1}});
        // invoice() writes branch 000001 and model 01 for each invoice, so the other branch and
        // model have to be set afterwards.
        sql(QStringLiteral("update C000061 set CODFILIAL = '000002', MODELO_NF = '55' where "
                           "CODIGO = '000700'"));
        invoice(QStringLiteral("000703"), QStringLiteral("000900"), QStringLiteral("E"),
                {{"000040", "1101", 4, 10}, {"000041", "1101", 6, 10}}, QStringLiteral("000002"));
        // This invoice has the right customer but is an exit, and the next one is an entry of
        // another customer: each fails one half of the search for the sender's invoice.
        invoice(QStringLiteral("000704"), QStringLiteral("000901"), QStringLiteral("S"),
                {{"000040", "5102", 1, 10}}, QStringLiteral("000002"));
        invoice(QStringLiteral("000705"), QStringLiteral("000902"), QStringLiteral("E"),
                {{"000040", "1101", 1, 10}});
        // The list opens its print window through this registry under the class name, so the name
        // has to match exactly. The window is made without a prepared print, hence the null
        // pointer.
        m_forms.add(QStringLiteral("Tfrmmemorando_impressao"),
                    [this](QWidget *owner) -> QDialog * {
                        return new Tfrmmemorando_impressao(printServices(), nullptr, owner);
                    });
    }

    MemorandumServices services()
    {
        // As with printServices(), the callbacks read the fixture's members when called, so modal
        // and authorised can be set after a form has been created.
        MemorandumServices s{*m_modulo, &m_forms};
        s.autentica = [this](const QString &funcao, int nivel) {
            asked << QStringLiteral("%1/%2").arg(funcao).arg(nivel);
            return authorised;
        };
        // Without a modal handler a dialog is not shown at all and counts as closed with result 0.
        s.showModal = [this](QDialog &d) { return modal ? modal(d) : 0; };
        // A fixed day keeps the default dates and the list's period the same on each run.
        s.today = [] { return QDate(2024, 3, 20); };
        return s;
    }

    template<typename T>
    T *child(QWidget &w, const char *name)
    {
        // The result is null when no child has both this type and this object name. The tests use
        // it mostly without a check, so a renamed widget has to be renamed in them too.
        return w.findChild<T *>(QString::fromLatin1(name));
    }

    // A memorandum as the form writes it, straight into the table.
    void memorandum(const QString &codigo, const QDate &data, const QString &nota)
    {
        // The invoice number has to be given in its stored form of six digits. No row of C000095
        // is written, so a test that needs the sender's invoice adds it itself.
        Row(QStringLiteral("C000094"))
            .set(QStringLiteral("CODIGO"), codigo)
            .set(QStringLiteral("MEMORANDO"), codigo)
            .set(QStringLiteral("DATA"), data.startOfDay())
            .set(QStringLiteral("NOTAFISCAL"), nota)
            .set(QStringLiteral("CODFORNECEDOR"), QStringLiteral("000002"))
            .set(QStringLiteral("SITUACAO"), QStringLiteral("1"))
            .insert(m_modulo->Conexao);
    }

    // The include form with export invoice 45, sender 000002 and its invoice 900.
    std::unique_ptr<Tfrmmemorando> filledForm()
    {
        // Mode 1 includes a memorandum and mode 2 alters one. The number is taken from the table
        // at this moment, which is 000001 while the table is empty.
        auto form = std::make_unique<Tfrmmemorando>(
            services(), 1, MemorandumStore(m_modulo->Conexao).nextNumber());
        // Setting the text moves no focus, so the handler for leaving the field is called by hand
        // to start the search. The sender has to be found before its invoice, which is looked up
        // among that sender's entries. The checks are EXPECT because an ASSERT cannot be used in a
        // function that returns a value.
        child<QLineEdit>(*form, "enotafiscal")->setText(QStringLiteral("45"));
        EXPECT_TRUE(form->notaSaidaLeft());
        child<QLineEdit>(*form, "ecodfornecedor")->setText(QStringLiteral("2"));
        EXPECT_TRUE(form->fornecedorLeft());
        child<QLineEdit>(*form, "enf_entrada")->setText(QStringLiteral("900"));
        EXPECT_TRUE(form->notaEntradaLeft());
        child<QLineEdit>(*form, "etransportador")->setText(QStringLiteral("5"));
        EXPECT_TRUE(form->transportadorLeft());
        child<QLineEdit>(*form, "edespacho")->setText(QStringLiteral("DSE-1"));
        child<QComboBox>(*form, "cbpais_destino")->setCurrentText(QStringLiteral("ARGENTINA"));
        return form;
    }

    // Stands in for the user in front of a modal dialog: it receives the dialog and returns its
    // result.
    std::function<int(QDialog &)> modal;
    QString m_artifacts;
};

TEST_F(MemorandumTest, TheExportInvoiceIsFoundByNumberInTheWorkingBranch)
{
    Tfrmmemorando form(services(), 1, QStringLiteral("000001"));
    child<QLineEdit>(form, "enotafiscal")->setText(QStringLiteral("45"));
    ASSERT_TRUE(form.notaSaidaLeft());
    // The typed 45 is filled up to the six digits in which numbers are stored.
    EXPECT_EQ(child<QLineEdit>(form, "enotafiscal")->text(), "000045");
    // Model 01 and three items identify the invoice of branch 000001; the one of the same number
    // in branch 000002 has model 55 and one item.
    EXPECT_EQ(child<QLabel>(form, "lmodelo")->text(), "01");
    EXPECT_EQ(child<QLabel>(form, "lserie")->text(), "1");
    EXPECT_EQ(child<QLabel>(form, "ldata_nf")->text(), "15/03/2024");
    QTableWidget *items = child<QTableWidget>(form, "gridprodutos");
    ASSERT_EQ(items->rowCount(), 3);
    EXPECT_EQ(items->item(0, 0)->text(), "2,000");
    EXPECT_EQ(items->item(0, 2)->text(), "CAMISETA ALGODÃO");
    // The third item is 5 x 3,00.
    EXPECT_EQ(items->item(2, 4)->text(), "15,00");

    // An entry invoice's number is no export invoice.
    m_script.answer(Button::Ok);
    child<QLineEdit>(form, "enotafiscal")->setText(QStringLiteral("902"));
    EXPECT_FALSE(form.notaSaidaLeft());
    EXPECT_EQ(m_script.calls().last().text, "Nota Fiscal de Saída Não Encontrada, Verifique!");
    EXPECT_EQ(m_script.calls().last().title, "Memorando!");
    // A number that is not found is also cleared from the field, so it cannot be saved by
    // oversight.
    EXPECT_EQ(child<QLineEdit>(form, "enotafiscal")->text(), QString());
}

TEST_F(MemorandumTest, AnInvoiceThatHasAMemorandumAsksFirstWhenIncluding)
{
    memorandum(QStringLiteral("000003"), QDate(2024, 3, 2), QStringLiteral("000045"));
    Tfrmmemorando form(services(), 1, QStringLiteral("000004"));
    QLineEdit *nota = child<QLineEdit>(form, "enotafiscal");
    nota->setText(QStringLiteral("45"));
    // Answering No counts as a failed search and empties the field, which is why the number is set
    // again before the second try.
    m_script.answer(Button::No);
    EXPECT_FALSE(form.notaSaidaLeft());
    EXPECT_EQ(m_script.calls().last().text,
              "Já Existe Memorando para essa Nota Fiscal, Continua?");
    EXPECT_EQ(nota->text(), QString());
    nota->setText(QStringLiteral("45"));
    m_script.answer(Button::Yes);
    EXPECT_TRUE(form.notaSaidaLeft());

    // Altering does not ask.
    Tfrmmemorando alter(services(), 2, QString(),
                        MemorandumStore(m_modulo->Conexao).memorandum(QStringLiteral("000003")));
    child<QLineEdit>(alter, "enotafiscal")->setText(QStringLiteral("45"));
    EXPECT_TRUE(alter.notaSaidaLeft());
    // The two questions are those of the including form; a question from the altering one would
    // make three.
    EXPECT_EQ(m_script.calls().size(), 2);
}

TEST_F(MemorandumTest, TheProposedNumberFollowsTheTableNotTheList)
{
    Tfrmmemorando_menu list(services());
    list.FormShow();
    EXPECT_EQ(list.rows().size(), 0);
    EXPECT_EQ(list.proposedNumber(), "000001");
    // The January memorandum lies outside the period of the list but has the highest number.
    // Counting from the listed 000002 would propose 000003; counting from the table gives 7 + 1 =
    // 8.
    memorandum(QStringLiteral("000007"), QDate(2024, 1, 10), QStringLiteral("000045"));
    memorandum(QStringLiteral("000002"), QDate(2024, 3, 10), QStringLiteral("000045"));
    list.Filtrar();
    ASSERT_EQ(list.rows().size(), 1);
    EXPECT_EQ(list.rows().first().value(QStringLiteral("CODIGO")), "000002");
    EXPECT_EQ(list.proposedNumber(), "000008");
    // The include form opens on it.
    QString proposed;
    // The number is read while the form is open, and the result 0 closes it without a save.
    modal = [&](QDialog &d) {
        proposed = child<QLineEdit>(d, "ememorando")->text();
        return 0;
    };
    list.Incluir();
    EXPECT_EQ(proposed, "000008");
}

TEST_F(MemorandumTest, TheSenderInvoiceIsAnEntryInvoiceOfTheSender)
{
    Tfrmmemorando form(services(), 1, QStringLiteral("000001"));
    child<QLineEdit>(form, "ecodfornecedor")->setText(QStringLiteral("2"));
    ASSERT_TRUE(form.fornecedorLeft());
    // The typed 2 was completed to 000002, whose name is shown.
    EXPECT_EQ(child<QLabel>(form, "lfornecedor")->text(), "MARIA EXPORTADORA");
    QLineEdit *nf = child<QLineEdit>(form, "enf_entrada");
    for (const char *numero : {"901", "902"}) {
        SCOPED_TRACE(numero);
        nf->setText(QString::fromLatin1(numero));
        // Each turn opens one message, so each turn queues one answer.
        m_script.answer(Button::Ok);
        EXPECT_FALSE(form.notaEntradaLeft());
        EXPECT_EQ(m_script.calls().last().text,
                  "Nota Fiscal de Entrada Não Encontrada para esse Cliente, Verifique!");
        EXPECT_EQ(nf->text(), QString());
    }
    nf->setText(QStringLiteral("900"));
    ASSERT_TRUE(form.notaEntradaLeft());
    QTableWidget *docs = child<QTableWidget>(form, "griddocumentos");
    ASSERT_EQ(docs->rowCount(), 1);
    EXPECT_EQ(docs->item(0, 0)->text(), "000900");
    // The quantity is the sum of the invoice's two items, 4 + 6.
    EXPECT_EQ(docs->item(0, 3)->text(), "10,00");
    // A second choice replaces the first, in the grid too.
    sql(QStringLiteral("update C000061 set NUMERO = '000903' where CODIGO = '000705'"));
    // Together with the new number this turns the other customer's entry into a second valid
    // invoice of the sender.
    sql(QStringLiteral("update C000061 set CODCLIENTE = '000002' where CODIGO = '000705'"));
    nf->setText(QStringLiteral("903"));
    ASSERT_TRUE(form.notaEntradaLeft());
    ASSERT_EQ(docs->rowCount(), 1);
    EXPECT_EQ(docs->item(0, 0)->text(), "000903");
}

TEST_F(MemorandumTest, SavingWritesTheMemorandumAndItsSenderInvoiceTogether)
{
    auto form = filledForm();
    ASSERT_TRUE(form->Gravar());
    // The fields are joined into one text so that a single comparison covers them all. In SQL a
    // null operand makes the whole result null, so a column left unfilled cannot go unnoticed.
    EXPECT_EQ(value(QStringLiteral("select MEMORANDO || '|' || NOTAFISCAL || '|' || "
                                   "NOTAFISCAL_MODELO || '|' || CODFORNECEDOR || '|' || "
                                   "TRANSPORTADOR_NOME || '|' || TRANSPORTADOR_CIDADE || '|' || "
                                   "TRANSPORTADOR_CNPJCPF || '|' || PAIS_DESTINO || '|' || "
                                   "SITUACAO from C000094 where CODIGO = '000001'"))
                  .toString()
                  .toStdString(),
              "000001|000045|01|000002|TRANSPORTES RÁPIDO|SÃO PAULO|11.222.333/0001-81|"
              "ARGENTINA|1");
    // The number, the summed quantity 4 + 6 and the model are copied into the row of the sender's
    // invoice.
    EXPECT_EQ(value(QStringLiteral("select NOTAFISCAL || '/' || NF_QUANTIDADE || '/' || "
                                   "NF_MODELO from C000095 where MEMORANDO = '000001'"))
                  .toString(),
              "000900/10.00/01");

    // Altered with another sender invoice: the one row is replaced.
    sql(QStringLiteral("update C000061 set NUMERO = '000903', CODCLIENTE = '000002' where CODIGO "
                       "= '000705'"));
    Tfrmmemorando alter(services(), 2, QString(),
                        MemorandumStore(m_modulo->Conexao).memorandum(QStringLiteral("000001")));
    EXPECT_EQ(child<QLineEdit>(alter, "enf_entrada")->text(), "000900");
    EXPECT_EQ(child<QTableWidget>(alter, "griddocumentos")->rowCount(), 1);
    // The handler for leaving the field is not called here: Gravar() has to look up the new
    // invoice by itself.
    child<QLineEdit>(alter, "enf_entrada")->setText(QStringLiteral("903"));
    ASSERT_TRUE(alter.Gravar());
    // list() joins the values of all rows, so a leftover 000900 would show beside the new number.
    EXPECT_EQ(value(QStringLiteral("select list(NOTAFISCAL) from C000095")).toString(), "000903");
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000094")).toInt(), 1);
}

// The dates are typed by keys and may be left blank (no date stored); an impossible one is
// refused by its caption on its own page, and nothing is written.
TEST_F(MemorandumTest, TheDatesAreStoredAsTypedBlankOrRefusedByTheirCaption)
{
    struct Case
    {
        const char *box;
        const char *column;
        const char *typed;
        QDate stored; // null: blank, or refused when refusal is set
        const char *refusal;
        int page;
    };
    // Dates are typed both as eight digits and with slashes. 31/02 does not exist, and 20262 has
    // one digit too many for a year; both must be refused, not turned into a nearby date.
    const Case cases[] = {
        {"edata", "DATA", "15032027", QDate(2027, 3, 15), nullptr, 0},
        {"eembarque_data", "CONHECIMENTO_EMBARQUE_DATA", "15032027", QDate(2027, 3, 15), nullptr,
         0},
        {"edata", "DATA", "", QDate(), nullptr, 0},
        {"econhecimento_data", "CONHECIMENTO_DATA", "", QDate(), nullptr, 0},
        {"edata", "DATA", "31/02/2027", QDate(), "DATA DE EMISSÃO", 0},
        {"econhecimento_data", "CONHECIMENTO_DATA", "28/12/20262", QDate(), "DATA DO CONHECIMENTO",
         3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed);
        // Both tables are emptied so that filledForm() gets number 000001 in each case, which is
        // the number reopened further down. The script is cleared so that its last call belongs to
        // this case.
        sql(QStringLiteral("delete from C000095"));
        sql(QStringLiteral("delete from C000094"));
        m_script.clear();
        auto form = filledForm();
        auto *box = child<kd::ui::DateBox>(*form, c.box);
        ASSERT_NE(box, nullptr);
        // The box is emptied first, so the keys replace whatever date the form opened with. For an
        // empty case no keys follow and the box stays blank.
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromLatin1(c.typed));
        if (c.refusal) {
            m_script.answer(Button::Ok);
            EXPECT_FALSE(form->Gravar());
            EXPECT_EQ(m_script.calls().last().text,
                      QStringLiteral(u"A data digitada em \"%1\" não é uma data válida: \"%2\"!")
                          .arg(QString::fromUtf8(c.refusal), QString::fromLatin1(c.typed)));
            // The save must turn to the page of the refused box, even when another one was in
            // front.
            EXPECT_EQ(child<QTabWidget>(*form, "PageControl1")->currentIndex(), c.page);
            // The refused text stays in the box as typed, for the user to correct.
            EXPECT_EQ(box->text(), QString::fromLatin1(c.typed));
            EXPECT_EQ(value(QStringLiteral("select count(*) from C000094")).toInt(), 0);
            EXPECT_EQ(value(QStringLiteral("select count(*) from C000095")).toInt(), 0);
            continue;
        }
        ASSERT_TRUE(form->Gravar());
        // A column name cannot be bound as a value, so it is put into the text; it comes from the
        // fixed table above. The cast drops the time of day.
        const QVariant stored = value(
            QStringLiteral("select cast(%1 as date) from C000094").arg(QLatin1String(c.column)));
        if (c.stored.isValid())
            EXPECT_EQ(stored.toDate(), c.stored);
        else
            EXPECT_FALSE(stored.toDate().isValid()) << stored.toString().toStdString();
        // Reopened, a blank date shows blank, never a placeholder year.
        Tfrmmemorando alter(
            services(), 2, QString(),
            MemorandumStore(m_modulo->Conexao).memorandum(QStringLiteral("000001")));
        // Both cases that store a date use 15/03/2027, so one literal serves them.
        EXPECT_EQ(child<kd::ui::DateBox>(alter, c.box)->text(),
                  c.stored.isValid() ? QStringLiteral("15/03/2027") : QString());
    }
}

TEST_F(MemorandumTest, AKeyViolationRollsTheWholeSaveBack)
{
    // A sender row left under the next number: its key refuses the second row.
    sql(QStringLiteral("insert into C000095 (MEMORANDO, NOTAFISCAL) values ('000001', '000111')"));
    auto form = filledForm();
    m_script.answer(Button::Ok);
    EXPECT_FALSE(form->Gravar());
    EXPECT_EQ(m_script.calls().last().text, "Erro no processo de gravação do registro");
    EXPECT_EQ(m_script.calls().last().title, "Atenção");
    // The memorandum itself has no conflict, yet it must not remain without its sender invoice.
    // The row that was there before is untouched, and no transaction may stay open after the
    // failure.
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000094")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select list(NOTAFISCAL) from C000095")).toString(), "000111");
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
}

TEST_F(MemorandumTest, DeletingNeedsTheQuestionAndTheLogIn)
{
    memorandum(QStringLiteral("000001"), QDate(2024, 3, 2), QStringLiteral("000045"));
    sql(QStringLiteral("insert into C000095 (MEMORANDO, NOTAFISCAL) values ('000001', '000900')"));
    Tfrmmemorando_menu list(services());
    list.FormShow();
    ASSERT_EQ(list.currentMemorandum(), "000001");
    m_script.answer(Button::No);
    EXPECT_FALSE(list.Excluir());
    EXPECT_EQ(m_script.calls().last().text, "Confirma a exclusão desta memorando?");
    EXPECT_EQ(m_script.calls().last().title, "Excluir");
    // The question comes before the log-in: after a No nobody is asked to authorise.
    EXPECT_TRUE(asked.isEmpty());
    authorised = false;
    m_script.answer(Button::Yes);
    EXPECT_FALSE(list.Excluir());
    // The text is compared exactly as the program passes it to the log-in.
    EXPECT_EQ(asked, QStringList{"Exluir NF/4"});
    // Yes alone is not enough; after a refused log-in both rows are still there.
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000094")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000095")).toInt(), 1);
    authorised = true;
    m_script.answer(Button::Yes);
    EXPECT_TRUE(list.Excluir());
    // The memorandum and its sender invoice go together, and the list is read again so that the
    // row disappears from it.
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000094")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from C000095")).toInt(), 0);
    EXPECT_TRUE(list.rows().isEmpty());
}

TEST_F(MemorandumTest, TwentyOneItemsOnTwentyLinesPrintWithTheTwoSubtotals)
{
    sql(QStringLiteral("update C000001 set NF_ITENS_PAGINA = 20"));
    // The three items of the fixture are removed first, so that exactly 21 are left. The new codes
    // run from 900001 to 900021 and cannot meet those made by invoice(), which begin with the
    // invoice's last digits.
    sql(QStringLiteral("delete from C000062 where CODNOTA = '000701'"));
    for (int n = 1; n <= 21; ++n)
        Row(QStringLiteral("C000062"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("9%1").arg(n, 5, 10, QLatin1Char('0')))
            .set(QStringLiteral("CODNOTA"), QStringLiteral("000701"))
            .set(QStringLiteral("ITEM"), n)
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000040"))
            .set(QStringLiteral("QTDE"), 1.0)
            .set(QStringLiteral("UNITARIO"), 10.0)
            .set(QStringLiteral("TOTAL"), 10.0)
            .set(QStringLiteral("CFOP"), n == 21 ? QStringLiteral("7102") : QStringLiteral("7101"))
            .insert(m_modulo->Conexao);
    memorandum(QStringLiteral("000001"), QDate(2024, 3, 2), QStringLiteral("000045"));
    const auto print = prepareMemorandumPrint(*m_modulo, QStringLiteral("000001"));
    QStringList kinds;
    for (int r = 0; r < print->lines.rowCount(); ++r) {
        const QString produto = print->lines.at(r, QStringLiteral("PRODUTO")).toString();
        if (produto == QLatin1String("*** T R A N S P O R T A D O ***"))
            kinds << QStringLiteral("T");
        else if (print->lines.at(r, QStringLiteral("TOTAL")).toString() == "TRANSPORTAR")
            kinds << QStringLiteral("M");
        else if (print->lines.at(r, QStringLiteral("TEXTO6")).toString() == "XXXXXXXXXX")
            kinds << QStringLiteral("S");
        else
            kinds << (produto.isEmpty() ? QStringLiteral("-") : QStringLiteral("I"));
    }
    // The first page has 19 items, a blank, the subtotals in row 21, the mark in row 22 and two
    // blanks, 24 rows in all. The second starts at row 25 with the carried-over line, then the
    // last two items and 16 blanks, which makes 43 rows.
    const QStringList expected = QStringList(19, QStringLiteral("I"))
                                 + QStringList{"-", "S", "M", "-", "-", "T", "I", "I"}
                                 + QStringList(16, QStringLiteral("-"));
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(print->reportHeader.line(8), "7101/7102");
    // Twenty items of 10,00 have CFOP 7101 and just the last one has 7102.
    EXPECT_EQ(print->reportHeader.line(5), "SUB-TOTAL DO CFOP 7101 = R$ 200,00");
    EXPECT_EQ(print->reportHeader.line(6), "SUB-TOTAL DO CFOP 7102 = R$ 10,00");
}

TEST_F(MemorandumTest, TheContinuousFormPrintsTheSenderAsCustomer)
{
    const QString device = devicePath(QStringLiteral("lpt.prn"));
    setPrinterPath(device);
    memorandum(QStringLiteral("000001"), QDate(2024, 3, 2), QStringLiteral("000045"));
    // F7 on the list opens the print window by class name over the current memorandum.
    modal = [](QDialog &d) {
        auto *w = qobject_cast<Tfrmmemorando_impressao *>(&d);
        EXPECT_NE(w, nullptr);
        if (w) {
            // FormShow is called by hand because the dialog is handled here without being shown.
            w->FormShow();
            EXPECT_EQ(w->combo_modelo()->currentIndex(), 1);
            EXPECT_TRUE(w->bimprimirClick());
        }
        return 1;
    };
    Tfrmmemorando_menu list(services());
    list.FormShow();
    list.Imprimir();
    const QString diff = kd::testing::compareWithGolden(
        QStringLiteral(KARDOMIR_FIXTURES "/invoicing/printing/memorando-000001.prn"),
        fileBytes(device), m_artifacts);
    EXPECT_TRUE(diff.isEmpty()) << diff.toStdString();
    // The invoice itself belongs to customer 000001; the name line of the form, the same index as
    // for an invoice, must carry the sender's name instead.
    EXPECT_TRUE(fileBytes(device).split('\n')[26].startsWith("MARIA EXPORTADORA"));
}

TEST_F(MemorandumTest, TheTemplateLayoutAndTheLayoutsOfTheSettings)
{
    memorandum(QStringLiteral("000001"), QDate(2024, 3, 2), QStringLiteral("000045"));
    sql(QStringLiteral("update C000094 set DESPACHO = 'DSE-77' where CODIGO = '000001'"));
    QString text;
    onPreview = [&](report::Report &r) {
        ASSERT_TRUE(r.prepare()) << r.errorString().toStdString();
        const QString pdf = m_artifacts + QStringLiteral("/f000100.pdf");
        ASSERT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
        text = pdfText(pdf);
    };
    // The setting has to change before FormShow, which reads the layout from it.
    sql(QStringLiteral("update C000001 set NF_TIPO = 0"));
    Tfrmmemorando_impressao window(printServices(),
                                   prepareMemorandumPrint(*m_modulo, QStringLiteral("000001")));
    window.FormShow();
    EXPECT_EQ(window.combo_modelo()->currentIndex(), 0);
    ASSERT_TRUE(window.bimprimirClick());
    EXPECT_TRUE(text.contains(QStringLiteral("MEMORANDO DE EXPORTAÇÃO"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("DSE-77")));
    EXPECT_TRUE(text.contains(QStringLiteral("MARIA EXPORTADORA")));
    // The third item of the export invoice, 5 x 3,00, is the only one with this CFOP.
    EXPECT_TRUE(text.contains(QStringLiteral("SUB-TOTAL DO CFOP 7102 = R$ 15,00")));

    // "Personalizado" is no layout here: "Imprimir" only closes.
    const QString device = devicePath(QStringLiteral("nada.prn"));
    setPrinterPath(device);
    sql(QStringLiteral("update C000001 set NF_TIPO = 2"));
    // The first print filled text and onPreview is still set, so without this the check for no
    // preview would fail on the old content.
    text.clear();
    Tfrmmemorando_impressao none(printServices(),
                                 prepareMemorandumPrint(*m_modulo, QStringLiteral("000001")));
    none.FormShow();
    // NF_TIPO = 2 has no entry in this window's combo box, so nothing is selected. The click still
    // returns true, but neither a preview nor a file may result.
    EXPECT_EQ(none.combo_modelo()->currentIndex(), -1);
    EXPECT_TRUE(none.bimprimirClick());
    EXPECT_TRUE(text.isEmpty());
    EXPECT_FALSE(QFile::exists(device));
}

TEST_F(MemorandumTest, AMemorandumWhoseInvoiceIsMissingPrintsBlankRowsAndZeroSums)
{
    memorandum(QStringLiteral("000001"), QDate(2024, 3, 2), QStringLiteral("000999"));
    const auto print = prepareMemorandumPrint(*m_modulo, QStringLiteral("000001"));
    // With NF_ITENS_PAGINA at 19 the blank page has 18 rows, so the form keeps its height even
    // without an invoice.
    EXPECT_EQ(print->lines.rowCount(), 18);
    // With no items there is no CFOP to add up, so the subtotal line is empty and the sum is zero.
    EXPECT_EQ(print->reportHeader.line(5), QString());
    EXPECT_DOUBLE_EQ(print->reportHeader.value(QStringLiteral("VALOR1")).toDouble(), 0);
}

TEST_F(MemorandumTest, TheWindowsFitTheSmallestScreen)
{
    Tfrmmemorando_menu list(services());
    Tfrmmemorando form(services(), 1, QStringLiteral("000001"));
    // The casts give both windows a common type, which the list in braces needs.
    for (QWidget *w : {static_cast<QWidget *>(&list), static_cast<QWidget *>(&form)}) {
        SCOPED_TRACE(w->objectName().toStdString());
        EXPECT_LE(w->width(), 1366);
        EXPECT_LE(w->height(), 768);
        // The minimum hint is checked too, because a layout that needs more height than the screen
        // offers could not be made to fit by resizing.
        EXPECT_LE(w->minimumSizeHint().height(), 768);
    }
}

} // namespace
} // namespace kd::testing
