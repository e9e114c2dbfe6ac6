/*
 * Writes exchange files into m_exchange, runs the import on them and checks tables, dialogs, logs,
 * boxes and the files themselves. A section skips the lines it cannot take and lists them under
 * Logs; when it ends well its file is moved away and its box cleared, and when it fails or is
 * cancelled its rows are undone and its file stays. The stock count differs: its file is chosen in
 * a dialog and its box stays ticked. Answers go into m_script before the click, in the order in
 * which the run asks for them.
 */
#include "exchangetest.h"

#include "exchange/catalogue/catalogueimport.h"

#include <QDir>
#include <QGroupBox>

namespace {

using kd::dialogs::Button;
using kd::exchange::catalogue::ExchangeFile;

class CatalogueImportTest : public kd::testing::ExchangeTest
{
protected:
    // Stores a product whose values differ from those that product() writes, so that a test can
    // tell a column the import changed from one it left alone: unit KG against UN, group 000007
    // against 000001, stock 5 against 99.
    void addProduct(const QString &code, const QString &name)
    {
        sql(QStringLiteral(
                "insert into c000025 (CODIGO, PRODUTO, UNIDADE, CODGRUPO, ESTOQUE, PRECOVENDA,"
                " PRECO_PROMOCAO, DATA_PROMOCAO, FIM_PROMOCAO, INVERTE_PRECO_QTD) values"
                " (?, ?, 'KG', '000007', 5, 3, 2.5, '2024-02-01 00:00:00', '2024-02-29 00:00:00',"
                " 0)"),
            {code, name});
    }

    // Builds one line of qv_produto.txt. Price and promotion are passed as the text of the field,
    // so a test can give a malformed price or its own padding. The default promotion is eighteen
    // zeros, which reads as the number 0 and not as nothing.
    static QString product(const char *code, const QString &name, const QString &price,
                           const QString &promotion = QStringLiteral("000000000000000000"))
    {
        // DATA_PROMOCAO and FIM_PROMOCAO use the two spellings of no date, ten zeros and
        // 30/12/1899.
        return line(ExchangeFile::Produto,
                    {{"CODIGO", QString::fromLatin1(code)},
                     {"PRODUTO", name},
                     {"UNIDADE", QStringLiteral("UN")},
                     {"CODGRUPO", QStringLiteral("000001")},
                     {"PRECOVENDA", price},
                     {"ESTOQUE", QStringLiteral("99")},
                     {"ESTOQUEMINIMO", QStringLiteral("4")},
                     {"DATA_CADASTRO", QStringLiteral("0000000000")},
                     {"DATA_REMARCACAO_VENDA", QStringLiteral("04/03/2024")},
                     {"PRECO_PROMOCAO", promotion},
                     {"DATA_PROMOCAO", QStringLiteral("0000000000")},
                     {"FIM_PROMOCAO", QStringLiteral("30/12/1899")}});
    }

    // Reads one column of one product. The column name is put into the statement because a name
    // cannot be bound as a parameter; the code is bound. Without such a product the result is an
    // invalid QVariant, which is how a test sees that a line was not stored.
    QVariant productValue(const char *column, const char *code)
    {
        return value(
            QStringLiteral("select %1 from c000025 where CODIGO = ?").arg(QLatin1String(column)),
            {QString::fromLatin1(code)});
    }

    QString logsFolder() const { return programFolder() + QStringLiteral("Logs/"); }
};

TEST_F(CatalogueImportTest, ProductsFoundTakeOnlyTheirPricesAndNewOnesStartWithoutStock)
{
    addProduct(QStringLiteral("000001"), QStringLiteral("Arroz"));
    // One line for the known product, one with a letter in its price and one for a new code. The
    // middle one has to fall out without taking its neighbours with it.
    writeFile(QStringLiteral("qv_produto.txt"),
              {product("000001", QStringLiteral("Arroz tipo 1"), QStringLiteral("12,5")),
               product("000002", QStringLiteral("Feijão"), QStringLiteral("00000000000007,9x")),
               product("000003", QStringLiteral("Café"), QStringLiteral("8,75"),
                       QStringLiteral("0000000000000007,5"))});
    auto w = importer();
    tick(*w, {QStringLiteral("rproduto")});
    m_script.answer(Button::Ok); // the skipped line
    w->BitBtn1Click();

    // Found: the price columns change, group, stock, unit and promotion dates stay.
    EXPECT_EQ(productValue("PRODUTO", "000001").toString(), QStringLiteral("Arroz tipo 1"));
    // The description checked above came from the file as well, so it is not the prices alone that
    // a known product takes.
    EXPECT_DOUBLE_EQ(productValue("PRECOVENDA", "000001").toDouble(), 12.5);
    EXPECT_EQ(productValue("CODGRUPO", "000001").toString(), QStringLiteral("000007"));
    EXPECT_DOUBLE_EQ(productValue("ESTOQUE", "000001").toDouble(), 5);
    EXPECT_EQ(productValue("UNIDADE", "000001").toString(), QStringLiteral("KG"));
    // The eighteen zeros of the line are a price of 0 and replace the stored 2.5, whereas the
    // promotion dates below keep their days although the line gives none.
    EXPECT_DOUBLE_EQ(productValue("PRECO_PROMOCAO", "000001").toDouble(), 0);
    EXPECT_EQ(productValue("DATA_PROMOCAO", "000001").toDate(), QDate(2024, 2, 1));
    EXPECT_EQ(productValue("FIM_PROMOCAO", "000001").toDate(), QDate(2024, 2, 29));
    EXPECT_EQ(productValue("DATA_REMARCACAO_VENDA", "000001").toDate(), QDate(2024, 3, 4));

    // Letters in a price skip that line only, and the line is listed.
    EXPECT_FALSE(productValue("CODIGO", "000002").isValid());
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Atenção"));
    EXPECT_TRUE(m_script.calls().last().text.startsWith(QStringLiteral("1 linha(s)")));
    const QString log = logsFolder() + QStringLiteral("ERROIMPORTACAO_qv_produto.txt");
    keepArtifact(log);
    // Lines count from 1, and the column whose text was refused is named.
    EXPECT_TRUE(read(log).startsWith("Linha 2: PRECOVENDA"));

    // New: every field but the stock, which starts at 0; a promotion with its days of none.
    EXPECT_EQ(productValue("CODGRUPO", "000003").toString(), QStringLiteral("000001"));
    // The line says 99, but a new product does not take its stock from the file.
    EXPECT_DOUBLE_EQ(productValue("ESTOQUE", "000003").toDouble(), 0);
    // The 4 given for ESTOQUEMINIMO is not taken either, and the column is left null, not 0.
    EXPECT_TRUE(productValue("ESTOQUEMINIMO", "000003").isNull());
    EXPECT_TRUE(productValue("DATA_CADASTRO", "000003").isNull());
    EXPECT_DOUBLE_EQ(productValue("PRECO_PROMOCAO", "000003").toDouble(), 7.5);
    EXPECT_TRUE(productValue("DATA_PROMOCAO", "000003").isNull());

    // A skipped line does not hold the file back: it is gone although 000002 was not stored.
    EXPECT_FALSE(QFileInfo::exists(m_exchange + "qv_produto.txt"));
    EXPECT_FALSE(ticked(*w, QStringLiteral("rproduto")));
    EXPECT_EQ(w->findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(),
              QStringLiteral("Operação Concluida com Sucesso!"));
}

TEST_F(CatalogueImportTest, ImportedCodesAreTakenSoTheNextProductIsFree)
{
    const struct
    {
        const char *name;
        int counter; // SEQUENCIA before the import
        const char *next;
    } cases[] = {
        {"a fresh counter", 1, "000007"},
        {"a counter already past", 40, "000040"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same six codes, so the products of the first must go, or the second
        // would update them instead of adding them.
        sql(QStringLiteral("delete from c000025"));
        sql(QStringLiteral("update C000000 set SEQUENCIA = ? where CODIGO = '000025'"),
            {c.counter});
        QStringList lines;
        // Codes run from 000001 to 000006, padded to six digits. The temporary behind constData()
        // lives until the whole statement ends, and product() has made its own QString of it by
        // then.
        for (int n = 1; n <= 6; ++n)
            lines << product(
                QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0')).toLatin1().constData(),
                QStringLiteral("Camisa %1").arg(n), QStringLiteral("59,9"));
        writeFile(QStringLiteral("qv_produto.txt"), lines);
        auto w = importer();
        tick(*w, {QStringLiteral("rproduto")});
        w->BitBtn1Click();
        ASSERT_EQ(value(QStringLiteral("select count(*) from c000025")).toInt(), 6);
        // codifica hands out the counter as it stands. From 1 the import has to raise it to 7, or
        // the next product would get a code already in use; from 40 it must not be lowered to 7.
        EXPECT_EQ(m_modulo->codifica(QStringLiteral("000025")), QString::fromLatin1(c.next));
    }
}

// The files read stay with the shop, under "processados", and are not read again; an
// imported price is in the change log, so the terminals' update run delivers it.
TEST_F(CatalogueImportTest, AnImportedFileMovesToProcessadosAndItsPriceReachesTheChangeLog)
{
    addProduct(QStringLiteral("000001"), QStringLiteral("Arroz"));
    // Emptied after addProduct, so that the entry counted later comes from the import.
    sql(QStringLiteral("delete from c000058"));
    writeFile(QStringLiteral("qv_produto.txt"),
              {product("000001", QStringLiteral("Arroz"), QStringLiteral("12,5"))});
    // Read before the run, which takes the file away.
    const QByteArray first = read(m_exchange + "qv_produto.txt");
    auto w = importer();
    tick(*w, {QStringLiteral("rproduto")});
    w->BitBtn1Click();
    EXPECT_FALSE(QFileInfo::exists(m_exchange + "qv_produto.txt"));
    EXPECT_EQ(read(m_exchange + "processados/qv_produto.txt"), first);
    // Exactly one entry for the price that went from 3 to 12.5. TIPOREGISTRO 1 and MOVIMENTO 2 are
    // also what the export test logs for a product, so an export by date would pick this one up.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000058 where TIPOREGISTRO = 1 and"
                                   " MOVIMENTO = 2 and CODREGISTRO = '000001' and SITUACAO = 0"))
                  .toInt(),
              1);

    // A second file of that name keeps the first one.
    writeFile(QStringLiteral("qv_produto.txt"),
              {product("000001", QStringLiteral("Arroz"), QStringLiteral("13"))});
    // The first run cleared the box, so it has to be ticked again.
    tick(*w, {QStringLiteral("rproduto")});
    w->BitBtn1Click();
    EXPECT_DOUBLE_EQ(productValue("PRECOVENDA", "000001").toDouble(), 13);
    EXPECT_EQ(read(m_exchange + "processados/qv_produto.txt"), first);
    // The second file goes in with something added to its name. The pattern asks for an underscore
    // after "produto" and so does not match the first file.
    EXPECT_EQ(QDir(m_exchange + "processados")
                  .entryList({QStringLiteral("qv_produto_*.txt")}, QDir::Files)
                  .size(),
              1);
}

TEST_F(CatalogueImportTest, APriceAndAStockComeBackThroughBothWindows)
{
    // The price has to come back from the file, the stock of -3 must not.
    sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, ESTOQUE,"
                       " INVERTE_PRECO_QTD) values ('000001', ?, 12.5, -3, 0)"),
        {QStringLiteral("Pão de açúcar")});
    auto out = exporter();
    tick(*out, {QStringLiteral("rproduto")});
    out->BitBtn1Click();
    const QByteArray bytes = read(m_exchange + "qv_produto.txt");
    keepArtifact(m_exchange + "qv_produto.txt");
    // The 601 columns of the layout and the CRLF.
    ASSERT_EQ(bytes.size(), 603);
    EXPECT_EQ(bytes.mid(149, 18), QByteArray("0000000000000012,5"));
    // Written as other installations read them: their DOS positions.
    EXPECT_EQ(bytes.mid(20, 1), QByteArray("\x86"));
    // The name starts at offset 19, so its ninth letter, ç, is byte 27, with ú and c behind it.
    EXPECT_EQ(bytes.mid(27, 3), QByteArray("\x87\xA3"
                                           "c"));

    // With the product gone the import adds it as new, which is why the stock checked below is 0.
    sql(QStringLiteral("delete from c000025"));
    auto in = importer();
    tick(*in, {QStringLiteral("rproduto")});
    in->BitBtn1Click();
    EXPECT_EQ(productValue("PRODUTO", "000001").toString(), QStringLiteral("Pão de açúcar"));
    EXPECT_DOUBLE_EQ(productValue("PRECOVENDA", "000001").toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(productValue("ESTOQUE", "000001").toDouble(), 0);

    // A line of the older writer, accents on their code page 437 positions.
    sql(QStringLiteral("delete from c000025"));
    // Built with ASCII marks that are then exchanged for raw bytes. A mark is as long as its
    // replacement, ~ for one byte and {} for two, so the fields behind the name keep their
    // columns. The CRLF is added here because product() gives the line without its end.
    writeBytes(QStringLiteral("qv_produto.txt"),
               kd::text::toWindows1252(
                   product("000001", QStringLiteral("P~o de a{}car"), QStringLiteral("1")))
                       .replace("P~o", "P\x86o")
                       .replace("a{}car", "a\x87\xA3"
                                          "car")
                   + "\r\n");
    // The first run cleared this box, so it is set again in the same window; rcodbarras is off
    // because it would ask for a count file.
    in->findChild<QCheckBox *>(QStringLiteral("rproduto"))->setChecked(true);
    in->findChild<QCheckBox *>(QStringLiteral("rcodbarras"))->setChecked(false);
    in->BitBtn1Click();
    EXPECT_EQ(productValue("PRODUTO", "000001").toString(), QStringLiteral("Pão de açúcar"));
}

TEST_F(CatalogueImportTest, EverySectionReadsItsFileAndClearsItsBox)
{
    // A stored customer whose line in the file has no name; it must keep the name it has.
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000002', 'Antigo')"));
    // Three customer lines: one with its data, one without a name for a stored code and one
    // without a name for a new code. LIMITE has its zeros in front of the sign and must read as
    // -1.5. NASCIMENTO is left empty to show what a text column makes of the fill.
    writeFile(QStringLiteral("qv_cliente.txt"),
              {line(ExchangeFile::Cliente, {{"CODIGO", QStringLiteral("000001")},
                                            {"NOME", QStringLiteral("José")},
                                            {"LIMITE", QStringLiteral("00000000000000-1,5")},
                                            {"DATA_CADASTRO", QStringLiteral("0000000000")},
                                            {"NASCIMENTO", QString()}}),
               line(ExchangeFile::Cliente, {{"CODIGO", QStringLiteral("000002")}}),
               line(ExchangeFile::Cliente, {{"CODIGO", QStringLiteral("000003")}})});
    // The message for 000009 belongs to no customer and must not create one.
    writeFile(QStringLiteral("qv_mensagem.txt"),
              {line(ExchangeFile::Mensagem,
                    {{"CODIGO", QStringLiteral("000001")}, {"OBS2", QStringLiteral("Fiado")}}),
               line(ExchangeFile::Mensagem,
                    {{"CODIGO", QStringLiteral("000009")}, {"OBS1", QStringLiteral("Ninguém")}})});
    // DATAVENDA is given as nothing and DATACOMPRA as a day, so both outcomes of a date field are
    // covered. The stock of a serial is taken from the file, unlike that of a product.
    writeFile(QStringLiteral("qv_serial.txt"),
              {line(ExchangeFile::Serial, {{"CODIGO", QStringLiteral("000001")},
                                           {"SERIAL", QStringLiteral("SN-1")},
                                           {"ESTOQUE", QStringLiteral("0000000000000000-3")},
                                           {"DATAVENDA", QString()},
                                           {"DATACOMPRA", QStringLiteral("10/02/2024")}})});
    writeFile(QStringLiteral("qv_prodgrade.txt"),
              {line(ExchangeFile::ProdGrade,
                    {{"CODIGO", QStringLiteral("000001")}, {"NUMERACAO", QStringLiteral("42")}})});
    writeFile(QStringLiteral("qv_gradesgrupo.txt"),
              {line(ExchangeFile::GradesGrupo,
                    {{"CODIGO", QStringLiteral("000001")}, {"ORDEM", QStringLiteral("3")}})});
    writeFile(QStringLiteral("qv_subgrupo.txt"),
              {line(ExchangeFile::Subgrupo, {{"CODIGO", QStringLiteral("000001")},
                                             {"SUBGRUPO", QStringLiteral("Doces")},
                                             {"ALTERA_PRECO_ABCFARMA", QStringLiteral("S")}})});
    // 30/12/1899 in DATA has to be stored as null and not as that day.
    writeFile(QStringLiteral("qv_marca.txt"),
              {line(ExchangeFile::Marca, {{"CODIGO", QStringLiteral("000001")},
                                          {"NOME", QStringLiteral("Nestlé")},
                                          {"DATA", QStringLiteral("30/12/1899")}})});
    writeFile(QStringLiteral("qv_fornecedor.txt"),
              {line(ExchangeFile::Fornecedor, {{"CODIGO", QStringLiteral("000001")},
                                               {"NOME", QStringLiteral("Ação Ltda")},
                                               {"ASSISTENCIA_TECNICA", QStringLiteral("1")},
                                               {"COMPLEMENTO", QStringLiteral("Galpão 2")}})});
    auto w = importer();
    tick(*w,
         {QStringLiteral("rproduto"), QStringLiteral("rcliente"), QStringLiteral("rserial"),
          QStringLiteral("rprodutograde"), QStringLiteral("rcodbarras"), QStringLiteral("rgrupo"),
          QStringLiteral("rsubgrupo"), QStringLiteral("rmarca"), QStringLiteral("rfornecedor")});
    // Answers follow the order of the questions, not that of the boxes ticked above: the missing
    // products file, the choice of the count file, the missing groups file and last the skipped
    // customer lines. If the run asks in another order, these lines and the indexes into calls
    // have to follow.
    m_script.answer(Button::Ok); // no qv_produto.txt
    m_script.reject();           // the stock-count file is not chosen
    m_script.answer(Button::Ok); // no qv_grupo.txt
    m_script.answer(Button::Ok); // two customer lines without a name
    w->BitBtn1Click();

    const auto &calls = m_script.calls();
    // Ends the test if the number differs, as the indexes below would then point past the list or
    // at another dialog.
    ASSERT_EQ(calls.size(), 4);
    // A missing file is reported as an error, yet the sections after it still run.
    EXPECT_EQ(calls.at(0).text, QStringLiteral("Arquivo \"qv_produto.txt\" para atualização de "
                                               "produtos não foi encontrado! Favor verificar!"));
    EXPECT_EQ(calls.at(0).title, QStringLiteral("Atenção"));
    EXPECT_EQ(calls.at(0).icon, kd::dialogs::Icon::Critical);
    EXPECT_EQ(calls.at(2).text, QStringLiteral("Arquivo \"qv_grupo.txt\" para atualização de "
                                               "grupos de produtos não foi encontrado! Favor "
                                               "verificar!"));
    EXPECT_TRUE(calls.at(3).text.startsWith(QStringLiteral("2 linha(s)")));

    EXPECT_TRUE(value(QStringLiteral("select DATA_CADASTRO from c000007 where CODIGO = '000001'"))
                    .isNull());
    // NASCIMENTO holds text, so its ten zeros are kept as they stand, while the same zeros became
    // null in DATA_CADASTRO above.
    EXPECT_EQ(value(QStringLiteral("select NASCIMENTO from c000007 where CODIGO = '000001'")),
              QStringLiteral("0000000000"));
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select LIMITE from c000007 where CODIGO = '000001'")).toDouble(),
        -1.5);
    EXPECT_EQ(value(QStringLiteral("select OBS2 from c000007 where CODIGO = '000001'")),
              QStringLiteral("Fiado"));
    // A blank name changes nobody and adds nobody.
    EXPECT_EQ(value(QStringLiteral("select NOME from c000007 where CODIGO = '000002'")),
              QStringLiteral("Antigo"));
    // These are 000001 and 000002: neither the nameless 000003 nor the message for 000009 added a
    // row.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 2);
    keepArtifact(logsFolder() + "ERROIMPORTACAO_qv_cliente.txt");
    EXPECT_TRUE(read(logsFolder() + "ERROIMPORTACAO_qv_cliente.txt").contains("Linha 3"));

    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUE from c000022 where CODIGO = '000001'")).toDouble(),
        -3);
    EXPECT_TRUE(
        value(QStringLiteral("select DATAVENDA from c000022 where CODIGO = '000001'")).isNull());
    EXPECT_EQ(
        value(QStringLiteral("select DATACOMPRA from c000022 where CODIGO = '000001'")).toDate(),
        QDate(2024, 2, 10));
    // The import gives this table and the ones queried below a single row, so no code is needed to
    // find it.
    EXPECT_EQ(value(QStringLiteral("select NUMERACAO from c000021")), QStringLiteral("42"));
    EXPECT_EQ(value(QStringLiteral("select ORDEM from c000020")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select ALTERA_PRECO_ABCFARMA from c000018")),
              QStringLiteral("S"));
    EXPECT_TRUE(value(QStringLiteral("select DATA from c000019")).isNull());
    EXPECT_EQ(value(QStringLiteral("select NOME from c000019")), QStringLiteral("Nestlé"));
    EXPECT_EQ(value(QStringLiteral("select COMPLEMENTO from c000009")),
              QStringLiteral("Galpão 2"));
    EXPECT_EQ(value(QStringLiteral("select ASSISTENCIA_TECNICA from c000009")).toInt(), 1);

    // qv_cliente.txt is gone too, although two of its three lines were skipped.
    for (const char *name :
         {"qv_cliente.txt", "qv_mensagem.txt", "qv_serial.txt", "qv_prodgrade.txt",
          "qv_gradesgrupo.txt", "qv_subgrupo.txt", "qv_marca.txt", "qv_fornecedor.txt"})
        EXPECT_FALSE(QFileInfo::exists(m_exchange + QLatin1String(name))) << name;
    // rproduto and rgrupo are cleared as well, even though their files were missing.
    for (const char *box : {"rproduto", "rcliente", "rserial", "rprodutograde", "rgrupo",
                            "rsubgrupo", "rmarca", "rfornecedor"})
        EXPECT_FALSE(ticked(*w, QString::fromLatin1(box))) << box;
    // The count has its own rule: the box stays ticked after a cancelled choice, and the next test
    // shows the same after a count that was read.
    EXPECT_TRUE(ticked(*w, QStringLiteral("rcodbarras")));
}

TEST_F(CatalogueImportTest, ACountAddsAMovementAndUnknownDescriptionsGoToTheLog)
{
    addProduct(QStringLiteral("000001"), QStringLiteral("Arroz Branco"));
    addProduct(QStringLiteral("000002"), QStringLiteral("Feijão"));
    // coalesce turns the null sum of a product without rows into 0, so the amount added can be
    // worked out from either start.
    const double before = value(
                              QStringLiteral("select coalesce(sum(ESTOQUE_ATUAL), 0) from c000100"
                                             " where CODPRODUTO = '000001'"))
                              .toDouble();
    const QString path = m_exchange + QStringLiteral("inventario.txt");
    // A line is a description, a comma and a count. Case matters, so "arroz branco" is unknown; a
    // blank at the end does not, so "Feijão " finds its product; 12a is no number and is refused.
    writeFile(QStringLiteral("inventario.txt"),
              {QStringLiteral("Arroz Branco,0012"), QStringLiteral("arroz branco,0005"),
               QStringLiteral("Feijão ,12345"), QStringLiteral("Feijão,12a")});
    auto w = importer();
    tick(*w, {QStringLiteral("rcodbarras")});
    // The path given to the dialog in which the count file is chosen.
    m_script.answerText(path);
    m_script.answer(Button::Ok); // the count that is no number
    w->BitBtn1Click();

    // The 12 is added to what was there and does not replace it. The 5 counted under the unknown
    // spelling is not in the sum.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(ESTOQUE_ATUAL) from c000100"
                                          " where CODPRODUTO = '000001'"))
                         .toDouble(),
                     before + 12);
    // The count also leaves one movement, with MOVIMENTO 10, the counted quantity in QTDE and a
    // CODNOTA of zeros.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000032 where CODPRODUTO = '000001'"
                                   " and MOVIMENTO = 10 and QTDE = 12 and CODNOTA = '000000'"))
                  .toInt(),
              1);
    // The whole sum is 12345, so the refused line for the same product added nothing, not even the
    // 12 in front of its letter.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select sum(QTDE) from c000032"
                                          " where CODPRODUTO = '000002'"))
                         .toDouble(),
                     12345);
    const QString log = logsFolder() + QStringLiteral("ERROBARRASinventario.txt");
    keepArtifact(log);
    // The unknown description as the file spells it, without its count.
    EXPECT_EQ(read(log), QByteArray("arroz branco\r\n"));
    keepArtifact(logsFolder() + "ERROIMPORTACAO_inventario.txt");
    // The fourth line is the one with 12a. Counts that cannot be read go to a different log from
    // the one for unknown descriptions.
    EXPECT_TRUE(read(logsFolder() + "ERROIMPORTACAO_inventario.txt").startsWith("Linha 4"));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(ticked(*w, QStringLiteral("rcodbarras")));
    EXPECT_TRUE(w->findChild<QLineEdit *>(QStringLiteral("edestino"))->text().isEmpty());

    // A file whose every description is known leaves no log behind.
    writeFile(QStringLiteral("inventario.txt"), {QStringLiteral("Arroz Branco,1")});
    // The box is still ticked from the first run, so a new path is enough.
    m_script.answerText(path);
    w->BitBtn1Click();
    // The first run left a log under this very name, so the second has to remove it and not merely
    // write none.
    EXPECT_FALSE(QFileInfo::exists(log));
}

TEST_F(CatalogueImportTest, ADatabaseErrorUndoesItsSectionAndKeepsItsFile)
{
    // The exception and the trigger make the database itself refuse one group, so the error comes
    // up while the section is storing rows and not while a field is being read.
    sql(QStringLiteral("create exception E_TESTE_GRUPO 'grupo recusado pelo teste'"));
    sql(QStringLiteral("create trigger T_TESTE_GRUPO for c000017 before insert as begin"
                       " if (new.GRUPO = 'Recusado') then exception E_TESTE_GRUPO; end"));
    writeFile(QStringLiteral("qv_marca.txt"),
              {line(ExchangeFile::Marca,
                    {{"CODIGO", QStringLiteral("000001")}, {"NOME", QStringLiteral("Marca")}})});
    // The accepted group comes first, so that there is a row to undo when the second one fails.
    writeFile(QStringLiteral("qv_grupo.txt"),
              {line(ExchangeFile::Grupo,
                    {{"CODIGO", QStringLiteral("000001")}, {"GRUPO", QStringLiteral("Aceito")}}),
               line(ExchangeFile::Grupo, {{"CODIGO", QStringLiteral("000002")},
                                          {"GRUPO", QStringLiteral("Recusado")}})});
    writeFile(QStringLiteral("qv_fornecedor.txt"),
              {line(ExchangeFile::Fornecedor, {{"CODIGO", QStringLiteral("000001")},
                                               {"NOME", QStringLiteral("Fornecedor")}})});
    auto w = importer();
    tick(*w, {QStringLiteral("rmarca"), QStringLiteral("rgrupo"), QStringLiteral("rfornecedor")});
    m_script.answer(Button::Ok);
    w->BitBtn1Click();

    EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Critical);
    // The brands were finished before the groups failed, and their row stays: an error undoes its
    // own section, not the whole run.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000019")).toInt(), 1);
    // The accepted group is undone together with the refused one.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000017")).toInt(), 0);
    // Nothing is stored for the suppliers, whose section comes after the failed one, and their
    // file is left for a later run.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000009")).toInt(), 0);
    EXPECT_FALSE(QFileInfo::exists(m_exchange + "qv_marca.txt"));
    EXPECT_TRUE(QFileInfo::exists(m_exchange + "qv_grupo.txt"));
    EXPECT_TRUE(QFileInfo::exists(m_exchange + "qv_fornecedor.txt"));
    // Box and file both stay, so the groups can be imported again with another click once the
    // cause is gone.
    EXPECT_TRUE(ticked(*w, QStringLiteral("rgrupo")));
    EXPECT_EQ(w->findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(),
              QStringLiteral("Processamento Interrompido!"));
}

TEST_F(CatalogueImportTest, ACancelledSectionIsUndoneAndKeepsItsFile)
{
    writeFile(QStringLiteral("qv_grupo.txt"),
              {line(ExchangeFile::Grupo,
                    {{"CODIGO", QStringLiteral("000001")}, {"GRUPO", QStringLiteral("Um")}}),
               line(ExchangeFile::Grupo,
                    {{"CODIGO", QStringLiteral("000002")}, {"GRUPO", QStringLiteral("Dois")}})});
    // The lambda below copies this plain pointer, so the object that m_modulo owns has to outlive
    // the run.
    kd::frame::Tfrmmodulo *modulo = m_modulo.get();
    kd::exchange::catalogue::RunProgress progress;
    int lines = 0;
    // True at the first call and false at the second, as in the test of a cancelled export. There
    // the lines already written stay; here nothing may be left in the table.
    progress.keepGoing = [&lines] { return ++lines < 2; };
    // Built without the window so that keepGoing can be set. The function passed in lets the run
    // reach the counters through codifica; the last service and the Window are left at their
    // defaults.
    kd::exchange::catalogue::CatalogueImport run(
        kd::exchange::catalogue::ImportServices{
            m_modulo->Conexao,
            m_exchange,
            programFolder(),
            [modulo](const QString &counter) { return modulo->codifica(counter); },
            {}},
        progress, kd::exchange::catalogue::CatalogueImport::Window{});
    EXPECT_FALSE(run.run({kd::exchange::catalogue::ImportBox::Grupos}).completed);
    // Zero and not one: a group stored before the stop has to be undone as well, or the next run
    // would find half of the file already in the table.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000017")).toInt(), 0);
    EXPECT_TRUE(QFileInfo::exists(m_exchange + "qv_grupo.txt"));
}

} // namespace
