// The seven text layouts of a service order, from two fixture orders (a general one and a
// workshop's) at a fixed time, against golden byte files, and the rules each layout keeps
// whatever the data: rows filled, copies, what ends them, where the billing comes from.
#include "platform/text/text.h"
#include "platform/textprint/textdocument.h"
#include "serviceorders/printing/oslayouts.h"
#include "support/golden.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kd::serviceorders::OsPrintData;
using kd::serviceorders::OsService;
using kd::textprint::TextDocument;
namespace oscodes = kd::serviceorders::oscodes;
namespace so = kd::serviceorders;

// One folder for each test under the build tree, named suite.test, so that what one test leaves
// there cannot overwrite another's. The name comes from the running test, so this has to be called
// from inside one: elsewhere current_test_info() is null. mkpath also succeeds when the folder is
// already there, so a second run needs no clean-up.
QString layoutArtifacts()
{
    const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString folder = QStringLiteral(KARDOMIR_BINARY_DIR "/test-artifacts/")
                           + QString::fromLatin1(info->test_suite_name()) + QLatin1Char('.')
                           + QString::fromLatin1(info->name());
    QDir().mkpath(folder);
    return folder;
}

QString goldenPath(const QString &name)
{
    return QStringLiteral(KARDOMIR_FIXTURES "/serviceorders/") + name;
}

// Original and current amount are given apart so that a paid instalment can be told from an open
// one: the down payment in generalOrder() has 100,00 and 0,00, and the box layout leaves its
// amount blank.
kd::receivables::Instalment receivable(const QString &code, const QDate &due, double original,
                                       double current, const QString &document)
{
    kd::receivables::Instalment r;
    r.codigo = code;
    r.dataVencimento = due;
    r.valorOriginal = original;
    r.valorAtual = current;
    r.documento = document;
    r.tipo = QStringLiteral("CARTEIRA");
    return r;
}

// What both fixture orders share: the shop, the customer, the people, the clock.
OsPrintData commonData(const QString &code)
{
    OsPrintData d;
    // The clock is fixed because the layouts print it: with the real time no golden file could
    // match twice. It differs from the order's own HORA, 14:05:10, so a test can tell which of the
    // two was printed.
    d.agora = QDateTime(QDate(2026, 3, 11), QTime(16, 45, 30));
    // A workshop by default, since the workshop layouts give no document when this is 1, the value
    // generalOrder() puts in its place.
    d.ramoLoja = 3;
    d.emitenteFantasia = QStringLiteral("AUTO CENTER JOSÉ");
    d.emitenteEndereco = QStringLiteral("Av. Brasil, 1500");
    d.emitenteCidade = QStringLiteral("Campinas");
    d.emitenteCep = QStringLiteral("13010-000");
    d.emitenteTelefone = QStringLiteral("(19) 3232-1000");
    d.customer = {{QStringLiteral("CODIGO"), QStringLiteral("000007")},
                  {QStringLiteral("NOME"), QStringLiteral("JOSÉ GONÇALVES")},
                  {QStringLiteral("ENDERECO"), QStringLiteral("Rua Dom Pedro, 15")},
                  {QStringLiteral("BAIRRO"), QStringLiteral("Centro")},
                  {QStringLiteral("CIDADE"), QStringLiteral("Campinas")},
                  {QStringLiteral("UF"), QStringLiteral("SP")},
                  {QStringLiteral("CEP"), QStringLiteral("13015-100")},
                  {QStringLiteral("TELEFONE1"), QStringLiteral("(19) 3241-5566")},
                  {QStringLiteral("TELEFONE2"), QStringLiteral("")},
                  {QStringLiteral("CELULAR"), QStringLiteral("(19) 99876-5432")},
                  {QStringLiteral("CPF"), QStringLiteral("111.444.777-35")},
                  {QStringLiteral("RG"), QStringLiteral("12.345.678-9")}};
    so::OsWorkingSet &o = d.order;
    o = so::OsWorkingSet::include(code, QDate(2026, 3, 9));
    o.setValue(QStringLiteral("HORA"), QStringLiteral("14:05:10"));
    o.setValue(QStringLiteral("CODCLIENTE"), QStringLiteral("000007"));
    o.setValue(QStringLiteral("SOLICITANTE"), QStringLiteral("O MESMO"));
    o.setValue(QStringLiteral("DETECTADO_DATA"), QDate(2026, 3, 10).startOfDay());
    o.setValue(QStringLiteral("DETECTADO_HORA"), QStringLiteral("09:30"));
    o.setValue(QStringLiteral("CONCLUSAO_DATA"), QDate(2026, 3, 11).startOfDay());
    o.setLookup(QStringLiteral("cliente"), QStringLiteral("JOSÉ GONÇALVES"));
    o.setLookup(QStringLiteral("atendente"), QStringLiteral("ANA ATENDENTE"));
    o.setLookup(QStringLiteral("detectado_tecnico"), QStringLiteral("Antônio Mecânico"));
    o.setLookup(QStringLiteral("setor"), QStringLiteral("OFICINA"));
    return d;
}

// Gives exactly n services. The first three are fixed and the rest are made from their position: i
// = 3 becomes code 203, SERVICO EXTRA 4, and with n = 20 the last is code 219, SERVICO EXTRA 20,
// which the tests look for. For n below three nothing is added and mid() cuts the fixed ones.
QList<OsService> services(int n)
{
    // The three cover the gaps a row can have: no complement, a value of 0,00, no technician.
    // Together they come to 1234,50 + 0,00 + 80,00 = 1314,50.
    QList<OsService> list = {{QStringLiteral("100"), QStringLiteral("REVISÃO GERAL"),
                              QStringLiteral("com óleo"), QStringLiteral("3"),
                              QStringLiteral("Antônio Mecânico"), 1234.5},
                             {QStringLiteral("101"),
                              QStringLiteral("TROCA DE CORREIA"),
                              {},
                              QStringLiteral("3"),
                              QStringLiteral("Antônio Mecânico"),
                              0.0},
                             {QStringLiteral("102"),
                              QStringLiteral("ALINHAMENTO"),
                              QStringLiteral("dianteiro"),
                              {},
                              {},
                              80.0}};
    for (int i = int(list.size()); i < n; ++i)
        list.append({QString::number(200 + i),
                     QStringLiteral("SERVICO EXTRA %1").arg(i + 1),
                     {},
                     {},
                     {},
                     10.0});
    return list.mid(0, n);
}

// A washing machine, three services (one of 0,00), two products, a trip, part on credit.
OsPrintData generalOrder(int serviceCount = 3)
{
    OsPrintData d = commonData(QStringLiteral("000123"));
    d.ramoLoja = 1;
    so::OsWorkingSet &o = d.order;
    o.setValue(QStringLiteral("MARCA"), QStringLiteral("BRASTEMP"));
    o.setValue(QStringLiteral("MODELO"), QStringLiteral("BWL11"));
    o.setValue(QStringLiteral("SERIAL"), QStringLiteral("SN-4455"));
    o.setValue(QStringLiteral("DEFEITO"), QStringLiteral("Não centrifuga"));
    // The line feeds inside the text make one field print over three lines, as DEFEITO does in
    // autoOrder(). Tests look for those lines one by one and count the extra ones.
    o.setValue(QStringLiteral("DETECTADO"),
               QStringLiteral("Rolamento gasto\nCorreia partida\nBomba com ruído"));
    o.setValue(QStringLiteral("OBS"), QStringLiteral("Cliente aguarda orçamento"));
    o.setValue(QStringLiteral("INTERVENCOES"), QStringLiteral("Troca do rolamento"));
    o.setValue(QStringLiteral("KM_INICIAL"), 1200);
    o.setValue(QStringLiteral("KM_FINAL"), 1250);
    o.setValue(QStringLiteral("DESLOC_COMBUSTIVEL"), 30.0);
    o.setValue(QStringLiteral("SERVICO_DESCONTO"), 14.5);
    o.setValue(QStringLiteral("ACRESCIMO"), 5.0);
    o.setLookup(QStringLiteral("veiculo"), QStringLiteral("FIORINO DA LOJA"));
    for (const OsService &s : services(serviceCount))
        o.addService(s);
    so::OsProductLine filter;
    filter.codproduto = QStringLiteral("000010");
    filter.produto = QStringLiteral("FILTRO DE ÁGUA");
    filter.qtde = 10;
    filter.total = 250.0;
    // Copied from the filter, so both lines carry product 000010 and differ in description,
    // quantity and total. The quantity 1500 has four digits, one more than the narrow letter's
    // column holds, and prints there as three asterisks.
    so::OsProductLine screws = filter;
    screws.produto = QStringLiteral("PARAFUSO");
    screws.qtde = 1500;
    screws.total = 75.0;
    o.addProduct(filter);
    o.addProduct(screws);
    o.setValue(QStringLiteral("MEIO_DINHEIRO"), 100.0);
    // The part on credit equals the grid, 2 x 740,00 = 1480,00. The down payment is not in the
    // grid but only among the receivables, so a layout that prints it must have read those.
    o.setValue(QStringLiteral("MEIO_CREDIARIO"), 1480.0);
    d.grid = {
        {1, QDate(2026, 4, 9), 740.0, QStringLiteral("000123s1"), QStringLiteral("CARTEIRA")},
        {2, QDate(2026, 5, 9), 740.0, QStringLiteral("000123s2"), QStringLiteral("CARTEIRA")}};
    // The paid down payment, due first but coded first too; "01" orders them by due date.
    d.receivables = {receivable(QStringLiteral("000123s02"), QDate(2026, 5, 9), 740.0, 740.0,
                                QStringLiteral("000123s2")),
                     receivable(QStringLiteral("000123s00"), QDate(2026, 3, 9), 100.0, 0.0,
                                QStringLiteral("ENTRADA")),
                     receivable(QStringLiteral("000123s01"), QDate(2026, 4, 9), 740.0, 740.0,
                                QStringLiteral("000123s1"))};
    return d;
}

// A car with half a tank, three services, paid on credit in two.
OsPrintData autoOrder()
{
    OsPrintData d = commonData(QStringLiteral("000124"));
    so::OsWorkingSet &o = d.order;
    o.setKind(so::OsKind::AutoRepair);
    o.setValue(QStringLiteral("MARCA"), QStringLiteral("GOL 1.6 POWER COMPLETO 4 PORTAS"));
    o.setValue(QStringLiteral("MODELO"), QStringLiteral("2012/2013"));
    o.setValue(QStringLiteral("SERIAL"), QStringLiteral("ABC-1234"));
    o.setValue(QStringLiteral("CHASSI"), QStringLiteral("9BWAB05U7CP000001"));
    o.setValue(QStringLiteral("COMBUSTIVEL"), QStringLiteral("GASOLINA"));
    // Half a tank: the gauge then has its X on the middle bar, which the "08" test looks for.
    o.setValue(QStringLiteral("COMBUSTIVEL_NIVEL"), 50);
    o.setValue(QStringLiteral("ATENDIMENTO"), QStringLiteral("GARANTIA"));
    o.setValue(QStringLiteral("DEFEITO"),
               QStringLiteral("Freio com ruído\nLuz do óleo acesa\nAr-condicionado fraco"));
    o.setValue(QStringLiteral("DETECTADO"), QStringLiteral("Pastilhas gastas; sensor do óleo"));
    for (const OsService &s : services(3))
        o.addService(s);
    // The services come to 1314,50; less this discount they leave 1300,00, which is both the
    // amount on credit and the sum of the two instalments of 650,00. A change to one of these has
    // to be carried to the others to keep the order consistent.
    o.setValue(QStringLiteral("DESCONTO"), 14.5);
    o.setValue(QStringLiteral("MEIO_CREDIARIO"), 1300.0);
    d.grid = {
        {1, QDate(2026, 4, 9), 650.0, QStringLiteral("000124s1"), QStringLiteral("CARTEIRA")},
        {2, QDate(2026, 5, 9), 650.0, QStringLiteral("000124s2"), QStringLiteral("CARTEIRA")}};
    // Same documents and amounts as the grid, but due on the 10th instead of the 9th. The date is
    // what shows which source a layout used: 09/04/2026 means the grid, 10/04/2026 the
    // receivables.
    d.receivables = {receivable(QStringLiteral("000124s01"), QDate(2026, 4, 10), 650.0, 650.0,
                                QStringLiteral("000124s1")),
                     receivable(QStringLiteral("000124s02"), QDate(2026, 5, 10), 650.0, 650.0,
                                QStringLiteral("000124s2"))};
    return d;
}

// The lines without their CR LF.
QList<QByteArray> linesOf(const TextDocument &doc)
{
    QList<QByteArray> out;
    // Two bytes are cut without looking at them; the golden test is where the CR LF ending is
    // asserted. A line with a form feed alone comes out equal to kFf and a blank one as an empty
    // array, so tests can compare whole lines.
    for (const QByteArray &line : doc.lines())
        out << line.chopped(2);
    return out;
}

// Compares whole lines, so a wrong width or one control sequence too many makes the count fall.
int countOf(const QList<QByteArray> &lines, const QByteArray &line)
{
    return int(std::count(lines.begin(), lines.end(), line));
}

// Counts lines, not occurrences: a line that has the part twice counts once. For a part printed on
// one line of each copy the result is the number of copies.
int countContaining(const QList<QByteArray> &lines, const QByteArray &part)
{
    return int(std::count_if(lines.begin(), lines.end(),
                             [&](const QByteArray &l) { return l.contains(part); }));
}

// Converts the text as it stands, while printed() below sends it through tiraacento first. An
// expected value must take the same road as the text takes in the layout, or the bytes of accented
// letters can differ.
QByteArray bytes(const QString &text)
{
    return kd::textprint::printerBytes(text);
}

// As the printer gets a text with accents.
QByteArray printed(const QString &text)
{
    return kd::textprint::printerBytes(kd::text::tiraacento(text));
}

const QByteArray kFf("\x0C");
// An empty row of the services box: B3 is the vertical bar of code page 850, around 113 columns
// for the service and 20 for its amount, 136 bytes in all. Counting these rows tells how many the
// services left unfilled.
const QByteArray kBoxBlankService = "\xB3" + QByteArray(113, ' ') + "\xB3" + QByteArray(20, ' ')
                                    + "\xB3";
const QByteArray kBoxBlankInstalment = "\xB3" + QByteArray(36, ' ') + "\xB3";
// An empty row of the wide service table. After the control sequence its columns are 7 + 42 + 42 +
// 14 + 28 and the four bars between them, 137 in all, the width of the dashed rule that closes the
// table in "02".
const QByteArray kServiceBlank = oscodes::c + QByteArray(7, ' ') + '|' + QByteArray(42, ' ') + '|'
                                 + QByteArray(42, ' ') + '|' + QByteArray(14, ' ') + '|'
                                 + QByteArray(28, ' ');

struct GoldenCase
{
    const char *file;
    // Held as a function so that the layout runs inside the loop, under the SCOPED_TRACE that
    // names its file.
    std::function<TextDocument()> print;
};

TEST(OsLayouts, EveryLayoutMatchesItsGoldenFile)
{
    const GoldenCase cases[] = {
        {"os01-tres-servicos-duas-vias.prn", [] { return so::layoutRazao01(generalOrder(), 2); }},
        {"os01-vinte-servicos-sem-parcelas.prn",
         [] {
             OsPrintData d = generalOrder(20);
             d.receivables.clear();
             return so::layoutRazao01(d, 1);
         }},
        {"os07-duas-vias.prn", [] { return so::layoutCartaEquipamentos07(generalOrder(), 2); }},
        {"os10.prn", [] { return so::layoutCartaPersonalizado10(generalOrder(), 1); }},
        {"os02-fechar-cinco-vias.prn",
         [] {
             OsPrintData d = autoOrder();
             d.closedForm = true;
             // The star takes the document out of a result that may be empty; autoOrder() is a
             // workshop's, so there is one. Five copies are asked for, but the form prints once.
             return *so::layoutContinuoFechada02(d, 5);
         }},
        {"os03.prn", [] { return *so::layoutContinuoAberta03(autoOrder(), 1); }},
        {"os08-duas-vias.prn", [] { return *so::layoutRazaoAberta08(autoOrder(), 2); }},
        {"os09-parcelas.prn", [] { return *so::layoutRazaoFechada09(autoOrder(), 1); }},
    };
    for (const GoldenCase &c : cases) {
        SCOPED_TRACE(c.file);
        const TextDocument doc = c.print();
        for (const QByteArray &line : doc.lines())
            ASSERT_TRUE(line.endsWith("\r\n"));
        // A match gives back an empty text; on a mismatch EXPECT_EQ shows the text that came back.
        EXPECT_EQ(kd::testing::compareWithGolden(goldenPath(QString::fromLatin1(c.file)),
                                                 doc.bytes(), layoutArtifacts()),
                  QString());
    }
}

// Reads the golden files themselves, not the layouts, through the iconv program, which must be
// installed. A golden file replaced by wrongly encoded output would still match that same output
// in the test above; here its Portuguese would no longer be found.
TEST(OsLayouts, TheGoldenTextReadAsCodePage850IsTheExpectedPortuguese)
{
    const struct
    {
        const char *file;
        // Not every accent is expected back: FILTRO DE ÁGUA in the order is FILTRO DE AGUA in
        // "10", while Antônio Mecânico keeps both of its accents.
        QStringList texts;
    } cases[] = {
        {"os01-tres-servicos-duas-vias.prn",
         {QStringLiteral("JOSÉ GONÇALVES"), QStringLiteral("Antônio Mecânico"),
          QStringLiteral("Cliente aguarda orç"), QStringLiteral("┌──"),
          QStringLiteral("│ 01    09/03/2026")}},
        {"os07-duas-vias.prn",
         {QStringLiteral("AUTO CENTER JOSÉ"), QStringLiteral("Bomba com ruído"),
          QStringLiteral("Observacoes/Inform..: Cliente aguarda orçamento")}},
        {"os02-fechar-cinco-vias.prn",
         {QStringLiteral("N º :  "), QStringLiteral("Freio com ruído"),
          QStringLiteral("Luz do óleo acesa"), QStringLiteral("JOSÉ GONÇALVES")}},
        {"os10.prn", {QStringLiteral("FILTRO DE AGUA"), QStringLiteral("Antônio Mecânico")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        QProcess iconv;
        iconv.start(QStringLiteral("iconv"),
                    {QStringLiteral("-f"), QStringLiteral("CP850"), QStringLiteral("-t"),
                     QStringLiteral("UTF-8"), goldenPath(QString::fromLatin1(c.file))});
        // This is false also when iconv could not be started or took over 30 seconds; the ASSERT
        // then stops before an exit code that would mean nothing.
        ASSERT_TRUE(iconv.waitForFinished(30000));
        ASSERT_EQ(iconv.exitCode(), 0) << iconv.readAllStandardError().toStdString();
        const QString text = QString::fromUtf8(iconv.readAllStandardOutput());
        for (const QString &expected : c.texts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
}

TEST(OsLayouts, RazaoBoxesFillTheirRowsAndCarryTheKilometresOnEachCopy)
{
    // Three services: three rows and ten blank ones; a service of 0,00 leaves its amount blank.
    const QList<QByteArray> three = linesOf(so::layoutRazao01(generalOrder(), 2));
    EXPECT_EQ(countOf(three, kBoxBlankService), 2 * 10);
    // The name has 16 characters and is filled to 111; with the blank on each side that makes the
    // 113 columns of the box. The blank amount is 3 + 16 + 1 = 20 columns, as in kBoxBlankService.
    // One such row is expected in each copy.
    EXPECT_EQ(countContaining(three, bytes(QStringLiteral("TROCA DE CORREIA"))
                                         + QByteArray(111 - 16, ' ') + " \xB3" + "   "
                                         + QByteArray(16, ' ') + " \xB3"),
              2);
    EXPECT_EQ(countContaining(three, "        1.234,50 \xB3"), 2);
    // The paid down payment first by due date, its amount blank; the kilometres on it.
    const QByteArray firstInstalment = "\xB3 01    09/03/2026        " + QByteArray(9, ' ')
                                       + "  \xB3    KM INICIAL: 1200      " + "     KM FINAL: "
                                       + "1250       Veiculo: FIORINO DA LOJA     ";
    // Up to the amount the left box has 25 columns, then 9 blanks where the amount would be and 2
    // more: the 36 of kBoxBlankInstalment. The row is numbered 01 although its code ends in s00,
    // so the number is its place after sorting.
    EXPECT_EQ(countOf(three, firstInstalment), 2);
    // Once in each copy: the rows of the other two instalments do not repeat them.
    EXPECT_EQ(countContaining(three, "KM INICIAL"), 2);
    // Two blank lines end each copy, one form feed the job.
    EXPECT_EQ(countOf(three, kFf), 1);
    EXPECT_EQ(three.last(), kFf);
    EXPECT_TRUE(three.at(three.size() - 2).isEmpty() && three.at(three.size() - 3).isEmpty());
    // DA, BF, C0 and D9 are the four box corners in code page 850, and C4 is the horizontal line.
    // Two copies must have at least two lines with each.
    for (const char *corner : {"\xDA\xC4\xC4", "\xBF", "\xC0\xC4", "\xD9"})
        EXPECT_GE(countContaining(three, corner), 2) << corner;

    // Twenty services: every one printed, no blank row; no receivable: kilometres on a blank.
    OsPrintData many = generalOrder(20);
    many.receivables.clear();
    const QList<QByteArray> twenty = linesOf(so::layoutRazao01(many, 1));
    // Three services were filled up to 13 rows; twenty make the box grow past that.
    EXPECT_EQ(countOf(twenty, kBoxBlankService), 0);
    EXPECT_EQ(countContaining(twenty, QByteArray("SERVICO EXTRA 20")), 1);
    EXPECT_EQ(countContaining(twenty, kBoxBlankInstalment + "    KM INICIAL: 1200"), 1);
    // The row with the kilometres goes on after the box and so is not counted here. With it, the
    // box has 1 + 3 = 4 rows when there is nothing to list.
    EXPECT_EQ(countOf(twenty, kBoxBlankInstalment), 3);

    // No copy: the form feed alone.
    EXPECT_EQ(so::layoutRazao01(generalOrder(), 0).bytes(), QByteArray("\x0C\r\n"));
}

TEST(OsLayouts, LettersEndEachCopyAndPrintMemosOverTheirLines)
{
    // No copy gives no bytes at all, where the box layout still sends its form feed: in the
    // letters the ending belongs to each copy, not to the job.
    EXPECT_TRUE(so::layoutCartaEquipamentos07(generalOrder(), 0).isEmpty());
    EXPECT_TRUE(so::layoutCartaPersonalizado10(generalOrder(), 0).isEmpty());

    const QList<QByteArray> equipment = linesOf(so::layoutCartaEquipamentos07(generalOrder(), 2));
    EXPECT_EQ(countOf(equipment, kFf), 2);
    EXPECT_EQ(equipment.last(), kFf);
    // The diagnosis of three lines: the first after its title, the others alone.
    const qsizetype at = equipment.indexOf(oscodes::Pc + "Detectado: Rolamento gasto");
    ASSERT_GE(at, 0);
    EXPECT_EQ(equipment.at(at + 1), QByteArray("Correia partida"));
    EXPECT_EQ(equipment.at(at + 2), printed(QStringLiteral("Bomba com ruído")));
    // 21 blank rows and the three services make 24 rows in each copy.
    EXPECT_EQ(countOf(equipment, kServiceBlank), 2 * 21);

    OsPrintData d = generalOrder(20);
    const QList<QByteArray> narrow = linesOf(so::layoutCartaPersonalizado10(d, 2));
    // Code 219 is filled with zeros to six places. The last of the twenty services prints in both
    // copies, so the list is not cut.
    EXPECT_EQ(countContaining(narrow, oscodes::c + "000219 | SERVICO EXTRA 20"), 2);
    // Quantities right in three places, a wider one filled with "*"; the amounts whole.
    EXPECT_EQ(countOf(narrow, oscodes::c + " 10 | FILTRO DE AGUA" + QByteArray(17 + 3, ' ') + "| "
                                  + QByteArray(6, ' ') + "250,00"),
              2);
    EXPECT_EQ(countContaining(narrow, oscodes::c + "*** | PARAFUSO"), 2);
    EXPECT_EQ(countContaining(narrow, QByteArray(17, ' ') + "Assinatura do "), 4);
    EXPECT_EQ(countOf(narrow, oscodes::em), 2);
    EXPECT_EQ(narrow.last(), oscodes::em);
    // The end of a copy read backwards: the closing sequence alone on its line, where "07" has its
    // form feed, then four blank lines, then the customer's signature.
    const qsizetype end = narrow.lastIndexOf(oscodes::em);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(narrow.at(end - i).isEmpty()) << i;
    EXPECT_EQ(narrow.at(end - 5), oscodes::c + QByteArray(17, ' ') + "Assinatura do Cliente");
}

TEST(OsLayouts, ContinuousWorkshopFormsPrintOneDocument)
{
    OsPrintData closed = autoOrder();
    closed.closedForm = true;
    const QList<QByteArray> fechada = linesOf(*so::layoutContinuoFechada02(closed, 5));
    EXPECT_EQ(countOf(fechada, kFf), 1);
    // The block of 29 service rows: three services and 26 blank ones after the heading.
    const qsizetype head = fechada.indexOf(
        oscodes::c + "CODIGO-|-DESCRICAO DO SERVICO" + QByteArray(21, '-') + "|-COMPLEMENTO"
        + QByteArray(30, '-') + "|---VALOR - R$-|-TECNICO" + QByteArray(20, '-'));
    ASSERT_GE(head, 0);
    // With the heading at head and 29 rows after it, the closing rule falls on head + 30. A row
    // too many, or a service running over a second line, would move it.
    EXPECT_EQ(fechada.at(head + 30), oscodes::c + QByteArray(137, '-'));
    EXPECT_EQ(countOf(fechada, kServiceBlank), 26);
    // "Fechar": the instalments from the receivables, due a day after the grid's.
    EXPECT_EQ(countContaining(fechada, "001  10/04/2026   000124s1"), 1);
    EXPECT_EQ(countContaining(fechada, "09/04/2026"), 0);
    // The defect's three lines after their title; the time from the clock.
    const qsizetype defect = fechada.indexOf(oscodes::c
                                             + printed(QStringLiteral("Freio com ruído")));
    ASSERT_GE(defect, 0);
    EXPECT_EQ(fechada.at(defect + 1), printed(QStringLiteral("Luz do óleo acesa")));
    // Date, three blanks and time are 21 characters centred in 20: the last one drops.
    EXPECT_EQ(countContaining(fechada, "o: 09/03/2026   16:45:3  "), 1);
    // Paid in cash: the three payment lines without a control sequence.
    OsPrintData cash = autoOrder();
    // With nothing on credit the means of payment are listed in place of the instalments, so the
    // FATURAMENTO heading must be gone too.
    cash.order.setValue(QStringLiteral("MEIO_CREDIARIO"), 0.0);
    cash.order.setValue(QStringLiteral("MEIO_DINHEIRO"), 1300.0);
    const QList<QByteArray> paid = linesOf(*so::layoutContinuoFechada02(cash, 1));
    EXPECT_EQ(countOf(paid, "Dinheiro.....:     1.300,00"), 1);
    EXPECT_EQ(countOf(paid, "Cheque.......:         0,00"), 1);
    EXPECT_EQ(countOf(paid, "Cartao.......:         0,00"), 1);
    EXPECT_EQ(countContaining(paid, "FATURAMENTO"), 0);

    const QList<QByteArray> aberta = linesOf(*so::layoutContinuoAberta03(autoOrder(), 3));
    // The defect's three lines print in place of one: 53 lines; one defect line gives 51.
    OsPrintData oneLine = autoOrder();
    oneLine.order.setValue(QStringLiteral("DEFEITO"), QStringLiteral("Freio com ruído"));
    // Three copies are asked for in both calls, and the line counts below are still those of one
    // form.
    const QList<QByteArray> single = linesOf(*so::layoutContinuoAberta03(oneLine, 3));
    EXPECT_EQ(aberta.size(), 53);
    ASSERT_EQ(single.size(), 51);
    EXPECT_TRUE(single.at(2).startsWith("Cliente..: " + oscodes::b + "000007 "));
    EXPECT_TRUE(single.at(3).startsWith("Cidade: Campinas"));
    // The customer's two lines, 2 and 3, stand between two equal ones.
    EXPECT_EQ(single.at(1), single.at(4));
    EXPECT_EQ(single.last(), kFf);
    // A description of 31 characters whole in "02" and "03", cut to 20 in "08" and "09".
    const QByteArray marca("GOL 1.6 POWER COMPLETO 4 PORTAS");
    // The field is 120 wide: 31 characters of text and 89 blanks.
    EXPECT_EQ(countOf(single, oscodes::c + "Marca/Mode: " + oscodes::b + marca
                                  + QByteArray(120 - marca.size(), ' ')),
              1);
}

TEST(OsLayouts, RazaoWorkshopFormsRepeatPerCopyAndEndWithOneFormFeed)
{
    const QList<QByteArray> two = linesOf(*so::layoutRazaoAberta08(autoOrder(), 2));
    ASSERT_EQ(two.size(), 2 * (31 + 2) + 1); // the defect of three lines adds two per copy
    EXPECT_EQ(two.last(), kFf);
    EXPECT_EQ(countOf(two, kFf), 1);
    EXPECT_TRUE(two.at(0).startsWith("\x12\x1B\x47\x14"));
    EXPECT_EQ(countContaining(two, "|----|----X----|----|"), 2);
    EXPECT_EQ(countContaining(two, oscodes::b + "GOL 1.6 POWER COMPLE" + oscodes::c + "Ano/Mod"),
              2);
    // The chassis of 17 characters is cut to its first 11 here, so that it shares one line with
    // the description, the year and the plate.
    EXPECT_EQ(countContaining(two, "Ano/Mod: 2012/2013 Placa: ABC-1234 Chassi: 9BWAB05U7CP"
                                       + oscodes::c),
              2);
    OsPrintData oneLine = autoOrder();
    oneLine.order.setValue(QStringLiteral("DEFEITO"), QStringLiteral("Freio com ruído"));
    const QList<QByteArray> plain = linesOf(*so::layoutRazaoAberta08(oneLine, 2));
    ASSERT_EQ(plain.size(), 2 * 31 + 1);
    // The second copy must repeat the first byte for byte, from the control sequences at its top
    // to the three blank lines at its foot.
    EXPECT_EQ(plain.mid(0, 31), plain.mid(31, 31));
    for (int i : {28, 29, 30})
        EXPECT_TRUE(plain.at(i).isEmpty()) << i;
    // No copy still gives a document, with the form feed alone. That is not the empty result by
    // which a layout says that it does not apply.
    EXPECT_EQ(so::layoutRazaoAberta08(autoOrder(), 0)->bytes(), QByteArray("\x0C\r\n"));

    const OsPrintData open = autoOrder();
    const QList<QByteArray> fromGrid = linesOf(*so::layoutRazaoFechada09(open, 1));
    EXPECT_EQ(countOf(fromGrid, kServiceBlank), 8); // 11 rows, three services
    // autoOrder() does not set closedForm, hence the grid's date; setting it further down turns
    // the same layout to the receivables.
    EXPECT_EQ(countContaining(fromGrid, "001  09/04/2026   000124s1"), 1);
    EXPECT_EQ(countContaining(fromGrid, oscodes::c + "SUBTOTAL DA O.S.:    "), 1);
    // The defect's first line follows its title.
    EXPECT_EQ(countContaining(fromGrid, "SOLICITACOES / DEFEITOS /  RECLAMACOES: " + oscodes::c
                                            + "Freio com ru"),
              1);
    OsPrintData reprint = autoOrder();
    reprint.closedForm = true;
    const QList<QByteArray> fromReceivables = linesOf(*so::layoutRazaoFechada09(reprint, 2));
    EXPECT_EQ(countContaining(fromReceivables, "001  10/04/2026   000124s1"), 2);
    EXPECT_EQ(countContaining(fromReceivables, "09/04/2026"), 0);
    EXPECT_EQ(countOf(fromReceivables, kFf), 1);
}

TEST(OsLayouts, WorkshopLayoutsPrintNothingForAnotherLineOfBusiness)
{
    OsPrintData d = autoOrder();
    // Only the line of business changes. The order keeps its AutoRepair kind, so the empty results
    // come from ramoLoja alone.
    d.ramoLoja = 1;
    EXPECT_FALSE(so::layoutContinuoFechada02(d, 1));
    EXPECT_FALSE(so::layoutContinuoAberta03(d, 1));
    EXPECT_FALSE(so::layoutRazaoAberta08(d, 1));
    EXPECT_FALSE(so::layoutRazaoFechada09(d, 1));
    // "ç" is the printer's 87 in every layout that prints it.
    EXPECT_TRUE(so::layoutRazao01(generalOrder(), 1)
                    .bytes()
                    .contains("GON\x80"
                              "ALVES"));
    // The literal is in two pieces because a hexadecimal escape takes every hexadecimal digit that
    // follows: joined, the "a" of "amento" would be read as part of the 87. The same holds for the
    // "A" after 80, the capital letter, above.
    EXPECT_TRUE(so::layoutCartaEquipamentos07(generalOrder(), 1)
                    .bytes()
                    .contains("or\x87"
                              "amento"));
}

} // namespace
