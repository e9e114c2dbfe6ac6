/*
 * Exports rows from a test database and checks the files as bytes: against expected files, by
 * columns, and by which files exist at all. Most tests fill tables through sql(), open the export
 * window, tick boxes and call BitBtn1Click, then read the results from m_exchange; one drives
 * CatalogueExport directly so that it can stop the run. Answers to dialogs go into m_script before
 * the click, because the dialogs come up while it runs.
 */
#include "exchangetest.h"

#include "exchange/catalogue/catalogueexport.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QTabWidget>

namespace {

using kd::dialogs::Button;
using kd::exchange::catalogue::ExchangeFile;

// Adds table rows and the file comparison to the shared fixture; the tests also rely on
// ExchangeTest for the database, the window and m_script.
class CatalogueExportTest : public kd::testing::ExchangeTest
{
protected:
    // One row or two in every table, so that each layout shows its cases.
    void fillEveryTable()
    {
        // Several values do not fit their fields or need care: the 14-digit barcode is cut to 13,
        // the 7-digit NOTAFISCAL to 6, the registration date loses its time and the stock is
        // negative. A change here also means a change in the expected files and in the columns
        // checked below.
        sql(QStringLiteral(
                "insert into c000025 (CODIGO, CODBARRA, PRODUTO, UNIDADE, DATA_CADASTRO,"
                " CODGRUPO, CODSUBGRUPO, CODFORNECEDOR, CODMARCA, DATA_ULTIMACOMPRA, NOTAFISCAL,"
                " PRECOCUSTO, PRECOVENDA, ESTOQUE, ESTOQUEMINIMO, CODALIQUOTA, LOCALICAZAO, PESO,"
                " VALIDADE, COMISSAO, USA_BALANCA, USA_SERIAL, USA_GRADE, CST, SITUACAO,"
                " ALIQUOTA, PRECO_PROMOCAO, DATA_PROMOCAO, DATA_REMARCACAO_VENDA, "
                "INVERTE_PRECO_QTD)"
                " values ('000001', '78912345678901', ?, 'UN', '2024-03-05 10:15:00', '000001',"
                " '000001', '000001', '000001', '1899-12-30 00:00:00', '1234567', 7.25, 12.5, -3,"
                " 1.5, 'T18', 'Prateleira ç 3', 0.25, '12 meses', 2.5, 0, 1, 0, '060', 1, 18,"
                " 9.9, '2024-03-01 00:00:00', '2024-02-28 08:00:00', 0)"),
            {QStringLiteral("Pão de açúcar")});
        // Eighty letters for a description field of sixty: the file keeps the 40 A and the first
        // 20 B.
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA,"
                           " INVERTE_PRECO_QTD) values ('000002', ?, 1, 0)"),
            {QStringLiteral("A").repeated(40) + QStringLiteral("B").repeated(40)});
        // An empty description keeps this product out of the file, so three rows give two lines.
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA,"
                           " INVERTE_PRECO_QTD) values ('000003', '', 1, 0)"));

        // The remarks in OBS1 and OBS3 give this customer a line in qv_mensagem.txt besides the
        // one in qv_cliente.txt.
        sql(QStringLiteral(
                "insert into c000007 (CODIGO, NOME, APELIDO, ENDERECO, CIDADE, UF, CEP, MORADIA,"
                " TIPO, SITUACAO, TELEFONE1, CPF, RENDA, LIMITE, CODVENDEDOR, DATA_ULTIMACOMPRA,"
                " NASCIMENTO, CODREGIAO, CODCONVENIO, COD_MUNICIPIO_IBGE, OBS1, OBS3)"
                " values ('000001', ?, 'Zé', 'Rua São João, 10', 'Belo Horizonte', 'MG',"
                " '30110-000', 1, 0, 1, '(31) 3333-4444', '123.456.789-09', 2500.75, 1500.5,"
                " '000002', '2024-02-29 17:00:00', '01/02/1980', '000001', '000010', '3106200',"
                " 'Cliente antigo', 'Paga em dia')"),
            {QStringLiteral("José da Conceição")});
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, DATA_CADASTRO) values"
                           " ('000002', 'Maria Sem Recado', '2023-12-01 00:00:00')"));
        // A name of blanks counts as no name: neither this customer nor the remark in OBS1 is
        // exported.
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, OBS1) values"
                           " ('000003', '  ', 'Sem nome')"));

        // Both dates are left null, because the two date fields fill differently: the one at
        // column 103 with blanks, the one at column 206 with zeros.
        sql(QStringLiteral(
            "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, ESTOQUE, CODCLIENTE, PRECOCUSTO,"
            " PRECOVENDA, SITUACAO, CLIENTE, CODNOTA, CODITEM, NUMERONOTA, CODFORNECEDOR,"
            " CODVENDA_ITEM, FILTRO, CODVENDA) values ('000001', '000001', 'SN-0001', 1,"
            " '000000', 7.25, 12.5, 0, '', '000004', '000001', '000123', '000001', '000000',"
            " 0, '000000')"));
        // A sale date of 1899-12-30 is written as 30/12/1899 and not as the blanks that a null
        // gives.
        sql(QStringLiteral(
            "insert into c000022 (CODIGO, CODPRODUTO, SERIAL, DATAVENDA, DATACOMPRA)"
            " values ('000002', '000001', 'SN-0002', '1899-12-30 00:00:00',"
            " '2024-02-10 14:00:00')"));
        sql(QStringLiteral(
            "insert into c000021 (CODIGO, CODPRODUTO, NUMERACAO, CODBARRA, ESTOQUE, COR)"
            " values ('000001', '000001', '42/44XL', '7890000000421', 2, 'Azul-marinho')"));
        sql(QStringLiteral("insert into c000017 (CODIGO, GRUPO, ALTERA_PRECO_ABCFARMA) values"
                           " ('000001', 'Mercearia', 'N')"));
        sql(QStringLiteral("insert into c000018 (CODIGO, CODGRUPO, SUBGRUPO,"
                           " ALTERA_PRECO_ABCFARMA) values ('000001', '000001', 'Doces', 'S')"));
        sql(QStringLiteral("insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values"
                           " ('000001', '000001', 'P', 1)"));
        sql(QStringLiteral("insert into c000020 (CODIGO, CODSUBGRUPO, NUMERACAO, ORDEM) values"
                           " ('000002', '000001', 'GG', 12)"));
        sql(QStringLiteral("insert into c000055 (CODIGO, CODPRODUTO, CODBARRA) values"
                           " ('000001', '000001', '7891000100103')"));
        sql(QStringLiteral(
                "insert into c000019 (CODIGO, NOME, ENDERECO, CIDADE, UF, TELEFONE1, CELULAR2,"
                " EMAIL, CNPJ, DATA) values ('000001', ?, 'Av. das Nações', 'São Paulo', 'SP',"
                " '(11) 2222-3333', '(11) 99999-0000', 'sac@exemplo.com.br',"
                " '60.409.075/0001-52', '2024-01-15 00:00:00')"),
            {QStringLiteral("Nestlé Brasil")});
        sql(QStringLiteral(
                "insert into c000009 (CODIGO, NOME, FANTASIA, ENDERECO, BAIRRO, CIDADE, UF, CEP,"
                " TELEFONE1, CONTATO1, FAX, EMAIL, CNPJ, IE, BANCO, AGENCIA, CONTA, OBS1, DATA,"
                " TIPO, IM, CNAE, COD_MUNICIPIO_IBGE, IBGE, ASSISTENCIA_TECNICA, COMPLEMENTO)"
                " values ('000001', ?, 'Ação', 'Rua Um, 1', 'Centro', 'Contagem', 'MG',"
                " '32000-000', '(31) 3000-0000', 'Sr. João', '(31) 3000-0001',"
                " 'vendas@acao.com.br', '11.222.333/0001-81', '0620011220099', 'Banco do Brasil',"
                " '1234-5', '98765-4', 'Entrega às terças', NULL, 1, '123456', '4639-7/01',"
                " '3118601', '31186', 1, 'Galpão 2')"),
            {QStringLiteral("Fornecedor Ação Ltda")});
    }

    // The file as written, beside the expected file; the first differing line on failure.
    void expectGolden(const QString &name)
    {
        // The ASSERT macros need a void function and return from this one, not from the test, so
        // the caller goes on to its next file after a mismatch.
        const QString path = m_exchange + name;
        ASSERT_TRUE(QFileInfo::exists(path)) << name.toStdString();
        // Kept before the comparison, since a mismatch returns early.
        keepArtifact(path);
        const QByteArray got = read(path);
        const QByteArray want = read(QStringLiteral(KARDOMIR_FIXTURES "/catalogue-exchange/")
                                     + name);
        // Splitting at LF leaves the CR on its line, so the line ends are compared too.
        const QList<QByteArray> g = got.split('\n');
        const QList<QByteArray> w = want.split('\n');
        // Runs to the longer of the two files. value() gives an empty line past the end of the
        // shorter one, so a missing line of text shows as a difference and not as an index out of
        // range.
        for (qsizetype i = 0; i < qMax(g.size(), w.size()); ++i) {
            const QByteArray a = g.value(i);
            const QByteArray b = w.value(i);
            ASSERT_EQ(a, b) << name.toStdString() << " line " << i + 1;
        }
    }

    // Cuts out a span of columns counted from 1 with both ends included: field(line, 7, 19) is
    // mid(6, 13). fromLatin1 gives one character per byte, so columns and bytes agree, but the
    // accent bytes do not come out as their letters.
    static QString field(const QByteArray &line, int from, int to)
    {
        return QString::fromLatin1(line.mid(from - 1, to - from + 1));
    }
};

TEST_F(CatalogueExportTest, EveryTableGivesItsFileByItsLayout)
{
    fillEveryTable();
    auto w = exporter();
    // Nine boxes give eleven files: qv_mensagem.txt and qv_gradesgrupo.txt have no box of their
    // own here and come along with others.
    tick(*w,
         {QStringLiteral("rproduto"), QStringLiteral("rcliente"), QStringLiteral("rserial"),
          QStringLiteral("rprodutograde"), QStringLiteral("rgrupo"), QStringLiteral("rsubgrupo"),
          QStringLiteral("rcodbarras"), QStringLiteral("rmarca"), QStringLiteral("rfornecedor")});
    m_script.answer(Button::Ok); // one barcode written cut
    w->BitBtn1Click();
    // The warning counts barcodes that lost characters, here the 14-digit one; the cut does not
    // stop the run.
    EXPECT_TRUE(m_script.calls().last().text.startsWith(QStringLiteral("1 código(s) de barras")));
    EXPECT_EQ(w->findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(),
              QStringLiteral("Operação Concluida com Sucesso!"));

    for (const char *name :
         {"qv_produto.txt", "qv_cliente.txt", "qv_mensagem.txt", "qv_serial.txt",
          "qv_prodgrade.txt", "qv_grupo.txt", "qv_subgrupo.txt", "qv_gradesgrupo.txt",
          "qv_codbarra.txt", "qv_marca.txt", "qv_fornecedor.txt"})
        expectGolden(QString::fromLatin1(name));

    // The points the layouts are most often got wrong at, read from the bytes themselves.
    const QList<QByteArray> products = read(m_exchange + "qv_produto.txt").split('\n');
    // Two product lines and the empty piece after the last LF make three.
    ASSERT_EQ(products.size(), 3); // the blank description is left out
    // Drops the CR, which would otherwise count as column 602.
    const QByteArray bread = products.at(0).chopped(1);
    EXPECT_EQ(bread.size(), 601);
    EXPECT_TRUE(products.at(0).endsWith("\r"));
    EXPECT_EQ(field(bread, 7, 19), QStringLiteral("7891234567890"));
    // The accents as other installations read them: "ã" 86, "ç" 87, "ú" A3.
    EXPECT_EQ(bread.mid(19, 13), QByteArray("P\x86o de a\x87\xA3"
                                            "car"));
    EXPECT_EQ(field(bread, 82, 91), QStringLiteral("05/03/2024"));
    EXPECT_EQ(field(bread, 116, 125), QStringLiteral("30/12/1899"));
    // NOTAFISCAL 1234567 keeps its first six digits and does not push the fields behind it to the
    // right.
    EXPECT_EQ(field(bread, 126, 131), QStringLiteral("123456"));
    EXPECT_EQ(field(bread, 150, 167), QStringLiteral("0000000000000012,5"));
    EXPECT_EQ(field(bread, 168, 177), QStringLiteral("0000000000"));
    EXPECT_EQ(field(bread, 178, 195), QStringLiteral("0000000000000000-3"));
    EXPECT_EQ(field(bread, 561, 563), QStringLiteral("060"));
    EXPECT_EQ(field(bread, 592, 601), QStringLiteral("0000000000"));
    EXPECT_EQ(field(products.at(1), 20, 79),
              QStringLiteral("A").repeated(40) + QStringLiteral("B").repeated(20));

    const QList<QByteArray> serials = read(m_exchange + "qv_serial.txt").split('\n');
    EXPECT_EQ(field(serials.at(0), 103, 112), QStringLiteral("          "));
    EXPECT_EQ(field(serials.at(0), 206, 215), QStringLiteral("0000000000"));
    EXPECT_EQ(field(serials.at(1), 103, 112), QStringLiteral("30/12/1899"));

    const QList<QByteArray> customers = read(m_exchange + "qv_cliente.txt").split('\n');
    ASSERT_EQ(customers.size(), 3);
    EXPECT_EQ(field(customers.at(0), 895, 904), QStringLiteral("0000000000"));
    // Customer 000001 gives the one message: 000002 has no remark and 000003 no name.
    EXPECT_EQ(read(m_exchange + "qv_mensagem.txt").count('\n'), 1);
    // The first CR at 1089 shows that the first line has its full length and that no value carried
    // a break into it.
    EXPECT_EQ(read(m_exchange + "qv_fornecedor.txt").indexOf('\r'), 1089);
}

TEST_F(CatalogueExportTest, EmptyTablesAreToldAndTheRunGoesOn)
{
    // Of the three tables ticked below, this one alone has a row, and it stands between the two
    // empty ones.
    sql(QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('000001', 'Bebidas')"));
    // Its box is not ticked, so the run has to leave this file as it is.
    writeFile(QStringLiteral("qv_mensagem.txt"), {QStringLiteral("left by an earlier export")});
    auto w = exporter();
    tick(*w, {QStringLiteral("rproduto"), QStringLiteral("rgrupo"), QStringLiteral("rsubgrupo")});
    // One answer for each empty table that is told; the run goes on after both.
    m_script.answer(Button::Ok);
    m_script.answer(Button::Ok);
    w->BitBtn1Click();
    ASSERT_EQ(m_script.calls().size(), 2);
    EXPECT_EQ(m_script.calls().at(0).text, QStringLiteral("Não foi encontrado nenhum registro!"));
    EXPECT_EQ(m_script.calls().at(1).text,
              QStringLiteral("Não foi encontrado nenhum registro de subgrupo!"));
    // An empty table leaves no file at all, rather than a file without lines.
    EXPECT_FALSE(QFileInfo::exists(m_exchange + "qv_produto.txt"));
    EXPECT_TRUE(QFileInfo::exists(m_exchange + "qv_grupo.txt"));
    keepArtifact(m_exchange + "qv_grupo.txt");
    EXPECT_FALSE(QFileInfo::exists(m_exchange + "qv_subgrupo.txt"));
    // The grades have no file either, and no dialog of their own.
    EXPECT_FALSE(QFileInfo::exists(m_exchange + "qv_gradesgrupo.txt"));
    EXPECT_EQ(read(m_exchange + "qv_mensagem.txt"), QByteArray("left by an earlier export\r\n"));
}

TEST_F(CatalogueExportTest, TheChangeLogGivesTheDaysProductsAndCustomersOnce)
{
    for (const char *code : {"000001", "000002", "000003"})
        sql(QStringLiteral("insert into c000025 (CODIGO, PRODUTO, PRECOVENDA, INVERTE_PRECO_QTD)"
                           " values (?, ?, 2, 0)"),
            {QString::fromLatin1(code), QStringLiteral("Produto ") + QLatin1String(code)});
    sql(QStringLiteral("insert into c000007 (CODIGO, NOME) values ('000001', 'Ana')"));
    // Emptied after the inserts above, so the log holds just the rows added below.
    sql(QStringLiteral("delete from c000058"));
    // Kind 1 is a product and kind 4 a customer, as the files checked below show.
    const auto log = [this](int kind, const char *code, const char *when) {
        sql(QStringLiteral("insert into c000058 (TIPOREGISTRO, MOVIMENTO, CODREGISTRO, DATA)"
                           " values (?, 2, ?, ?)"),
            {kind, QString::fromLatin1(code), QString::fromLatin1(when)});
    };
    // Late on the last day asked for: the range has to reach the end of that day and not stop at
    // its midnight.
    log(1, "000001", "2024-03-05 23:30:00");
    // Ten changes of one product have to give one line.
    for (int i = 0; i < 10; ++i)
        log(1, "000002", "2024-03-05 08:00:00");
    // The first moment after the range. With the entry at 23:59:59 the day before, it brackets the
    // day, so 000003 must not appear.
    log(1, "000003", "2024-03-06 00:00:00");
    log(1, "000009", "2024-03-05 12:00:00"); // deleted since
    log(1, "000003", "2024-03-04 23:59:59");
    log(4, "000001", "2024-03-05 00:00:00");
    // Taken before the run to show that the export reads the log without clearing it.
    const int logged = value(QStringLiteral("select count(*) from c000058")).toInt();

    auto w = exporter();
    // The second tab exports by the change log between two dates, so no table box is ticked.
    w->findChild<QTabWidget *>(QStringLiteral("pg_topo"))->setCurrentIndex(1);
    w->findChild<QDateEdit *>(QStringLiteral("DateEdit1"))->setDate(QDate(2024, 3, 5));
    w->findChild<QDateEdit *>(QStringLiteral("DateEdit2"))->setDate(QDate(2024, 3, 5));
    w->BitBtn1Click();

    const QString path = m_exchange + QStringLiteral("qv_produto.txt");
    keepArtifact(path);
    const QList<QByteArray> lines = read(path).split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines.at(0).startsWith("000001"));
    EXPECT_TRUE(lines.at(1).startsWith("000002"));
    // The name follows the six digits of the code directly, so nine bytes show both.
    EXPECT_EQ(read(m_exchange + "qv_cliente.txt").left(9), QByteArray("000001Ana"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000058")).toInt(), logged);
}

TEST_F(CatalogueExportTest, ACancelKeepsTheLinesWrittenAndWritesNoFurtherFile)
{
    for (const char *code : {"000001", "000002", "000003"})
        sql(QStringLiteral("insert into c000017 (CODIGO, GRUPO) values (?, 'Grupo')"),
            {QString::fromLatin1(code)});
    sql(QStringLiteral("insert into c000019 (CODIGO, NOME) values ('000001', 'Marca')"));
    kd::exchange::catalogue::RunProgress progress;
    int rows = 0;
    // True at the first call and false at the second. Two lines are in the file afterwards, so the
    // row at which the run is stopped is still written.
    progress.keepGoing = [&rows] { return ++rows < 2; };
    // Called directly, because BitBtn1Click takes no progress with which a test could stop it.
    const auto outcome = kd::exchange::catalogue::CatalogueExport(m_modulo->Conexao, m_exchange,
                                                                  progress)
                             .fullExport({kd::exchange::catalogue::ExportTable::Grupos,
                                          kd::exchange::catalogue::ExportTable::Marcas});
    EXPECT_FALSE(outcome.completed);
    keepArtifact(m_exchange + "qv_grupo.txt");
    EXPECT_EQ(read(m_exchange + "qv_grupo.txt").count('\n'), 2);
    // Marcas comes after Grupos and has a row, so its file is missing because of the stop and not
    // because the table is empty.
    EXPECT_FALSE(QFileInfo::exists(m_exchange + "qv_marca.txt"));
}

TEST_F(CatalogueExportTest, TheFolderAlwaysEndsWithItsSeparator)
{
    sql(QStringLiteral("insert into c000017 (CODIGO, GRUPO) values ('000001', 'Bebidas')"));
    auto w = exporter();
    // A second window, opened just to see the folder it starts with.
    EXPECT_TRUE(exporter()
                    ->findChild<QLineEdit *>(QStringLiteral("edestino"))
                    ->text()
                    .endsWith(QLatin1Char('/')));
    // Cuts off the separator at the end. The run has to put it back before it adds the file name,
    // or the file would land beside the folder with both names run together.
    w->findChild<QLineEdit *>(QStringLiteral("edestino"))->setText(m_exchange.chopped(1));
    tick(*w, {QStringLiteral("rgrupo")});
    w->BitBtn1Click();
    EXPECT_TRUE(QFileInfo::exists(m_exchange + "qv_grupo.txt"));
    keepArtifact(m_exchange + "qv_grupo.txt");
    // The folder is also shown completed in the window.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("edestino"))->text(), m_exchange);

    // A folder that cannot take the file stops the run with the system's words.
    w->findChild<QLineEdit *>(QStringLiteral("edestino"))->setText(m_exchange + "missing/");
    m_script.answer(Button::Ok);
    w->BitBtn1Click();
    EXPECT_EQ(m_script.calls().last().icon, kd::dialogs::Icon::Critical);
    // The run before this one in the same window wrote its file, so a title of success must not be
    // left standing after the failure.
    EXPECT_NE(w->findChild<QGroupBox *>(QStringLiteral("GroupBox2"))->title(),
              QStringLiteral("Operação Concluida com Sucesso!"));
}

} // namespace
