/*
 * Exercises the invoice text export at two levels. The InvoiceFile tests seed a database, queue
 * answers for the dialogs, run the export and compare the file with a golden or with single lines
 * and fields. The plain tests at the end use the InvoiceTxt writer with no database: they pin its
 * call order (start, header, items, totals, finish) and the tax line each item situation yields.
 * In the fixture the invoice header row stays out of the database until a test inserts it, so a
 * test can change fields first.
 */
#include "exchangetest.h"

#include "invoicing/exchange/invoicetxt.h"
#include "invoicing/exchange/registerforms.h"
#include "invoicing/exchange/txtexports.h"

#include "invoicing/list/tfrmnotafiscal_menu.h"
#include "platform/text/codepage.h"

#include <QDate>

namespace kd::testing {
namespace {

// Branch 000001 in SP, customer JOSÉ (CPF), carrier ACME (CNPJ) and invoice 000050 number
// 000123 with items under CST 010, 110 and our 060rep, on credit with three instalments.
class InvoiceFile : public ExchangeTest
{
protected:
    // Stores the branch, customer, carrier, CFOP, products, items and instalments, but only fills
    // m_invoice. A test that forgets m_invoice.insert() has items and instalments without their
    // invoice.
    void SetUp() override
    {
        // Runs before the rows so that the base fixture has done its own set-up by the time
        // m_modulo's connection is used.
        ExchangeTest::SetUp();
        auto &db = m_modulo->Conexao;
        // COD_MUNICIPIO_IBGE matters here: OfABranchWithoutMunicipalityStopsBeforeTheFile clears
        // it and expects the export to refuse.
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA SP"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("IE"), QStringLiteral("111222333444"))
            .set(QStringLiteral("CNPJ"), QStringLiteral("11.444.777/0001-61"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("RUA A"))
            .set(QStringLiteral("NUMERO"), QStringLiteral("100"))
            .set(QStringLiteral("BAIRRO"), QStringLiteral("CENTRO"))
            .set(QStringLiteral("COD_MUNICIPIO_IBGE"), QStringLiteral("3550308"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("SAO PAULO"))
            .set(QStringLiteral("CEP"), QStringLiteral("01001-000"))
            .set(QStringLiteral("TELEFONE"), QStringLiteral("(11) 3333-4444"))
            .insert(db);
        // The É in the name makes the encoding visible, as it is one byte in Windows-1252 and two
        // in UTF-8. The punctuation in RG is wanted too: 12.345.678-9 has to come out as 123456789
        // on the E line.
        Row(QStringLiteral("C000007"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("NOME"), QStringLiteral("JOSÉ DA SILVA"))
            .set(QStringLiteral("TIPO"), 1)
            .set(QStringLiteral("CPF"), QStringLiteral("123.456.789-09"))
            .set(QStringLiteral("RG"), QStringLiteral("12.345.678-9"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("RUA B"))
            .set(QStringLiteral("COMPLEMENTO"), QStringLiteral("APTO 1"))
            .set(QStringLiteral("BAIRRO"), QStringLiteral("VILA"))
            .set(QStringLiteral("COD_MUNICIPIO_IBGE"), QStringLiteral("3550308"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("SAO PAULO"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("CEP"), QStringLiteral("02002-000"))
            .set(QStringLiteral("TELEFONE1"), QStringLiteral("(11) 98888-7777"))
            .set(QStringLiteral("SITUACAO"), 1)
            .insert(db);
        // The CPF column holds the carrier's document of either kind. TIPO 2 goes with a CNPJ, as
        // here, and TIPO 1 with a CPF.
        Row(QStringLiteral("C000010"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("TIPO"), 2)
            .set(QStringLiteral("CPF"), QStringLiteral("11.222.333/0001-81"))
            .set(QStringLiteral("NOME"), QStringLiteral("TRANSPORTES ACME LTDA"))
            .set(QStringLiteral("RG"), QStringLiteral("123456789110"))
            .set(QStringLiteral("ENDERECO"), QStringLiteral("RUA DAS FLORES"))
            .set(QStringLiteral("CIDADE"), QStringLiteral("SAO PAULO"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .insert(db);
        // Deleted first so that a 5102 already in the table can neither clash with the insert nor
        // supply another description to the golden.
        sql(QStringLiteral("delete from c000030 where CFOP = '5102'"));
        sql(QStringLiteral("insert into c000030 (CFOP, NATUREZA, TIPO) values "
                           "('5102', 'VENDA DE MERCADORIA', 2)"));
        // product() hands back a row still to be completed; nothing is stored until insert().
        product(QStringLiteral("000010"), QStringLiteral("ARROZ 5KG"))
            .set(QStringLiteral("CODBARRA"), QStringLiteral("7891234567895"))
            .set(QStringLiteral("UNIDADE"), QStringLiteral("PC"))
            .insert(db);
        // Has no barcode, unlike 000010, so the golden covers an item of each kind.
        product(QStringLiteral("000011"), QStringLiteral("FEIJÃO 1KG"))
            .set(QStringLiteral("CODBARRA"), QString())
            .set(QStringLiteral("UNIDADE"), QStringLiteral("UN"))
            .insert(db);

        // Assigned afresh and left uninserted; each test calls insert() once its own changes are
        // made.
        m_invoice = Row(QStringLiteral("C000061"));
        // The amounts agree with the rows below, so change them together. Products are 1234.50 +
        // 100.00 + 10.00 = 1344.50; adding ICMS_SUB 88.88 gives TOTAL_NOTA 1433.38, which is also
        // the sum of the instalments, 477.79 + 477.79 + 477.80. PIS and COFINS come from the
        // second item alone.
        m_invoice.set(QStringLiteral("CODIGO"), QStringLiteral("000050"))
            .set(QStringLiteral("NUMERO"), QStringLiteral("000123"))
            .set(QStringLiteral("CFOP"), QStringLiteral("5102"))
            .set(QStringLiteral("DATA"), QDate(2026, 12, 1).startOfDay())
            .set(QStringLiteral("DATA_SAIDA"), QDate(2026, 12, 2).startOfDay())
            .set(QStringLiteral("CODCLIENTE"), QStringLiteral("000001"))
            .set(QStringLiteral("CODFILIAL"), QStringLiteral("000001"))
            .set(QStringLiteral("MOVIMENTO"), QStringLiteral("S"))
            .set(QStringLiteral("FAT_TIPO"), 0)
            .set(QStringLiteral("FRETE_CONTA"), 2)
            .set(QStringLiteral("CODTRANSPORTADOR"), QStringLiteral("000001"))
            .set(QStringLiteral("PLACA"), QStringLiteral("ABC1D23"))
            .set(QStringLiteral("PLACA_UF"), QStringLiteral("SP"))
            .set(QStringLiteral("VOL_QTDE"), 2.0)
            .set(QStringLiteral("VOL_ESPECIE"), QStringLiteral("CAIXA"))
            .set(QStringLiteral("VOL_MARCA"), QStringLiteral("ACME"))
            .set(QStringLiteral("VOL_NUMERO"), QStringLiteral("1"))
            .set(QStringLiteral("PESO_LIQUIDO"), 10.5)
            .set(QStringLiteral("PESO_BRUTO"), 11.25)
            .set(QStringLiteral("VALOR_PRODUTOS"), 1344.5)
            .set(QStringLiteral("BASE_CALCULO"), 0.0)
            .set(QStringLiteral("VALOR_ICMS"), 0.0)
            .set(QStringLiteral("BASE_SUB"), 1728.3)
            .set(QStringLiteral("ICMS_SUB"), 88.88)
            .set(QStringLiteral("PIS"), 1.65)
            .set(QStringLiteral("COFINS"), 7.6)
            .set(QStringLiteral("TOTAL_NOTA"), 1433.38)
            .set(QStringLiteral("SITUACAO"), 1)
            .set(QStringLiteral("NFE_SITUACAO"), 3)
            .set(QStringLiteral("INDPRES"), 1);

        // 2 x 617.25 gives 1234.50, and the 40% in MARGEM_AGREGADA raises that to the BASE_SUB of
        // 1728.30. This is the only item with substitution values, so the header repeats its
        // BASE_SUB and ICMS_SUB.
        Row(QStringLiteral("C000062"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000101"))
            .set(QStringLiteral("CODNOTA"), QStringLiteral("000050"))
            .set(QStringLiteral("ITEM"), 1)
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000010"))
            .set(QStringLiteral("CLASSIFICACAO_FISCAL"), QStringLiteral("10063021"))
            .set(QStringLiteral("CFOP"), QStringLiteral("5102"))
            .set(QStringLiteral("QTDE"), 2.0)
            .set(QStringLiteral("UNITARIO"), 617.25)
            .set(QStringLiteral("TOTAL"), 1234.5)
            .set(QStringLiteral("CST"), QStringLiteral("010"))
            .set(QStringLiteral("MARGEM_AGREGADA"), 40.0)
            .set(QStringLiteral("BASE_SUB"), 1728.3)
            .set(QStringLiteral("ICMS_SUB"), 88.88)
            .insert(db);
        // The one item with PIS and COFINS: 1.65% and 7.6% of a base of 100.00 give 1.65 and 7.60.
        // Its CST 110 is one of the situations for which the writer puts out no ICMS group, see
        // InvoiceTxtGroups below.
        Row(QStringLiteral("C000062"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000102"))
            .set(QStringLiteral("CODNOTA"), QStringLiteral("000050"))
            .set(QStringLiteral("ITEM"), 2)
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000011"))
            .set(QStringLiteral("CLASSIFICACAO_FISCAL"), QStringLiteral("07133319"))
            .set(QStringLiteral("CFOP"), QStringLiteral("5102"))
            .set(QStringLiteral("QTDE"), 1.0)
            .set(QStringLiteral("UNITARIO"), 100.0)
            .set(QStringLiteral("TOTAL"), 100.0)
            .set(QStringLiteral("CST"), QStringLiteral("110"))
            .set(QStringLiteral("PIS_ALIQUOTA"), 1.65)
            .set(QStringLiteral("PIS_BASE"), 100.0)
            .set(QStringLiteral("PIS_VALOR"), 1.65)
            .set(QStringLiteral("COFINS_ALIQUOTA"), 7.6)
            .set(QStringLiteral("COFINS_BASE"), 100.0)
            .set(QStringLiteral("COFINS_VALOR"), 7.6)
            .insert(db);
        // Repeats product 000010 under another ITEM number, so the export must keep both lines and
        // not merge items by product. The suffix in 060rep counts: plain 060 gets an N08 line,
        // 060rep gets none.
        Row(QStringLiteral("C000062"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000103"))
            .set(QStringLiteral("CODNOTA"), QStringLiteral("000050"))
            .set(QStringLiteral("ITEM"), 3)
            .set(QStringLiteral("CODPRODUTO"), QStringLiteral("000010"))
            .set(QStringLiteral("CLASSIFICACAO_FISCAL"), QStringLiteral("10063021"))
            .set(QStringLiteral("CFOP"), QStringLiteral("5102"))
            .set(QStringLiteral("QTDE"), 1.0)
            .set(QStringLiteral("UNITARIO"), 10.0)
            .set(QStringLiteral("TOTAL"), 10.0)
            .set(QStringLiteral("CST"), QStringLiteral("060rep"))
            .insert(db);
        // Inserted out of order: the file lists them by instalment number.
        for (const auto &[code, numero, month, valor] :
             {std::tuple{"000903", "3", 3, 477.80}, std::tuple{"000901", "1", 1, 477.79},
              std::tuple{"000902", "2", 2, 477.79}})
            sql(QStringLiteral("insert into c000117 (CODIGO, COD_NOTA, NUMERO, DOCUMENTO, "
                               "VENCIMENTO, VALOR) values (?, '000050', ?, ?, ?, ?)"),
                {QString::fromLatin1(code), QString::fromLatin1(numero),
                 QStringLiteral("000123/0") + QString::fromLatin1(numero),
                 QDate(2027, month, 1).startOfDay(), valor});
    }

    // Asks for the invoice by its CODIGO, 000050, while the default file name is built from its
    // NUMERO, 000123. Insert m_invoice and queue the dialog answers before the call, because the
    // dialogs come up while it runs.
    invoicing::TxtExportResult exportIt()
    {
        return invoicing::exportInvoice(m_modulo->Conexao, QStringLiteral("000050"),
                                        m_folder.path());
    }

    // The header of invoice 000050, open to changes until a test inserts it. SetUp fills it anew
    // for each test.
    Row m_invoice{QStringLiteral("C000061")};
};

// Covers the full path with the defaults: three dialogs in a fixed order, then a comparison by
// bytes, which also catches a wrong encoding, line end or trailing character.
TEST_F(InvoiceFile, OfAnInvoiceOnCreditEqualsItsGolden)
{
    m_invoice.insert(m_modulo->Conexao);
    m_script.accept(); // the confirmation
    m_script.accept(); // the file name box keeps its default
    m_script.accept(); // the success message

    // The answers above have to be in the script by now, since the export consumes them in the
    // order they were queued.
    const auto result = exportIt();

    ASSERT_TRUE(result.done);
    keep(result.path);
    EXPECT_EQ(QFileInfo(result.path).fileName(), "NF000123.txt");
    EXPECT_EQ(bytes(result.path), golden("NF000123.txt"));
    // Asserted, not just expected, because the checks after it index into the list of calls.
    ASSERT_EQ(m_script.calls().size(), 3);
    EXPECT_EQ(m_script.calls().at(1).title, "NFe");
    EXPECT_EQ(m_script.calls().at(1).text, "Nome do Arquivo");
    EXPECT_EQ(m_script.calls().at(1).value, "NF000123.txt");
    EXPECT_EQ(m_script.calls().at(2).text, "Arquivo de Nota Fiscal criado com sucesso!");
    // Windows-1252 and CR LF: "É" is one byte and every line ends in CR LF.
    const QByteArray raw = bytes(result.path);
    // The blank after \xC9 also ends the hex escape. A letter from A to F straight after it would
    // be read as part of the number.
    EXPECT_TRUE(raw.contains("JOS\xC9 DA SILVA"));
    // Each CR LF also counts as one LF, so equal counts mean that no LF stands alone.
    EXPECT_EQ(raw.count("\r\n"), raw.count('\n'));
    // Decoded before the split so that the É compares as a character. Index 6 is the seventh line,
    // and the RG has lost its dots and dash on the way.
    EXPECT_EQ(text::fromWindows1252(raw).split(QStringLiteral("\r\n")).at(6),
              QStringLiteral("E|JOSÉ DA SILVA|123456789|"));
}

// Reaches the same export by the route of the invoice list: the form is opened by its class name
// with the list as its parent, and the invoice comes from the list's selection and not from an
// argument.
TEST_F(InvoiceFile, ExportedFromTheInvoiceListByClassNameEqualsItsGolden)
{
    // Stored before the list is built so that selectInvoice finds it.
    m_invoice.insert(m_modulo->Conexao);
    // Without this registration m_forms has no entry from the exchange module to open by name
    // further down.
    invoicing::registerExchangeForms(m_forms, *m_modulo);
    invoicing::Tfrmnotafiscal_menu list(invoicing::InvoiceListServices(*m_modulo, &m_forms));
    list.show();
    ASSERT_TRUE(list.selectInvoice(QStringLiteral("000050")));
    // The same three answers as in the direct export: confirmation, file name, success message.
    m_script.accept();
    m_script.accept();
    m_script.accept();

    int answer = 0;
    // Two results are checked: whether open() succeeded, and the dialog code it leaves in answer.
    ASSERT_TRUE(m_forms.open(QStringLiteral("Tfrmnfe_exporta_nota"), &list, &answer));

    EXPECT_EQ(answer, QDialog::Accepted);
    // Named without a folder, the file goes to the program folder.
    const QString path = out(QStringLiteral("NF000123.txt"));
    keep(path);
    EXPECT_EQ(bytes(path), golden("NF000123.txt"));
}

// The three instalments from SetUp are still in the database here. The missing Y lines are
// therefore due to FAT_TIPO 1 and not to a lack of rows.
TEST_F(InvoiceFile, PaidAtSightWithTextsHasNoBillAndEndsInZ)
{
    // Replaces the FAT_TIPO 0 from SetUp. The pipe in INF2 is deliberate: left in, it would split
    // the Z line into one field more.
    m_invoice.set(QStringLiteral("FAT_TIPO"), 1)
        .set(QStringLiteral("INF1"), QStringLiteral("PEDIDO 77"))
        .set(QStringLiteral("INF2"), QStringLiteral("ENTREGA|RAPIDA"))
        .insert(m_modulo->Conexao);
    m_script.accept();
    // Types another name over the default, so the file has to be looked up through result.path.
    m_script.answerText(QStringLiteral("avista.txt"));
    m_script.accept();

    const auto result = exportIt();

    ASSERT_TRUE(result.done);
    keep(result.path);
    const QStringList written = lines(result.path);
    // Tests for the first letter only, so any tag that begins with Y fails the check.
    for (const QString &l : written)
        EXPECT_FALSE(l.startsWith(QLatin1Char('Y'))) << l.toStdString();
    // Third line of the file; the tag itself is field 0, so index 4 is the fourth value after it.
    EXPECT_EQ(written.at(2).split(QLatin1Char('|')).at(4), "0"); // payment indicator
    // INF1 and INF2 are joined by one blank and the pipe is dropped: PEDIDO 77 and ENTREGA|RAPIDA
    // become PEDIDO 77 ENTREGARAPIDA.
    EXPECT_EQ(written.last(), "Z|PEDIDO 77 ENTREGARAPIDA");
}

// The refusal comes after the confirmation and before the file name box, so two dialogs appear
// instead of three.
TEST_F(InvoiceFile, OfABranchWithoutMunicipalityStopsBeforeTheFile)
{
    m_invoice.insert(m_modulo->Conexao);
    // Has no where clause and so clears the code of each branch in the table.
    sql(QStringLiteral("update c000004 set COD_MUNICIPIO_IBGE = null"));
    // One answer for the confirmation and one for the error message.
    m_script.accept();
    m_script.accept();

    const auto result = exportIt();

    EXPECT_FALSE(result.done);
    // Lists the folder instead of testing one name, so a text file left under any name would be
    // noticed.
    EXPECT_TRUE(QDir(m_folder.path()).entryList({QStringLiteral("*.txt")}).isEmpty());
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls().at(1).dialogoTipo, dialogs::tdtErro);
}

// The folder sem_pasta is never created, so the write has to fail. The message must name the
// failed step first and then give the cause with the full path.
TEST_F(InvoiceFile, AFileThatCannotBeWrittenNamesTheStepAndWhy)
{
    m_invoice.insert(m_modulo->Conexao);
    m_script.accept();
    m_script.answerText(QStringLiteral("NF.txt"));
    // Closes the error message, which takes the place of the success message.
    m_script.accept();

    // Called directly because exportIt() passes m_folder itself, which does exist.
    const auto result = invoicing::exportInvoice(m_modulo->Conexao, QStringLiteral("000050"),
                                                 m_folder.filePath(QStringLiteral("sem_pasta")));

    EXPECT_FALSE(result.done);
    // The message separates the step from the cause with a single CR. The size check below thus
    // also requires that the cause contains no CR of its own.
    const QStringList told = m_script.calls().last().text.split(QLatin1Char('\r'));
    ASSERT_EQ(told.size(), 2);
    EXPECT_EQ(told.at(0),
              QString::fromUtf8("Houve falha na exportação da Nota Fiscal (cabeçalho)!"));
    // result.path is filled even though done is false; the check relies on that.
    EXPECT_TRUE(told.at(1).contains(result.path)) << told.at(1).toStdString();
}

// Walks the writer through its states and tries a wrong call in each. A refused call returns false
// and leaves the state as it was, which is why the right call still succeeds after each refusal.
TEST(InvoiceTxtState, RefusesCallsOutOfOrderAndLeavesNoFileBehind)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("NF.txt");
    invoicing::InvoiceTxt file;
    // Before the start call neither a header nor a finish is taken.
    EXPECT_FALSE(file.AdicionaCabecalhoTXT({}));
    EXPECT_FALSE(file.FinalizaNotaFiscalTXT({}));
    ASSERT_TRUE(file.IniciaNotaFiscalTXT(path));
    EXPECT_FALSE(file.AdicionaItemTXT({})); // before the header
    invoicing::InvoiceTxtHeader header;
    // XX is no Brazilian state. The header is still accepted, and only the code on the B line
    // stays empty.
    header.issuerState = "XX";
    ASSERT_TRUE(file.AdicionaCabecalhoTXT(header));
    EXPECT_FALSE(file.AdicionaFaturaTXT("1", 1, 0, 1)); // items still open
    ASSERT_TRUE(file.AdicionaTotaisTXT({}));
    EXPECT_FALSE(file.AdicionaItemTXT({})); // after the totals
    // The totals close the items once; a second set is refused.
    EXPECT_FALSE(file.AdicionaTotaisTXT({}));
    // Until the finishing call the name holds nothing of this export.
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(file.FinalizaNotaFiscalTXT({}));
    // Yields an empty array if the file cannot be opened. The B check then fails, while the Z
    // check would pass on its own.
    const QByteArray raw = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // The CR LF in front ties the tag to the start of a line, so a B at the end of some value
    // cannot match.
    EXPECT_TRUE(raw.contains("\r\nB||")); // a state outside the units: no cUF
    // No additional texts were given, so no Z line is written at all, not even an empty one.
    EXPECT_FALSE(raw.contains("\r\nZ"));
}

// Writes one invoice with one item per case and looks at the line straight after the N line, which
// is the ICMS group or, where there is none, already the O line.
TEST(InvoiceTxtGroups, FollowTheItemsTaxSituation)
{
    struct Case
    {
        const char *situation;
        const char *group; // "" for none
    };
    // A three-digit situation is split after its first digit, so 010 becomes 0 and 10 on an N03
    // line. Not each three-digit value has a group: 110 and 101 get none, like 060rep. The item
    // sets no amounts, so the lines also fix which fields write 0.00 for zero and which stay
    // empty.
    const Case cases[] = {
        {"000", "N02|0|00|1|0.00|0.00|0.00"},
        {"010", "N03|0|10|1|||0.00|0|||||"},
        {"020", "N04|0|20|1||0.00|0.00|0.00"},
        {"030", "N05|0|30|0|||||"},
        {"040", "N06|0|40"},
        {"041", "N06|0|41"},
        {"050", "N06|0|50"},
        {"051", "N07|0|51|1|0.00|0.00|0.00|0.00"},
        {"060", "N08|0|60||"},
        {"070", "N09|0|70|1|0.00|0.00|0.00|0.00|0|||||"},
        {"090", "N10|0|90|1|0.00|0.00|0.00|0.00|0|0.00|0.00|0.00|0.00|0.00"},
        {"110", ""},
        {"101", ""},
        {"060rep", ""},
    };
    for (const Case &c : cases) {
        // Names the situation in a failure, as the cases share the same assertions.
        SCOPED_TRACE(c.situation);
        // A new folder for each case, so no case can read the file of the one before.
        QTemporaryDir folder;
        const QString path = folder.filePath("NF.txt");
        invoicing::InvoiceTxt file;
        // The results of the start and header calls go unchecked here because a refusal of either
        // would show in the assertion on AdicionaItemTXT.
        file.IniciaNotaFiscalTXT(path);
        file.AdicionaCabecalhoTXT({});
        invoicing::InvoiceTxtItem item;
        item.item = 1;
        item.icmsSituation = QString::fromLatin1(c.situation);
        item.mode = 1;
        // Set for each case, so that the O line expected after an item without a group is the same
        // throughout.
        item.ipiSituation = "02";
        ASSERT_TRUE(file.AdicionaItemTXT(item));
        // Needed although nothing looks at the totals: they close the items before the finishing
        // call.
        file.AdicionaTotaisTXT({});
        ASSERT_TRUE(file.FinalizaNotaFiscalTXT({}));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QStringList all = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        // Matches a whole line that is just N, so N02 or N10 cannot be taken for it.
        const qsizetype n = all.indexOf(QStringLiteral("N"));
        // Stops the case here if there is no N line, as n would be -1 and the check below would
        // read the first line of the file.
        ASSERT_GE(n, 0);
        EXPECT_EQ(all.at(n + 1),
                  *c.group ? QString::fromLatin1(c.group) : QStringLiteral("O|||||999"));
    }
}

} // namespace
} // namespace kd::testing
