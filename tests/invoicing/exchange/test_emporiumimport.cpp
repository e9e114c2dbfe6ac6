/*
 * Checks the import of a point-of-sale ticket into the shop's own invoice tables, using a real
 * MariaDB server that plays the outside database. The fixture fills both sides: the outside tables
 * with ticket 1001, and the shop's with a branch, one product and four cities. Some tests go
 * through the window, with a settings file, typed fields and scripted dialogs; others call the
 * import or the city match directly. Results are read back from the shop's tables, so what counts
 * is the stored rows and not only the message shown.
 */
#include "exchangetest.h"
#include "support/missing.h"

#include "invoicing/exchange/emporiumimport.h"
#include "invoicing/exchange/tfrmintegracaonfe_emporium.h"
#include "invoicing/nfebuild/nfesettings.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/os/secretprotector.h"
#include "platform/text/inifile.h"
#include "platform/ui/datebox.h"
#include "support/mariadbtestserver.h"

#include <QLineEdit>
#include <QTest>

namespace kd::testing {
namespace {

// Has to agree with the start_time of the tickets inserted below, since the import finds a ticket
// by number, day and terminal together. Moving it by one day is enough to get "Nota Fiscal não
// encontrada.".
const QDate kTicketDay(2026, 12, 10);

// The outside point of sale's tables, as far as the import reads them.
const char *const kOutsideSchema[] = {
    "create table sale (ticket_number int, start_time datetime, store_key int, POS_NUMBER int, "
    "customer_id varchar(20), amount_due decimal(12,2), discount decimal(12,2), "
    "increase decimal(12,2))",
    "create table sale_item (ticket_number int, store_key int, voided int, POS_NUMBER int, "
    "start_time datetime, `sequence` int, plu_id bigint, quantity decimal(12,3), "
    "unit_price decimal(12,2), amount decimal(12,2), tax_percent decimal(5,2), "
    "discount decimal(12,2), desc_plu varchar(60), sku_id varchar(20))",
    "create table plu (id bigint, tax_type_key int, fiscal_class varchar(10), "
    "quantity decimal(12,3), quantity_min decimal(12,3))",
    "create table tax_type (tax_type_key int, pos_id varchar(4), percent decimal(5,2), "
    "description varchar(30))",
    "create table customer (customer_key int, customer_id varchar(20), customer_name "
    "varchar(60), customer_city varchar(40), customer_state varchar(2), customer_email "
    "varchar(60), customer_phone1 varchar(20), customer_phone2 varchar(20), "
    "customer_country_code int, customer_state_code int, customer_city_code int)",
    "create table customer_address (customer_key int, custaddr_address varchar(60), "
    "custaddr_number varchar(10), custaddr_comple varchar(40), custaddr_neig varchar(40), "
    "custaddr_city varchar(40), custaddr_state varchar(2), custaddr_zip varchar(10), "
    "custaddr_phone_number varchar(20))",
    "create table customer_sku (customer_key int, customer_sku_id varchar(20), "
    "customer_sku_type_key int)",
    // Ticket 1001 of terminal 3: two lines at 18 % and a voided one, listed out of order.
    "insert into sale values (1001, '2026-12-10 14:30:00', 4, 3, '77', 15.00, 0, 0)",
    "insert into sale_item values (1001, 4, 0, 3, '2026-12-10 14:30:00', 2, 20, 1, 5.00, 5.00, "
    "18, 0, 'FEIJAO 1KG', '7890000000020')",
    "insert into sale_item values (1001, 4, 1, 3, '2026-12-10 14:30:00', 3, 30, 1, 99.00, "
    "99.00, 18, 0, 'VOIDED', '7890000000030')",
    "insert into sale_item values (1001, 4, 0, 3, '2026-12-10 14:30:00', 1, 10, 2, 5.00, 10.00, "
    "18, 0, 'ARROZ 5KG', '7890000000010')",
    "insert into plu values (10, 1, '10063021', 50, 5), (20, 1, '07133319', 30, 3), "
    "(30, 1, '00000000', 1, 1)",
    "insert into tax_type values (1, 'T18', 18, 'ICMS 18')",
    "insert into customer values (1, '77', 'MARIA DE SOUZA', 'São José', 'SP', "
    "'maria@example.com', '11999990000', '', 55, 35, 0)",
    "insert into customer_address values (1, 'RUA C', '12', '', 'BAIRRO X', 'São José', 'SP', "
    "'12200-000', '1133330000')",
    "insert into customer_sku values (1, '52998224725', 1)",
};

// Holds two connections: m_modulo->Conexao is the shop's database, which the import writes to, and
// m_pos is the outside one it reads from. The server is static and shared by the suite, while each
// test asks it for a database of its own. The schema needs that, because its "create table"
// statements would fail on tables that already exist.
class TicketImport : public ExchangeTest
{
protected:
    static void SetUpTestSuite() { s_server = MariaDbTestServer::start(&s_reason); }
    static void TearDownTestSuite() { s_server.reset(); }

    void SetUp() override
    {
        ExchangeTest::SetUp();
        // A server that did not start leaves the pointer null and the cause in s_reason. This
        // check has to stand before createDatabase(), which would otherwise go through that null
        // pointer.
        if (!s_server)
            KARDOMIR_MISSING(s_reason);
        m_params = s_server->createDatabase();
        m_pos = std::make_unique<db::Connection>(QStringLiteral("pos"), m_params);
        m_pos->open();
        // The order of the array matters: the tables are created first, then filled by the inserts
        // at its end.
        for (const char *statement : kOutsideSchema)
            db::exec(*m_pos, QString::fromUtf8(statement));

        auto &db = m_modulo->Conexao;
        // NOTAFISCAL is the number the next invoice takes. With 41 here, the imported invoice
        // becomes "000041" and the branch moves on to 42; a failed import has to leave 41.
        Row(QStringLiteral("C000004"))
            .set(QStringLiteral("CODIGO"), QStringLiteral("000001"))
            .set(QStringLiteral("COD_EMP"), 1)
            .set(QStringLiteral("CAMINHO_BANCO"), QStringLiteral("local"))
            .set(QStringLiteral("FILIAL"), QStringLiteral("LOJA SP"))
            .set(QStringLiteral("UF"), QStringLiteral("SP"))
            .set(QStringLiteral("NOTAFISCAL"), QStringLiteral("41"))
            .set(QStringLiteral("CONHECIMENTO"), 1)
            .insert(db);
        // An existing product with its own cost, stock and taxes.
        product(QStringLiteral("000010"), QStringLiteral("ARROZ TIPO 1"))
            .set(QStringLiteral("PRECOCUSTO"), 3.1)
            .set(QStringLiteral("PRECOVENDA"), 6.0)
            .set(QStringLiteral("ESTOQUEMINIMO"), 9.0)
            .set(QStringLiteral("CST"), QStringLiteral("060"))
            .set(QStringLiteral("ALIQUOTA"), 7.0)
            .insert(db);
        // Empties the city table so that a match can only come from the four rows below. They are
        // chosen to compete: two cities named SAO JOSE in different states, a longer name that
        // contains it, and 003242 as the default. The seven-digit code goes into MUNICIPIO, and
        // that is the value later expected in the customer's COD_MUNICIPIO_IBGE.
        sql(QStringLiteral("delete from c000006"));
        for (const auto &[code, city, uf, ibge] :
             {std::tuple{"003242", "CIDADE PADRAO", "SP", "3599999"},
              std::tuple{"000101", "SAO JOSE DO RIO PRETO", "SP", "3549805"},
              std::tuple{"000102", "SAO JOSE", "SP", "3599998"},
              std::tuple{"000103", "SAO JOSE", "SC", "4216602"}})
            sql(QStringLiteral("insert into c000006 (CODIGO, CIDADE, UF, IBGE, MUNICIPIO) "
                               "values (?, ?, ?, '35', ?)"),
                {QString::fromLatin1(code), QString::fromLatin1(city), QString::fromLatin1(uf),
                 QString::fromLatin1(ibge)});
    }

    // Builds an import over both connections with its last argument left at defaults. New codes
    // come from the workstation's codifica() through a lambda that captures this, so the returned
    // object must not outlive the fixture.
    invoicing::EmporiumImport importer()
    {
        invoicing::EmporiumImport import(
            m_modulo->Conexao, *m_pos,
            [this](const QString &counter) { return m_modulo->codifica(counter); }, {});
        return import;
    }

    // Runs the import without the window, with a new import object per call, so that nothing
    // carries over from one run to the next except the rows in the databases. The document
    // defaults to the one customer_sku holds for customer 77, and an empty hook means that no step
    // is interrupted.
    invoicing::EmporiumImport::Result run(const QString &ticket, const QDate &day,
                                          const QString &terminal,
                                          const QString &document = QStringLiteral("52998224725"),
                                          const invoicing::EmporiumImport::StepHook &hook = {})
    {
        invoicing::EmporiumImport import = importer();
        import.setStepHook(hook);
        return import.run({ticket, day, terminal, document});
    }

    // The NF-e settings file with the integration on and aimed at `params`.
    QString settingsFile(const db::ConnectionParams &params)
    {
        invoicing::NFeSettings s;
        s.habIntegracao = true;
        s.dbname = params.database;
        s.hostname = params.host;
        s.port = QString::number(params.port);
        s.username = params.user;
        s.password = params.password;
        const QString file = out(QStringLiteral("nfe.ini"));
        // The password is protected with the key in keyFile(), so a window reading this file must
        // be given the same key path. EXPECT is used because ASSERT returns without a value and
        // cannot stand in a function that returns a QString.
        EXPECT_TRUE(invoicing::Gravar_Config_NFe(file, s, os::SecretProtector(keyFile())));
        return file;
    }

    QString keyFile() const { return out(QStringLiteral("secret.key")); }

    int count(const QString &statement, const QVariantList &params = {})
    {
        return value(statement, params).toInt();
    }

    static std::unique_ptr<MariaDbTestServer> s_server;
    static QString s_reason;
    db::ConnectionParams m_params;
    std::unique_ptr<db::Connection> m_pos;
};

std::unique_ptr<MariaDbTestServer> TicketImport::s_server;
QString TicketImport::s_reason;

// The whole path as a user takes it: settings file, window, typed fields, button, message, then
// the rows written to invoice, items, products and customer.
TEST_F(TicketImport, WritesTheTicketAsANewInvoiceThroughTheWindow)
{
    invoicing::EmporiumWindowServices services(*m_modulo);
    services.settingsFile = settingsFile(m_params);
    services.keyFile = keyFile();
    // The password went to the file protected, not as typed.
    EXPECT_FALSE(QString::fromLatin1(bytes(services.settingsFile)).contains(m_params.password));
    invoicing::Tfrmintegracaonfe_emporium window(services);
    // FormShow() is where the outside database is reached, and it returns false if that fails, so
    // there is no point in filling the fields unless it succeeded.
    ASSERT_TRUE(window.FormShow());
    window.findChild<QLineEdit *>(QStringLiteral("ecupom"))->setText(QStringLiteral("1001"));
    auto *edata = window.findChild<kd::ui::DateBox *>(QStringLiteral("edata"));
    edata->clear();
    // Sent as key presses rather than set as text, so that the date box's own handling of typed
    // input is part of the test.
    QTest::keyClicks(edata, QStringLiteral("10/12/2026"));
    window.findChild<QLineEdit *>(QStringLiteral("epdv"))->setText(QStringLiteral("3"));
    window.findChild<QLineEdit *>(QStringLiteral("ecpf"))->setText(QStringLiteral("52998224725"));
    m_script.accept();

    window.bimportarClick();

    EXPECT_EQ(messages(), QStringList{"Nota Fiscal importada com sucesso!"});
    // The ticket number is kept in CODLANCAMENTO, while CODIGO is the invoice's own code from the
    // shop's counter. The check against "001001" makes sure the ticket number was not simply
    // padded and used as the code.
    const QString codigo = value(QStringLiteral(
                                     "select CODIGO from c000061 where CODLANCAMENTO = '1001'"))
                               .toString();
    ASSERT_FALSE(codigo.isEmpty());
    EXPECT_NE(codigo, "001001");
    const auto header = [&](const char *column) {
        return value(QStringLiteral("select %1 from c000061 where CODIGO = ?")
                         .arg(QString::fromLatin1(column)),
                     {codigo});
    };
    EXPECT_DOUBLE_EQ(header("BASE_CALCULO").toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(header("VALOR_ICMS").toDouble(), 2.7);
    EXPECT_DOUBLE_EQ(header("TOTAL_NOTA").toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(header("VALOR_PRODUTOS").toDouble(), 15.0);
    EXPECT_EQ(header("NFE_SITUACAO").toInt(), 3);
    EXPECT_EQ(header("NUMERO").toString(), "000041");
    EXPECT_EQ(header("ITENS").toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"))
                  .toString()
                  .trimmed(),
              "42");
    // The two lines not voided, in the order of their sequence.
    QSqlQuery items = db::exec(m_modulo->Conexao,
                               QStringLiteral("select ITEM, CODPRODUTO, TOTAL, VALOR_ICMS from "
                                              "c000062 where CODNOTA = ? order by ITEM"),
                               {codigo});
    QStringList got;
    while (items.next())
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(items.value(0).toInt())
                   .arg(items.value(1).toString(), QString::number(items.value(2).toDouble()),
                        QString::number(items.value(3).toDouble()));
    // The outside rows were inserted with sequences 2, 3 and 1, so this order shows that they were
    // sorted. The tax is worked out per line: 10,00 x 18 % = 1,80 and 5,00 x 18 % = 0,90, together
    // the 2,70 of the header.
    EXPECT_EQ(got, (QStringList{"1 000010 10 1.8", "2 000020 5 0.9"}));

    // The product the catalogue held keeps its data; the missing one is made with its barcode.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select PRECOCUSTO from c000025 where CODIGO = '000010'")).toDouble(),
        3.1);
    EXPECT_EQ(value(QStringLiteral("select CST from c000025 where CODIGO = '000010'")).toString(),
              "060");
    // The outside plu row gives this product a quantity_min of 5, so a 9 here means that the
    // import did not overwrite the shop's own minimum stock.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ESTOQUEMINIMO from c000025 where CODIGO = '000010'"))
            .toDouble(),
        9.0);
    // The ticket line was taxed at 18 %, but that rate belongs to the invoice item; the
    // catalogue's 7 % has to stay.
    EXPECT_DOUBLE_EQ(
        value(QStringLiteral("select ALIQUOTA from c000025 where CODIGO = '000010'")).toDouble(),
        7.0);
    EXPECT_EQ(
        value(QStringLiteral("select PRODUTO from c000025 where CODIGO = '000010'")).toString(),
        "ARROZ TIPO 1");
    EXPECT_EQ(
        value(QStringLiteral("select CODBARRA from c000025 where CODIGO = '000020'")).toString(),
        "7890000000020");

    // The customer, created, in the city of the same name within the state.
    const QString cliente = header("CODCLIENTE").toString();
    EXPECT_EQ(
        value(QStringLiteral("select NOME from c000007 where CODIGO = ?"), {cliente}).toString(),
        "MARIA DE SOUZA");
    // This is the code of SAO JOSE in SP. The customer's "São José" also occurs inside SAO JOSE DO
    // RIO PRETO in the same state, and SC has a city of the same name, so a looser match would
    // give 3549805 or 4216602.
    EXPECT_EQ(
        value(QStringLiteral("select COD_MUNICIPIO_IBGE from c000007 where CODIGO = ?"), {cliente})
            .toString(),
        "3599998");
}

// The customer is stored beforehand with the same CPF but a shorter name. The import must reuse
// code 000005 for the invoice and keep a single row for that CPF, yet it does refresh the name
// from the outside data, from MARIA to MARIA DE SOUZA.
TEST_F(TicketImport, FindsTheCustomerByDocumentInsteadOfMakingAnother)
{
    Row(QStringLiteral("C000007"))
        .set(QStringLiteral("CODIGO"), QStringLiteral("000005"))
        .set(QStringLiteral("NOME"), QStringLiteral("MARIA"))
        .set(QStringLiteral("CPF"), QStringLiteral("52998224725"))
        .insert(m_modulo->Conexao);

    const auto result = run("1001", kTicketDay, "3");

    ASSERT_TRUE(result.imported) << result.message.toStdString();
    EXPECT_EQ(
        value(QStringLiteral("select CODCLIENTE from c000061 where CODIGO = ?"), {result.codigo})
            .toString(),
        "000005");
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000007 where CPF = '52998224725'")), 1);
    EXPECT_EQ(value(QStringLiteral("select NOME from c000007 where CODIGO = '000005'")).toString(),
              "MARIA DE SOUZA");
}

TEST_F(TicketImport, CarriesTheTicketsSurchargeIntoTheItemsOtherCosts)
{
    // Ticket 1002: lines of 10,00 and 5,00 and a surcharge of 1,00 over them (paid 16,00).
    for (const char *statement :
         {"insert into sale values (1002, '2026-12-10 15:00:00', 4, 3, '77', 16.00, 0, 1.00)",
          "insert into sale_item values (1002, 4, 0, 3, '2026-12-10 15:00:00', 1, 10, 2, 5.00, "
          "10.00, 18, 0, 'ARROZ 5KG', '7890000000010')",
          "insert into sale_item values (1002, 4, 0, 3, '2026-12-10 15:00:00', 2, 20, 1, 5.00, "
          "5.00, 18, 0, 'FEIJAO 1KG', '7890000000020')"})
        db::exec(*m_pos, QString::fromUtf8(statement));

    const auto result = run("1002", kTicketDay, "3");

    ASSERT_TRUE(result.imported) << result.message.toStdString();
    const auto header = [&](const char *column) {
        return value(QStringLiteral("select %1 from c000061 where CODIGO = ?")
                         .arg(QString::fromLatin1(column)),
                     {result.codigo})
            .toDouble();
    };
    // The surcharge raises the invoice total but not the product value: 15,00 of products + 1,00
    // of other costs = 16,00, the amount paid on the ticket.
    EXPECT_DOUBLE_EQ(header("TOTAL_NOTA"), 16.0);
    EXPECT_DOUBLE_EQ(header("OUTRAS_DESPESAS"), 1.0);
    EXPECT_DOUBLE_EQ(header("VALOR_PRODUTOS"), 15.0);
    QSqlQuery items = db::exec(
        m_modulo->Conexao,
        QStringLiteral("select OUTRAS from c000062 where CODNOTA = ? order by ITEM"),
        {result.codigo});
    QStringList outras;
    while (items.next())
        outras << QString::number(items.value(0).toDouble());
    // The surcharge is shared by line value: 1,00 x 10 / 15 = 0,666..., expected as 0,66 and not
    // 0,67. The second line gets the remaining 0,34 instead of its own 0,33, so that the items add
    // up to exactly the 1,00 in the header.
    EXPECT_EQ(outras, (QStringList{"0.66", "0.34"}));
}

TEST_F(TicketImport, RefusesWhatItCannotImport)
{
    struct Case
    {
        const char *name;
        QString ticket;
        QDate day;
        QString terminal, document;
        QString message;
    };
    // Each case departs from the valid ticket 1001 in one field, so the message can be traced to
    // that field. A refusal comes back as a result with imported false and a message, not as an
    // exception.
    const Case cases[] = {
        {"the wrong date", "1001", kTicketDay.addDays(-1), "3", "52998224725",
         "Nota Fiscal não encontrada."},
        {"the wrong terminal", "1001", kTicketDay, "4", "52998224725",
         "Nota Fiscal não encontrada."},
        {"an empty terminal", "1001", kTicketDay, "", "52998224725",
         "Favor preencher todos os campos."},
        {"an empty document", "1001", kTicketDay, "3", "", "Favor preencher todos os campos."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = run(c.ticket, c.day, c.terminal, c.document);
        EXPECT_FALSE(result.imported);
        EXPECT_EQ(result.message, c.message);
    }
    // Has to be checked before the good import below, which adds the one row counted at the end.
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000061")), 0);

    // The same ticket twice: the first run must succeed, or the second would have nothing to
    // collide with. The second is refused by ticket number and leaves the count at one.
    ASSERT_TRUE(run("1001", kTicketDay, "3").imported);
    const auto again = run("1001", kTicketDay, "3");
    EXPECT_FALSE(again.imported);
    EXPECT_EQ(again.message, "Nota 1001 já cadastrada.");
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000061")), 1);
}

// The ticket's date is typed by keys: read without its separators it looks for the ticket of
// that day; an impossible one is refused by its caption before the outside database is asked.
TEST_F(TicketImport, TheWindowReadsTheTypedTicketDateOrRefusesItByItsCaption)
{
    struct Case
    {
        const char *typed;
        QString message;
    };
    // The order matters, because one window serves all cases and the last one really imports the
    // ticket; placed earlier, it would leave a row behind for the cases after it. 15032027 is a
    // real day without a ticket, 31/02/2027 does not exist, and 28/12/20262 has one digit too many
    // in the year.
    const Case cases[] = {
        {"15032027", QStringLiteral(u"Nota Fiscal não encontrada.")},
        {"31/02/2027",
         QStringLiteral(
             u"A data digitada em \"Data do Cupom:\" não é uma data válida: \"31/02/2027\"!")},
        {"28/12/20262",
         QStringLiteral(
             u"A data digitada em \"Data do Cupom:\" não é uma data válida: \"28/12/20262\"!")},
        {"", QStringLiteral("Favor preencher todos os campos.")},
        {"10122026", QStringLiteral("Nota Fiscal importada com sucesso!")},
    };
    invoicing::EmporiumWindowServices services(*m_modulo);
    services.settingsFile = settingsFile(m_params);
    services.keyFile = keyFile();
    invoicing::Tfrmintegracaonfe_emporium window(services);
    ASSERT_TRUE(window.FormShow());
    window.findChild<QLineEdit *>(QStringLiteral("ecupom"))->setText(QStringLiteral("1001"));
    window.findChild<QLineEdit *>(QStringLiteral("epdv"))->setText(QStringLiteral("3"));
    window.findChild<QLineEdit *>(QStringLiteral("ecpf"))->setText(QStringLiteral("52998224725"));
    auto *edata = window.findChild<kd::ui::DateBox *>(QStringLiteral("edata"));
    ASSERT_NE(edata, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // Drops the calls of the case before, so that messages() holds just the one dialog of this
        // case.
        m_script.clear();
        edata->selectAll();
        QTest::keyClick(edata, Qt::Key_Delete);
        QTest::keyClicks(edata, QString::fromLatin1(c.typed));
        m_script.answer(dialogs::Button::Ok);
        window.bimportarClick();
        EXPECT_EQ(messages(), QStringList{c.message});
        // The typed text stays in the field as it was entered, even after a refusal, so the user
        // can correct it; the digits typed without separators are not rewritten either.
        EXPECT_EQ(edata->text(), QString::fromLatin1(c.typed));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000061")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000061 where cast(DATA as date) = ?"),
                    {kTicketDay}),
              1);
}

TEST_F(TicketImport, AFailureAfterTheItemsLeavesNoRowOfTheImport)
{
    // Taken before the run, because the shop's database may already hold customers; the test
    // compares against this number instead of zero.
    const int customers = count(QStringLiteral("select count(*) from c000007"));
    const auto fault = [](invoicing::EmporiumImport::Step step) {
        // Throwing from the step hook imitates a database failure at a point where rows have
        // already been written. The error has to reach the caller, and the writes made before it
        // have to be undone.
        if (step == invoicing::EmporiumImport::Step::Items)
            throw db::Error(QStringLiteral("falha simulada"));
    };

    EXPECT_THROW(run("1001", kTicketDay, "3", QStringLiteral("52998224725"), fault), db::Error);

    EXPECT_EQ(count(QStringLiteral("select count(*) from c000061")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000062")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000025 where CODIGO = '000020'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from c000007")), customers);
    // The invoice number is part of what is undone: the branch still offers 41, so the failed
    // import leaves no gap in the numbering.
    EXPECT_EQ(value(QStringLiteral("select NOTAFISCAL from c000004 where CODIGO = '000001'"))
                  .toString()
                  .trimmed(),
              "41");
}

TEST_F(TicketImport, ShowsWhyTheOutsideDatabaseCannotBeReached)
{
    QString reason;
    // A second server is started only to be stopped again, which gives well-formed connection data
    // that nobody answers. Stopping the shared one would take it from the other tests.
    auto stopped = MariaDbTestServer::start(&reason);
    ASSERT_TRUE(stopped) << reason.toStdString();
    const db::ConnectionParams params = stopped->createDatabase();
    stopped.reset();
    invoicing::EmporiumWindowServices services(*m_modulo);
    services.settingsFile = settingsFile(params);
    services.keyFile = keyFile();
    invoicing::Tfrmintegracaonfe_emporium window(services);
    // Queued before FormShow(), because the message appears while that call is running.
    m_script.accept();

    EXPECT_FALSE(window.FormShow());

    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_TRUE(m_script.calls().at(0).text.startsWith(
        QStringLiteral("Impossível se conectar a base de dados: ")));
    // The text must be longer than its fixed beginning, which means that a cause follows it. That
    // cause must not carry the password along.
    EXPECT_GT(m_script.calls().at(0).text.size(),
              QStringLiteral("Impossível se conectar a base de dados: ").size());
    EXPECT_FALSE(m_script.calls().at(0).text.contains(params.password));
}

TEST_F(TicketImport, MatchesTheCityExactlyBeforeAPartOfAName)
{
    struct Case
    {
        const char *city, *state, *code;
    };
    // The cases go from the strictest match to none. "Rio Preto" equals no city and is found only
    // as part of a longer name, and "Atlantida" matches nothing, so the default passed in as
    // "3242" is used and comes back as the row with the padded code 003242.
    const Case cases[] = {
        {"São José", "SP", "000102"},  // exact, accents and case ignored, in the state
        {"sao jose", "SC", "000103"},  // the same name in another state
        {"Rio Preto", "SP", "000101"}, // a part of a name
        {"Atlantida", "SP", "003242"}, // nothing: the default city
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.city);
        const QVariantMap row = invoicing::matchCity(m_modulo->Conexao, QString::fromUtf8(c.city),
                                                     QString::fromLatin1(c.state),
                                                     QStringLiteral("3242"));
        EXPECT_EQ(row.value(QStringLiteral("codigo")).toString(), QString::fromLatin1(c.code));
    }
}

TEST_F(TicketImport, TakesBranchStoreAndCityFromTheSettings)
{
    const QString file = settingsFile(m_params);
    text::IniFile ini;
    // The file is loaded and saved again rather than written anew, so that the connection data and
    // the protected password remain; FormShow() needs them to reach the outside database.
    ASSERT_TRUE(ini.load(file));
    ini.setValue(QStringLiteral("IntegracaoNFE"), QStringLiteral("loja"), QStringLiteral("5"));
    ini.setValue(QStringLiteral("IntegracaoNFE"), QStringLiteral("cidade"), QStringLiteral("101"));
    ASSERT_TRUE(ini.save(file));
    invoicing::EmporiumWindowServices services(*m_modulo);
    services.settingsFile = file;
    services.keyFile = keyFile();
    invoicing::Tfrmintegracaonfe_emporium window(services);
    ASSERT_TRUE(window.FormShow());
    // The branch is not set by this test and comes out as 000001, the one inserted by the fixture.
    // The city is handed on as it was written, "101", without being padded to the six digits of
    // the city table.
    EXPECT_EQ(window.settings().branch, "000001");
    EXPECT_EQ(window.settings().store, 5);
    EXPECT_EQ(window.settings().defaultCity, "101");
}

} // namespace
} // namespace kd::testing
