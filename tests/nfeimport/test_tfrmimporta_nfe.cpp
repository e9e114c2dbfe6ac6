// The import window offscreen: the file preset, the grid's edits, "F2 | Gravar" and its
// message, a second import of the same note, "Cancelar" during a long file, the general
// margin, the rights of "F3 | Produtos" and "Excluir Documento", and the F7 printout.
#include "importtest.h"

#include "nfeimport/screens/tfmmargemlucro.h"
#include "nfeimport/screens/tfrmimporta_nfe.h"
#include "platform/report/report.h"
#include "support/typeddates.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace kd::testing {
namespace {

using dialogs::Button;
using nfeimport::TFMargemLucro;
using nfeimport::Tfrmimporta_nfe;

// Fixture for the first import screen. Its windows get services that hand dialogs and reports to
// two hooks a test may fill, while message boxes are answered from m_script and read back through
// messages().
class ImportWindowTest : public ImportTest
{
protected:
    // The callbacks capture the fixture, so a window must not outlive it. They look at the hooks
    // when called, not when the window is built, which lets a test set m_runDialog or m_preview
    // after window(). acesso and autentica stay empty functions unless a test passes them.
    std::unique_ptr<Tfrmimporta_nfe> window(std::function<QString(const QString &)> acesso = {},
                                            std::function<bool(const QString &, int)> autentica
                                            = {})
    {
        nfeimport::ImportServices s(*m_modulo);
        s.acesso = std::move(acesso);
        s.autentica = std::move(autentica);
        s.forms = &m_forms;
        s.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime");
        // Without a hook the dialog counts as dismissed, since 0 is QDialog::Rejected.
        s.runDialog = [this](QDialog &d) { return m_runDialog ? m_runDialog(d) : 0; };
        s.preview = [this](report::Report &r) {
            if (m_preview)
                m_preview(r);
        };
        return std::make_unique<Tfrmimporta_nfe>(std::move(s));
    }
    // The argument must be the object name of a QLineEdit in the window, because the result of the
    // search is used directly.
    QString text(Tfrmimporta_nfe &w, const char *edit)
    {
        return w.findChild<QLineEdit *>(QString::fromLatin1(edit))->text();
    }
    // Joins title and text of each scripted message in the order shown, so one list comparison
    // checks wording, order and number of messages together.
    QStringList messages() const
    {
        QStringList out;
        for (const auto &c : m_script.calls())
            out << c.title + ": " + c.text;
        return out;
    }
    // The fixture with its items repeated up to `count` (the third one's codes numbered).
    QString longFile(int count)
    {
        // Works on the unsigned note, copies the text of item 3 for the numbers 4 to count and
        // puts the copies behind it. With count 500 that adds 497 items; with count 3 or less
        // nothing is added.
        QFile in(unsignedFixture());
        EXPECT_TRUE(in.open(QIODevice::ReadOnly));
        QString xml = QString::fromUtf8(in.readAll());
        const qsizetype from = xml.indexOf("<det nItem=\"3\">");
        // The 6 is the length of "</det>", so the cut takes in the closing tag and the insertion
        // point lies right after item 3.
        const qsizetype to = xml.indexOf("</det>", from) + 6;
        const QString det = xml.mid(from, to - from);
        QString many;
        for (int i = 4; i <= count; ++i)
            many += QString(det)
                        .replace("nItem=\"3\"", QStringLiteral("nItem=\"%1\"").arg(i))
                        .replace("XYZ9", QStringLiteral("XYZ%1").arg(i));
        xml.insert(to, many);
        const QString path = m_folder.filePath("long.xml");
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        // The note goes through signedNote after the items are in, as a signature made earlier
        // would not cover them.
        out.write(signedNote(xml.toUtf8()));
        // out is closed when it goes out of scope here, so the bytes are in the file before the
        // caller opens it.
        return path;
    }
    // Left empty, this makes each dialog return 0, and an empty m_preview ignores the report.
    std::function<int(QDialog &)> m_runDialog;
    std::function<void(report::Report &)> m_preview;
};

// Follows one note from the preset file name through an edit to the saved rows, then offers the
// same file to a second window.
TEST_F(ImportWindowTest, APresetFileIsImportedOnShowAndSavedWithItsMessage)
{
    auto w = window();
    w->setFileName(importFixture());
    w->show();
    // Lets events posted by show() run before the fields are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(text(*w, "eid"), kKey);
    EXPECT_EQ(text(*w, "enota"), "000123");
    EXPECT_EQ(text(*w, "ecnpj_emitente"), "99.999.999/9999-99");
    EXPECT_EQ(text(*w, "etipo_venda"), "P");
    EXPECT_EQ(text(*w, "ecfop"), "1102");
    EXPECT_EQ(text(*w, "evalor_nota"), "170,00");
    EXPECT_EQ(text(*w, "transp_nome"), "TRANSPORTES LIGEIROS LTDA");
    auto *grid = w->findChild<QTableWidget *>("wwDBGrid2");
    ASSERT_EQ(grid->rowCount(), 3);
    EXPECT_EQ(grid->item(1, 10)->text(), "12,00");
    // The margin comes from the unrounded cost: 130 / 24 = 5.41667 and 8,00 / 5.41667 gives 47,69
    // %. Taken from the displayed 5,42 it would be 47,60.
    EXPECT_EQ(grid->item(1, 11)->text(), "5,42");
    EXPECT_EQ(grid->item(1, 12)->text(), "47,69");
    EXPECT_FALSE(w->findChild<QPushButton *>("AdvGlowButton1")->isEnabled());
    // A second import while the note is shown does nothing.
    w->importFile(importFixture());
    EXPECT_TRUE(m_script.calls().isEmpty());

    // Typing a margin in the grid sets the price from the cost.
    grid->item(2, 12)->setText("30");
    EXPECT_EQ(grid->item(2, 13)->text(), "13,00");
    // The answer is queued first because the message opens and closes inside gravar().
    m_script.answer(Button::Ok);
    ASSERT_TRUE(w->gravar());
    EXPECT_EQ(messages(), QStringList({"Atenção: Importação Concluida Com Sucesso!"}));
    // A successful save empties the screen.
    EXPECT_EQ(text(*w, "eid"), "");
    EXPECT_EQ(count("select count(*) from C000087 where CHAVE = ?", {kKey}), 1);
    EXPECT_DOUBLE_EQ(
        value("select PRECOVENDA from C000025 where CODBARRA = '7896004000015'").toDouble(), 13.0);

    // The same file again, on a new screen.
    auto again = window();
    m_script.answer(Button::Ok);
    again->importFile(importFixture());
    EXPECT_EQ(m_script.calls().last().text, "Nota Fiscal Já Importada! Verifique!");
    EXPECT_EQ(m_script.calls().last().icon, dialogs::Icon::Critical);
    EXPECT_EQ(text(*again, "eid"), "");
    EXPECT_EQ(again->findChild<QTableWidget *>("wwDBGrid2")->rowCount(), 0);
}

// The question comes before the first write: a No makes gravar() return false and leaves the
// loaded note in the window, so the same window can save it on the next try.
TEST_F(ImportWindowTest, TheModel55QuestionComesFirstAndNoStopsTheSave)
{
    // Sets each row of C000082 to '01', so no model 55 is left to find and the question must
    // appear.
    sql("update C000082 set SINTEGRA = '01'");
    auto w = window();
    w->importFile(importFixture());
    m_script.answer(Button::No);
    EXPECT_FALSE(w->gravar());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Aviso");
    EXPECT_EQ(m_script.calls()[0].text,
              "Modelo 55 Nota Fiscal Eletrônica Não Cadastrado, Deseja Cria-lo?");
    EXPECT_EQ(count("select count(*) from C000087"), 0);
    EXPECT_EQ(count("select count(*) from C000082 where SINTEGRA = '55'"), 0);
    // Answers are used in order: Yes for the question, Ok for the success message that follows.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    EXPECT_TRUE(w->gravar());
    EXPECT_EQ(count("select count(*) from C000087"), 1);
    EXPECT_EQ(count("select count(*) from C000082 where SINTEGRA = '55'"), 1);
}

TEST_F(ImportWindowTest, ANoteWithoutProtocolIsAskedAboutAndADeniedOneRefused)
{
    // Replacing the opening tag with "<!--" and the closing tags with "-->" turns the whole
    // protocol block into an XML comment, so the parser finds no protocol while the rest of the
    // note stays as it was.
    const QString unauthorised = variant(
        "semprotocolo.xml", {{QStringLiteral("<protNFe versao=\"4.00\">"), QStringLiteral("<!--")},
                             {QStringLiteral("</infProt></protNFe>"), QStringLiteral("-->")}});
    auto w = window();
    m_script.answer(Button::No);
    w->importFile(unauthorised);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Atenção");
    EXPECT_EQ(m_script.calls()[0].text,
              "Nota sem protocolo de autorização. Importar mesmo assim?");
    EXPECT_TRUE(w->document().empty());
    EXPECT_EQ(count("select count(*) from C000009"), 0);

    // A No does not block the file: the same window may import it again and is asked again.
    m_script.answer(Button::Yes);
    w->importFile(unauthorised);
    EXPECT_EQ(text(*w, "eid"), kKey);
    EXPECT_EQ(w->findChild<QTableWidget *>("wwDBGrid2")->rowCount(), 3);

    auto other = window();
    m_script.answer(Button::Ok);
    // Just the code changes to 302; the reason text still says "Autorizado", and the message
    // repeats it. The refusal therefore rests on cStat and not on the wording.
    other->importFile(variant("denegada.xml", {{"<cStat>100</cStat>", "<cStat>302</cStat>"}}));
    // The script counts over both windows: two questions from the first, then this refusal, which
    // offers no choice to go on.
    ASSERT_EQ(m_script.calls().size(), 3);
    EXPECT_EQ(m_script.calls()[2].text, "Uso denegado da NF-e (cStat 302 - Autorizado o uso da "
                                        "NF-e): a nota não pode ser importada.");
    EXPECT_TRUE(other->document().empty());
}

TEST_F(ImportWindowTest, ABrokenFileShowsTheReasonAndBuildsNothing)
{
    auto w = window();
    m_script.answer(Button::Ok);
    // The test creates no such file, so a file that cannot be read gets the same "XML inválido"
    // message as a bad one. What follows that prefix is left open.
    w->importFile(m_folder.filePath("nada.xml"));
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls()[0].text.startsWith("XML inválido! Verifique. "));
    EXPECT_TRUE(w->document().empty());
}

// Cancelling must undo what the grid and the document already hold, not just stop the loop, so
// both are checked along with the tables of the note and its items.
TEST_F(ImportWindowTest, CancelarDuringALongFileEmptiesTheScreenAndWritesNoNote)
{
    const QString path = longFile(500);
    auto w = window();
    auto *cancel = w->findChild<QPushButton *>("AdvGlowButton3");
    // The click is queued before the import starts and can be delivered only when importFile()
    // lets events run between items. If it stopped doing so, the import would run to its end and
    // the expected message would not come.
    QTimer::singleShot(0, cancel, &QPushButton::click);
    m_script.answer(Button::Ok);
    w->importFile(path);
    EXPECT_EQ(messages(), QStringList({"Atenção: Importação Cancalada pelo usuário!"}));
    EXPECT_TRUE(w->document().empty());
    EXPECT_EQ(text(*w, "eid"), "");
    EXPECT_EQ(w->findChild<QTableWidget *>("wwDBGrid2")->rowCount(), 0);
    EXPECT_EQ(count("select count(*) from C000087"), 0);
    EXPECT_EQ(count("select count(*) from C000088"), 0);
}

TEST_F(ImportWindowTest, TheGeneralMarginAppliesToEveryItemAndAWrongTextKeepsTheDialog)
{
    {
        // First the dialog alone: a text that is no number makes aplicar() show a message quoting
        // it and return false, without accepting the dialog.
        TFMargemLucro dialog;
        dialog.findChild<QLineEdit *>("Edit_margem")->setText("abc");
        m_script.answer(Button::Ok);
        EXPECT_FALSE(dialog.aplicar());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_TRUE(m_script.calls()[0].text.contains("abc"));
    }
    auto w = window();
    w->importFile(importFixture());
    // Fills in the real dialog that margemLucro() opens. The cast holds as long as that is a
    // TFMargemLucro, and Accepted is returned only if aplicar() took the value.
    m_runDialog = [](QDialog &d) {
        d.findChild<QLineEdit *>("Edit_margem")->setText("30");
        return static_cast<TFMargemLucro &>(d).aplicar() ? int(QDialog::Accepted) : 0;
    };
    w->margemLucro();
    // After the preset import this button was disabled; with a margin applied it is enabled.
    EXPECT_TRUE(w->findChild<QPushButton *>("AdvGlowButton1")->isEnabled());
    for (const auto &item : w->document().note.items) {
        EXPECT_DOUBLE_EQ(item.number("PMARGEM"), 30);
        // The price is kept unrounded: the second item's is about 7.0417, not 7,04.
        EXPECT_NEAR(item.number("PRECOVENDA"), item.number("PRECOCUSTO") * 1.3, 1e-9);
    }
    EXPECT_DOUBLE_EQ(w->document().note.items[2].number("PRECOVENDA"), 13.0);
}

// gerar() replaces the note's three duplicates with the number of instalments asked for: 170,00 in
// two gives 85,00 each, numbered 000123/01 and 000123/02.
TEST_F(ImportWindowTest, GerarAndTypedPayablesReachTheSavedNote)
{
    auto w = window();
    w->importFile(importFixture());
    w->findChild<QSpinBox *>("eparcelas")->setValue(2);
    w->gerar();
    auto *grid = w->findChild<QTableWidget *>("grid_pagar");
    ASSERT_EQ(grid->rowCount(), 2);
    EXPECT_EQ(grid->item(0, 0)->text(), "000123/01");
    EXPECT_EQ(grid->item(1, 2)->text(), "85,00");
    // The payables now add up to 169,50 and not 170,00; the save takes the typed value as it
    // stands.
    grid->item(1, 2)->setText("84,50");
    grid->item(1, 1)->setText("20/02/2027");
    m_script.answer(Button::Ok);
    ASSERT_TRUE(w->gravar());
    QSqlQuery q = db::exec(db(), "select DOCUMENTO, VALOR, DATA_VENCIMENTO, CODCONTA from "
                                 "C000046 order by DOCUMENTO");
    ASSERT_TRUE(q.next());
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 85.0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "000123/02");
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 84.5);
    EXPECT_EQ(q.value(2).toDateTime().date(), QDate(2027, 2, 20));
    // Generated instalments are booked on account 000025.
    EXPECT_EQ(q.value(3).toString(), "000025");
    EXPECT_FALSE(q.next());
}

// A payable's due date typed in its cell by keys: "15032027" is the date written; an
// impossible day or a fifth digit of the year is refused by "Vencimento" at once, the cell
// keeps its date and no refused date reaches the note.
TEST_F(ImportWindowTest, ATypedDueDateIsReadOrRefusedByItsCaption)
{
    auto w = window();
    w->importFile(importFixture());
    w->findChild<QSpinBox *>("eparcelas")->setValue(2);
    w->gerar();
    auto *grid = w->findChild<QTableWidget *>("grid_pagar");
    ASSERT_EQ(grid->rowCount(), 2);
    // Read once before the loop, so the entries to be refused must stand ahead of the accepted
    // ones in kTypedDates; after an accepted one the cell no longer holds this date.
    const QString before = grid->item(1, 1)->text();
    for (const kd::testing::TypedDate &c : kd::testing::kTypedDates) {
        SCOPED_TRACE(c.typed);
        // Empties the log, so that the counts below concern this entry alone.
        m_script.clear();
        if (c.read.isNull())
            m_script.answer(Button::Ok);
        kd::testing::typeIntoCell(grid, 1, 1, QString::fromLatin1(c.typed));
        if (c.read.isNull()) {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls().last().text,
                      QStringLiteral(u"A data digitada em \"Vencimento\" não é uma data válida: "
                                     u"\"%1\"!")
                          .arg(QString::fromLatin1(c.typed)));
            EXPECT_EQ(grid->item(1, 1)->text(), before);
            continue;
        }
        EXPECT_TRUE(m_script.calls().isEmpty());
        EXPECT_EQ(grid->item(1, 1)->text(), "15/03/2027");
    }
    m_script.answer(Button::Ok);
    ASSERT_TRUE(w->gravar());
    EXPECT_EQ(db::scalar(db(), "select DATA_VENCIMENTO from C000046 where DOCUMENTO = "
                               "'000123/02'")
                  .toDateTime()
                  .date(),
              QDate(2027, 3, 15));
}

TEST_F(ImportWindowTest, ProductsAndDeletingAPayableAskForTheRights)
{
    // Both rights are denied: acesso answers "NAO" for whatever it is asked, and autentica checks
    // the function name and level it is given before it returns false.
    auto w = window([](const QString &) { return QStringLiteral("NAO"); },
                    [](const QString &funcao, int nivel) {
                        EXPECT_EQ(funcao, "Excluir Contas a Pagar");
                        EXPECT_EQ(nivel, 4);
                        return false;
                    });
    w->importFile(importFixture());
    m_script.answer(Button::Ok);
    w->produtos();
    // excluirDocumento() works on the current row, so one has to be selected for the rights check
    // to be reached.
    w->findChild<QTableWidget *>("grid_pagar")->setCurrentCell(0, 0);
    m_script.answer(Button::Ok);
    w->excluirDocumento();
    EXPECT_EQ(messages(),
              QStringList({"Atenção: Acesso não permitido!", "Erro!: Acesso não permitido!"}));
    // The refused deletion leaves the note's three payables in the document.
    EXPECT_EQ(w->document().note.payables.size(), 3);
}

// The preview hook exports the report to a PDF instead of showing it, and pdftotext turns that
// back into text to search.
TEST_F(ImportWindowTest, TheConferencePrintoutHoldsTheNotesTotal)
{
    auto w = window();
    w->importFile(importFixture());
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the suite and test name, so tests do not overwrite each other's files,
    // and the PDF stays there after the run.
    const auto folder = std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-artifacts"
                        / (std::string(info->test_suite_name()) + "." + info->name());
    std::filesystem::create_directories(folder);
    const QString pdf = QString::fromStdString((folder / "F000197.pdf").string());
    // A failed ASSERT leaves only this lambda, so the test goes on to the lines below but is
    // marked as failed. pdf is captured by reference and must live until imprime() returns.
    m_preview = [&pdf](report::Report &r) {
        ASSERT_TRUE(r.exportPdf(pdf)) << r.errorString().toStdString();
    };
    ASSERT_TRUE(w->imprime());
    QProcess text;
    // -layout keeps a label and its amount on one line, which the pattern below needs, and "-"
    // sends the text to standard output.
    text.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(text.waitForFinished(60000));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QRegularExpression("TOTAL DA NOTA :\\s+170,00")))
        << out.toStdString();
    EXPECT_TRUE(out.contains("CANETA AZUL"));
    EXPECT_TRUE(out.contains("Página : 1"));
}

TEST_F(ImportWindowTest, TheWindowFitsTheSmallestScreen)
{
    auto w = window();
    // The hint is the least size the layout can shrink to, the width and height below the size the
    // window is built with; both must fit 1366 x 768.
    const QSize least = w->minimumSizeHint();
    EXPECT_LE(least.width(), 1366);
    EXPECT_LE(least.height(), 768);
    EXPECT_LE(w->width(), 1366);
    EXPECT_LE(w->height(), 768);
}

} // namespace
} // namespace kd::testing
