/*
 * Runs stock write-off documents through a real store and checks what saving, reloading, searching
 * and removing them leave behind: header, lines, ledger rows, product balances and user log. Most
 * tests share one shape: a document numbered 000012 is built in memory, passed to a store wired to
 * the fixture's numbering and log functions, then checked with plain SQL. The helpers look for
 * that one number or read the header table without a condition, so a test keeps to a single
 * document. The printed side is covered too, from the choice of template to the text of an
 * exported PDF.
 */
#include "stockfixture.h"

#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/report/report.h"
#include "stock/documents/writeoff.h"
#include "stock/documents/writeoffprint.h"
#include "support/rows.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>

#include <filesystem>

namespace {

using kd::stock::WriteOff;
using kd::stock::WriteOffLine;
using kd::stock::WriteOffStore;

const QDateTime kDate(QDate(2025, 6, 2), QTime(0, 0));

// The default price keeps totals easy to check by hand: 3 and 2 units make 4.50 + 3.00 = 7.50.
// Free lines pass a price of 0 instead.
WriteOffLine writeOffLine(const QString &code, const QString &name, double qtde,
                          double unitario = 1.5)
{
    WriteOffLine line;
    line.codproduto = code;
    line.produto = name;
    line.unidade = QStringLiteral("UN");
    line.qtde = qtde;
    line.unitario = unitario;
    return line;
}

// The part of a ledger row that the tests compare. movimentoEstoque is signed: stock that leaves
// is negative, so a line of 3 units appears as -3.
struct LedgerRow
{
    QString serial;
    QString codproduto;
    int movimento;
    double movimentoEstoque;
    QString codcliente;
    QString numeronota;

    // Lets whole lists of rows be compared in one expectation. The quantity is compared exactly,
    // which works because the tests use whole numbers.
    bool operator==(const LedgerRow &) const = default;
};

class WriteOffTest : public kd::testing::StockFixture
{
protected:
    void SetUp() override
    {
        StockFixture::SetUp();
        // The opening balances of 10 and 20 are the starting point of the balances checked below,
        // for instance 10 - 3 = 7.
        addProduct(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 5.0, 10);
        addProduct(QStringLiteral("000011"), QStringLiteral("ACUCAR 1KG"), 4.0, 20);
    }

    // The callbacks capture the fixture, so a store must not outlive the test that made it.
    WriteOffStore store()
    {
        return WriteOffStore(
            m_modulo->Conexao, [this](const QString &c) { return m_modulo->codifica(c); },
            [this](const QString &text, int kind) { m_services->writeUserLog(text, kind); });
    }

    // Builds the document in memory; nothing is stored until save(). The fixed number is what
    // ledgerRows(), the log texts and the log file name depend on. A customer is filled in
    // whatever the kind, so a test that needs none has to clear it.
    static WriteOff document(int tipo, QList<WriteOffLine> lines)
    {
        WriteOff doc;
        doc.codigo = QStringLiteral("000012");
        doc.data = kDate;
        doc.codcliente = QStringLiteral("000005");
        doc.codvendedor = QStringLiteral("000002");
        doc.tipo = tipo;
        doc.lines = std::move(lines);
        return doc;
    }

    // CODNOTA holds the document number followed by BE, while NUMERONOTA holds the bare number.
    // Sorting by SERIAL returns the rows in line order, so results can be compared by position.
    QList<LedgerRow> ledgerRows()
    {
        QList<LedgerRow> rows;
        QSqlQuery q = kd::db::exec(
            m_modulo->Conexao,
            QStringLiteral("select SERIAL, CODPRODUTO, MOVIMENTO, MOVIMENTO_ESTOQUE, CODCLIENTE,"
                           " NUMERONOTA from c000032 where CODNOTA = '000012BE' order by SERIAL"));
        while (q.next())
            rows << LedgerRow{q.value(0).toString(), q.value(1).toString(), q.value(2).toInt(),
                              q.value(3).toDouble(), q.value(4).toString(), q.value(5).toString()};
        return rows;
    }

    // Has no condition, so it relies on the test having one row in c000096. The value is 1 for a
    // document saved without finalising and 2 for a finalised one.
    int finalizado() { return value(QStringLiteral("select FINALIZADO from c000096")).toInt(); }
};

TEST_F(WriteOffTest, FinalisingWritesOneRowPerLineAndTheTransferLog)
{
    WriteOffStore s = store();
    // The first flag says the document is new, the second finalises it. The returned document is
    // the one the transfer log is written from.
    const WriteOff saved = s.save(
        document(WriteOff::Oficina,
                 {writeOffLine(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 3),
                  writeOffLine(QStringLiteral("000011"), QStringLiteral("ACUCAR 1KG"), 2)}),
        true, true);
    // Kind Oficina is recorded as movement 19, and the serial numbers the rows from 001.
    const QList<LedgerRow> expected{{QStringLiteral("001"), QStringLiteral("000010"), 19, -3,
                                     QStringLiteral("000005"), QStringLiteral("000012")},
                                    {QStringLiteral("002"), QStringLiteral("000011"), 19, -2,
                                     QStringLiteral("000005"), QStringLiteral("000012")}};
    EXPECT_EQ(ledgerRows(), expected);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 7);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000011")), 18);
    EXPECT_EQ(finalizado(), 2);
    // 3 x 1.5 + 2 x 1.5 = 7.5.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select TOTAL from c000096")).toDouble(), 7.5);
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Baixa Estoque - 000012"), 1), 1);

    const QString folder = m_folder.path() + QLatin1Char('/');
    kd::stock::writeWriteOffLog(folder, saved);
    const QString path = kd::stock::writeOffLogPath(folder, saved.codigo);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QFile golden(QStringLiteral(KARDOMIR_FIXTURES "/stock/TRANSFERENCIA_PRODUTOS000012.txt"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // Neither file is opened in text mode, so this compares raw bytes, line endings included.
    EXPECT_EQ(written.readAll(), golden.readAll());
    const auto artifacts = std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-artifacts"
                           / "WriteOffTest.FinalisingWritesOneRowPerLineAndTheTransferLog";
    std::filesystem::create_directories(artifacts);
    // QFile::copy does not overwrite, so without this removal the artifact of an earlier run would
    // stay in place.
    QFile::remove(
        QString::fromStdString((artifacts / "TRANSFERENCIA_PRODUTOS000012.txt").string()));
    QFile::copy(path,
                QString::fromStdString((artifacts / "TRANSFERENCIA_PRODUTOS000012.txt").string()));
}

TEST_F(WriteOffTest, TheLedgerAlwaysMatchesTheLastAnswer)
{
    WriteOffStore s = store();
    WriteOff doc = document(
        WriteOff::Oficina,
        {writeOffLine(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 3),
         writeOffLine(QStringLiteral("000011"), QStringLiteral("ACUCAR 1KG"), 2)});
    // A new document that is not finalised is stored but leaves the ledger and the balance of 10
    // untouched.
    s.save(doc, true, false);
    EXPECT_EQ(finalizado(), 1);
    EXPECT_TRUE(ledgerRows().isEmpty());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);

    // Finalising with 3 units and again with 4 must end at 10 - 4 = 6. If the second save added to
    // the first instead of replacing its rows, the balance would be 10 - 3 - 4 = 3.
    s.save(doc, false, true);
    doc.lines[0].qtde = 4;
    s.save(doc, false, true);
    const QList<LedgerRow> rows = ledgerRows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_DOUBLE_EQ(rows[0].movimentoEstoque, -4);
    EXPECT_DOUBLE_EQ(rows[1].movimentoEstoque, -2);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 6);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000011")), 18);
    // Two saves of the existing document so far, so two entries; the first save was an inclusion
    // and is logged under another text.
    EXPECT_EQ(userLogEntries(QStringLiteral("Alterou Baixa Estoque - 000012"), 2), 2);

    // Saved again without finalising, the stock goes back.
    s.save(doc, false, false);
    EXPECT_TRUE(ledgerRows().isEmpty());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
    EXPECT_EQ(finalizado(), 1);
}

TEST_F(WriteOffTest, RemovingOneOfTwoLinesOfAProductKeepsTheOther)
{
    WriteOffStore s = store();
    // Both lines carry the same product, so the product code alone cannot tell their ledger rows
    // apart. Together they take 3 + 2 and leave 5; once the first line is gone only 2 are out,
    // which leaves 8.
    WriteOff doc = document(
        WriteOff::Doacao,
        {writeOffLine(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 3),
         writeOffLine(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 2)});
    s.save(doc, true, true);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 5);
    doc.lines.removeFirst();
    s.save(doc, false, true);
    const QList<LedgerRow> rows = ledgerRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_DOUBLE_EQ(rows[0].movimentoEstoque, -2);
    EXPECT_EQ(rows[0].movimento, 20);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 8);
    EXPECT_EQ(s.load(QStringLiteral("000012")).lines.size(), 1);
}

TEST_F(WriteOffTest, BranchTransferRecordsCode17UnderTheBranchAndFreeLinesMoveNothing)
{
    WriteOffStore s = store();
    WriteOff doc = document(
        WriteOff::TransferenciaFilial,
        {writeOffLine(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 3),
         writeOffLine(kd::stock::kFreeLineProduct, QStringLiteral("BRINDE"), 1, 0)});
    // A branch transfer names a branch instead of a customer.
    doc.codcliente.clear();
    doc.codfilial = QStringLiteral("000003");
    s.save(doc, true, true);
    const QList<LedgerRow> expected{{QStringLiteral("001"), QStringLiteral("000010"), 17, -3,
                                     QStringLiteral("000003"), QStringLiteral("000012")}};
    EXPECT_EQ(ledgerRows(), expected);
    // The branch code ends up in both columns, which is why the ledger rows above show 000003 as
    // their customer.
    EXPECT_EQ(
        value(QStringLiteral("select CODCLIENTE || '/' || CODFILIAL from c000096")).toString(),
        QStringLiteral("000003/000003"));
    // The free line is kept in the document and comes back on load, but gets no ledger row.
    EXPECT_EQ(movements(QStringLiteral("CODPRODUTO = '999999'")), 0);
    const WriteOff loaded = s.load(QStringLiteral("000012"));
    ASSERT_EQ(loaded.lines.size(), 2);
    EXPECT_EQ(loaded.lines[1].codproduto, QStringLiteral("999999"));
    EXPECT_DOUBLE_EQ(loaded.lines[1].total(), 0);
}

TEST(WriteOffPrintout, KindChoosesTheTemplateAndLineCountTheLayout)
{
    EXPECT_EQ(kd::stock::writeOffTemplate(WriteOff::TransferenciaFilial),
              QStringLiteral("rel/f000069_FILIAL"));
    for (int tipo : {0, 1, 2, 3})
        EXPECT_EQ(kd::stock::writeOffTemplate(tipo), QStringLiteral("rel/f000069_2"));
    // The layout changes between 28 and 29 lines.
    EXPECT_EQ(kd::stock::writeOffLinha8(28), QStringLiteral("1"));
    EXPECT_EQ(kd::stock::writeOffLinha8(29), QStringLiteral("2"));
    // Indexed by document kind, so the order matters: 2 gives 19, 3 gives 20, and both 0 and 4
    // give 17.
    const int codes[] = {17, 18, 19, 20, 17};
    for (int tipo = 0; tipo < 5; ++tipo)
        EXPECT_EQ(kd::stock::writeOffMovement(tipo), codes[tipo]);
}

TEST_F(WriteOffTest, DeletingPutsTheStockBack)
{
    WriteOffStore s = store();
    s.save(document(WriteOff::Oficina,
                    {writeOffLine(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 3)}),
           true, true);
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 7);
    // Removing a finalised document returns its 3 units, 7 + 3 = 10, and deletes its header and
    // lines as well as its ledger rows.
    s.remove(QStringLiteral("000012"));
    EXPECT_TRUE(ledgerRows().isEmpty());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000096")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000097")).toInt(), 0);
    EXPECT_EQ(userLogEntries(QStringLiteral("Excluiu Baixa Estoque - 000012"), 3), 1);
}

TEST_F(WriteOffTest, AFaultAtTheSecondLedgerRowWritesNothing)
{
    int taken = 0;
    WriteOffStore s(
        m_modulo->Conexao,
        [&](const QString &c) -> QString {
            // Only requests for the ledger's own counter are counted; other codes pass through.
            // The second request belongs to the second ledger row, so the error strikes when the
            // first row has already been dealt with.
            if (c == kd::stock::Ledger::kCounter && ++taken == 2)
                throw kd::db::Error(QStringLiteral("disk full"));
            return m_modulo->codifica(c);
        },
        [this](const QString &text, int kind) { m_services->writeUserLog(text, kind); });
    EXPECT_THROW(
        s.save(document(WriteOff::Oficina,
                        {writeOffLine(QStringLiteral("000010"), QStringLiteral("CAFE"), 3),
                         writeOffLine(QStringLiteral("000011"), QStringLiteral("ACUCAR"), 2)}),
               true, true),
        kd::db::Error);
    // Header, lines, first ledger row, balance and log entry must all be absent: a save takes
    // effect as a whole or not at all.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000096")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000097")).toInt(), 0);
    EXPECT_TRUE(ledgerRows().isEmpty());
    EXPECT_DOUBLE_EQ(balance(QStringLiteral("000010")), 10);
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Baixa Estoque - 000012"), 1), 0);
}

TEST_F(WriteOffTest, SearchByNumberZeroFills)
{
    WriteOffStore s = store();
    // A document without lines can be saved as long as it is not finalised here; the searches need
    // just its header.
    s.save(document(WriteOff::Oficina, {}), true, false);
    EXPECT_EQ(s.findByNumber(QStringLiteral("12")), QStringList{QStringLiteral("000012")});
    EXPECT_TRUE(s.findByNumber(QStringLiteral("13")).isEmpty());
    EXPECT_EQ(s.findByCustomer(QStringLiteral("000005")), QStringList{QStringLiteral("000012")});
    kd::testing::Row(QStringLiteral("c000007"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000005"))
        .set(QStringLiteral("NOME"), QStringLiteral("OFICINA DO ZE"))
        .insert(m_modulo->Conexao);
    // The name search ignores case and matches from the start of the name: "oficina" finds OFICINA
    // DO ZE, while "ZE" finds nothing.
    EXPECT_EQ(s.findByCustomerName(QStringLiteral("oficina")),
              QStringList{QStringLiteral("000012")});
    EXPECT_TRUE(s.findByCustomerName(QStringLiteral("ZE")).isEmpty());
}

TEST_F(WriteOffTest, ABranchTransferPrintsThroughTheBranchTemplateWithItsFreeLine)
{
    WriteOff doc = document(
        WriteOff::TransferenciaFilial,
        {writeOffLine(QStringLiteral("000010"), QStringLiteral("CAFE 500G"), 3),
         writeOffLine(kd::stock::kFreeLineProduct, QStringLiteral("BRINDE"), 1, 0)});
    doc.codfilial = QStringLiteral("000003");
    kd::stock::WriteOffRows rows = kd::stock::writeOffRows(
        doc, {QString(), QStringLiteral("JOAO"), QStringLiteral("LOJA CENTRO")});
    kd::report::RowSet emitente({QStringLiteral("NOME"), QStringLiteral("CNPJ")});
    emitente.appendRow({QStringLiteral("MERCADO BOA VISTA LTDA"), QString()});
    kd::report::RowSet header({QStringLiteral("LINHA8")});
    header.appendRow({kd::stock::writeOffLinha8(int(doc.lines.size()))});
    kd::report::Report printout;
    // An empty string means the report was prepared; otherwise the returned text shows up in the
    // failure.
    ASSERT_EQ(kd::stock::prepareWriteOff(printout, QStringLiteral(KARDOMIR_SOURCE_DIR "/runtime/"),
                                         doc.tipo, rows, emitente, header),
              QString());
    const auto folder
        = std::filesystem::path(KARDOMIR_BINARY_DIR) / "test-artifacts"
          / "WriteOffTest.ABranchTransferPrintsThroughTheBranchTemplateWithItsFreeLine";
    std::filesystem::create_directories(folder);
    const QString pdf = QString::fromStdString((folder / "f000069_FILIAL.pdf").string());
    ASSERT_TRUE(printout.exportPdf(pdf)) << printout.errorString().toStdString();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    // The -layout option pads columns with spaces. simplified() reduces each run of white space to
    // one space, so the expected texts do not depend on column widths.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    // The total is 3 x 1.5 = 4.50, since the free line adds 0. Amounts are printed with a decimal
    // comma.
    for (const QString &expected :
         {QStringLiteral(u"TRANSFERÊNCIA ENTRE FILIAIS"), QStringLiteral("000003 - LOJA CENTRO"),
          QStringLiteral("999999 BRINDE UN 1,000 0,00 0,00 0,00"), QStringLiteral("TOTAL: 4,50"),
          QStringLiteral("RECEBIDO PELA FILIAL")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

} // namespace
