/*
 * Checks how invoices and purchase notes become rows of the Sintegra work tables. A test inserts
 * source rows with the builders, runs the fill and reads the SINTEGRA_ tables back, then compares
 * amounts, dialogs and the outcome: Written, Restart or Incomplete. Notes built with invoice()
 * land in SINTEGRA_SAIDA and SINTEGRA_SAIDA_ITEM whether marked E or S, those built with
 * purchase() in the SINTEGRA_ENTRADA pair. Answers to dialogs are queued before the fill that asks
 * for them. The last test leaves the shop fixture and uses two server connections, to show that
 * two workstations do not mix their rows.
 */
#include "sintegrafixture.h"
#include "support/missing.h"

#include "support/testdatabase.h"

#include <functional>

using namespace kd::fiscalfiles::sintegra;
using namespace kd::fiscalfiles::sintegra::testing;
using kd::dialogs::Button;
using kd::testing::Row;

namespace {

// The members are public because the check functions of FillCase are not members: they get the
// fixture by reference and call rows() from outside.
class SintegraWorkTablesTest : public SintegraShopTest
{
public:
    // Callers pass an order whenever they index into the result, so that items[0] and docs[1] mean
    // the same row on each run.
    QList<QVariantMap> rows(const char *table, const char *order)
    {
        return workRows(db.connection(), QString::fromLatin1(table), QString::fromLatin1(order));
    }
    // The invoice of TOTAL_NOTA 110: freight 10 over one item of 100 at 18 %.
    void freightInvoice()
    {
        // The total already contains the freight, so the goods are worth 110 - 10 = 100. That
        // difference is the base over which the freight is shared, and the single item of 100
        // takes all of it.
        invoice("000100", "S", 110).set("FRETE", 10.0).insert(db.connection());
        invoiceItem("000100", 1, "5102", 100, 18).insert(db.connection());
    }
};

TEST_F(SintegraWorkTablesTest, OutgoingFreightIsSharedIntoTheItemAndItsBase)
{
    freightInvoice();
    ASSERT_EQ(fill(), SintegraWorkTables::Outcome::Written);

    const auto items = rows("SINTEGRA_SAIDA_ITEM", "NUM_ITEM");
    ASSERT_EQ(items.size(), 1);
    EXPECT_DOUBLE_EQ(items[0]["FRETE"].toDouble(), 10);
    // The base grows by the freight share, 100 + 10, while the item's VALOR_ICMS below stays at
    // 18, which is 18 % of the 100 without freight.
    EXPECT_DOUBLE_EQ(items[0]["BASE_ICMS"].toDouble(), 110);
    EXPECT_DOUBLE_EQ(items[0]["VALOR_ICMS"].toDouble(), 18);
    EXPECT_DOUBLE_EQ(items[0]["TOTAL"].toDouble(), 110);
    EXPECT_EQ(items[0]["TIPO"].toString(), "S");
    // The item row keeps month and year of the issue date, without the day.
    EXPECT_EQ(items[0]["DATA_EMISSAO"].toString(), "122024");

    const auto docs = rows("SINTEGRA_SAIDA", "CFOP");
    ASSERT_EQ(docs.size(), 1);
    EXPECT_DOUBLE_EQ(docs[0]["VALOR_CONTABIL"].toDouble(), 110);
    EXPECT_DOUBLE_EQ(docs[0]["VALOR_FRETE"].toDouble(), 10);
    EXPECT_DOUBLE_EQ(docs[0]["BASE_ICMS"].toDouble(), 110);
    // The document row takes its ICMS from the base with freight: 110 * 18 % = 19.8. It therefore
    // differs from the 18 of the item row, and both figures are expected.
    EXPECT_DOUBLE_EQ(docs[0]["VALOR_ICMS_CREDITADO"].toDouble(), 19.8);
    EXPECT_EQ(docs[0]["CNPJ_CLIENTE"].toString(), "11144477735");
    EXPECT_EQ(docs[0]["IE_CLIENTE"].toString(), "ISENTO");
    EXPECT_EQ(docs[0]["ESPECIE"].toString(), "NFE");
    EXPECT_EQ(docs[0]["NOTA_CANCELADA"].toString(), "N");
    EXPECT_EQ(docs[0]["CNPJ"].toString(), "11222333000181");
}

// One case of the fills: the rows it inserts and what the tables then hold.
struct FillCase
{
    // Goes into the trace of a failure, since the cases share one test body and the line number
    // alone would not tell which one failed.
    const char *name;
    // Inserts the source rows of the case. It runs after the source tables were emptied, so codes
    // need to be unique within a case and not across cases.
    std::function<void(kd::db::Connection &)> given;
    // Reads the work tables after a fill that returned Written. An ASSERT in here leaves just this
    // function, so the loop still goes on to the next case.
    std::function<void(SintegraWorkTablesTest &)> check;
};

TEST_F(SintegraWorkTablesTest, CasesOfTheExitAndEntryFills)
{
    const FillCase cases[] = {
        {"three CFOP and rate pairs give three document rows of one invoice",
         [](kd::db::Connection &c) {
             // Document rows are grouped by CFOP and rate together. Items 1 and 2 share CFOP 5102
             // but differ in rate, 17 and 18, so they must not be merged; item 3 differs in both.
             invoice("000200", "S", 300).insert(c);
             invoiceItem("000200", 1, "5102", 100, 17).insert(c);
             invoiceItem("000200", 2, "5102", 100, 18).insert(c);
             invoiceItem("000200", 3, "5405", 100, 0).insert(c);
         },
         [](SintegraWorkTablesTest &t) {
             const auto docs = t.rows("SINTEGRA_SAIDA", "CFOP, ALIQUOTA_ICMS");
             ASSERT_EQ(docs.size(), 3);
             for (const auto &d : docs)
                 EXPECT_EQ(d["CODIGO"].toString(), "000200");
             EXPECT_DOUBLE_EQ(docs[0]["ALIQUOTA_ICMS"].toDouble(), 17);
             EXPECT_DOUBLE_EQ(docs[1]["ALIQUOTA_ICMS"].toDouble(), 18);
             EXPECT_EQ(docs[2]["CFOP"].toString(), "5405");
             EXPECT_DOUBLE_EQ(docs[2]["ALIQUOTA_ICMS"].toDouble(), 0);
         }},
        {"the invoice discount is shared out on an entry invoice only",
         [](kd::db::Connection &c) {
             // Two invoices with equal amounts, 000301 as an entry and 000302 as an exit, so that
             // the direction is the one thing that can explain different results.
             for (const char *mov : {"E", "S"}) {
                 const QString code = QStringLiteral("0003%1").arg(
                     mov == QLatin1String("E") ? "01" : "02");
                 invoice(code, mov, 100).set("DESCONTO", 10.0).insert(c);
                 // The item is worth 40 of an invoice of 100 on purpose. The share is 40 / 100 *
                 // 10 = 4; dividing by the sum of the items instead would give the whole 10.
                 invoiceItem(code, 1, "5102", 40, 0).insert(c);
             }
         },
         [](SintegraWorkTablesTest &t) {
             // Sorting by TIPO puts E before S, which the two indexes below rely on.
             const auto items = t.rows("SINTEGRA_SAIDA_ITEM", "TIPO");
             ASSERT_EQ(items.size(), 2);
             EXPECT_DOUBLE_EQ(items[0]["VALOR_DESCONTO"].toDouble(), 4); // E
             EXPECT_DOUBLE_EQ(items[1]["VALOR_DESCONTO"].toDouble(), 0); // S
         }},
        {"a second CFOP on the freight invoice: the rows add up to the invoice",
         [](kd::db::Connection &c) {
             // The base is 110 - 10 = 100, so the items get 60 / 100 * 10 = 6 and 40 / 100 * 10 =
             // 4 of the freight. The two document rows are then 66 and 44, which add up to the
             // invoice's 110 with nothing lost or counted twice.
             invoice("000400", "S", 110).set("FRETE", 10.0).insert(c);
             invoiceItem("000400", 1, "5102", 60, 18).insert(c);
             invoiceItem("000400", 2, "6102", 40, 12).insert(c);
         },
         [](SintegraWorkTablesTest &t) {
             const auto docs = t.rows("SINTEGRA_SAIDA", "CFOP");
             ASSERT_EQ(docs.size(), 2);
             EXPECT_DOUBLE_EQ(docs[0]["VALOR_FRETE"].toDouble(), 6);
             EXPECT_DOUBLE_EQ(docs[1]["VALOR_FRETE"].toDouble(), 4);
             EXPECT_DOUBLE_EQ(
                 docs[0]["VALOR_CONTABIL"].toDouble() + docs[1]["VALOR_CONTABIL"].toDouble(), 110);
         }},
        {"an IPI of 2 % is taken",
         [](kd::db::Connection &c) {
             // The invoice total includes the tax, 100 + 2 = 102, and the item's TOTAL must come
             // to the same amount. Its BASE_IPI stays at the 100 before tax, and nothing goes to
             // OUTRAS_IPI once a rate is taken.
             invoice("000500", "S", 102).insert(c);
             invoiceItem("000500", 1, "5101", 100, 0)
                 .set("IPI", 2.0)
                 .set("VALOR_IPI", 2.0)
                 .insert(c);
         },
         [](SintegraWorkTablesTest &t) {
             const auto items = t.rows("SINTEGRA_SAIDA_ITEM", "NUM_ITEM");
             ASSERT_EQ(items.size(), 1);
             EXPECT_DOUBLE_EQ(items[0]["ALIQUOTA_IPI"].toDouble(), 2);
             EXPECT_DOUBLE_EQ(items[0]["BASE_IPI"].toDouble(), 100);
             EXPECT_DOUBLE_EQ(items[0]["VALOR_IPI"].toDouble(), 2);
             EXPECT_DOUBLE_EQ(items[0]["OUTRAS_IPI"].toDouble(), 0);
             EXPECT_DOUBLE_EQ(items[0]["TOTAL"].toDouble(), 102);
         }},
        {"a purchase item adds freight, substitution and IPI and takes off its discount",
         [](kd::db::Connection &c) {
             // The expected total is 100 + 5 + 10 + 3 - 2 = 116. The five amounts differ from one
             // another, so an omitted one or a wrong sign changes the result.
             purchase("0000000001").insert(c);
             purchaseItem("0000000001", "001", "1102", 100)
                 .set("FRETE", 5.0)
                 .set("SUB_VALOR", 10.0)
                 .set("IPI_VALOR", 3.0)
                 .set("DESCONTO", 2.0)
                 .insert(c);
         },
         [](SintegraWorkTablesTest &t) {
             const auto items = t.rows("SINTEGRA_ENTRADA_ITEM", "NUM_ITEM");
             ASSERT_EQ(items.size(), 1);
             EXPECT_DOUBLE_EQ(items[0]["TOTAL"].toDouble(), 116);
         }},
        {"special amounts: insurance with its ICMS, freight with its own amount",
         [](kd::db::Connection &c) {
             // This note gets no item rows. The special amounts sit on the note itself, and the
             // fill makes an item out of those that are not zero, with a fixed number: 991 for
             // freight, 992 for insurance. The PIS amount of 0 must give no row.
             purchase("0000000002")
                 .set("ITEM_SEGURO_VALOR", 20.0)
                 .set("ITEM_SEGURO_ALIQUOTA", 12.0)
                 .set("ITEM_SEGURO_BASE", 20.0)
                 .set("ITEM_SEGURO_ICMS", 2.4)
                 .set("ITEM_FRETE_VALOR", 50.0)
                 .set("ITEM_FRETE_ICMS", 6.0)
                 .set("ITEM_PIS_VALOR", 0.0)
                 .insert(c);
         },
         [](SintegraWorkTablesTest &t) {
             const auto items = t.rows("SINTEGRA_ENTRADA_ITEM", "NUM_ITEM");
             ASSERT_EQ(items.size(), 2); // no "993"
             EXPECT_EQ(items[0]["NUM_ITEM"].toString(), "991");
             // Freight carries its amount of 50 into TOTAL and SUBTOTAL and nothing else: the 6.0
             // set as its ICMS is expected not to show up. Insurance, below, does keep its rate,
             // base and ICMS.
             EXPECT_DOUBLE_EQ(items[0]["TOTAL"].toDouble(), 50);
             EXPECT_DOUBLE_EQ(items[0]["SUBTOTAL"].toDouble(), 50);
             EXPECT_DOUBLE_EQ(items[0]["ALIQUOTA_ICMS"].toDouble(), 0);
             EXPECT_DOUBLE_EQ(items[0]["VALOR_ICMS"].toDouble(), 0);
             EXPECT_EQ(items[1]["NUM_ITEM"].toString(), "992");
             EXPECT_DOUBLE_EQ(items[1]["TOTAL"].toDouble(), 20);
             EXPECT_DOUBLE_EQ(items[1]["ALIQUOTA_ICMS"].toDouble(), 12);
             EXPECT_DOUBLE_EQ(items[1]["BASE_ICMS"].toDouble(), 20);
             EXPECT_DOUBLE_EQ(items[1]["VALOR_ICMS"].toDouble(), 2.4);
             // With no item to copy from, the CFOP of a special row has to come from the note.
             EXPECT_EQ(items[1]["CFOP"].toString(), "1102");
         }},
        {"an entry note's exempt and other ICMS reach its document row",
         [](kd::db::Connection &c) {
             // Both amounts are entered on the item and read from the document row, so the test
             // covers the step that sums items into documents.
             purchase("0000000006").insert(c);
             purchaseItem("0000000006", "001", "1102", 100)
                 .set("ICMS_ISENTO", 40.0)
                 .set("ICMS_OUTRAS", 15.0)
                 .insert(c);
         },
         [](SintegraWorkTablesTest &t) {
             const auto docs = t.rows("SINTEGRA_ENTRADA", "CODIGO");
             ASSERT_EQ(docs.size(), 1);
             EXPECT_DOUBLE_EQ(docs[0]["VALOR_ICMS_ISENTAS"].toDouble(), 40);
             EXPECT_DOUBLE_EQ(docs[0]["VALOR_ICMS_OUTRAS"].toDouble(), 15);
         }},
        {"CFOP 1556 takes no ICMS whatever its CST, and keeps its rate",
         [](kd::db::Connection &c) {
             // The item is given a CST of its own to show that the CFOP decides. Base and ICMS
             // become 0, but the rate of 12 must survive, so the rate alone does not tell whether
             // a row carries tax.
             purchase("0000000003").insert(c);
             purchaseItem("0000000003", "001", "1556", 100).set("CST", "060").insert(c);
         },
         [](SintegraWorkTablesTest &t) {
             const auto items = t.rows("SINTEGRA_ENTRADA_ITEM", "NUM_ITEM");
             ASSERT_EQ(items.size(), 1);
             EXPECT_DOUBLE_EQ(items[0]["BASE_ICMS"].toDouble(), 0);
             EXPECT_DOUBLE_EQ(items[0]["VALOR_ICMS"].toDouble(), 0);
             EXPECT_DOUBLE_EQ(items[0]["ALIQUOTA_ICMS"].toDouble(), 12);
         }},
        {"freight on a purchase recomputes the ICMS credited: 11.9 gives 12",
         [](kd::db::Connection &c) {
             // Both notes store an ICMS of 11.9 on 100 at 12 %. With freight the credit is worked
             // out anew as 100 * 12 % = 12; the freight of 5 enters VALOR_CONTABIL, 105, but not
             // this base, which would give 12.6. Without freight the stored 11.9 is kept.
             purchase("0000000004").insert(c);
             purchaseItem("0000000004", "001", "1102", 100)
                 .set("ICMS_VALOR", 11.9)
                 .set("FRETE", 5.0)
                 .insert(c);
             purchase("0000000005").insert(c);
             purchaseItem("0000000005", "001", "1102", 100).set("ICMS_VALOR", 11.9).insert(c);
         },
         [](SintegraWorkTablesTest &t) {
             const auto docs = t.rows("SINTEGRA_ENTRADA", "CODIGO");
             ASSERT_EQ(docs.size(), 2);
             EXPECT_DOUBLE_EQ(docs[0]["VALOR_ICMS_CREDITADO"].toDouble(), 12);
             EXPECT_DOUBLE_EQ(docs[0]["VALOR_CONTABIL"].toDouble(), 105);
             EXPECT_DOUBLE_EQ(docs[1]["VALOR_ICMS_CREDITADO"].toDouble(), 11.9);
             EXPECT_EQ(docs[1]["NOTA_CANCELADA"].toString(), "N");
             EXPECT_EQ(docs[1]["CNPJ_CLIENTE"].toString(), "11222333000181");
         }},
    };
    for (const FillCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the source rows of the case before. The work tables are not cleared here, so the
        // exact row counts in the checks also prove that a fill replaces what the last one left.
        kd::db::exec(db.connection(), QStringLiteral("DELETE FROM C000062"));
        kd::db::exec(db.connection(), QStringLiteral("DELETE FROM C000061"));
        kd::db::exec(db.connection(), QStringLiteral("DELETE FROM C000088"));
        kd::db::exec(db.connection(), QStringLiteral("DELETE FROM C000087"));
        c.given(db.connection());
        // A failed ASSERT at this place ends the whole test, unlike one inside a check, because
        // the loop is in the test body itself.
        ASSERT_EQ(fill(), SintegraWorkTables::Outcome::Written);
        c.check(*this);
    }
    // The error list is not reset between cases, so this one check after the loop covers the fills
    // of the whole list.
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(SintegraWorkTablesTest, ASharingBaseOfZeroGivesNoSharesAndARedLine)
{
    // Total and freight are both 10, so the sharing base is 10 - 10 = 0 and a share would divide
    // by zero. The fill still ends as Written: the item keeps its 100 with no freight, and one
    // error line names the invoice.
    invoice("000600", "S", 10).set("FRETE", 10.0).insert(db.connection());
    invoiceItem("000600", 1, "5102", 100, 18).insert(db.connection());
    ASSERT_EQ(fill(), SintegraWorkTables::Outcome::Written);
    const auto items = rows("SINTEGRA_SAIDA_ITEM", "NUM_ITEM");
    ASSERT_EQ(items.size(), 1);
    EXPECT_DOUBLE_EQ(items[0]["FRETE"].toDouble(), 0);
    EXPECT_DOUBLE_EQ(items[0]["TOTAL"].toDouble(), 100);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("000600"));
}

TEST_F(SintegraWorkTablesTest, ACustomerWithoutCpfIsAskedAboutAndYesEndsWithNothingWritten)
{
    freightInvoice();
    ASSERT_EQ(fill(), SintegraWorkTables::Outcome::Written);
    // A first fill must succeed so that there are rows to lose. The snapshot is compared after the
    // second fill, which has to leave them as they were.
    const auto before = rows("SINTEGRA_SAIDA", "CFOP");

    kd::db::exec(db.connection(), QStringLiteral("UPDATE C000007 SET CPF = ''"));
    // The extra invoice makes the comparison at the end meaningful: had the second fill written
    // anything, the table would hold 000101 too and differ from the snapshot.
    invoice("000101", "S", 50).insert(db.connection());
    invoiceItem("000101", 1, "5102", 50, 18).insert(db.connection());
    script.answer(Button::Yes); // the question about the first document
    script.answer(Button::Ok);  // the restart message
    EXPECT_EQ(fill(), SintegraWorkTables::Outcome::Restart);

    ASSERT_GE(script.calls().size(), 2);
    EXPECT_EQ(script.calls()[0].title, "NF EMITIDA - SAI ");
    EXPECT_EQ(script.calls()[0].text, "Cliente com CNPJ/CPF Incorreto! Deseja visualizá-lo?");
    EXPECT_EQ(script.calls()[1].text, "Reinicie o procedimento! Clique em Gerar...");
    // The opened register is noted as form name and record key, so this also proves that it opened
    // on the right customer.
    EXPECT_EQ(opened, QStringList{"Tfrmcliente:000001"});
    EXPECT_EQ(rows("SINTEGRA_SAIDA", "CFOP"), before);
}

// A supplier's state registration that fails its check is asked about: No keeps the note in
// the entry table, Yes opens the supplier and ends the fill for a restart.
TEST_F(SintegraWorkTablesTest, AnEntryInvoiceOfASupplierWithAWrongIeIsAskedAbout)
{
    // The three fills of this test share one script and one list of opened forms. The calls add up
    // to 1 after No, to 3 after Yes and its restart message, and stay at 3 once the registration
    // is valid.
    kd::db::exec(db.connection(), QStringLiteral("UPDATE C000009 SET IE = '123.456.789.000'"));
    purchase("000200").set("TOTAL_NOTA", 200.0).insert(db.connection());
    purchaseItem("000200", "001", "1102", 200).insert(db.connection());

    script.answer(Button::No);
    EXPECT_EQ(fill(), SintegraWorkTables::Outcome::Written);
    ASSERT_EQ(script.calls().size(), 1);
    EXPECT_EQ(script.calls()[0].title, "Atenção");
    EXPECT_EQ(script.calls()[0].text,
              "Fornecedor com Inscrição Estadual incorreta! Deseja visualizá-lo?");
    EXPECT_EQ(rows("SINTEGRA_ENTRADA", "NOTAFISCAL").size(), 1);

    script.answer(Button::Yes);
    script.answer(Button::Ok);
    EXPECT_EQ(fill(), SintegraWorkTables::Outcome::Restart);
    ASSERT_EQ(script.calls().size(), 3);
    EXPECT_EQ(script.calls()[2].text, "Reinicie o procedimento! Clique em Gerar...");
    // One entry after two fills: answering No in the first fill opened nothing.
    EXPECT_EQ(opened, QStringList{"Tfrmfornecedor:000001"});

    // A valid registration of the supplier's state passes unasked.
    kd::db::exec(db.connection(), QStringLiteral("UPDATE C000009 SET IE = '110.042.490.114'"));
    EXPECT_EQ(fill(), SintegraWorkTables::Outcome::Written);
    EXPECT_EQ(script.calls().size(), 3);
}

TEST_F(SintegraWorkTablesTest, AnEntryInvoiceWithoutCustomerEndsTheFillWithNothingWritten)
{
    // The code 999999 is meant to match no customer. Unlike a bad CPF this leaves no choice to the
    // user: two messages follow, the second naming the invoice and its table, and the outcome is
    // Incomplete and not Restart.
    invoice("000700", "E", 100).set("CODCLIENTE", "999999").insert(db.connection());
    invoiceItem("000700", 1, "1102", 100, 0).insert(db.connection());
    script.answer(Button::Ok);
    script.answer(Button::Ok);
    EXPECT_EQ(fill(), SintegraWorkTables::Outcome::Incomplete);
    ASSERT_EQ(script.calls().size(), 2);
    EXPECT_EQ(script.calls()[0].text, "Tabelas 61,07,09 ou 82 com algum campo Nulo ou em branco, "
                                      "Informe ao Suporte do Sistema!");
    EXPECT_EQ(script.calls()[1].text, "CÓDIGO : 000700 NA TABELA C000061");
    EXPECT_TRUE(rows("SINTEGRA_SAIDA_ITEM", "TIPO").isEmpty());
}

// Needs a database server, because two connections have to work on the same data at the same time.
// It builds its own script, library and companies in place of those of the fixture.
TEST(SintegraWorkTablesServerTest, TwoWorkstationsFillTwoCompaniesAtOnceAndEachReadsItsOwn)
{
    QString reason;
    auto server = kd::testing::ServerTestDatabase::create(
        &reason, QStringLiteral("catalogue"), [](kd::db::Connection &c) {
            kd::schema::updateSchema(c, {}, kd::schema::ReferenceLists::Left);
        });
    if (!server)
        KARDOMIR_MISSING(reason);
    kd::db::Connection &a = server->connection();
    insertShop(a, QStringLiteral("000001"));
    insertShop(a, QStringLiteral("000002"));
    insertParties(a);
    // Each company gets one invoice, with different codes and totals, so a row that strays to the
    // other workstation is recognised by its CODIGO.
    invoice("000100", "S", 100).insert(a);
    invoiceItem("000100", 1, "5102", 100, 18).insert(a);
    invoice("000200", "S", 200).set("CODFILIAL", "000002").insert(a);
    invoiceItem("000200", 1, "5102", 200, 18).insert(a);
    auto b = server->connect(QStringLiteral("second workstation"));

    kd::dialogs::ScopedDialogScript script;
    SintegraLibrary library;
    const SintegraCompany first = SintegraCompany::read(a, QStringLiteral("000001"));
    const SintegraCompany second = SintegraCompany::read(*b, QStringLiteral("000002"));
    // Each object has its own connection, company and terminal number. The terminal, 001 or 002,
    // is what keeps the rows apart in the shared work tables.
    SintegraWorkTables one(a, library, first, kFirst, kLast, QStringLiteral("001"), {});
    SintegraWorkTables two(*b, library, second, kFirst, kLast, QStringLiteral("002"), {});
    // Both built before either writes, then written one inside the other's open transaction.
    kd::db::Transaction ta(a);
    // The exit tables are written directly, inside the transaction opened above, so these rows are
    // still uncommitted while the second fill runs. That fill must neither wait for them nor fail
    // because of them.
    ASSERT_EQ(one.ExitWorkTables(), SintegraWorkTables::Outcome::Written);
    ASSERT_EQ(two.fill(), SintegraWorkTables::Outcome::Written);
    ta.commit();

    // Read after the commit, each over its own connection and by its own terminal. A size of 1
    // rules out rows of the other workstation.
    const auto mine = workRows(a, QStringLiteral("SINTEGRA_SAIDA"), QStringLiteral("CODIGO"),
                               QStringLiteral("001"));
    const auto theirs = workRows(*b, QStringLiteral("SINTEGRA_SAIDA"), QStringLiteral("CODIGO"),
                                 QStringLiteral("002"));
    ASSERT_EQ(mine.size(), 1);
    ASSERT_EQ(theirs.size(), 1);
    EXPECT_EQ(mine[0]["CODIGO"].toString(), "000100");
    EXPECT_EQ(theirs[0]["CODIGO"].toString(), "000200");
    EXPECT_EQ(theirs[0]["CODIGO_EMPRESA"].toInt(), 2);
}

} // namespace
