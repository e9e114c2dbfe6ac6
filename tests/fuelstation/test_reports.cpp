// The station's lists, the closings of a period and the fuelling statement, against their
// page texts in tests/fixtures/fuelstation (see support/golden.h).
#include "fuelfixture.h"

#include "fuelstation/tfrm_rel_posto.h"
#include "fuelstation/tfrmextratoabastecimento.h"
#include "platform/db/dataset.h"
#include "platform/report/report.h"
#include "support/golden.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <algorithm>
#include <map>

namespace {

using kd::dialogs::Button;
using kd::fuelstation::Tfrm_rel_posto;
using kd::fuelstation::Tfrmextratoabastecimento;
using kd::testing::WindowDriver;

// The texts of the pages, line by line as they stand on the paper: the items of one height
// joined left to right by " | ". The day of issue reads "<hoje>".
QString pageText(const kd::report::Report &report)
{
    QString out;
    for (const kd::report::PreparedPage &page : report.pages()) {
        out += QStringLiteral("=== página %1 ===\n").arg(page.number);
        // The key is the item's height in tenths, rounded: tops of 12.31 and 12.34 both give 123
        // and share a line, while 12.36 gives 124 and starts another. The map keeps the lines in
        // order from the top of the page down.
        std::map<long, std::vector<std::pair<double, QString>>> rows;
        for (const kd::report::PageItem &item : page.items) {
            // Items that are not text, and empty texts, leave no trace, so the golden files do not
            // check them.
            if (item.kind == kd::report::PageItem::Text && !item.text().isEmpty())
                rows[std::lround(item.rect.top() * 10)].push_back({item.rect.left(), item.text()});
        }
        for (auto &[top, items] : rows) {
            // The pairs sort by left edge and then by text, so two items at the same position
            // still come out in a fixed order.
            std::sort(items.begin(), items.end());
            QStringList texts;
            for (const auto &item : items)
                texts << item.second;
            out += texts.join(QStringLiteral(" | ")) + QLatin1Char('\n');
        }
    }
    // Replaces today's date wherever it stands, or the golden files would fail on the next day.
    // The dates of the test data lie in 2024 and are left as they are.
    return out.replace(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")),
                       QStringLiteral("<hoje>"));
}

// Works only while a test is running, since it asks GoogleTest for the current one. The folder is
// named after suite and test, such as "ReportsTest.StatementPrintsTheTypedTextsAsTheyStand", so
// tests do not overwrite each other's files.
QString artifactFolder()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                           + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                           + QString::fromLatin1(info->name());
    QDir().mkpath(folder);
    return folder;
}

// The page text equals the golden file; a copy of it stays among the artifacts.
void expectGolden(const QString &text, const QString &name)
{
    // The comparison returns an empty text on a match. Checking it against "" puts the description
    // of a difference straight into the failure message.
    EXPECT_EQ(
        kd::testing::compareWithGolden(QStringLiteral(KARDOMIR_FIXTURES "/fuelstation/") + name,
                                       text.toUtf8(), artifactFolder())
            .toStdString(),
        "")
        << name.toStdString();
}

// Puts a small station into both databases and replaces the preview by a callback, so a printed
// report ends up as text in a list instead of on the screen.
class ReportsTest : public kd::testing::FuelStationTest
{
protected:
    void SetUp() override
    {
        FuelStationTest::SetUp();
        // A skip or a fatal failure in the base class returns only from its own SetUp(), so it has
        // to be checked here before the databases are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        sql(QStringLiteral("update c999999 set nome = 'AUTO POSTO ESTRELA LTDA'"));
        const char *rows[] = {
            "insert into p000001 (codigo, ref, combustivel, capacidade, situacao, observacoes) "
            "values (1, '1', 'GASOLINA COMUM', '15000', 'ATIVO', 'subterrâneo')",
            "insert into p000001 (codigo, ref, combustivel, capacidade, situacao) values (2, '2', "
            "'DIESEL S10', '10000', 'INATIVO')",
            "insert into p000002 (codigo, numero, fabricante, num_serie, modelo, tipo, situacao) "
            "values (1, '1', 'WAYNE', 'W-123', 'HELIX 6000', 'DIGITAL', 'ATIVO')",
            "insert into p000003 (codigo, num_bico, descricao, id_ref, hexa, situacao, bomba, "
            "tanque) values (1, '1', 'GASOLINA COMUM', 'R1', '01', 'ATIVO', 'Bomba 1', '1')",
            "insert into p000003 (codigo, num_bico, descricao, id_ref, hexa, situacao, bomba, "
            "tanque) values (2, '2', 'DIESEL S10', 'R2', '02', 'ATIVO', 'Bomba 1', '2')",
        };
        for (const char *row : rows)
            sql(QString::fromUtf8(row));
        // Two closings fall on 5 March, and one of ANA's lies on the day before and one on the day
        // after, so a period that reached too far on either side would bring in her name. The
        // counters are texts, one with a decimal comma ('1734,5'), while litres and reais are
        // numbers.
        peerSql(QStringLiteral(
            "insert into encerrantes (Data, Hora, Bico, Hexa, enc_inicial, enc_final, Litros, "
            "Reais, Operador) values "
            "('2024-03-04', '22:00:00', 1, '01', '900', '1000', 100, 559, 'ANA'), "
            "('2024-03-05', '14:00:00', 1, '01', '1000', '1045', 45, 251.55, 'JOAO'), "
            "('2024-03-05', '14:00:00', 2, '02', '500', '1734,5', 1234.5, 7654.32, 'JOAO'), "
            "('2024-03-06', '06:00:00', 1, '01', '1045', '1100', 55, 307.45, 'ANA')"));
    }

    std::unique_ptr<Tfrm_rel_posto> openReports()
    {
        Tfrm_rel_posto::Services s;
        s.programFolder = QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/");
        // The callback writes into the fixture, so the window must be gone before the fixture is.
        // The tests hold it in a local variable, which sees to that.
        s.preview = [this](kd::report::Report &r) { shown << pageText(r); };
        return std::make_unique<Tfrm_rel_posto>(*m_modulo, s);
    }

    QStringList shown;
};

TEST_F(ReportsTest, ListsAndTheClosingsOfOneDayMatchTheirPages)
{
    auto w = openReports();
    WindowDriver d(*w);
    auto *kind = d.child<QComboBox>(QStringLiteral("cb_rel"));
    auto *period = d.child<QWidget>(QStringLiteral("grp1"));
    // First and last day are the same, so the closings of 5 March appear only if both ends of the
    // period are included.
    d.child<QDateEdit>(QStringLiteral("dt_inicial"))->setDate(QDate(2024, 3, 5));
    d.child<QDateEdit>(QStringLiteral("dt_final"))->setDate(QDate(2024, 3, 5));
    // The position in this array is the index of the report in the box, so the two orders must
    // stay the same.
    const char *goldens[] = {"tanques.txt", "bombas.txt", "bicos.txt", "fechamentos.txt"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(goldens[i]);
        kind->setCurrentIndex(i);
        // Only the closings, the last of the four, depend on a period.
        EXPECT_EQ(period->isEnabled(), i == 3);
        // Cleared for each report, so that exactly one preview is counted per click. After the
        // loop the list still holds the closings, which the check below reads.
        shown.clear();
        ASSERT_TRUE(w->btn_ImprimirClick(false));
        ASSERT_EQ(shown.size(), 1);
        expectGolden(shown[0], QString::fromLatin1(goldens[i]));
    }
    EXPECT_TRUE(shown[0].contains(QStringLiteral("PERÍODO: 05/03/2024 a 05/03/2024")));

    // The spreadsheet is the report engine's own export of the same pages.
    const QString target = artifactFolder() + QStringLiteral("/fechamentos.xlsx");
    // A workbook left by an earlier run would otherwise pass the checks even if the export wrote
    // nothing.
    QFile::remove(target);
    // The export asks for a file name, and this is the answer it gets.
    m_script.answerText(target);
    ASSERT_TRUE(w->btn_ImprimirClick(true));
    const QString content = kd::testing::readWorkbook(target);
    EXPECT_TRUE(content.contains(QStringLiteral("Relatório de Fechamentos")));
    EXPECT_TRUE(content.contains(QStringLiteral("JOAO")));
    EXPECT_FALSE(content.contains(QStringLiteral("ANA")));
    // The counters, the litres and the time are a spreadsheet's numbers and time, not texts.
    QString second;
    // Picks the line whose column C holds the number 2, the closing of nozzle 2.
    for (const QString &row : content.split(QLatin1Char('\n')))
        if (row.contains(QStringLiteral("C=N:2.0")))
            second = row;
    ASSERT_FALSE(second.isEmpty()) << content.toStdString();
    const struct
    {
        const char *column;
        // The final counter was stored as the text '1734,5' and must arrive as the number 1734.5.
        // The figures agree with one another: 1734.5 less 500 is the 1234.5 litres in column F.
        double value;
    } numbers[] = {{"D", 500}, {"E", 1734.5}, {"F", 1234.5}, {"G", 7654.32}};
    for (const auto &n : numbers) {
        SCOPED_TRACE(n.column);
        const auto got = kd::testing::workbookNumber(second, QString::fromLatin1(n.column));
        ASSERT_TRUE(got.has_value()) << second.toStdString();
        EXPECT_DOUBLE_EQ(*got, n.value);
    }
    EXPECT_TRUE(second.contains(QStringLiteral("B=D:14:00:00"))) << second.toStdString();
}

TEST_F(ReportsTest, StatementPrintsTheTypedTextsAsTheyStand)
{
    sql(QStringLiteral("insert into c000054 (codigo, nome, placa, ano) values ('000001', "
                       "'MERCEDES 1113', 'ABC1D23', '1985')"));
    sql(QStringLiteral("insert into c000054 (codigo, nome, placa, ano) values ('000002', "
                       "'FORD CARGO', 'XYZ9K87', '2010')"));
    // The branch the workstation works for, as the main window's status bar names it.
    sql(QStringLiteral("insert into c000004 (codigo, cod_emp, caminho_banco, filial) values "
                       "('000001', 1, 'BASE.fdb', 'POSTO "
                       "ESTRELA - MATRIZ')"));
    // The query is opened again because the branch row was inserted after the fixture had set up
    // the module; first() then puts it on that row.
    m_modulo->qrFilial->close();
    m_modulo->qrFilial->open();
    m_modulo->qrFilial->first();
    Tfrmextratoabastecimento::Services s;
    // A fixed clock keeps the issue time in the golden file stable, and pageText() does not
    // replace this date because it is not today's.
    s.now = [] { return QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)); };
    QStringList statements;
    s.preview = [&statements](kd::report::Report &r) {
        // value(0) yields an empty page when the report has none, so the size check fails instead
        // of reading past the end.
        EXPECT_EQ(r.pages().value(0).size, QSizeF(85, 210));
        statements << pageText(r);
    };
    Tfrmextratoabastecimento w(*m_modulo, s);
    w.FormShow();
    WindowDriver d(w);
    auto *cars = d.child<QComboBox>(QStringLiteral("ComboBox1"));
    // The second car inserted comes first, so the list is ordered by name and not by code.
    EXPECT_EQ(cars->itemText(0), QStringLiteral("FORD CARGO"));
    cars->setCurrentIndex(cars->findText(QStringLiteral("MERCEDES 1113")));
    // Choosing the car fills in its plate, which the test therefore does not type.
    EXPECT_EQ(d.child<QLineEdit>(QStringLiteral("Edit5"))->text(), QStringLiteral("ABC1D23"));
    // Quotes, brackets and a line break are what a report engine might read as part of an
    // expression, so they must reach the paper unchanged.
    d.child<QPlainTextEdit>(QStringLiteral("Memo1"))
        ->setPlainText(QStringLiteral("Água \"potável\" - [lote 7]\nSegunda linha 'ok'"));
    d.type(QStringLiteral("Edit2"), QStringLiteral("123.456/0001"));
    d.type(QStringLiteral("Edit6"), QStringLiteral("8000"));
    d.type(QStringLiteral("Edit7"), QStringLiteral("1133334444"));
    d.child<QPlainTextEdit>(QStringLiteral("Memo2"))
        ->setPlainText(QStringLiteral("Rua das Flores, 10\nBairro Centro"));
    d.child<QPlainTextEdit>(QStringLiteral("Memo4"))->setPlainText(QStringLiteral("Poço 3"));
    ASSERT_TRUE(w.bimprimirClick());
    ASSERT_EQ(statements.size(), 1);
    expectGolden(statements[0], QStringLiteral("extrato.txt"));
}

TEST_F(ReportsTest, RegistrationTypedAndLeftComesBackWhenReopened)
{
    {
        Tfrmextratoabastecimento w(*m_modulo, {});
        w.show();
        auto *insc = WindowDriver(w).child<QLineEdit>(QStringLiteral("Edit2"));
        EXPECT_TRUE(insc->text().isEmpty());
        // The field gets the focus before its text is set, as when a clerk enters it, and
        // Edit2Exit() then plays the part of leaving it.
        insc->setFocus();
        QApplication::processEvents();
        insc->setText(QStringLiteral("987.654.321"));
        w.Edit2Exit();
    }
    // The first window was destroyed at the end of the block, so the number can come back only
    // from something stored outside it.
    Tfrmextratoabastecimento again(*m_modulo, {});
    again.FormShow();
    EXPECT_EQ(WindowDriver(again).child<QLineEdit>(QStringLiteral("Edit2"))->text(),
              QStringLiteral("987.654.321"));
    // Nothing of it in the program folder.
    EXPECT_FALSE(QFile::exists(m_folder.path() + QStringLiteral("/tmpEAInsc.txt")));
}

} // namespace
