/*
 * Checks the copying of legacy tables into the database through the transfer window, along with
 * its column tools and blank products. A test writes legacy table files, seeds rows that were
 * there before, opens the window, runs one or more transfers and closes it, then compares the
 * tables with what is expected. Codes are the common thread: they are filled with zeros to six
 * characters both in the copied rows and in the older ones, and whatever refers to a product has
 * to follow its new code. A transfer that fails must leave nothing of itself, and a session closed
 * with a refusal must undo them all. The files have to be written before the transfer that reads
 * them.
 */
#include "legacytest.h"

#include "exchange/legacy/transfertables.h"

#include <QLineEdit>

namespace kd::testing {
namespace {

using dialogs::Button;
using exchange::legacy::findTransfer;

// A legacy table with every source column of a transfer, all alpha but those typed here;
// each row gives values by column name.
void writeTable(const QString &path, const QString &caption,
                const std::vector<std::map<QString, QVariant>> &rows,
                const std::map<QString, FixtureColumn> &typed = {})
{
    // The columns come from the transfer's own list of pairs, found by caption, so a fixture
    // follows that list when it changes. An unknown caption ends this helper, though the calling
    // test runs on.
    const auto *t = findTransfer(caption);
    ASSERT_NE(t, nullptr);
    std::vector<FixtureColumn> columns;
    QStringList names;
    for (const auto &p : t->pairs) {
        const QString name = QString::fromLatin1(p.source);
        // A source column may occur in more than one pair, perhaps in another case, but the table
        // can hold it once.
        if (names.contains(name, Qt::CaseInsensitive))
            continue;
        names << name;
        // The lookup is by exact spelling, unlike the check for repeats above. A key has to be
        // spelled as in the transfer's pairs, or the column silently becomes text of 40
        // characters.
        const auto it = typed.find(name);
        columns.push_back(it != typed.end() ? it->second : alpha(p.source, 40));
    }
    FixtureTable table(path, columns);
    for (const auto &row : rows) {
        std::vector<QVariant> values;
        for (const QString &n : names) {
            const auto it = row.find(n);
            // A column the row doesn't name is stored as null, which lets a test list just the
            // values it cares about. A misspelt key ends up as null too, without an error.
            values.push_back(it == row.end() ? QVariant() : it->second);
        }
        table.add(values);
    }
}

// Adds a ready customer table to the base fixture, shared by the test of the copied values and the
// test of cancelling.
class TransferTest : public LegacyTest
{
protected:
    void customers()
    {
        // The first customer has a short code and typed values: a number for the employee, money
        // and a date. The second has a code that is already whole and leaves the rest null, so
        // both ways through the zero-filling are covered.
        writeTable(legacyPath(QStringLiteral("QV0010.DB")), QStringLiteral("Clientes"),
                   {{{QStringLiteral("CODIGO"), QStringLiteral("12")},
                     {QStringLiteral("NOME"), QStringLiteral("João da Conceição")},
                     {QStringLiteral("rG_rEGjUNTA"), QStringLiteral("MG-12.345")},
                     {QStringLiteral("CODFUNCIONARIO"), 7},
                     {QStringLiteral("LIMITE"), 350.5},
                     {QStringLiteral("DATA_CAD"), QDate(2001, 5, 4)}},
                    {{QStringLiteral("CODIGO"), QStringLiteral("000013")},
                     {QStringLiteral("NOME"), QStringLiteral("Já com zeros")}}},
                   {{QStringLiteral("LIMITE"), money("LIMITE")},
                    {QStringLiteral("CODFUNCIONARIO"), longInt("CODFUNCIONARIO")},
                    {QStringLiteral("DATA_CAD"), date("DATA_CAD")}});
    }
};

TEST_F(TransferTest, CustomersAreCopiedWithTheirPairsAndEveryCodeZeroFilled)
{
    customers();
    // This customer was there before the transfer, with a short code of its own and a short seller
    // code. Both must be filled as well, although they don't come from the legacy table.
    sql(QStringLiteral(
        "insert into c000007 (CODIGO, NOME, CODVENDEDOR) values ('5', 'Antigo', '3')"));
    open();
    transfer(QStringLiteral("c000007"));
    close(true);

    // Old and copied customers come out alike: 5 becomes 000005, the number 7 becomes the seller
    // code 000007, and a missing seller stays null, shown as a dash.
    EXPECT_EQ(column(QStringLiteral("select CODIGO || '|' || coalesce(CODVENDEDOR, '-') from"
                                    " c000007 order by CODIGO")),
              (QStringList{QStringLiteral("000005|000003"), QStringLiteral("000012|000007"),
                           QStringLiteral("000013|-")}));
    // The accented name has to survive the change from the legacy table's character set.
    EXPECT_EQ(value(QStringLiteral("select NOME from c000007 where CODIGO = '000012'")).toString(),
              QStringLiteral("João da Conceição"));
    // The legacy column for this value has another name than RG, so the check covers the pairing
    // as well as the copying.
    EXPECT_EQ(value(QStringLiteral("select RG from c000007 where CODIGO = '000012'")).toString(),
              QStringLiteral("MG-12.345"));
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select LIMITE from c000007 where CODIGO = '000012'")).toDouble(),
        350.5);
    // The date is copied into a column with a longer name, DATA_CADASTRO, and must come out as the
    // same day.
    EXPECT_EQ(value(QStringLiteral("select DATA_CADASTRO from c000007 where CODIGO = '000012'"))
                  .toDate(),
              QDate(2001, 5, 4));
    // The copied codes are taken: the next customer of the register comes after them.
    EXPECT_EQ(m_modulo->codifica(QStringLiteral("000007")), QStringLiteral("000014"));
}

TEST_F(TransferTest, ProductsZeroFillTheirFiveCodesAndGridsWhileCopied)
{
    // One product with five different short codes, so that a code filled from the wrong column
    // would show in the result.
    writeTable(legacyPath(QStringLiteral("qv0060.db")), QStringLiteral("Produtos"),
               {{{QStringLiteral("CODIGO"), QStringLiteral("31")},
                 {QStringLiteral("PRODUTO"), QStringLiteral("Parafuso")},
                 {QStringLiteral("CODGRUPO"), QStringLiteral("1")},
                 {QStringLiteral("CODSUBGRUPO"), QStringLiteral("2")},
                 {QStringLiteral("CODMARCA"), QStringLiteral("3")},
                 {QStringLiteral("CODFORNECEDOR"), QStringLiteral("4")},
                 {QStringLiteral("ESTOQUE"), 8.0}}},
               {{QStringLiteral("ESTOQUE"), number("ESTOQUE")}});
    {
        // The inner block ends the life of both fixture tables before the window is opened.
        FixtureTable grade(legacyPath(QStringLiteral("QVGrade.db")),
                           {alpha("codigo", 10), alpha("codproduto", 10), alpha("numercao", 10),
                            number("ESTOQUE")});
        grade.add({QStringLiteral("9"), QStringLiteral("31"), QStringLiteral("42"), 2.0});
        FixtureTable numeros(
            legacyPath(QStringLiteral("Numeros.DB")),
            {alpha("codigo", 10), alpha("codSUBGRUPO", 10), alpha("numercao", 10)});
        numeros.add({QStringLiteral("77"), QStringLiteral("2"), QStringLiteral("P")});
    }
    open();
    // The products go first, then the two grids that refer to products and subgroups.
    transfer(QStringLiteral("c000025"));
    // The grid buttons tell nothing at the end.
    const auto before = m_script.calls().size();
    // No answer is queued for these two clicks, and the unchanged number of calls shows that they
    // end without a dialog.
    click(QStringLiteral("btransf_c000021"));
    click(QStringLiteral("btransf_c000020"));
    EXPECT_EQ(m_script.calls().size(), before);
    close(true);

    // The five codes are joined into one string of 30 characters, six for each: 31, 1, 2, 3 and 4
    // with their zeros.
    EXPECT_EQ(column(QStringLiteral("select CODIGO||CODGRUPO||CODSUBGRUPO||CODMARCA||CODFORNECEDOR"
                                    " from c000025")),
              QStringList{QStringLiteral("000031000001000002000003000004")});
    // Both the row's own code and the product it refers to are filled, so the grid still finds
    // product 000031; the size 42 is no code and stays as it is.
    EXPECT_EQ(
        column(QStringLiteral("select codigo||'|'||codproduto||'|'||numeracao from c000021")),
        QStringList{QStringLiteral("000009|000031|42")});
    EXPECT_EQ(column(QStringLiteral("select codigo||'|'||codsubgrupo from c000020")),
              QStringList{QStringLiteral("000077|000002")});
}

TEST_F(TransferTest, ATransferredProductHasItsBalanceRowUnderItsZeroFilledCode)
{
    // Only a code and a name are given, as the balance row must come into being even for a product
    // without stock.
    writeTable(legacyPath(QStringLiteral("qv0060.db")), QStringLiteral("Produtos"),
               {{{QStringLiteral("CODIGO"), QStringLiteral("31")},
                 {QStringLiteral("PRODUTO"), QStringLiteral("Parafuso")}}});
    open();
    transfer(QStringLiteral("c000025"));
    close(true);

    // Not under the code as the legacy table had it, which no product keeps.
    EXPECT_EQ(column(QStringLiteral("select CODIGO from c000025")),
              QStringList{QStringLiteral("000031")});
    // One row under the filled code and none under 31: a balance row made before the zero-filling
    // and then left behind would show here.
    EXPECT_EQ(column(QStringLiteral("select CODPRODUTO from c000100")),
              QStringList{QStringLiteral("000031")});
}

// Enough products that they go into the table in several statements and a rest: every row
// arrives whole, with its values typed as the single insert types them.
TEST_F(TransferTest, ManyProductsArriveEachWithItsValuesAndItsBalanceRow)
{
    constexpr int kCount = 150;
    std::vector<std::map<QString, QVariant>> rows;
    for (int i = 1; i <= kCount; ++i) {
        // Values differ from row to row, so a value that slips into a neighbouring row or column
        // is noticed. The price is text with a decimal comma, while stock and date have types of
        // their own in the legacy table.
        std::map<QString, QVariant> row{
            {QStringLiteral("CODIGO"), QString::number(i)},
            {QStringLiteral("PRODUTO"), QStringLiteral("Peça nº %1").arg(i)},
            {QStringLiteral("CODGRUPO"), QString::number(i % 4 + 1)},
            {QStringLiteral("PRECOVENDA"), QStringLiteral("%1,25").arg(i)},
            {QStringLiteral("ESTOQUE"), i * 0.5},
            {QStringLiteral("DATA"), QDate(2020, 1, 1).addDays(i)}};
        // Some rows leave a code, a number and a date empty.
        if (i % 7 == 0) {
            row.erase(QStringLiteral("CODGRUPO"));
            row.erase(QStringLiteral("ESTOQUE"));
            row.erase(QStringLiteral("DATA"));
        }
        rows.push_back(row);
    }
    writeTable(
        legacyPath(QStringLiteral("qv0060.db")), QStringLiteral("Produtos"), rows,
        {{QStringLiteral("ESTOQUE"), number("ESTOQUE")}, {QStringLiteral("DATA"), date("DATA")}});
    open();
    transfer(QStringLiteral("c000025"));
    close(true);

    QStringList expected;
    for (int i = 1; i <= kCount; ++i) {
        const bool empty = i % 7 == 0;
        // For i = 1 this gives 000001|Peça nº 1|000002|1.250|0.500|2020-01-02, and for i = 7 it
        // gives 000007|Peça nº 7|-|7.250|-|-.
        expected << QStringLiteral("%1|Peça nº %2|%3|%4|%5|%6")
                        .arg(i, 6, 10, QLatin1Char('0'))
                        .arg(i)
                        .arg(empty ? QStringLiteral("-")
                                   : QStringLiteral("%1").arg(i % 4 + 1, 6, 10, QLatin1Char('0')))
                        .arg(QString::number(i + 0.25, 'f', 3))
                        .arg(empty ? QStringLiteral("-") : QString::number(i * 0.5, 'f', 3))
                        .arg(empty ? QStringLiteral("-")
                                   : QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate));
    }
    // The casts fix the number of decimals and the date format, so the comparison as text doesn't
    // depend on how the driver prints a value. The code range keeps out products that the table
    // may already have.
    EXPECT_EQ(column(QStringLiteral(
                  "select CODIGO || '|' || PRODUTO || '|' || coalesce(CODGRUPO, '-') || '|'"
                  " || cast(PRECOVENDA as numeric(12,3)) || '|' || coalesce(cast(ESTOQUE as"
                  " numeric(18,3)), '-') || '|' || coalesce(cast(cast(DATA_CADASTRO as date) as"
                  " varchar(10)), '-') from c000025 where CODIGO between '000001' and '000150'"
                  " order by CODIGO")),
              expected);
    // Joining the balance rows to their products counts pairs: a missing row would make the sum
    // smaller than 150 and a doubled one larger.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000100 p join c000025 c on"
                                   " c.CODIGO = p.CODPRODUTO where c.CODIGO between '000001'"
                                   " and '000150' and p.CODFILIAL is null"))
                  .toInt(),
              kCount);
}

// A row the engine refuses among many: the transfer stops with the engine's own message for
// that row and keeps nothing of itself.
TEST_F(TransferTest, ARowTheEngineRefusesAmongManyStopsTheTransferAndLeavesNothing)
{
    // The code 000090 is taken, so the legacy product 90 collides with it after its zeros are
    // added, well inside the 120 rows.
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, INVERTE_PRECO_QTD) values"
                       " ('000090', 'Já estava', 0)"));
    std::vector<std::map<QString, QVariant>> rows;
    for (int i = 1; i <= 120; ++i)
        rows.push_back({{QStringLiteral("CODIGO"), QString::number(i)},
                        {QStringLiteral("PRODUTO"), QStringLiteral("Novo %1").arg(i)}});
    writeTable(legacyPath(QStringLiteral("qv0060.db")), QStringLiteral("Produtos"), rows);
    // Taken before the transfer, so the check at the end notices any of the other 119 products
    // that stayed behind.
    const int before = value(QStringLiteral("select count(*) from c000025")).toInt();
    open();
    m_script.answer(Button::Ok);
    click(QStringLiteral("btransf_c000025"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    // The message has to be the one for a code that already exists, not a general one about a
    // group of rows that failed.
    EXPECT_TRUE(m_script.calls().last().text.contains(
        QStringLiteral("Já existe um registro com este código")))
        << m_script.calls().last().text.toStdString();
    close(true);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000025")).toInt(), before);
    // The older product must keep its own name as well; the number of rows alone would not show
    // that it was overwritten.
    EXPECT_EQ(
        value(QStringLiteral("select PRODUTO from c000025 where CODIGO = '000090'")).toString(),
        QStringLiteral("Já estava"));
}

// Products that were there before get every short code zero-filled in one change each; a
// whole code and an empty one stay as they are.
TEST_F(TransferTest, ProductsAlreadyThereGetEachShortCodeZeroFilledInOneChange)
{
    // Three short codes, a null and a whole one in a single row: the first three need zeros, the
    // other two must not change.
    sql(QStringLiteral("insert into c000025 (CODIGO, CODGRUPO, CODSUBGRUPO, CODMARCA,"
                       " CODFORNECEDOR, PRODUTO, INVERTE_PRECO_QTD) values"
                       " ('7', '1', '22', null, '000004', 'Antigo', 0)"));
    // Nothing in this row needs filling, so it must not be changed at all, not even to the same
    // values.
    sql(QStringLiteral("insert into c000025 (CODIGO, CODGRUPO, PRODUTO, INVERTE_PRECO_QTD)"
                       " values ('000008', '000001', 'Em ordem', 0)"));
    writeTable(legacyPath(QStringLiteral("qv0060.db")), QStringLiteral("Produtos"),
               {{{QStringLiteral("CODIGO"), QStringLiteral("9")},
                 {QStringLiteral("PRODUTO"), QStringLiteral("Novo")}}});
    // The log in c000058 serves as a count of changes; it is read after the seeding so that the
    // seeded rows don't count.
    const int logged = value(QStringLiteral("select count(*) from c000058")).toInt();
    open();
    transfer(QStringLiteral("c000025"));
    close(true);

    // 7, 1 and 22 become 000007, 000001 and 000022, while a missing code stays null and is not
    // turned into 000000.
    EXPECT_EQ(
        column(QStringLiteral(
            "select CODIGO || '|' || coalesce(CODGRUPO, '-') || '|' ||"
            " coalesce(CODSUBGRUPO, '-') || '|' || coalesce(CODMARCA, '-') || '|' ||"
            " coalesce(CODFORNECEDOR, '-') from c000025 where PRODUTO in ('Antigo',"
            " 'Em ordem', 'Novo') order by CODIGO")),
        (QStringList{QStringLiteral("000007|000001|000022|-|000004"),
                     QStringLiteral("000008|000001|-|-|-"), QStringLiteral("000009|-|-|-|-")}));
    // The new product's insert and one change of the old one.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000058")).toInt(), logged + 2);
}

// What refers to an old product by its code follows it to the zero-filled code.
class ProductCodeTest : public TransferTest
{
protected:
    void SetUp() override
    {
        TransferTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before the fixture is used.
        if (HasFatalFailure())
            return;
        // The legacy table holds product 9 alone. Product 7 is therefore always the one from
        // before, which the transfer changes through its zero-filling and not by copying.
        writeTable(legacyPath(QStringLiteral("qv0060.db")), QStringLiteral("Produtos"),
                   {{{QStringLiteral("CODIGO"), QStringLiteral("9")},
                     {QStringLiteral("PRODUTO"), QStringLiteral("Novo")}}});
    }

    void product(const QString &code)
    {
        // Inserting the product also creates its balance row, but with zeros despite the stock of
        // 5. Tests that need an initial stock set it on c000100 afterwards.
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, ESTOQUE, INVERTE_PRECO_QTD)"
                           " values (?, 'Antigo', 5, 0)"),
            {code});
    }

    // Movements here are tied to product 7 under its short code, the code that the transfer has to
    // replace. Without a filial the movement belongs to the row with a null CODFILIAL.
    void movement(const QString &code, int movimento, double qtde, const QString &date,
                  const QVariant &filial = {})
    {
        sql(QStringLiteral("insert into c000032 (CODIGO, CODPRODUTO, MOVIMENTO, QTDE, DATA,"
                           " CODFILIAL) values (?, '7', ?, ?, ?, ?)"),
            {code, movimento, qtde, date, filial});
    }

    // CODFILIAL, ESTOQUE_INICIAL, ENTRADAS, SAIDAS, ESTOQUE_ATUAL of a product's balance rows.
    QStringList balance(const QString &product)
    {
        // One string for each branch row, with the null branch first and written as a dash, such
        // as -|5.0|10.0|4.0|11.0. The fixed order makes the lists comparable.
        return column(
            QStringLiteral("select coalesce(CODFILIAL, '-') || '|' || cast(ESTOQUE_INICIAL as"
                           " numeric(12,1)) || '|' || cast(ENTRADAS as numeric(12,1)) || '|' ||"
                           " cast(SAIDAS as numeric(12,1)) || '|' || cast(ESTOQUE_ATUAL as"
                           " numeric(12,1)) from c000100 where CODPRODUTO = '%1'"
                           " order by CODFILIAL nulls first")
                .arg(product));
    }

    int underSeven()
    {
        // Adds up what still refers to the short code in four tables. Selecting from rdb$database,
        // which has a single row, gives the sum exactly once.
        return value(QStringLiteral("select (select count(*) from c000032 where CODPRODUTO = '7')"
                                    " + (select count(*) from c000100 where CODPRODUTO = '7')"
                                    " + (select count(*) from c000055 where CODPRODUTO = '7')"
                                    " + (select count(*) from c000021 where CODPRODUTO = '7')"
                                    " from rdb$database"))
            .toInt();
    }
};

TEST_F(ProductCodeTest, AnOldProductTakesItsBalanceMovementsAndCodesToItsZeroFilledCode)
{
    product(QStringLiteral("7"));
    // Set before the movements, so that the triggers add to an initial stock of 5: 5 + 10 - 4 =
    // 11.
    sql(QStringLiteral("update c000100 set ESTOQUE_INICIAL = 5, ESTOQUE_ATUAL = 5 where"
                       " CODPRODUTO = '7'"));
    movement(QStringLiteral("0000000001"), 1, 10, QStringLiteral("2024-01-02"));
    movement(QStringLiteral("0000000002"), 2, 4, QStringLiteral("2024-01-03"));
    sql(QStringLiteral("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values"
                       " ('000001', '7', '7891234567895')"));
    sql(QStringLiteral("insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, ESTOQUE) values"
                       " ('000001', '7', '42', 2)"));
    // Confirms the starting point, because the same figures are expected again under the new code.
    ASSERT_EQ(balance(QStringLiteral("7")), QStringList{QStringLiteral("-|5.0|10.0|4.0|11.0")});
    open();
    transfer(QStringLiteral("c000025"));
    close(true);

    EXPECT_EQ(column(QStringLiteral("select CODIGO from c000025 order by CODIGO")),
              (QStringList{QStringLiteral("000007"), QStringLiteral("000009")}));
    // The row must arrive with its figures unchanged. If changing the product code of the
    // movements made the triggers count them again, the entries would no longer be 10.
    EXPECT_EQ(balance(QStringLiteral("000007")),
              QStringList{QStringLiteral("-|5.0|10.0|4.0|11.0")});
    // The dates of the last entry and the last exit belong to the balance row too and have to come
    // along with it.
    EXPECT_EQ(value(QStringLiteral("select cast(ULTIMA_ENTRADA as date) || '|' ||"
                                   " cast(ULTIMA_SAIDA as date) from c000100 where"
                                   " CODPRODUTO = '000007'"))
                  .toString(),
              QStringLiteral("2024-01-02|2024-01-03"));
    // The signed quantity stays 10 for the entry and -4 for the exit; the change of code must not
    // disturb it.
    EXPECT_EQ(column(QStringLiteral("select CODIGO || '|' || CODPRODUTO || '|' ||"
                                    " cast(MOVIMENTO_ESTOQUE as numeric(12,1)) from c000032"
                                    " order by CODIGO")),
              (QStringList{QStringLiteral("0000000001|000007|10.0"),
                           QStringLiteral("0000000002|000007|-4.0")}));
    EXPECT_EQ(column(QStringLiteral("select CODPRODUTO from c000055")),
              QStringList{QStringLiteral("000007")});
    EXPECT_EQ(column(QStringLiteral("select CODPRODUTO from c000021")),
              QStringList{QStringLiteral("000007")});
    // Nothing may be left under 7, as such rows would refer to a product that no longer exists.
    EXPECT_EQ(underSeven(), 0);
}

// A balance row already under the longer code (with no product of its own) takes the old
// one's figures in, branch by branch, instead of a second row for the same branch.
TEST_F(ProductCodeTest, ABalanceRowAlreadyUnderTheZeroFilledCodeTakesTheOldRowIn)
{
    product(QStringLiteral("7"));
    sql(QStringLiteral("update c000100 set ESTOQUE_INICIAL = 5, ESTOQUE_ATUAL = 5 where"
                       " CODPRODUTO = '7'"));
    // The entry goes to branch 000002, so product 7 has two balance rows: one with a match under
    // the longer code and one without.
    movement(QStringLiteral("0000000001"), 1, 3, QStringLiteral("2024-01-02"),
             QStringLiteral("000002"));
    // This row meets the old one for the null branch. Keeping both would count that branch twice
    // in any sum.
    sql(QStringLiteral("insert into c000100 (CODPRODUTO, CODFILIAL, ESTOQUE_INICIAL, ENTRADAS,"
                       " SAIDAS, ESTOQUE_ATUAL) values ('000007', null, 2, 0, 0, 2)"));
    open();
    transfer(QStringLiteral("c000025"));
    close(true);

    // The null branch is added up, 5 + 2 = 7. Branch 000002 had no row under the longer code, so
    // its entry of 3 arrives as it was.
    EXPECT_EQ(balance(QStringLiteral("000007")),
              (QStringList{QStringLiteral("-|7.0|0.0|0.0|7.0"),
                           QStringLiteral("000002|0.0|3.0|0.0|3.0")}));
    EXPECT_EQ(underSeven(), 0);
}

// Two products whose codes zero-fill alike: the zero-fill refuses the short one as before,
// and nothing of it moves.
TEST_F(ProductCodeTest, AZeroFilledCodeAnotherProductHasStopsTheTransferAndMovesNothing)
{
    // Both products are real this time, unlike the lone balance row of the test before, so filling
    // 7 to 000007 would give two products the same code.
    product(QStringLiteral("7"));
    product(QStringLiteral("000007"));
    movement(QStringLiteral("0000000001"), 1, 10, QStringLiteral("2024-01-02"));
    open();
    m_script.answer(Button::Ok);
    click(QStringLiteral("btransf_c000025"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    close(true);

    // Compared as text, 000007 sorts before 7. The list also shows that legacy product 9 did not
    // stay behind from the failed transfer.
    EXPECT_EQ(column(QStringLiteral("select CODIGO from c000025 order by CODIGO")),
              (QStringList{QStringLiteral("000007"), QStringLiteral("7")}));
    // The entry of 10 is still with the short code and the other product is still at zero, so no
    // figures were moved before the refusal.
    EXPECT_EQ(balance(QStringLiteral("7")), QStringList{QStringLiteral("-|0.0|10.0|0.0|10.0")});
    EXPECT_EQ(balance(QStringLiteral("000007")), QStringList{QStringLiteral("-|0.0|0.0|0.0|0.0")});
}

TEST_F(TransferTest, FecharAnsweredNoLeavesEveryTouchedTableAsBefore)
{
    customers();
    writeTable(legacyPath(QStringLiteral("qv0046.db")), QStringLiteral("Marcas"),
               {{{QStringLiteral("CODIGO"), QStringLiteral("000001")},
                 {QStringLiteral("MARCA"), QStringLiteral("Acme")}}});
    writeTable(legacyPath(QStringLiteral("qv0004.db")), QStringLiteral("Bancos"),
               {{{QStringLiteral("CODIGO"), QStringLiteral("001")},
                 {QStringLiteral("NOME"), QStringLiteral("Banco do Brasil")}}});
    // An older customer with a short code: cancelling has to take back the zero-filling as well as
    // the copied rows.
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('5', 'Antigo')"));
    // Both tables may hold rows already, so their counts are compared with those from before and
    // not with zero.
    const int marcas = value(QStringLiteral("select count(*) from c000019")).toInt();
    const int bancos = value(QStringLiteral("select count(*) from c000013")).toInt();
    open();
    // Three transfers in one session, so that a single refusal at the end has to undo all of them
    // and not just the last.
    transfer(QStringLiteral("c000007"));
    transfer(QStringLiteral("c000019"));
    transfer(QStringLiteral("c000013"));
    close(false);
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Cancelado!"));
    // Closing asks first, under the title Aviso, and reports the cancelling afterwards, hence the
    // last call but one.
    EXPECT_EQ(m_script.calls()[m_script.calls().size() - 2].title, QStringLiteral("Aviso"));

    // The customer is back to 5, neither filled to 000005 nor joined by the two copied ones.
    EXPECT_EQ(column(QStringLiteral("select CODIGO from c000007")),
              QStringList{QStringLiteral("5")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000019")).toInt(), marcas);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000013")).toInt(), bancos);
}

TEST_F(TransferTest, AMissingLegacyColumnStopsThatTransferAndLeavesNothingOfIt)
{
    {
        // Built by hand, because writeTable would create every source column and MARCA is the one
        // that has to be missing.
        FixtureTable t(legacyPath(QStringLiteral("qv0046.db")), {alpha("CODIGO", 6)});
        t.add({QStringLiteral("000001")});
    }
    open();
    m_script.answer(Button::Ok);
    click(QStringLiteral("btransf_c000019"));
    // The message must name the missing column, so that the user knows what the legacy table
    // lacks.
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("MARCA")));
    close(true);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000019 where CODIGO = '000001'")).toInt(), 0);
}

TEST_F(TransferTest, ASevenCharacterCodeIsNeverCutButRefusedWithTheTable)
{
    // A good row comes before the bad one: 1 could be copied as 000001, but it must not stay once
    // 1234567 is refused.
    writeTable(legacyPath(QStringLiteral("qv0046.db")), QStringLiteral("Marcas"),
               {{{QStringLiteral("CODIGO"), QStringLiteral("1")},
                 {QStringLiteral("MARCA"), QStringLiteral("Curta")}},
                {{QStringLiteral("CODIGO"), QStringLiteral("1234567")},
                 {QStringLiteral("MARCA"), QStringLiteral("Longa")}}});
    open();
    m_script.answer(Button::Ok);
    click(QStringLiteral("btransf_c000019"));
    // The message has to quote the code in full, so that the user can find it in the legacy table.
    // Cut to six characters it could pass for another record's code.
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("\"1234567\"")));
    close(true);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000019 where NOME in ('Curta', 'Longa')"))
            .toInt(),
        0);
}

TEST_F(TransferTest, ColumnToolsTakeOnlyCatalogueNames)
{
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('7', 'Um')"));
    auto &w = open();
    // The table box is free text, so it can hold more than a name. The tool must accept it only as
    // the name of a table in the catalogue, and this is none.
    w.findChild<QLineEdit *>(QStringLiteral("etabela"))
        ->setText(QStringLiteral("c000007; drop table c000025"));
    w.findChild<QLineEdit *>(QStringLiteral("ecampo"))->setText(QStringLiteral("CODIGO"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bcodificar"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));

    w.findChild<QLineEdit *>(QStringLiteral("etabela2"))->setText(QStringLiteral("c000007"));
    w.findChild<QLineEdit *>(QStringLiteral("ecampo2"))->setText(QStringLiteral("NOME"));
    // An expression would be valid SQL in the place of a column, yet it is no column of the table
    // and has to be refused too.
    w.findChild<QLineEdit *>(QStringLiteral("ecampo1"))
        ->setText(QStringLiteral("NOME || (select 1 from rdb$database)"));
    w.findChild<QLineEdit *>(QStringLiteral("ecampo_unificado"))->setText(QStringLiteral("OBS1"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bunificar"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));

    // A catalogue table and column work, with the zero-filling asked.
    w.findChild<QLineEdit *>(QStringLiteral("etabela"))->setText(QStringLiteral("c000007"));
    // The column box still holds CODIGO from the first attempt, so the table and the number of
    // zeros are all that is set here.
    w.findChild<QLineEdit *>(QStringLiteral("ezeros"))->setText(QStringLiteral("6"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bcodificar"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Pronto!"));
    close(true);
    // The catalogue keeps unquoted names in capitals, hence C000025; the table must still be there
    // after the first attempt.
    EXPECT_EQ(value(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name"
                                   " = 'C000025'"))
                  .toInt(),
              1);
    // Filled to the six characters asked for, 7 becomes 000007, which also shows that a table name
    // typed in small letters is found.
    EXPECT_EQ(column(QStringLiteral("select CODIGO from c000007")),
              QStringList{QStringLiteral("000007")});
}

TEST_F(TransferTest, BlankProductsRefuseNumbersWithPointsOrLetters)
{
    const int before = value(QStringLiteral("select count(*) from c000025")).toInt();
    open();
    // Neither text may be read in part, for instance as 1 or 12, because that would create
    // products nobody asked for.
    for (const char *typed : {"1.500", "12a"}) {
        SCOPED_TRACE(typed);
        m_script.answerText(QString::fromLatin1(typed));
        m_script.answerText(QStringLiteral("1"));
        m_script.answer(Button::Ok);
        click(QStringLiteral("bprodutos_branco"));
        EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Erro!"));
    }
    // The first answer is how many products to make and the second is the code to start from: 3
    // from 40 gives 000040 to 000042.
    m_script.answerText(QStringLiteral("3"));
    m_script.answerText(QStringLiteral("40"));
    m_script.answer(Button::Ok);
    click(QStringLiteral("bprodutos_branco"));
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Pronto!"));
    close(true);
    // Three more than at the start also proves that the two refused attempts created nothing.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000025")).toInt(), before + 3);
    // The blank products all get supplier 000999 and group 000001, joined here to the code in
    // strings of 18 characters.
    EXPECT_EQ(
        column(QStringLiteral("select CODIGO||CODFORNECEDOR||CODGRUPO from c000025 where"
                              " CODIGO between '000040' and '000042' order by CODIGO")),
        (QStringList{QStringLiteral("000040000999000001"), QStringLiteral("000041000999000001"),
                     QStringLiteral("000042000999000001")}));
    // The next product code comes after them.
    EXPECT_EQ(m_modulo->codifica(QStringLiteral("000025")), QStringLiteral("000043"));
}

} // namespace
} // namespace kd::testing
