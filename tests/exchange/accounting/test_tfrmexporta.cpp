/*
 * Runs the accounting export window, and the exporters behind it, against a test database and
 * checks the files, the inconsistency log and the report that come out. The fixture stores two
 * companies, points the window at a folder of the test's own and replaces the preview with a
 * function that collects the report's texts. Some tests drive the window by keys, clicks or its
 * click methods; others call AccountingExport or MastermaqExport directly for February 2024. The
 * written lines are then read back and compared by column or, as whole files, with stored golden
 * files.
 */
#include "exchange/accounting/accountingexport.h"
#include "exchange/accounting/mastermaqexport.h"
#include "exchange/accounting/tfrmexporta.h"
#include "platform/report/report.h"
#include "support/catalogue_template.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace kd::exchange::accounting;
using kd::testing::Row;

namespace {

// The files one F2 run leaves in the folder. They are expected for a period without records too,
// where they are empty.
const QStringList kProsoftFiles = {"EXP_Terceiros.TXT", "EXP_NotaEntrada.TXT", "EXP_NotaSaida.TXT",
                                   "EXP_Faturas.TXT", "EXP_ReducaoZ.TXT"};

// A file that cannot be opened reads as empty bytes, just like an empty file. A test that must
// tell the two apart has to check that the file exists.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Latin-1 gives one character for a byte, so string positions are column positions in the file.
// Records end in CR LF, which leaves an empty piece after the last one; dropping it makes the
// list's size the number of records, and 0 for an empty file.
QStringList fileLines(const QString &path)
{
    QStringList lines = QString::fromLatin1(readAll(path)).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A field of a line by its 1-based start, as the layouts give them.
QString at(const QString &line, int start, int width)
{
    // Start 12 with width 14 takes columns 12 to 25. On a line that is too short mid() returns
    // less text, so the comparison fails instead of reading past the end.
    return line.mid(start - 1, width);
}

// The services given to the window capture this fixture, so a window must not outlive it; the
// tests hold theirs in a local variable.
class TfrmexportaTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        // Has to run first, because the statements below work through m_modulo and its connection.
        WorkstationTest::SetUp();
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        artifacts = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                    + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                    + QString::fromLatin1(info->name());
        // Clearing the folder before the test keeps a file of an earlier run from passing for a
        // new one. Nothing here removes it afterwards, so the output can be looked at once the
        // test has ended.
        QDir(artifacts).removeRecursively();
        QDir().mkpath(artifacts);
        auto &c = m_modulo->Conexao;
        sql("DELETE FROM C999999");
        sql("INSERT INTO C999999 (CODIGO, NOME, CNPJ) VALUES "
            "('000001', 'LOJA MODELO LTDA', '11.222.333/0001-81')");
        // Both companies have the same CNPJ, so an export can tell them apart by code but not by
        // CNPJ. The code is stored as text and, in COD_EMP, as a number: "000001" gives 1, the
        // form in which the SINTEGRA_REG60 rows name their company.
        for (const char *code : {"000001", "000002"}) {
            Row("C000004")
                .set("CODIGO", code)
                .set("COD_EMP", QString::fromLatin1(code).toInt())
                .set("CAMINHO_BANCO", "")
                .set("FILIAL", QString::fromLatin1(code) == "000001" ? "LOJA MODELO LTDA"
                                                                     : "MATRIZ OUTRA LTDA")
                .set("CNPJ", "11.222.333/0001-81")
                .set("IE", "110042490114")
                .set("CIDADE", "SAO PAULO")
                .set("UF", "SP")
                .set("FAX", "1133334444")
                .set("ENDERECO", "RUA DAS FLORES")
                .set("COMPLEMENTO", "SALA 2")
                .set("BAIRRO", "CENTRO")
                .set("CEP", "01234567")
                .set("RESPONSAVEL", "MARIA")
                .set("TELEFONE", "1112345678")
                .insert(c);
        }
    }

    std::unique_ptr<Tfrmexporta> window()
    {
        Tfrmexporta::Services s;
        // A fixed day keeps the period the window proposes, and with it the golden files, the same
        // on whatever day the tests run.
        s.today = [] { return QDate(2024, 3, 15); };
        s.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
        // Stands in for the preview window: gathers the non-empty texts page by page and adds one
        // list for a report, so reports.size() is the number of previews. The hook runs last,
        // while the export that asked for the preview is still under way.
        s.preview = [this](kd::report::Report &r) {
            QStringList texts;
            for (const auto &page : r.pages()) {
                for (const auto &item : page.items) {
                    if (item.kind == kd::report::PageItem::Text && !item.text().isEmpty())
                        texts << item.text();
                }
            }
            reports << texts;
            if (duringPreview)
                duringPreview();
        };
        auto w = std::make_unique<Tfrmexporta>(*m_modulo, &m_forms, s);
        // Must follow the construction, which fills the box with the default folder under the
        // user's documents.
        w->findChild<QLineEdit *>("ecaminho")->setText(artifacts + "/");
        // Until the window is shown, isVisible() is false for its buttons whatever their own
        // state, and the checks on the hidden Mastermaq button would prove nothing.
        w->show();
        return w;
    }

    // A customer of TIPO 1 with every field the layout reads.
    Row fullCustomer(const char *code, const char *name)
    {
        // The F2 test relies on these forms: the accented street comes out in plain letters, CEP
        // 01234567 as 01234-567, the birth date as 19800421, and the small "f" of SEXO as 0 in
        // column 508. Change a value here and the golden files must change with it.
        return Row("C000007")
            .set("CODIGO", code)
            .set("NOME", name)
            .set("APELIDO", "JOAO")
            .set("CPF", "111.444.777-35")
            .set("TIPO", 1)
            .set("ENDERECO", "RUA DA CONCEIÇÃO")
            .set("COMPLEMENTO", "CASA 2")
            .set("CEP", "01234567")
            .set("BAIRRO", "CENTRO")
            .set("CIDADE", "SAO PAULO")
            .set("UF", "SP")
            .set("NASCIMENTO", "21/04/1980")
            .set("TELEFONE1", "(11) 91234-5678")
            .set("EMAIL", "joao@example.com")
            .set("RG", "12.345.678-9")
            .set("RG_ORGAO", "SSP")
            .set("RG_ESTADO", "SP")
            .set("RG_EMISSAO", QDateTime(QDate(2000, 1, 10), QTime(0, 0)))
            .set("SEXO", "f")
            .set("IBGE", "50308")
            .set("DATA_CADASTRO", QDateTime(QDate(2024, 2, 10), QTime(0, 0)));
    }

    // Returned without being inserted, so the caller chooses the connection. COD_MUNICIPIO_IBGE,
    // 3550308, is what the supplier line carries in its extra field at column 604.
    Row supplier(const char *code)
    {
        return Row("C000009")
            .set("CODIGO", code)
            .set("NOME", "FORNECEDOR LTDA")
            .set("FANTASIA", "FORNECEDOR")
            .set("CNPJ", "11.222.333/0001-81")
            .set("IE", "110.042.490.114")
            .set("TIPO", 2)
            .set("ENDERECO", "AV PAULISTA")
            .set("CEP", "01310-100")
            .set("BAIRRO", "BELA VISTA")
            .set("CIDADE", "SAO PAULO")
            .set("UF", "SP")
            .set("TELEFONE1", "(11) 3333-4444")
            .set("FAX", "(11) 3333-4445")
            .set("EMAIL", "vendas@example.com")
            .set("HOMEPAGE", "www.example.com")
            .set("CONTATO1", "PEDRO")
            .set("IBGE", "50308")
            .set("COD_MUNICIPIO_IBGE", "3550308")
            .set("DATA", QDateTime(QDate(2024, 2, 3), QTime(0, 0)));
    }

    // The caller varies the code, the number and the company; the supplier is fixed at 000001 and
    // has to be inserted separately. The two dates lie a day apart so that an expected value can
    // tell them from each other: the Mastermaq note shows the 6th, not the 5th.
    Row purchase(const char *code, const char *numero, const char *company)
    {
        return Row("C000087")
            .set("CODIGO", code)
            .set("NUMERO", numero)
            .set("CODEMPRESA", company)
            .set("CODFORNECEDOR", "000001")
            .set("MODELO", "01")
            .set("ESPECIE", "NF")
            .set("SERIE", "1")
            .set("CFOP", "1102")
            .set("DATA_EMISSAO", QDateTime(QDate(2024, 2, 5), QTime(0, 0)))
            .set("DATA_LANCAMENTO", QDateTime(QDate(2024, 2, 6), QTime(0, 0)))
            .set("TOTAL_PRODUTOS", 1234.5)
            .set("BASE_ICMS", 1234.5)
            .set("VALOR_ICMS", 148.14)
            .set("TOTAL_NOTA", 1234.5)
            .set("TRANSP_FRETE", "1");
    }

    // Fills the tables behind the five files with records dated in February 2024, the month the
    // window opens on. Purchases and Z reductions also get a row of company 000002, which must
    // stay out of the files of 000001.
    void insertYear()
    {
        auto &c = m_modulo->Conexao;
        fullCustomer("000001", "JOAO DA SILVA").insert(c);
        // The customer with awkward values: a birth date of 30/12/1899, which stands for no date
        // and is written as eight blanks, a CEP without digits, and no address at all. The CPF
        // column holds a CNPJ here.
        Row("C000007")
            .set("CODIGO", "000002")
            .set("NOME", "MERCADO BOM PRECO")
            .set("CPF", "11.222.333/0001-81")
            .set("TIPO", 2)
            .set("RG", "ISENTO")
            .set("NASCIMENTO", "30/12/1899")
            .set("CEP", "sem cep")
            .set("UF", "SP")
            .set("DATA_CADASTRO", QDateTime(QDate(2024, 2, 11), QTime(0, 0)))
            .insert(c);
        supplier("000001").insert(c);
        purchase("0000000001", "12345", "000001").insert(c);
        purchase("0000000002", "777", "000002").insert(c);
        // OPERACAO is filled, which gives 0 in column 569 of the exit line; the test of exits
        // without a date leaves it out and expects 1 there.
        Row("C000061")
            .set("CODIGO", "000010")
            .set("NUMERO", "000010")
            .set("CODFILIAL", "000001")
            .set("CODCLIENTE", "000001")
            .set("SERIE_NF", "1")
            .set("DATA", QDateTime(QDate(2024, 2, 12), QTime(0, 0)))
            .set("DATA_SAIDA", QDateTime(QDate(2024, 2, 12), QTime(0, 0)))
            .set("TOTAL_NOTA", 100.0)
            .set("VALOR_PRODUTOS", 100.0)
            .set("BASE_CALCULO", 100.0)
            .set("VALOR_ICMS", 7.0)
            .set("ALIQUOTA_ICMS", 7.0)
            .set("CFOP", "5102")
            .set("OPERACAO", "V")
            .set("INTEGRACAO", 7)
            .set("SITUACAO_A", "C")
            .set("INDPRES", 1)
            .insert(c);
        // The negative amount is written without its sign, as 00000000050.00 at column 170, and is
        // listed as an inconsistency.
        Row("C000046")
            .set("CODIGO", "000001")
            .set("CODFORNECEDOR", "000001")
            .set("NOTAFISCAL", "12345")
            .set("DOCUMENTO", "12345/1")
            .set("DATA_EMISSAO", QDateTime(QDate(2024, 2, 6), QTime(0, 0)))
            .set("DATA_VENCIMENTO", QDateTime(QDate(2024, 3, 6), QTime(0, 0)))
            .set("VALOR", -50.0)
            .set("VALORPAGO", 0.0)
            .insert(c);
        // Two values test the conversions: the time 18:30 must drop out, leaving 20240207, and the
        // seven digits of 1234567 meet a field of six, which keeps 123456.
        Row("SINTEGRA_REG60")
            .set("ID", 1)
            .set("CODIGO_EMPRESA", 1)
            .set("DATA_EMISSAO", QDateTime(QDate(2024, 2, 7), QTime(18, 30)))
            .set("NRO_SERIE_EQP", "BE0123456789")
            .set("NRO_ORDEM_EQP", 1)
            .set("NRO_CONTADOR_INICIO", 100)
            .set("NRO_CONTADOR_FIM", 150)
            .set("NRO_CONTADOR_Z", 1234567)
            .set("CONTADOR_REINICIO", 2)
            .set("TOTAL_DIA", 980.25)
            .set("ALIQUOTA01", 18.0)
            .set("VALOR_TPARCIAL01", 500.0)
            .set("BASE01", 500.0)
            .insert(c);
        // Same day, other company: the Z file must still hold a single line.
        Row("SINTEGRA_REG60")
            .set("ID", 2)
            .set("CODIGO_EMPRESA", 2)
            .set("DATA_EMISSAO", QDateTime(QDate(2024, 2, 7), QTime(0, 0)))
            .set("NRO_SERIE_EQP", "OUTRA")
            .insert(c);
    }

    // Compares bytes, so line ends and character encoding count as well as the text. The check for
    // a non-empty golden file is needed because readAll() gives empty bytes for a missing file,
    // and two missing files would otherwise count as equal.
    void expectGolden(const QString &file, const QString &golden)
    {
        const QByteArray got = readAll(artifacts + "/" + file);
        const QByteArray want = readAll(QStringLiteral(KARDOMIR_FIXTURES "/accounting/") + golden);
        EXPECT_FALSE(want.isEmpty()) << golden.toStdString();
        EXPECT_EQ(got, want) << file.toStdString();
    }

    // Has no separator at the end; callers add "/" before a file name.
    QString artifacts;
    // One entry for a previewed report, in the order of the runs, holding its texts.
    QList<QStringList> reports;
    // Called inside the preview when set, which lets a test act in the middle of a run.
    std::function<void()> duringPreview;
};

TEST_F(TfrmexportaTest, OpeningShowsThePreviousMonth)
{
    auto w = window();
    // The month before 15 March 2024 is February of a leap year, so the period ends on the 29th.
    EXPECT_EQ(w->findChild<QDateEdit *>("DateEdit1")->date(), QDate(2024, 2, 1));
    EXPECT_EQ(w->findChild<QDateEdit *>("DateEdit2")->date(), QDate(2024, 2, 29));
    EXPECT_EQ(w->findChild<QPushButton *>("btransfere")->text(), "F2 | Transferência de Dados");
    // The code travels as the entry's data, apart from the name the box displays.
    EXPECT_EQ(w->findChild<QComboBox *>("COMBO_EMPRESA")->currentData().toString(), "000001");
}

// The folder's button asks the program's file chooser, starting where the box points, and
// takes the chosen path; a cancelled choice leaves the box as it was.
TEST_F(TfrmexportaTest, TheFolderButtonAsksTheFileChooserAndTakesItsAnswer)
{
    auto w = window();
    auto *caminho = w->findChild<QLineEdit *>("ecaminho");
    auto *button = w->findChild<QPushButton *>("BitBtn3");
    ASSERT_NE(button, nullptr);
    // The answer must be waiting before the click, because the chooser is opened and answered
    // within it.
    m_script.answerText(artifacts + "/escolhido.txt");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].kind, kd::dialogs::DialogCall::Kind::File);
    EXPECT_EQ(m_script.calls()[0].value, artifacts + "/");
    EXPECT_EQ(caminho->text(), artifacts + "/escolhido.txt");
    m_script.reject();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(caminho->text(), artifacts + "/escolhido.txt");
}

TEST_F(TfrmexportaTest, F2WritesTheFiveFilesOfTheChosenCompanyAndReportsOnce)
{
    // Both companies' rows are in the tables before the run, so the line counts below also test
    // the choice of company.
    insertYear();
    auto w = window();
    QTest::keyClick(w.get(), Qt::Key_F2);

    // The golden files cover whole files; the column checks further down say which field is wrong
    // when one of them differs.
    expectGolden("EXP_Terceiros.TXT", "terceiros.txt");
    expectGolden("EXP_NotaEntrada.TXT", "notaentrada.txt");
    expectGolden("EXP_NotaSaida.TXT", "notasaida.txt");
    expectGolden("EXP_Faturas.TXT", "faturas.txt");
    expectGolden("EXP_ReducaoZ.TXT", "reducaoz.txt");

    const QStringList parties = fileLines(artifacts + "/EXP_Terceiros.TXT");
    // Two customers come first, then the supplier. The assertion stops the test here, since the
    // lines below index into the list.
    ASSERT_EQ(parties.size(), 3);
    const QString customer = parties[0];
    EXPECT_EQ(customer.size(), 603);
    EXPECT_EQ(at(customer, 1, 3), "TRC");
    EXPECT_EQ(at(customer, 11, 1), "1");
    EXPECT_EQ(at(customer, 12, 14), "11144477735   ");
    EXPECT_EQ(at(customer, 116, 20), "RUA DA CONCEICAO    "); // plain letters
    EXPECT_EQ(at(customer, 206, 9), "01234-567");
    EXPECT_EQ(at(customer, 277, 8), "19800421");
    // The telephone "(11) 91234-5678" is split over two fields: the area code takes five columns,
    // and the rest, from the space on, is cut at ten characters, so the final 8 is not written.
    EXPECT_EQ(at(customer, 285, 5), "(11) ");
    EXPECT_EQ(at(customer, 290, 10), " 91234-567");
    EXPECT_EQ(at(customer, 500, 8), "20000110");
    EXPECT_EQ(at(customer, 508, 1), "0"); // "f" is not "F"
    EXPECT_EQ(at(customer, 509, 4), "1058");
    EXPECT_EQ(at(customer, 513, 5), "50308");
    // 86 blanks from column 518 fill the line exactly to 603.
    EXPECT_EQ(at(customer, 518, 86), QString(86, ' '));
    const QString company = parties[1];
    EXPECT_EQ(at(company, 277, 8), "        "); // the zero birth date
    EXPECT_EQ(at(company, 425, 20), "ISENTO              ");
    // The 603 columns of a customer plus the ten of the field at 604.
    EXPECT_EQ(parties[2].size(), 613);
    EXPECT_EQ(at(parties[2], 604, 10), "3550308   ");

    const QStringList entries = fileLines(artifacts + "/EXP_NotaEntrada.TXT");
    ASSERT_EQ(entries.size(), 1); // the other company's purchase is not in it
    EXPECT_EQ(entries[0].size(), 1099);
    EXPECT_EQ(at(entries[0], 31, 6), "012345");
    // Amounts are filled with zeros on the left and keep a point and two decimals: 1234.5 in 14
    // columns.
    EXPECT_EQ(at(entries[0], 52, 14), "00000001234.50");
    EXPECT_EQ(at(entries[0], 624, 4), "1102");
    EXPECT_EQ(at(entries[0], 779, 4), "000 ");

    const QStringList exits = fileLines(artifacts + "/EXP_NotaSaida.TXT");
    ASSERT_EQ(exits.size(), 1);
    EXPECT_EQ(exits[0].size(), 1500);
    EXPECT_EQ(at(exits[0], 188, 5), "07.00");
    EXPECT_EQ(at(exits[0], 569, 1), "0");
    EXPECT_EQ(at(exits[0], 734, 4), "5102");
    EXPECT_EQ(at(exits[0], 880, 4), "0007");
    EXPECT_EQ(at(exits[0], 930, 1), "1");

    const QStringList instalments = fileLines(artifacts + "/EXP_Faturas.TXT");
    ASSERT_EQ(instalments.size(), 1);
    EXPECT_EQ(instalments[0].size(), 303);
    EXPECT_EQ(at(instalments[0], 3, 14), "11222333000181");
    EXPECT_EQ(at(instalments[0], 51, 10), "0000012345");
    EXPECT_EQ(at(instalments[0], 100, 14), "00000000000.00");
    EXPECT_EQ(at(instalments[0], 170, 14), "00000000050.00");
    EXPECT_EQ(at(instalments[0], 303, 1), "S");

    const QStringList z = fileLines(artifacts + "/EXP_ReducaoZ.TXT");
    ASSERT_EQ(z.size(), 1);
    EXPECT_EQ(z[0].size(), 7145);
    EXPECT_EQ(at(z[0], 1, 8), "20240207");
    EXPECT_EQ(at(z[0], 10, 3), "001");
    EXPECT_EQ(at(z[0], 119, 6), "123456");
    // The rate 18.0 takes seven columns here, while the exit note's rate of 7.0 has five and reads
    // 07.00.
    EXPECT_EQ(at(z[0], 389, 7), "0018.00");

    // The report, once, holding the rows of every pass.
    ASSERT_EQ(reports.size(), 1);
    QStringList page = reports[0];
    // The issue line changes from run to run, so it is replaced by a fixed text before the
    // comparison. The pattern is applied to one text item at a time, which is why ^ and $ enclose
    // a whole item.
    page.replaceInStrings(QRegularExpression("^Emissão: .*$"), "Emissão: [Date]");
    const QString expected = QString::fromUtf8(
        readAll(QStringLiteral(KARDOMIR_FIXTURES "/accounting/inconsistencias.txt")));
    {
        // Written before the comparison, so that a mismatch leaves the actual text, with its date
        // already replaced, beside the other output.
        QFile copy(artifacts + "/inconsistencias.txt");
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        copy.write((page.join('\n') + '\n').toUtf8());
    }
    EXPECT_EQ(page.join('\n') + '\n', expected);
    // The rows have gone into the report and are cleared after it, so the log is empty although
    // inconsistencies were found.
    EXPECT_TRUE(w->rxlog().isEmpty());
    EXPECT_TRUE(w->findChild<QTextEdit *>("RichEdit1")
                    ->toPlainText()
                    .contains("Exportação Concluída com Sucesso em "));

    // A second run starts with an empty table: the same rows again, not twice as many.
    QTest::keyClick(w.get(), Qt::Key_F2);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1].size(), reports[0].size());
}

// The Mastermaq export stays behind its hidden button: F4 writes nothing. The default folder
// is the user's, not one at the root of the disk.
TEST_F(TfrmexportaTest, TheMastermaqButtonStaysHiddenAndTheDefaultFolderIsTheUsers)
{
    Tfrmexporta::Services s;
    s.today = [] { return QDate(2024, 3, 15); };
    // Built without window(), which would overwrite the default folder. Neither the program folder
    // nor the preview is set, since this window runs no export.
    Tfrmexporta fresh(*m_modulo, &m_forms, s);
    EXPECT_EQ(fresh.findChild<QLineEdit *>("ecaminho")->text(),
              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + "/Lostavin/");

    auto w = window();
    auto *mastermaq = w->findChild<QPushButton *>("btmastermaq");
    ASSERT_NE(mastermaq, nullptr);
    EXPECT_FALSE(mastermaq->isVisible());
    const QString path = artifacts + "/mastermaq.txt";
    // The box names a file because the Mastermaq export writes to the path in the box itself; had
    // F4 started it, the file would be found here.
    w->findChild<QLineEdit *>("ecaminho")->setText(path);
    QTest::keyClick(w.get(), Qt::Key_F4);
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(mastermaq->isVisible());
    // F2 needs a folder again. The last check shows that a completed run does not bring the hidden
    // button out either.
    w->findChild<QLineEdit *>("ecaminho")->setText(artifacts + "/");
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_FALSE(mastermaq->isVisible());
}

// A run that failed keeps its rows (the Part's table is emptied only after a report); the
// next run finds the same records again and lists each once.
TEST_F(TfrmexportaTest, ARunAfterAFailedOneListsEachInconsistencyOnce)
{
    fullCustomer("000001", "JOAO DA SILVA").insert(m_modulo->Conexao);
    auto w = window();
    QTest::keyClick(w.get(), Qt::Key_F2);
    ASSERT_EQ(reports.size(), 1);
    // Counts all texts of the report, headings included, as the measure for a run with nothing
    // left over from an earlier one.
    const qsizetype alone = reports[0].size();

    auto *caminho = w->findChild<QLineEdit *>("ecaminho");
    caminho->setText(artifacts + "/pasta_que_nao_existe/");
    // The failing run opens an error box, so its answer has to be queued before the key is
    // pressed.
    m_script.answer(kd::dialogs::Button::Ok);
    QTest::keyClick(w.get(), Qt::Key_F2);
    EXPECT_EQ(m_script.calls().last().title, "Erro");
    EXPECT_EQ(reports.size(), 1);
    EXPECT_FALSE(w->rxlog().isEmpty());

    caminho->setText(artifacts + "/");
    // The kept rows and the newly found ones describe the same records; had they been added up,
    // this report would be longer than the first.
    QTest::keyClick(w.get(), Qt::Key_F2);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[1].size(), alone);
    EXPECT_TRUE(w->rxlog().isEmpty());
}

TEST_F(TfrmexportaTest, TheCustomerWithFullDataGetsOnlyTheThreeAlwaysMissingFields)
{
    fullCustomer("000001", "JOAO DA SILVA").insert(m_modulo->Conexao);
    auto w = window();
    AccountingExport run(m_modulo->Conexao, "000001", QDate(2024, 2, 1), QDate(2024, 2, 29), {});
    run.participants(artifacts + "/");
    QStringList messages;
    for (const Inconsistency &i : run.rxlog()) {
        messages << i.log;
        EXPECT_EQ(i.tabela, "CLIENTES");
        EXPECT_EQ(i.codigo, "000001");
    }
    // The lists are compared in order, so the messages must also come in the order in which the
    // fields are checked.
    EXPECT_EQ(messages, QStringList({"HOME-PAGE Inválido", "INSC.ESTADUAL Inválido",
                                     "INSC. MUNICIPAL Inválido"}));
}

TEST_F(TfrmexportaTest, AnInstalmentOfMinusFiftyAndALongNoteNumberAreListed)
{
    insertYear();
    // Ten digits do not fit the six columns of the entry note's number: 123456 is written and the
    // number is listed. The instalment's number field is ten wide, so there the same number raises
    // no message and the amount of -50 is what gets listed.
    sql("UPDATE C000087 SET NUMERO = '1234567890' WHERE CODIGO = '0000000001'");
    sql("UPDATE C000046 SET NOTAFISCAL = '1234567890'");
    AccountingExport run(m_modulo->Conexao, "000001", QDate(2024, 2, 1), QDate(2024, 2, 29), {});
    run.entryNotes(artifacts + "/");
    run.instalments(artifacts + "/");
    QStringList messages;
    // Collected before the Z reductions run, because one export object keeps adding to the same
    // log: two rows here, three after the next call.
    for (const Inconsistency &i : run.rxlog())
        messages << i.tabela + ":" + i.codigo + ":" + i.log;
    // Changes the rows of both companies, yet one message is expected, as the other company's row
    // is not exported. The amount is written without its sign, 1.50.
    sql("UPDATE SINTEGRA_REG60 SET DESCONTO = -1.5");
    run.zReductions(artifacts + "/");
    EXPECT_EQ(messages, QStringList({"NOTA DE ENTRADA:123456:NUMERO DA NOTA Inválido",
                                     "FATURAS:123456:VALOR BRUTO DA FATURA Inválido"}));
    ASSERT_EQ(run.rxlog().size(), 3);
    EXPECT_EQ(run.rxlog()[2].tabela, "REDUCAO Z");
    EXPECT_EQ(run.rxlog()[2].log, "VALOR NEGATIVO");
    const QString z = fileLines(artifacts + "/EXP_ReducaoZ.TXT")[0];
    EXPECT_EQ(z.size(), 7145);
    EXPECT_EQ(at(z, 235, 14), "00000000001.50");
    EXPECT_EQ(at(fileLines(artifacts + "/EXP_NotaEntrada.TXT")[0], 31, 6), "123456");
}

TEST_F(TfrmexportaTest, F2PressedDuringARunStartsNoSecondOneAndTheWindowStaysOpen)
{
    // At least one record with inconsistencies is needed: without any there is no report, and the
    // hook below would not be called.
    fullCustomer("000001", "JOAO DA SILVA").insert(m_modulo->Conexao);
    auto w = window();
    // Capturing w by reference works because the hook runs inside the keyClick() below, while w is
    // still alive.
    duringPreview = [&w] {
        EXPECT_TRUE(w->running());
        QTest::keyClick(w.get(), Qt::Key_F2);
        QTest::keyClick(w.get(), Qt::Key_F4);
        QTest::keyClick(w.get(), Qt::Key_Escape);
    };
    QTest::keyClick(w.get(), Qt::Key_F2);
    // A second run started by the inner F2 would have shown a second report.
    EXPECT_EQ(reports.size(), 1);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->running());
    EXPECT_EQ(fileLines(artifacts + "/EXP_Terceiros.TXT").size(), 1);
}

TEST_F(TfrmexportaTest, AnExitWithoutDateIsBlankAndOneWithTheZeroDateIsListed)
{
    fullCustomer("000001", "JOAO DA SILVA").insert(m_modulo->Conexao);
    // One exit has no departure date and the other has 30/12/1899, the zero of the date type. Both
    // leave columns 20 to 25 blank, but just the second is logged.
    const struct
    {
        const char *numero;
        QVariant saida;
    } invoices[] = {{"000001", QVariant()},
                    {"000002", QDateTime(QDate(1899, 12, 30), QTime(0, 0))}};
    for (const auto &i : invoices) {
        Row r("C000061");
        r.set("CODIGO", i.numero)
            .set("NUMERO", i.numero)
            .set("CODFILIAL", "000001")
            .set("CODCLIENTE", "000001")
            .set("INDPRES", 1)
            .set("DATA", QDateTime(QDate(2024, 2, 12), QTime(0, 0)));
        // Leaves the column out of the insert when there is no value, so the exit has no date at
        // all and not a converted one.
        if (!i.saida.isNull())
            r.set("DATA_SAIDA", i.saida);
        r.insert(m_modulo->Conexao);
    }
    AccountingExport run(m_modulo->Conexao, "000001", QDate(2024, 2, 1), QDate(2024, 2, 29), {});
    run.exitNotes(artifacts + "/");
    const QStringList lines = fileLines(artifacts + "/EXP_NotaSaida.TXT");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(at(lines[0], 20, 6), "      ");
    EXPECT_EQ(at(lines[1], 20, 6), "      ");
    EXPECT_EQ(at(lines[0], 569, 1), "1"); // no OPERACAO
    ASSERT_EQ(run.rxlog().size(), 1);
    EXPECT_EQ(run.rxlog()[0].codigo, "000002");
    EXPECT_EQ(run.rxlog()[0].log, "DATA DE SAIDA Inválida");
    // The log names the party as code and name, which is why the customer is inserted first.
    EXPECT_EQ(run.rxlog()[0].nome, "000001-JOAO DA SILVA");
}

TEST_F(TfrmexportaTest, AnEmptyPeriodWritesFiveEmptyFilesAndNoReport)
{
    auto w = window();
    w->findChild<QPushButton *>("btransfere")->click();
    for (const QString &f : kProsoftFiles) {
        SCOPED_TRACE(f.toStdString());
        // Tested apart from the content, since readAll() would return empty bytes for a missing
        // file too.
        ASSERT_TRUE(QFile::exists(artifacts + "/" + f));
        EXPECT_TRUE(readAll(artifacts + "/" + f).isEmpty());
    }
    EXPECT_TRUE(reports.isEmpty());
    EXPECT_TRUE(w->findChild<QTextEdit *>("RichEdit1")
                    ->toPlainText()
                    .contains("Exportação Concluída com Sucesso em "));
}

TEST_F(TfrmexportaTest, AFolderWithoutSeparatorIsWrittenIntoAndAUserFileInTheBoxSurvives)
{
    // The folder is made beforehand: as the test of the failed run shows, an export into a folder
    // that does not exist ends in an error.
    QDir(artifacts).mkpath("saida");
    auto w = window();
    w->findChild<QLineEdit *>("ecaminho")->setText(artifacts + "/saida");
    w->btransfereClick();
    for (const QString &f : kProsoftFiles)
        EXPECT_TRUE(QFile::exists(artifacts + "/saida/" + f)) << f.toStdString();
    // The name that would result from joining box and file name without a separator.
    EXPECT_FALSE(QFile::exists(artifacts + "/saidaEXP_Terceiros.TXT"));

    QFile mine(artifacts + "/saida/meu_arquivo.txt");
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("guardado\r\n");
    // Closing writes the buffered bytes out, so the file has its full content before the run
    // starts.
    mine.close();
    // A box naming a file: the run names no folder, says so, and the file stays as it was.
    m_script.answer(kd::dialogs::Button::Ok);
    w->findChild<QLineEdit *>("ecaminho")->setText(artifacts + "/saida/meu_arquivo.txt");
    w->btransfereClick();
    EXPECT_EQ(readAll(artifacts + "/saida/meu_arquivo.txt"), "guardado\r\n");
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].title, "Erro");
}

TEST_F(TfrmexportaTest, MastermaqWritesOneSetForTheChosenCompanyAfterItsEntryFill)
{
    insertYear();
    // The item of purchase 0000000001, tied to it by CODNOTA; its amounts equal those of the note.
    Row("C000088")
        .set("CODIGO", "0000001001")
        .set("CODNOTA", "0000000001")
        .set("ITEM", "001")
        .set("CODPRODUTO", "000001")
        .set("PRODUTO", "PRODUTO")
        .set("QTDE", 1.0)
        .set("SUBTOTAL", 1234.5)
        .set("TOTAL", 1234.5)
        .set("DESCONTO", 0.0)
        .set("CFOP", "1102")
        .set("CST", "000")
        .set("ICMS_ALIQUOTA", 12.0)
        .set("ICMS_BASE", 1234.5)
        .set("ICMS_VALOR", 148.14)
        .insert(m_modulo->Conexao);
    kd::testing::product("000001", "PRODUTO").insert(m_modulo->Conexao);
    Row("C000082")
        .set("CODIGO", "000001")
        .set("MODELO", "NOTA FISCAL")
        .set("SIGLA", "NF")
        .set("SINTEGRA", "01")
        .insert(m_modulo->Conexao);
    // The direct export at the end passes the same "007", since it works on the entries this
    // window's runs have filled in.
    m_modulo->numero_terminal = "007";
    auto w = window();
    const QString path = artifacts + "/mastermaq.txt";
    w->findChild<QLineEdit *>("ecaminho")->setText(path);
    w->btmastermaqClick();
    // Kept to compare with the second pass: entries added to those of the first would make the
    // file longer.
    const QByteArray first = readAll(path);
    w->btmastermaqClick();
    EXPECT_EQ(readAll(path), first); // two passes leave one set
    expectGolden("mastermaq.txt", "mastermaq.txt");

    const QStringList lines = fileLines(path);
    ASSERT_EQ(lines.size(), 5); // company, supplier, two customers, one note
    EXPECT_EQ(lines[0].size(), 283);
    EXPECT_EQ(at(lines[0], 111, 16), "2024020120240229");
    EXPECT_EQ(lines[1].size(), 267);
    EXPECT_EQ(at(lines[1], 101, 10), "(11) 3333-");       // the fax as stored, its first ten
    // The order is that of text, not of numbers: "11.222..." comes before "111.444..." because a
    // point sorts before the digit 1.
    EXPECT_EQ(at(lines[2], 29, 17), "MERCADO BOM PRECO"); // by CPF as stored: "11.2" first
    EXPECT_EQ(lines[2].size(), 239);
    EXPECT_EQ(lines[3].size(), 239);
    const QString note = lines[4];
    EXPECT_EQ(note.size(), 810);
    EXPECT_EQ(at(note, 5, 14), "11222333000181");
    // Two date fields of eight columns side by side, each with 06/02/2024 cut to 06/02/20.
    EXPECT_EQ(at(note, 19, 16), "06/02/2006/02/20"); // the first eight of dd/mm/yyyy
    EXPECT_EQ(at(note, 35, 6), "12345 ");
    // Here amounts are whole cents without a point: 1234.5 becomes 123450, filled with zeros to 13
    // digits.
    EXPECT_EQ(at(note, 55, 13), "0000000123450");
    EXPECT_EQ(at(note, 529, 14), "110042490114  ");
    EXPECT_EQ(at(note, 698, 4), "1102");
    EXPECT_EQ(at(note, 712, 3), "135");
    EXPECT_EQ(at(note, 749, 1), "N");

    // A negative amount keeps the line's width and is told in red.
    sql("UPDATE SINTEGRA_ENTRADA SET VALOR_MERCADORIAS = -5");
    kd::exchange::accounting::MastermaqExport::Services s;
    QStringList logged;
    // Keeps the message and drops the colour, so the check below covers the wording alone.
    s.log = [&](const QString &t, const QColor &) { logged << t; };
    auto company = kd::fiscalfiles::sintegra::SintegraCompany::read(m_modulo->Conexao, "000001");
    MastermaqExport(m_modulo->Conexao, company, QDate(2024, 2, 1), QDate(2024, 2, 29), "007", s)
        .write(artifacts + "/negativo.txt");
    const QStringList negative = fileLines(artifacts + "/negativo.txt");
    ASSERT_EQ(negative.size(), 5);
    EXPECT_EQ(negative[4].size(), 810);
    // The sign is dropped and 5 becomes 500 cents, so the field keeps its 13 digits and the line
    // its 810 columns.
    EXPECT_EQ(at(negative[4], 55, 13), "0000000000500");
    EXPECT_TRUE(logged.last().contains("VALOR_MERCADORIAS NEGATIVO"));
}

} // namespace
