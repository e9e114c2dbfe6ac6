// The periodic-services and service-order reports: the statements the choices build, the rows
// they select, and the previews as PDF.
#include "serviceorders/reports/osreportquery.h"
#include "serviceorders/reports/tfrmlista_os.h"
#include "serviceorders/reports/tfrmlista_servicos_periodicos.h"

#include "platform/db/dataset.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "platform/report/reporttemplate.h"
#include "registers/test_lista_fixture.h"
#include "support/rows.h"
#include "support/workstation.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QProcess>
#include <QSqlQuery>

using kd::serviceorders::openOsReport;
using kd::serviceorders::OsReportFilters;
using kd::serviceorders::OsReportKind;
using kd::serviceorders::osReportQuery;
using kd::serviceorders::Tfrmlista_os;
using kd::serviceorders::Tfrmlista_servicos_periodicos;
using kd::testing::Row;

namespace {

// Runs pdftotext and returns what it prints; the "-" sends the text to standard output, and
// -layout keeps words that share a line on the page on one line of text. The call blocks for up to
// 60 seconds. If the tool cannot be started the result is an empty string, so a missing tool shows
// up as a failed text check.
QString reportPdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives a path in a folder that belongs to one test and is emptied on each call, so a PDF left by
// an earlier run can never satisfy a check. Because the whole folder goes, two calls with the same
// test name would lose the first PDF; a test that writes several needs a different name for each.
QString artifactPdf(const QString &test, const QString &name)
{
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/") + test;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

// Collects one field from every row, in row order, so a comparison checks the sorting as well as
// the selection. Values are trimmed, which keeps padding blanks out of the comparison, and a null
// reads as an empty string.
QStringList column(kd::db::Dataset &ds, const char *name)
{
    QStringList out;
    for (int r = 0; r < ds.recordCount(); ++r)
        out << ds.rowValue(r, ds.fieldIndex(QString::fromLatin1(name))).toString().trimmed();
    return out;
}

// Needs no database: osReportQuery only builds text, values and header lines from the filters.
// Each case changes one choice, or two that share a header line, on top of the dates, so whatever
// differs from the bare query comes from that choice.
TEST(OsReportQuery, EachChoiceGivesItsFragmentValueAndHeaderLine)
{
    const kd::db::Dialect firebird(kd::db::Dialect::Engine::Firebird);
    const QDate a(2026, 3, 1);
    const QDate b(2026, 3, 31);
    struct Case
    {
        const char *what;
        OsReportKind kind;
        // Applied to filters that hold nothing but the two dates.
        std::function<void(OsReportFilters &)> choose;
        // Looked for as a piece of the statement, blanks and qualifier included: " and codcliente"
        // would not be found in " and os.codcliente".
        QString fragment;
        QVariantMap values; // besides the dates
        int line;
        QString text;
    } cases[] = {
        {"customer",
         OsReportKind::Sintetica,
         [](OsReportFilters &f) { f.cliente = QStringLiteral("000007 JOSE"); },
         QStringLiteral(" and codcliente = :cliente"),
         {{QStringLiteral("cliente"), QStringLiteral("000007")}},
         3,
         QStringLiteral("CLIENTE: 000007 JOSE")},
        {"diagnosis technician",
         OsReportKind::PorTecnico,
         [](OsReportFilters &f) { f.tecnico = QStringLiteral("000001 ANA"); },
         QStringLiteral(" and DETECTADO_CODTECNICO = :tecnico"),
         {{QStringLiteral("tecnico"), QStringLiteral("000001")}},
         4,
         QStringLiteral("TÉCNICO: 000001 ANA")},
        {"service technician",
         OsReportKind::ServicosPorTecnico,
         [](OsReportFilters &f) { f.tecnico = QStringLiteral("000001 ANA"); },
         QStringLiteral(" and tec.codigo = :tecnico"),
         {{QStringLiteral("tecnico"), QStringLiteral("000001")}},
         4,
         QStringLiteral("TÉCNICO: 000001 ANA")},
        {"vehicle and type",
         OsReportKind::Sintetica,
         [](OsReportFilters &f) {
             f.veiculo = QStringLiteral("000003 GOL");
             // The flag, not the text, decides whether there is a type filter: the next case
             // leaves the text empty and still gets the pattern %%, which matches every type that
             // is not null.
             f.todosTipos = false;
             // The text is wrapped in % signs before it is bound, INTERNA becoming %INTERNA%.
             // Firebird gives a bare parameter the length of the column it is compared with, so a
             // longer pattern could overflow it; the cast to 120 characters makes the room.
             f.tipo = QStringLiteral("INTERNA");
         },
         QStringLiteral(" and codveiculo = :veiculo and tipo like cast(:tipo as varchar(120))"),
         {{QStringLiteral("veiculo"), QStringLiteral("000003")},
          {QStringLiteral("tipo"), QStringLiteral("%INTERNA%")}},
         5,
         QStringLiteral("VEÍCULO 000003 GOL   TIPO: INTERNA")},
        {"empty type",
         OsReportKind::Sintetica,
         [](OsReportFilters &f) { f.todosTipos = false; },
         QStringLiteral(" and tipo like cast(:tipo as varchar(120))"),
         {{QStringLiteral("tipo"), QStringLiteral("%%")}},
         5,
         QStringLiteral("TIPO: ")},
        {"kind of call (services)",
         OsReportKind::ServicosPorTecnico,
         [](OsReportFilters &f) { f.atendimento = QStringLiteral("GARANTIA"); },
         QStringLiteral(" and os.atendimento like cast(:atendimento as varchar(120))"),
         {{QStringLiteral("atendimento"), QStringLiteral("%GARANTIA%")}},
         5,
         QStringLiteral("Atendimento: GARANTIA")},
        {"open",
         OsReportKind::Sintetica,
         [](OsReportFilters &f) {
             // An open state is matched by a pattern made from its text: %ABERTA% also takes
             // states that go on after the word, such as "ABERTA - Executando Serviços".
             f.situacao = 1;
             f.situacaoText = QStringLiteral("ABERTA");
         },
         QStringLiteral(" and situacao like cast(:situacao as varchar(120))"),
         {{QStringLiteral("situacao"), QStringLiteral("%ABERTA%")}},
         6,
         QStringLiteral("SITUAÇÃO: ABERTA")},
        {"closed at zero",
         OsReportKind::Sintetica,
         [](OsReportFilters &f) {
             // Choices 5 and 6 do not bind their text. The state is compared with plain FECHADA,
             // the part after the dash becomes a condition on TOTAL, and the full text is left for
             // the header line.
             f.situacao = 5;
             f.situacaoText = QStringLiteral("FECHADA - ZERADAS");
         },
         QStringLiteral(" and situacao = :situacao and TOTAL = 0"),
         {{QStringLiteral("situacao"), QStringLiteral("FECHADA")}},
         6,
         QStringLiteral("SITUAÇÃO: FECHADA - ZERADAS")},
        {"closed with value (services)",
         OsReportKind::ServicosPorTecnico,
         [](OsReportFilters &f) {
             // The same kind of choice in the services report needs os. before both columns, since
             // the state and the total belong to the order and not to the service row.
             f.situacao = 6;
             f.situacaoText = QStringLiteral("FECHADA - COM VALOR");
         },
         QStringLiteral(" and os.situacao = :situacao and os.TOTAL <> 0"),
         {{QStringLiteral("situacao"), QStringLiteral("FECHADA")}},
         6,
         QStringLiteral("SITUAÇÃO: FECHADA - COM VALOR")},
        {"sector",
         OsReportKind::Sintetica,
         [](OsReportFilters &f) { f.setor = QStringLiteral("000002 OFICINA"); },
         QStringLiteral(" and codsetor = :setor"),
         {{QStringLiteral("setor"), QStringLiteral("000002")}},
         7,
         QStringLiteral("SETOR: 000002 OFICINA")},
        {"closing date",
         OsReportKind::Sintetica,
         [](OsReportFilters &f) { f.fechamento = true; },
         QStringLiteral(" conclusao_data >= :datai and conclusao_data <= :dataf "),
         {},
         2,
         QStringLiteral("PERÍODO DE FECHAMENTO: 01/03/2026 A 31/03/2026")},
    };
    // SCOPED_TRACE puts the case's name into any failure below, as all the cases run through the
    // same lines.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OsReportFilters f;
        f.inicio = a;
        f.fim = b;
        c.choose(f);
        const auto q = osReportQuery(firebird, c.kind, f);
        EXPECT_TRUE(q.sql.contains(c.fragment)) << q.sql.toStdString();
        QVariantMap values = c.values;
        // The period runs from the first moment of 1 March to the last of 31 March. With a bare
        // date as the upper end, an order closed in the afternoon of the last day would fall
        // outside.
        values.insert(QStringLiteral("datai"), a.startOfDay());
        values.insert(QStringLiteral("dataf"), b.endOfDay());
        // The whole map is compared, so a value bound for a choice nobody made fails just as a
        // missing one does.
        EXPECT_EQ(q.values, values);
        EXPECT_EQ(q.lines.value(c.line), c.text);
        // Nothing typed reaches the statement's text.
        EXPECT_FALSE(q.sql.contains(QLatin1Char('\'')));
    }
    OsReportFilters none;
    none.inicio = a;
    none.fim = b;
    const auto services = osReportQuery(firebird, OsReportKind::ServicosPorTecnico, none);
    EXPECT_EQ(services.lines.value(2), QStringLiteral("PERÍODO: 01/03/2026 A 31/03/2026"));
    // The technician has to lead the sorting, so that the orders of one technician follow each
    // other; date and code then settle the order within the group.
    EXPECT_TRUE(osReportQuery(firebird, OsReportKind::PorTecnico, none)
                    .sql.endsWith(QStringLiteral(" order by DETECTADO_CODTECNICO, data, codigo")));
    // MariaDB compares a pattern of any width as it is bound.
    OsReportFilters tipo = none;
    tipo.todosTipos = false;
    tipo.tipo = QStringLiteral("INTERNA");
    EXPECT_TRUE(osReportQuery(kd::db::Dialect(kd::db::Dialect::Engine::MariaDb),
                              OsReportKind::Sintetica, tipo)
                    .sql.contains(QStringLiteral(" and tipo like :tipo")));
}

// Gives the tests the registers that orders, services and periodic services point to: customer
// 000007, technicians 000001 and 000002 and service 000100. The helpers below write those codes as
// fixed values, so changing one here means changing it there. No order, service or periodic row is
// made at this level.
class ReportsTest : public kd::testing::WorkstationTest
{
protected:
    void SetUp() override
    {
        WorkstationTest::SetUp();
        // Dereferences a pointer held by the base class, so the base set-up has to run first.
        m_reports = std::make_unique<kd::testing::TestReportServices>(*m_userLog);
        kd::db::Connection &c = m_modulo->Conexao;
        // Works whether or not a row 000099 is already there. Its date, 10 March 2026, is also the
        // one the order list is expected to open with in OsListTest.
        sql(QStringLiteral("update or insert into c000045 (CODIGO, DESCRICAO, DATA, SITUACAO) "
                           "values ('000099', 'CAIXA GERAL', ?, 1) matching (CODIGO)"),
            {QDate(2026, 3, 10).startOfDay()});
        for (const auto &[code, name] :
             {std::pair{"000001", "ANA TECNICA"}, std::pair{"000002", "BRUNO TECNICO"}})
            Row(QStringLiteral("c000008"))
                .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
                .set(QStringLiteral("NOME"), QString::fromLatin1(name))
                .insert(c);
        Row(QStringLiteral("c000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000007"))
            .set(QStringLiteral("NOME"), QStringLiteral("JOSE CLIENTE"))
            .insert(c);
        Row(QStringLiteral("c000011"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000100"))
            .set(QStringLiteral("SERVICO"), QStringLiteral("REVISAO GERAL"))
            .set(QStringLiteral("VALOR"), 100.0)
            .insert(c);
    }

    // Writes one order for customer 000007, always INTERNA and AVULSO, so that tests can tell
    // orders apart by state, total, closing date and technician. An open order passes {} for
    // closed, which gives a null closing date. The technician is the one who diagnosed, which the
    // order reports filter and group by. No sector is set; tests that need one add it afterwards.
    void order(const char *code, const QString &situacao, double total, const QDate &date,
               const QVariant &closed, const char *tecnico)
    {
        Row(QStringLiteral("c000051"))
            .set(QStringLiteral("CODIGO"), QString::fromLatin1(code))
            .set(QStringLiteral("DATA"), date.startOfDay())
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
            .set(QStringLiteral("TIPO"), QStringLiteral("INTERNA"))
            .set(QStringLiteral("ATENDIMENTO"), QStringLiteral("AVULSO"))
            .set(QStringLiteral("SITUACAO"), situacao)
            .set(QStringLiteral("TOTAL"), total)
            .set(QStringLiteral("CONCLUSAO_DATA"), closed)
            .set(QStringLiteral("DETECTADO_CODTECNICO"), QString::fromLatin1(tecnico))
            .insert(m_modulo->Conexao);
    }

    // Writes one service done within order os. It carries its own technician, who may differ from
    // the one who diagnosed the order, and the services report goes by this one.
    void service(const char *os, const char *tecnico, double valor, const QDate &date)
    {
        Row(QStringLiteral("c000053"))
            .set(QStringLiteral("CODSERVICO"), QStringLiteral("000100"))
            .set(QStringLiteral("CODTECNICO"), QString::fromLatin1(tecnico))
            .set(QStringLiteral("CODOS"), QString::fromLatin1(os))
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
            .set(QStringLiteral("SERVICO"), QStringLiteral("REVISAO GERAL"))
            .set(QStringLiteral("VALOR"), valor)
            .set(QStringLiteral("DATA"), date.startOfDay())
            .insert(m_modulo->Conexao);
    }

    // The next date is worked out from last plus period in days. Status holds a number but is
    // stored as text, which matters when the highest is looked for: as text "9" comes after "10".
    // All rows share customer, service and equipment, so they can differ only in id, date, period
    // and status.
    void periodic(int id, const QDate &last, int period, const char *status)
    {
        Row(QStringLiteral("servicos_periodicos"))
            .set(QStringLiteral("ID"), id)
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"))
            .set(QStringLiteral("CODSERVICO"), QStringLiteral("000100"))
            .set(QStringLiteral("MARCA"), QStringLiteral("BOSCH"))
            .set(QStringLiteral("MODELO"), QStringLiteral("X1"))
            .set(QStringLiteral("SERIE"), QStringLiteral("S-1"))
            .set(QStringLiteral("ULTIMA_MANUTENCAO"), last.startOfDay())
            .set(QStringLiteral("PERIODO"), period)
            .set(QStringLiteral("STATUS"), QString::fromLatin1(status))
            .insert(m_modulo->Conexao);
    }

    // Held by the fixture, so it is there for as long as the forms, which are locals of each test,
    // are in use.
    std::unique_ptr<kd::testing::TestReportServices> m_reports;
};

// Follows the periodic report from the locator to the PDF: the choice of customer, the rows
// grouped and dated, the names looked up, the printed text and the entry in the user log.
TEST_F(ReportsTest, PeriodicServicesGiveTheNextDateAndTheHighestOrdinal)
{
    // 10 January plus 30 days is 9 February 2026, the date expected for this group.
    periodic(1, QDate(2026, 1, 10), 30, "9");
    periodic(2, QDate(2026, 1, 10), 30, "10"); // same group: one line, 10 above 9
    // A period of 0 makes the next date equal to the last one, 1 February. It also puts this row
    // in a group of its own, so three rows give two lines.
    periodic(3, QDate(2026, 2, 1), 0, "11");
    Tfrmlista_servicos_periodicos form(*m_modulo, *m_reports);
    const QString pdf = artifactPdf(
        QStringLiteral("ReportsTest.PeriodicServicesGiveTheNextDateAndTheHighestOrdinal"),
        QStringLiteral("servicos_periodicos.pdf"));
    // Takes the place of the preview: visualizar hands the finished report to this function, which
    // writes it to disk for pdftotext to read. It has to be set before visualizar is called.
    form.setPreviewRunner([&](kd::report::Report &report) { report.exportPdf(pdf); });
    // Answers for the customer locator, registered under its class name. The choice travels back
    // through the two loc_retorno strings, code first and name second, so this has to be in place
    // before selecionar runs.
    m_reports->forms.insert(QStringLiteral("Tfrmxloc_cliente"), [this] {
        m_modulo->loc_retorno1 = QStringLiteral("000007");
        m_modulo->loc_retorno2 = QStringLiteral("JOSE CLIENTE");
    });
    form.combo_cliente()->setCurrentIndex(1);
    form.selecionar(form.combo_cliente());
    // Stops the test here on failure, as everything below reads the rows and the PDF this call
    // produces.
    ASSERT_TRUE(form.visualizar());
    kd::db::Dataset &rows = form.qrservicos_periodicos();
    // Status 10 wins over 9 within its group, which a comparison as text would turn round. The row
    // with the earlier next date, 1 February, comes first.
    EXPECT_EQ(column(rows, "STATUS"), (QStringList{QStringLiteral("11"), QStringLiteral("10")}));
    QStringList next;
    for (int r = 0; r < rows.recordCount(); ++r)
        next << rows.rowValue(r, rows.fieldIndex(QStringLiteral("PROXIMA_MANUTENCAO")))
                    .toDate()
                    .toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(next, (QStringList{QStringLiteral("01/02/2026"), QStringLiteral("09/02/2026")}));
    EXPECT_EQ(column(rows, "CLIENTE").value(0), QStringLiteral("JOSE CLIENTE"));
    const QString text = reportPdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("SERVIÇOS PERIODICOS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("09/02/2026"))) << text.toStdString();
    // Exactly one entry: opening the report is logged, and logged once.
    EXPECT_EQ(userLogEntries(QStringLiteral("Abriu Relatorio Servicos Periodicos"), 0), 1);
}

// Adds four orders of 5 March that between them cover the states and both technicians: two open
// with different endings, one closed at zero, one closed with a value. The expected lists in the
// tests follow from these rows, so a new order here changes many of them.
class OsListTest : public ReportsTest
{
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        const QDate d(2026, 3, 5);
        order("000001", QStringLiteral("ABERTA - Aguardando Confirmação"), 50, d, {}, "000001");
        order("000002", QStringLiteral("ABERTA - Executando Serviços"), 60, d, {}, "000002");
        // Closed at 17:30 and, for the next order, at 18:00 on the day codes() uses as the end of
        // the period. A filter that stopped at midnight would miss both.
        order("000003", QStringLiteral("FECHADA"), 0, d, QDateTime(d, QTime(17, 30)), "000001");
        order("000004", QStringLiteral("FECHADA"), 90, d, QDateTime(d, QTime(18, 0)), "000002");
        // Both technicians worked on order 000004 although only 000002 diagnosed it; this is what
        // sets the services report apart from the order reports.
        service("000004", "000001", 40, d);
        service("000004", "000002", 50, d);
    }

    // Sets report, state and period, shows the report and returns what it selected: order codes,
    // or for variant 2 the technicians of the services. Those three choices and the dates are set
    // anew on each call, while the other combos are left alone, so a technician chosen by the test
    // stays in force from one call to the next.
    QStringList codes(Tfrmlista_os &form, int variant, int situacao, int periodo = 0)
    {
        form.combo_relatorio()->setCurrentIndex(variant);
        form.combo_situacao()->setCurrentIndex(situacao);
        form.combo_periodo()->setCurrentIndex(periodo);
        form.edata1()->setDate(QDate(2026, 3, 1));
        form.edata2()->setDate(QDate(2026, 3, 5));
        // Does nothing with the report, since only the rows are wanted; no preview opens.
        form.setPreviewRunner([](kd::report::Report &) {});
        EXPECT_TRUE(form.visualizar());
        // The services report fills a dataset of its own, and its rows are told apart by
        // technician because both belong to the same order.
        return column(variant == 2 ? form.qros_servico() : form.qros(),
                      variant == 2 ? "CODTECNICO" : "CODIGO");
    }
};

// Runs the choices of the form against the four orders, one after another on the same form, so the
// steps depend on what the earlier ones left selected.
TEST_F(OsListTest, StatesPeriodsAndTechniciansSelectTheirRows)
{
    Tfrmlista_os form(*m_modulo, *m_reports);
    EXPECT_EQ(form.edata1()->date(), QDate(2026, 3, 10));
    using L = QStringList;
    // The general open state takes both endings; choice 2 further down takes one of them alone.
    EXPECT_EQ(codes(form, 0, 1), (L{"000001", "000002"}));
    // Closed orders whatever their total; choices 5 and 6 below split the same two into zero and
    // not zero.
    EXPECT_EQ(codes(form, 0, 4), (L{"000003", "000004"}));
    EXPECT_EQ(codes(form, 0, 2), (L{"000001"})); // an accented state
    EXPECT_EQ(codes(form, 0, 5), (L{"000003"}));
    EXPECT_EQ(codes(form, 0, 6), (L{"000004"}));
    // The closing date leaves the open orders out, closed at any hour of the last day.
    EXPECT_EQ(codes(form, 0, 0, 1), (L{"000003", "000004"}));
    // Grouped by technician and no longer in code order: 000001 and 000003 belong to the first,
    // 000002 and 000004 to the second.
    EXPECT_EQ(codes(form, 1, 0), (L{"000001", "000003", "000002", "000004"}));

    // The order reports follow the diagnosis technician, the services report who did each.
    form.combo_tecnico()->addItem(QStringLiteral("000001 ANA TECNICA"));
    // The entry was added at the end, so the last index finds it however many entries the combo
    // already holds. The code in front of the name is what the filter uses.
    form.combo_tecnico()->setCurrentIndex(form.combo_tecnico()->count() - 1);
    EXPECT_EQ(codes(form, 0, 0), (L{"000001", "000003"}));
    // One row, for the service this technician did in order 000004, although the diagnosis of that
    // order was made by 000002.
    EXPECT_EQ(codes(form, 2, 0), (L{"000001"}));
    EXPECT_EQ(column(form.qros_servico(), "CODOS"), (L{"000004"}));
    // Back to the first entry, which sets no technician filter: the next call gives the services
    // of both.
    form.combo_tecnico()->setCurrentIndex(0);
    EXPECT_EQ(codes(form, 2, 0), (L{"000001", "000002"}));
    EXPECT_EQ(column(form.qros_servico(), "TECNICO"), (L{"ANA TECNICA", "BRUNO TECNICO"}));

    // A vehicle locator left without a choice adds no filter.
    form.setLocateRunner([](QDialog &) { return int(QDialog::Rejected); });
    // Entry 1 is selected first and then the locator is run. As it is rejected, the combo has to
    // return to entry 0, or the form would show a vehicle choice with no vehicle behind it.
    form.combo_veiculo()->setCurrentIndex(1);
    form.selecionarVeiculo();
    EXPECT_EQ(form.combo_veiculo()->currentIndex(), 0);
    EXPECT_EQ(codes(form, 0, 0).size(), 4);
}

// Prints each of the three reports with all its filters chosen and looks for every header line in
// the text of the PDF, which shows that the lines built for the query also reach the page.
TEST_F(OsListTest, TheThreePdfsCarryTheirHeaderLines)
{
    const struct
    {
        // Index in the report combo; it also goes into the folder name, so that the three PDFs do
        // not delete one another.
        int variant;
        const char *file;
        QString title;
        QString log;
    } variants[] = {
        {0, "sintetica.pdf", QStringLiteral("RELATÓRIO DE ORDENS DE SERVIÇO - SINTÉTICO"),
         QStringLiteral("Abriu Relatorio Ordens Servico - RELACAO DE O.S. - SINTETICA")},
        {1, "por_tecnico.pdf",
         QStringLiteral("RELATÓRIO DE ORDENS DE SERVIÇO - AGRUPADA POR TÉCNICO"),
         QStringLiteral("Abriu Relatorio Ordens Servico - RELACAO DE O.S. AGRUPADA POR TECNICO")},
        {2, "servicos.pdf", QStringLiteral("RELATÓRIO DE SERVIÇOS - AGRUPADA POR TÉCNICO"),
         QStringLiteral(
             "Abriu Relatorio Ordens Servico - RELACAO DE SERVICOS AGRUPADOS POR TECNICO")},
    };
    // The sector and the link to it are needed because the orders are written without one; with
    // the sector filter on, nothing would be selected otherwise.
    Row(QStringLiteral("c000052"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("SETOR"), QStringLiteral("OFICINA"))
        .insert(m_modulo->Conexao);
    sql(QStringLiteral("update c000051 set CODSETOR = '000002' where CODIGO = '000004'"));
    for (const auto &v : variants) {
        SCOPED_TRACE(v.file);
        // A new form for each report, so that entries added to the combos and choices made in one
        // round do not carry over to the next.
        Tfrmlista_os form(*m_modulo, *m_reports);
        const QString pdf = artifactPdf(
            QStringLiteral("OsListTest.TheThreePdfsCarryTheirHeaderLines_")
                + QString::number(v.variant),
            QString::fromLatin1(v.file));
        form.setPreviewRunner([&](kd::report::Report &report) { report.exportPdf(pdf); });
        form.combo_relatorio()->setCurrentIndex(v.variant);
        form.edata1()->setDate(QDate(2026, 3, 1));
        form.edata2()->setDate(QDate(2026, 3, 5));
        form.combo_cliente()->addItem(QStringLiteral("000007 JOSE CLIENTE"));
        form.combo_cliente()->setCurrentIndex(form.combo_cliente()->count() - 1);
        form.combo_tecnico()->addItem(QStringLiteral("000002 BRUNO TECNICO"));
        form.combo_tecnico()->setCurrentIndex(form.combo_tecnico()->count() - 1);
        // For type and kind of call, entry 1 has to be one that order 000004 meets, which is
        // written as INTERNA and AVULSO. It also has the customer, technician, closed state and
        // sector chosen here, so it is the order left to look for.
        form.combo_tipo()->setCurrentIndex(1);
        form.combo_atendimento()->setCurrentIndex(1);
        form.combo_situacao()->setCurrentIndex(4);
        form.combo_setor()->addItem(QStringLiteral("000002 OFICINA"));
        form.combo_setor()->setCurrentIndex(form.combo_setor()->count() - 1);
        ASSERT_TRUE(form.visualizar());
        EXPECT_EQ(form.header().line(1), v.title);
        const QString text = reportPdfText(pdf);
        // An empty line would be found in any text, so this check means something only because the
        // filters above give every line its content. The ends are trimmed, as blanks there need
        // not survive in the PDF.
        for (int n = 1; n <= 7; ++n)
            EXPECT_TRUE(text.contains(form.header().line(n).trimmed()))
                << n << " " << form.header().line(n).toStdString() << "\n"
                << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("000004")));
        // Each report logs a text of its own, so the count stays at one even though the three run
        // in the same test.
        EXPECT_EQ(userLogEntries(v.log, 0), 1);
    }
}

// Keeps both windows within 1366 by 768 at the size their contents ask for; a field added to
// either form can push it over the limit.
TEST_F(OsListTest, BothWindowsFitTheSmallestScreen)
{
    Tfrmlista_os os(*m_modulo, *m_reports);
    Tfrmlista_servicos_periodicos periodic(*m_modulo, *m_reports);
    // The list type is spelled out because the two addresses have different types, from which the
    // loop could not deduce one.
    for (QWidget *w : std::initializer_list<QWidget *>{&os, &periodic}) {
        w->adjustSize();
        EXPECT_LE(w->width(), 1366) << w->objectName().toStdString();
        EXPECT_LE(w->height(), 768) << w->objectName().toStdString();
    }
}

TEST_F(OsListTest, TheSectorLineReachesThePdf)
{
    Row(QStringLiteral("c000052"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000002"))
        .set(QStringLiteral("SETOR"), QStringLiteral("OFICINA"))
        .insert(m_modulo->Conexao);
    // Only 000004 gets a sector. The other three orders fall in the same period and have to be
    // left out by the filter.
    sql(QStringLiteral("update c000051 set CODSETOR = '000002' where CODIGO = '000004'"));
    Tfrmlista_os form(*m_modulo, *m_reports);
    const QString pdf = artifactPdf(QStringLiteral("OsListTest.TheSectorLineReachesThePdf"),
                                    QStringLiteral("setor.pdf"));
    form.setPreviewRunner([&](kd::report::Report &report) { report.exportPdf(pdf); });
    form.edata1()->setDate(QDate(2026, 3, 1));
    form.edata2()->setDate(QDate(2026, 3, 5));
    form.combo_setor()->addItem(QStringLiteral("000002 OFICINA"));
    form.combo_setor()->setCurrentIndex(form.combo_setor()->count() - 1);
    ASSERT_TRUE(form.visualizar());
    EXPECT_EQ(column(form.qros(), "CODIGO"), QStringList{QStringLiteral("000004")});
    // The order stores just the code 000002; the name comes from the sector register.
    EXPECT_EQ(column(form.qros(), "SETOR"), QStringList{QStringLiteral("OFICINA")});
    const QString text = reportPdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("SETOR: 000002 OFICINA"))) << text.toStdString();
}

// Checks how the fields a template reads narrow the columns of the query. Columns needed by the
// filters and the sorting have to work even when the template does not read them, and where the
// fields cannot be told the query falls back to all of them.
TEST_F(OsListTest, TheOrdersCarryWhatTheTemplateReadsAndTheFiltersNeed)
{
    sql(QStringLiteral(
        "update c000051 set MARCA = 'BOSCH', MODELO = 'X1' where CODIGO = '000004'"));
    // Wraps the text in the smallest template with a data band on fsos and asks which fields of
    // that dataset it reads. The result is optional: no value means that the fields cannot be told
    // from the template.
    const auto read = [](const char *text) {
        QString error;
        const auto t = kd::report::ReportTemplate::parse(
            QByteArray(R"(<report><page><data dataset="fsos" height="5"><text>)") + text
                + QByteArray("</text></data></page></report>"),
            &error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        return t.fieldsRead(QStringLiteral("fsos"));
    };
    // Builds and opens the query for a given set of fields. The filters are chosen so that order
    // 000004 meets all of them, which makes it the one row in every result below.
    const auto open = [this](const std::optional<QSet<QString>> &fields) {
        OsReportFilters f;
        f.inicio = QDate(2026, 3, 1);
        f.fim = QDate(2026, 3, 5);
        // Every filter at once, so that each fragment finds its column.
        f.cliente = QStringLiteral("000007 JOSE CLIENTE");
        f.tecnico = QStringLiteral("000002 BRUNO TECNICO");
        f.todosTipos = false;
        f.tipo = QStringLiteral("INTERNA");
        f.atendimento = QStringLiteral("AVULSO");
        f.situacao = 6;
        f.situacaoText = QStringLiteral("FECHADA - COM VALOR");
        const auto q = osReportQuery(kd::db::Dialect(m_modulo->Conexao), OsReportKind::PorTecnico,
                                     f, fields);
        // The sorting stays whole whatever fields are asked for, since the grouping by technician
        // depends on it.
        EXPECT_TRUE(
            q.sql.endsWith(QStringLiteral(" order by DETECTADO_CODTECNICO, data, codigo")));
        return openOsReport(m_modulo->Conexao, q);
    };
    // A field beyond the usual ones and one name looked up: those, and no other name.
    auto few = open(read("[fsos.Marca] [fsos.cliente]"));
    // CODIGO is there although the template does not read it, and Marca and cliente are found
    // whatever their case.
    EXPECT_EQ(column(*few, "CODIGO"), QStringList{QStringLiteral("000004")});
    EXPECT_EQ(column(*few, "MARCA"), QStringList{QStringLiteral("BOSCH")});
    EXPECT_EQ(column(*few, "CLIENTE"), QStringList{QStringLiteral("JOSE CLIENTE")});
    // A negative index means that the column is not in the dataset. The technician's name is left
    // out even though the technician is filtered on, as the filter needs just the code.
    EXPECT_LT(few->fieldIndex(QStringLiteral("MODELO")), 0);
    EXPECT_LT(few->fieldIndex(QStringLiteral("DETECTADO_TECNICO")), 0);
    // What cannot be told, and a column the program does not know (a shop's own), take all.
    for (const auto &fields :
         {read("[fsos.MARCA] [Campo('MODELO')]"), read("[fsos.MARCA] [fsos.COR_DA_LOJA]"),
          std::optional<QSet<QString>>()}) {
        // The last entry, an empty optional, stands for a caller that cannot say what is read.
        // Neither MODELO nor the technician's name is read as a plain field in any of the three,
        // yet both have to be there.
        auto all = open(fields);
        EXPECT_EQ(column(*all, "MODELO"), QStringList{QStringLiteral("X1")});
        EXPECT_EQ(column(*all, "DETECTADO_TECNICO"), QStringList{QStringLiteral("BRUNO TECNICO")});
    }
}

// Reads the same orders in two ways and compares them row by row: through openOsReport, whose
// statement has no join and leaves the names to be read afterwards, and through a join written out
// here.
TEST_F(OsListTest, TheNamesReadAfterTheOrdersAreTheOnesAJoinGives)
{
    // More customers than one read of names takes, a code nobody has, an order without a
    // technician, and an attendant who is a technician too (one register for both).
    kd::db::Connection &c = m_modulo->Conexao;
    // A day after the orders of the fixture, so that the period holds the 620 made here and
    // nothing else.
    const QDate day(2026, 3, 6);
    for (int n = 1; n <= 620; ++n) {
        // The number is padded to five digits behind a leading 1: n = 7 gives customer 100007 and,
        // with a leading 2, order 200007. Equal widths make the order by code the same as the
        // order by n.
        const QString code = QStringLiteral("1%1").arg(n, 5, 10, QLatin1Char('0'));
        Row(QStringLiteral("c000007"))
            .set(QStringLiteral("CODIGO"), code)
            .set(QStringLiteral("NOME"), QStringLiteral("CLIENTE %1").arg(n))
            .insert(c);
        // The last order points to a customer that does not exist. Every third order has no
        // attendant; odd ones are diagnosed by technician 000002 and even ones by 000001, so the
        // same register is read for two different columns.
        Row(QStringLiteral("c000051"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("2%1").arg(n, 5, 10, QLatin1Char('0')))
            .set(QStringLiteral("DATA"), day.startOfDay())
            .set(QStringLiteral("CODCLIENTE"), n == 620 ? QStringLiteral("999999") : code)
            .set(QStringLiteral("CODATENDENTE"), n % 3 ? QStringLiteral("000001") : QString())
            .set(QStringLiteral("DETECTADO_CODTECNICO"),
                 n % 2 ? QStringLiteral("000002") : QStringLiteral("000001"))
            .insert(c);
    }
    sql(QStringLiteral("update c000051 set DETECTADO_CODTECNICO = null where CODIGO = '200007'"));
    OsReportFilters f;
    f.inicio = day;
    f.fim = day;
    // Names the fields in mixed case, as a template may write them; the columns are then looked
    // for in capitals.
    const auto q = osReportQuery(kd::db::Dialect(c), OsReportKind::Sintetica, f,
                                 QSet<QString>{QStringLiteral("cliente"),
                                               QStringLiteral("Atendente"),
                                               QStringLiteral("DETECTADO_TECNICO")});
    EXPECT_FALSE(q.sql.contains(QStringLiteral(" join "), Qt::CaseInsensitive))
        << q.sql.toStdString();
    const auto rows = openOsReport(c, q);
    // Has to hold before going on, because rows up to index 619 are read below.
    ASSERT_EQ(rows->recordCount(), 620);
    // Sorted by date and code like the report, so that the nth rows of both can be compared. The
    // technician register is joined twice, once for each column that points to it.
    QSqlQuery joined = kd::db::exec(
        c,
        QStringLiteral("select os.CODIGO, cl.NOME, a.NOME, d.NOME from c000051 os "
                       "left join c000007 cl on cl.CODIGO = os.CODCLIENTE "
                       "left join c000008 a on a.CODIGO = os.CODATENDENTE "
                       "left join c000008 d on d.CODIGO = os.DETECTADO_CODTECNICO "
                       "where os.DATA = ? order by os.DATA, os.CODIGO"),
        {day.startOfDay()});
    // In the same order as the names in the join, where column 0 is the code: names[n] is compared
    // with joined column n + 1.
    const int names[] = {rows->fieldIndex(QStringLiteral("CLIENTE")),
                         rows->fieldIndex(QStringLiteral("ATENDENTE")),
                         rows->fieldIndex(QStringLiteral("DETECTADO_TECNICO"))};
    int row = 0;
    for (; joined.next() && row < rows->recordCount(); ++row) {
        SCOPED_TRACE(joined.value(0).toString().toStdString());
        EXPECT_EQ(rows->rowValue(row, rows->fieldIndex(QStringLiteral("CODIGO"))),
                  joined.value(0));
        for (int n = 0; n < 3; ++n) {
            ASSERT_GE(names[n], 0);
            const QVariant name = rows->rowValue(row, names[n]);
            // Compared apart from the text, because a null and an empty name both read as an empty
            // string.
            EXPECT_EQ(name.isNull(), joined.value(n + 1).isNull()) << n;
            EXPECT_EQ(name.toString(), joined.value(n + 1).toString()) << n;
        }
    }
    // The loop ends with whichever result is shorter, so reaching 620 shows that the join gave a
    // row for every order too.
    EXPECT_EQ(row, 620);
    // Fixed rows checked by hand, so that the two ways cannot agree on a wrong answer. Row r holds
    // n = r + 1: row 0 has attendant 000001 and, being odd, technician 000002; row 6 is order
    // 200007, whose technician was removed; row 619 has the unknown customer.
    EXPECT_EQ(rows->rowValue(0, names[0]).toString(), QStringLiteral("CLIENTE 1"));
    EXPECT_TRUE(rows->rowValue(619, names[0]).isNull()) << "a code nobody has";
    EXPECT_TRUE(rows->rowValue(6, names[2]).isNull()) << "no technician";
    EXPECT_EQ(rows->rowValue(0, names[1]).toString(), QStringLiteral("ANA TECNICA"));
    EXPECT_EQ(rows->rowValue(0, names[2]).toString(), QStringLiteral("BRUNO TECNICO"));
}

} // namespace
