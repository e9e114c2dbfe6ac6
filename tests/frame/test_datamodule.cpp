/*
 * Starts the program's data module on Firebird databases in a temporary folder and checks what it
 * leaves in its fields, its datasets and the tables. A test first prepares the folder: a settings
 * file, and either a database copied from a template or none, so that the start has to create one.
 * DataModuleCreate then works from those settings, while a dialog script stands in for the user.
 * Answers must be queued before the start, because the dialogs come up inside that call. Results
 * are often read back through a second connection, which sees committed rows and not the module's
 * pending work.
 */
#include "frame/datamodule.h"

#include "frame/schema/schemaupdate.h"
#include "frame/shareddatasets.h"
#include "frame/workstationsettings.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/firebirdfile.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/scopeddialogscript.h"
#include "support/testdatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using kd::frame::DataModuleOptions;
using kd::frame::Tfrmmodulo;

// Handed to copyTemplate as the builder of the "catalogue" template, so the tables of a test
// database come from updateSchema and need no copy of their definitions here.
void buildCatalogue(kd::db::Connection &connection)
{
    kd::schema::updateSchema(connection, {}, kd::schema::ReferenceLists::Left);
}

// A program folder of one workstation: ini/com.ini and the database under BD/. Kept short
// because the settings file holds at most 50 characters of a path.
class DataModuleTest : public ::testing::Test
{
protected:
    // The fixture's members, m_modulo among them, are constructed before SetUp runs. The home
    // folder is therefore known from DataModuleCreate on, not yet in the module's constructor. A
    // failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        QDir(m_folder.path()).mkpath(QStringLiteral("ini"));
        QDir(m_folder.path()).mkpath(QStringLiteral("BD"));
        qputenv("KARDOMIR_HOME", m_folder.path().toLocal8Bit());
        m_database = m_folder.path() + QStringLiteral("/BD/BASE.fdb");
    }

    // The environment belongs to the whole process, so a value left behind would point later tests
    // at a folder that has been deleted. The module itself is destroyed after this, without the
    // variable.
    void TearDown() override { qunsetenv("KARDOMIR_HOME"); }

    // Replaces the whole settings file, ending each line with CR LF. The bytes are Latin-1, so a
    // path with characters outside that set would not survive. The ASSERT leaves this helper
    // alone; the calling test would go on.
    void writeSettings(const QStringList &lines)
    {
        QFile file(m_folder.path() + QStringLiteral("/ini/com.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    }

    // The database of the settings, copied from the catalogue template.
    void installDatabase(const QString &path)
    {
        // The same template as kd::testing::catalogueDatabase().
        kd::testing::TestDatabase::copyTemplate(QStringLiteral("catalogue"), buildCatalogue, path);
    }

    // Opens a connection of the test's own beside those of the module. Firebird does not show one
    // transaction the uncommitted rows of another, so a row found here has really been committed.
    std::unique_ptr<kd::db::Connection> connect(const QString &path)
    {
        auto connection = std::make_unique<kd::db::Connection>(
            QStringLiteral("check"), kd::testing::TestDatabase::embeddedParams(path));
        connection->open();
        return connection;
    }

    // Sets the program arguments and leaves the other options at their defaults. The list starts
    // with the first parameter, without the program name.
    DataModuleOptions options(const QStringList &arguments = {})
    {
        DataModuleOptions result;
        result.arguments = arguments;
        return result;
    }

    // Installs the catalogue database, points the settings at it and starts the module.
    void startOnInstalledDatabase()
    {
        // The copy has to be in place before the start, since a start that finds no file creates a
        // fresh database instead.
        installDatabase(m_database);
        writeSettings({QStringLiteral("999-001 ") + m_database});
        // A failure here returns from this helper and not from the test, whose next lines would
        // still run.
        ASSERT_FALSE(m_modulo.DataModuleCreate(options()).endProgram);
    }

    // Members are destroyed in reverse order, so the order of declaration matters: the module goes
    // first and lets go of its database files, then the script, and the folder is removed last.
    QTemporaryDir m_folder{QDir::tempPath() + QStringLiteral("/kd-XXXXXX")};
    QString m_database;
    kd::dialogs::ScopedDialogScript m_script;
    Tfrmmodulo m_modulo;
};

TEST_F(DataModuleTest, OpensTheDatabaseOfTheSettingsAndLoadsConfigurationAndIssuer)
{
    installDatabase(m_database);
    {
        // The block ends this connection before the module starts, so the start meets the changed
        // rows with no other user on the file.
        auto db = connect(m_database);
        // The two decimal settings differ on purpose: 3 is a number the value format accepts,
        // while 1 is one the quantity format passes over, as the checks on mascara_qtde and
        // casas_qtde show.
        kd::db::exec(
            *db, QStringLiteral("update c000001 set casas_decimais_valor = 3, "
                                "casas_decimais_qtde = 1, venda_porta_impressora = 'LPT2', "
                                "estoque_negativo = 1, ramo_atividade = 2, ecf_modelo = 'MP4000', "
                                "imprime_duplicata = 1, imprimi_orcamento_auto = 1"));
        // Clears the issuer table first, so that the row inserted next is the one the module must
        // load.
        kd::db::exec(*db, QStringLiteral("delete from c999999"));
        kd::db::exec(*db, QStringLiteral("insert into c999999 (codigo, nome, fantasia, "
                                         "endereco, bairro, cidade, uf, cep, telefone, cnpj, "
                                         "ie) values ('000001', 'LOJA MODELO LTDA', 'LOJA', "
                                         "'RUA A, 10', 'CENTRO', 'MACEIO', 'AL', '57000-000', "
                                         "'(82)3333-4444', '11.222.333/0001-81', '240000000')"));
    }
    // The two extra lines come back below as pdv_loja "1" and nivel_autorizacao 3.
    writeSettings({QStringLiteral("999-001 ") + m_database, QStringLiteral("pdv-loj 1"),
                   QStringLiteral("aju-usu 3")});

    // Only the first parameter counts as "-compara".
    const auto result = m_modulo.DataModuleCreate(
        options({QStringLiteral("-x"), QStringLiteral("-compara")}));

    // "-compara" stands second here, so the start must carry on as an ordinary one instead of
    // ending the program.
    EXPECT_FALSE(result.endProgram);
    EXPECT_TRUE(m_modulo.Conexao.isOpen());
    // The second connection has to follow the first to the same file, while the fuel station
    // connection stays closed because ramo_atividade is 2.
    EXPECT_TRUE(m_modulo.econexao2.isOpen());
    EXPECT_EQ(m_modulo.econexao2.params().database, m_database);
    EXPECT_FALSE(m_modulo.Conexao_Posto.isOpen());
    // Three decimals give three zeros after the point, 3 in casas_valor and the same number
    // negated for rounding.
    EXPECT_EQ(m_modulo.mascara_valor, QStringLiteral("###,###,##0.000"));
    EXPECT_EQ(m_modulo.casas_valor, 3);
    EXPECT_EQ(m_modulo.arredonda_valor, -3);
    // One decimal is not taken up, so the quantity keeps the state it had before the configuration
    // was read: an empty mask and 0.
    EXPECT_EQ(m_modulo.mascara_qtde, QString());
    EXPECT_EQ(m_modulo.casas_qtde, 0);
    EXPECT_EQ(m_modulo.porta_impressora, QStringLiteral("LPT2"));
    EXPECT_TRUE(m_modulo.estoque_negativo);
    EXPECT_EQ(m_modulo.ramo_loja, 2);
    EXPECT_EQ(m_modulo.modelo_ecf, QStringLiteral("MP4000"));
    EXPECT_EQ(m_modulo.imprime_duplicata, QStringLiteral("1"));
    EXPECT_EQ(m_modulo.imprimir_orcamento_auto, 1);
    EXPECT_EQ(m_modulo.emitente_nome, QStringLiteral("LOJA MODELO LTDA"));
    // Put together from several columns: street and district are joined by " - ", city and state
    // by "/".
    EXPECT_EQ(m_modulo.emitente_endereco, QStringLiteral("RUA A, 10 - CENTRO"));
    EXPECT_EQ(m_modulo.emitente_cidade, QStringLiteral("MACEIO/AL"));
    EXPECT_EQ(m_modulo.emitente_cnpj, QStringLiteral("11.222.333/0001-81"));
    EXPECT_EQ(m_modulo.pdv_loja, QStringLiteral("1"));
    EXPECT_EQ(m_modulo.nivel_autorizacao, 3);
    // The mask must also reach the fields of the shared dataset, not just the module's own
    // variable.
    EXPECT_EQ(m_modulo.qrproduto->displayFormat(QStringLiteral("PRECOVENDA")),
              QStringLiteral("###,###,##0.000"));
    EXPECT_FALSE(m_modulo.VersaoBD.isEmpty());
    EXPECT_TRUE(m_script.calls().isEmpty());
}

// Works on the function alone, without a database. Zero decimals count for a quantity but not for
// a value; 2 and 7 are accepted, while 1, 8 and -1 leave the earlier format as it was. With 7 the
// mask gets seven zeros, casas is 7 and arredonda is -7.
TEST(DecimalFormat, FollowsTheNumberOfDecimalsOfTheConfiguration)
{
    // No accepted row yields "old", 9 or -9, so finding them afterwards proves that the earlier
    // format was passed through untouched.
    const kd::frame::DecimalFormat before{QStringLiteral("old"), 9, -9};
    struct Row
    {
        int decimals;
        bool quantity;
        QString mask;
        int casas;
    };
    const Row rows[] = {
        {0, true, QStringLiteral("###,###,##0"), 0},
        {0, false, QStringLiteral("old"), 9},
        {1, true, QStringLiteral("old"), 9},
        {2, false, QStringLiteral("###,###,##0.00"), 2},
        {7, true, QStringLiteral("###,###,##0.0000000"), 7},
        {8, false, QStringLiteral("old"), 9},
        {-1, true, QStringLiteral("old"), 9},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.decimals << (row.quantity ? " qtde" : " valor"));
        const auto format = kd::frame::decimalFormatFor(row.decimals, row.quantity, before);
        EXPECT_EQ(format.mascara, row.mask);
        EXPECT_EQ(format.casas, row.casas);
        // The rounding figure is the negated number of decimals, or the earlier -9 where the row
        // expects no change.
        EXPECT_EQ(format.arredonda, row.mask == QLatin1String("old") ? -9 : -row.casas);
    }
}

TEST_F(DataModuleTest, MissingEmbeddedDatabaseIsCreatedAndBroughtUpToTheCatalogue)
{
    writeSettings({QStringLiteral("999-001 ") + m_database});
    // Makes sure the start really has to create the file; otherwise the checks below would say
    // nothing about creation.
    ASSERT_FALSE(QFileInfo::exists(m_database));

    EXPECT_FALSE(m_modulo.DataModuleCreate(options()).endProgram);

    EXPECT_TRUE(QFileInfo::exists(m_database));
    // A new database already holds its single configuration row, and its counters begin at 1, as
    // the next check shows.
    EXPECT_EQ(m_modulo.qrconfig->recordCount(), 1);
    EXPECT_EQ(m_modulo.codifica(QStringLiteral("000007")), QStringLiteral("000001"));
    // Built without waiting for the disk, but the shop's own data is written synchronously.
    EXPECT_EQ(kd::db::scalar(m_modulo.Conexao,
                             QStringLiteral("select mon$forced_writes from mon$database"))
                  .toInt(),
              1);
    // No file with this suffix may remain beside the finished database.
    EXPECT_FALSE(QFileInfo::exists(m_database + QStringLiteral(".new")));
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join('\n').toStdString();
}

// As first parameter "-compara" turns the start into an update run: the database is created, a
// wait window is shown meanwhile, and the caller is told to end the program with exit code 0.
TEST_F(DataModuleTest, ComparaOnAFreshFolderCreatesTheDatabaseAndEndsWithSuccess)
{
    writeSettings({QStringLiteral("999-001 ") + m_database});

    const auto result = m_modulo.DataModuleCreate(options({QStringLiteral("-compara")}));

    EXPECT_TRUE(result.endProgram);
    EXPECT_EQ(result.exitCode, 0);
    // The module has closed its connection by itself, so the test can open the file on its own
    // below.
    EXPECT_FALSE(m_modulo.Conexao.isOpen());
    ASSERT_FALSE(m_script.windowCalls().isEmpty());
    EXPECT_EQ(m_script.windowCalls().first().wait.titulo, QStringLiteral("Aguarde"));
    EXPECT_EQ(m_script.windowCalls().first().wait.texto,
              QStringLiteral("atualizando o banco de dados..."));
    // The wait window must be taken down again when the update is over.
    EXPECT_FALSE(m_script.waitVisible());
    auto db = connect(m_database);
    EXPECT_EQ(kd::db::scalar(*db, QStringLiteral("select count(*) from c000001")).toInt(), 1);
    // The count also proves that the table exists, since the query would fail without it. It has
    // no rows after such a run.
    EXPECT_EQ(kd::db::scalar(*db, QStringLiteral("select count(*) from c000025")).toInt(), 0);
}

TEST_F(DataModuleTest, FailedComparaUpdateIsShownAndTheStartUpGoesOn)
{
    installDatabase(m_database);
    {
        // The configuration row is missing and the database refuses it.
        auto db = connect(m_database);
        kd::db::exec(*db, QStringLiteral("delete from c000001"));
        // A row that carries a code breaks this check, so the update cannot put the missing
        // configuration row back and fails with an error naming CK_NO_ROWS.
        kd::db::exec(*db, QStringLiteral("alter table c000001 add constraint ck_no_rows "
                                         "check (codigo is null)"));
    }
    writeSettings({QStringLiteral("999-001 ") + m_database});
    // Queued before the start, because the message appears while DataModuleCreate is still
    // running.
    m_script.answer(kd::dialogs::Button::Ok);

    const auto result = m_modulo.DataModuleCreate(options({QStringLiteral("-compara")}));

    // Unlike a successful "-compara" run, a failed one does not end the program: after the message
    // the start goes on and the connection stays open.
    EXPECT_FALSE(result.endProgram);
    EXPECT_TRUE(m_modulo.Conexao.isOpen());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls().first().kind, kd::dialogs::DialogCall::Kind::Message);
    // The engine's text alone, without the statement.
    EXPECT_TRUE(m_script.calls().first().text.contains(QStringLiteral("CK_NO_ROWS")))
        << m_script.calls().first().text.toStdString();
    EXPECT_FALSE(m_script.calls().first().text.contains(QStringLiteral("INSERT INTO")));
    // The failure path has to take the wait window down too, or it would stay over the open
    // program.
    EXPECT_FALSE(m_script.waitVisible());
}

TEST_F(DataModuleTest, RefusedMainConnectionIsShownAndEndsTheProgram)
{
    // A server port where nothing listens.
    writeSettings(
        {QStringLiteral("999-001 /srv/BASE.fdb"), QStringLiteral("999-002 127.0.0.1/9")});
    // Accepts the error window that the start is about to show.
    m_script.accept();

    const auto result = m_modulo.DataModuleCreate(options());

    EXPECT_TRUE(result.endProgram);
    // A non-zero code tells whoever started the program that it did not come up, in contrast to
    // the 0 after a "-compara" run.
    EXPECT_NE(result.exitCode, 0);
    ASSERT_EQ(m_script.calls().size(), 1);
    const auto &shown = m_script.calls().first();
    EXPECT_EQ(shown.kind, kd::dialogs::DialogCall::Kind::Memo);
    EXPECT_EQ(shown.title, QStringLiteral("Kardomir"));
    // Compares the opening words alone; what follows them is left open.
    EXPECT_TRUE(
        shown.text.startsWith(QStringLiteral("Não foi possível conectar no banco de dados. \n")))
        << shown.text.toStdString();
    EXPECT_EQ(shown.memoTipo, kd::dialogs::icErromm);
    EXPECT_FALSE(m_modulo.Conexao.isOpen());
    // Once the main connection is refused, the second one must not be open either.
    EXPECT_FALSE(m_modulo.econexao2.isOpen());
}

// SetUp makes the ini folder but writes no com.ini. The caller gets an exception here, not a
// result with endProgram set, and the database is not opened.
TEST_F(DataModuleTest, MissingSettingsFileStopsTheStartUp)
{
    EXPECT_THROW(m_modulo.DataModuleCreate(options()), kd::frame::SettingsError);
    EXPECT_FALSE(m_modulo.Conexao.isOpen());
}

TEST_F(DataModuleTest, ADatabasePathOfFiftyCharactersOpensAndOneOfSixtyStopsTheStartUp)
{
    // Fills the name with b's up to the wanted length; the 4 stands for ".fdb". With a stem of 24
    // characters, a length of 50 takes 22 of them.
    const auto pathOf = [&](int length) {
        const QString stem = m_folder.path() + QStringLiteral("/BD/");
        return stem + QString(length - int(stem.size()) - 4, u'b') + QStringLiteral(".fdb");
    };
    // With a long temporary folder there is no room left for b's and the path comes out longer
    // than asked, which would make the case of 50 meaningless.
    ASSERT_LE(pathOf(50).size(), 50) << "the temporary folder's path is too long";

    // The path that is too long comes first, while the BD folder is still empty; after the good
    // start the check for an empty folder could not hold.
    writeSettings({QStringLiteral("999-001 ") + pathOf(60)});
    try {
        m_modulo.DataModuleCreate(options());
        // Reached when nothing was thrown. The catch is written out because the text of the error
        // is checked, not just its type.
        ADD_FAILURE() << "the start went on";
    } catch (const kd::frame::SettingsError &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("999-001"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("o limite é 50"))) << e.text().toStdString();
    }
    EXPECT_FALSE(m_modulo.Conexao.isOpen());
    // A path cut to 50 characters would name another file, and a start using it would have created
    // a database there.
    EXPECT_TRUE(QDir(m_folder.path() + QStringLiteral("/BD")).isEmpty()); // nothing at the cut

    writeSettings({QStringLiteral("999-001 ") + pathOf(50)});
    // The same module object is started again, so a start that stopped on the settings must leave
    // it fit for a second try.
    EXPECT_FALSE(m_modulo.DataModuleCreate(options()).endProgram);
    EXPECT_TRUE(m_modulo.Conexao.isOpen());
    EXPECT_TRUE(QFileInfo::exists(pathOf(50)));
}

TEST_F(DataModuleTest, CurrentInstanceIsTheRegisteredOneUntilItGoes)
{
    {
        // The block ends the life of this module while it is registered, and its destructor has to
        // clear the registration, or current() would return a dangling pointer. The fixture's own
        // module exists all along but is not registered by that.
        Tfrmmodulo other;
        Tfrmmodulo::setCurrent(&other);
        EXPECT_EQ(Tfrmmodulo::current(), &other);
    }
    EXPECT_EQ(Tfrmmodulo::current(), nullptr);
}

// Posting works out MOVIMENTO_ESTOQUE from the kind of movement. In these rows 2, 11 and 20 take
// the quantity as negative, 99 stores 0, 21 keeps the value the form has set, and 0, 3 and 16
// store the quantity as it is.
TEST_F(DataModuleTest, MovementsPostedThroughQrprodutoMovGetTheSignedQuantity)
{
    startOnInstalledDatabase();
    struct Row
    {
        int movimento;
        double qtde;
        double formValue;
        double stored;
    };
    // Some rows carry a form value that must lose: for 99 the 3 becomes 0, and for 11 the 4
    // becomes -4.
    const Row rows[] = {
        {3, 5, 0, 5},      {2, 5, 0, -5}, {99, 5, 3, 0},  {21, 5, 7, 7},
        {16, 2.5, 0, 2.5}, {0, 1, 0, 1},  {20, 1, 0, -1}, {11, 4, 4, -4},
    };
    kd::db::Dataset &mov = *m_modulo.qrproduto_mov;
    mov.open();
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.movimento);
        // Codes in this table are ten digits wide, so the first row gets 0000000001. Each row
        // needs its own to be found again below.
        const QString code = QString::number(++n).rightJustified(10, QLatin1Char('0'));
        mov.append();
        mov.field(QStringLiteral("CODIGO")).setValue(code);
        mov.field(QStringLiteral("CODPRODUTO")).setValue(QStringLiteral("000001"));
        mov.field(QStringLiteral("MOVIMENTO")).setValue(row.movimento);
        mov.field(QStringLiteral("QTDE")).setValue(row.qtde);
        mov.field(QStringLiteral("MOVIMENTO_ESTOQUE")).setValue(row.formValue);
        ASSERT_TRUE(mov.post());
        // Checks the dataset after the post, then the table itself by a query through econexao2,
        // so a value right in memory but not stored would be noticed.
        EXPECT_DOUBLE_EQ(mov.field(QStringLiteral("MOVIMENTO_ESTOQUE")).asDouble(), row.stored);
        EXPECT_DOUBLE_EQ(kd::db::scalar(m_modulo.econexao2,
                                        QStringLiteral("select movimento_estoque from c000032 "
                                                       "where codigo = ?"),
                                        {code})
                             .toDouble(),
                         row.stored);
    }
}

TEST_F(DataModuleTest, AuditAndPhoneBookRowsBelongToTheUnitOfWorkTheyAreWrittenIn)
{
    startOnInstalledDatabase();
    // Writes one audit row and one phone book row and returns the code of the latter. It runs
    // twice: first inside a transaction that is rolled back, then on its own.
    const auto writeBoth = [this] {
        m_modulo.log(QStringLiteral("000003"), QStringLiteral("CLIENTE"), QString(100, 'H'),
                     QStringLiteral("EXCLUIU"), QStringLiteral("123456789012"));
        return m_modulo.agenda(QStringLiteral("1"), QStringLiteral("CLIENTE"), QStringLiteral("1"),
                               QStringLiteral("www.loja.com.br"), QString(),
                               QStringLiteral("a@loja.com.br"), QStringLiteral("(82)99999-0000"),
                               QString(), QString(), QStringLiteral("(82)3333-4444"),
                               QStringLiteral("MARIA"));
    };
    {
        // The customer row and the two rows of writeBoth share this transaction, so the rollback
        // has to remove all three. An audit row that stayed would report something that never
        // happened.
        kd::db::Transaction unitOfWork(m_modulo.Conexao);
        kd::db::exec(m_modulo.Conexao, QStringLiteral("insert into c000005 (codigo, regiao) "
                                                      "values ('000001', 'N')"));
        writeBoth();
        unitOfWork.rollback();
    }
    auto db = connect(m_database);
    EXPECT_EQ(kd::db::scalar(*db, QStringLiteral("select count(*) from c000005")).toInt(), 0);
    EXPECT_EQ(kd::db::scalar(*db, QStringLiteral("select count(*) from c000101")).toInt(), 0);
    EXPECT_EQ(kd::db::scalar(*db, QStringLiteral("select count(*) from c000034")).toInt(), 0);
    // Closed now and opened again after the second round, so that the later queries start afresh.
    db->close();

    // Outside a unit of work they are committed at once.
    const QString contactCode = writeBoth();
    // Without a surrounding transaction the calls must not leave one open on the main connection,
    // where it would take in later, unrelated work.
    EXPECT_FALSE(m_modulo.Conexao.inTransaction());
    db->open();
    QSqlQuery audit = kd::db::exec(
        *db, QStringLiteral("select codusuario, tabela, codregistro, funcao, historico, data, "
                            "hora from c000101"));
    ASSERT_TRUE(audit.next());
    EXPECT_EQ(audit.value(0).toString(), QStringLiteral("000003"));
    EXPECT_EQ(audit.value(1).toString(), QStringLiteral("CLIENTE"));
    // Long values are cut to fit instead of failing: the twelve digits passed in become the first
    // ten, and the 100 letters of the history become 80.
    EXPECT_EQ(audit.value(2).toString(), QStringLiteral("1234567890"));
    EXPECT_EQ(audit.value(3).toString(), QStringLiteral("EXCLUIU"));
    EXPECT_EQ(audit.value(4).toString(), QString(80, 'H'));
    // The date column holds midnight of the current day; the time is kept apart as a text of eight
    // characters.
    EXPECT_EQ(audit.value(5).toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(audit.value(6).toString().size(), 8);
    QSqlQuery contact = kd::db::exec(
        *db, QStringLiteral("select codigo, tipo, nome, telefone1, celular, email, homepage, "
                            "tipoi from c000034"));
    ASSERT_TRUE(contact.next());
    EXPECT_EQ(contact.value(0).toString(), contactCode);
    EXPECT_EQ(contact.value(2).toString(), QStringLiteral("MARIA"));
    // The numbers are not passed in the order of the columns: telefone1 comes from the tenth
    // argument and celular from the seventh.
    EXPECT_EQ(contact.value(3).toString(), QStringLiteral("(82)3333-4444"));
    EXPECT_EQ(contact.value(4).toString(), QStringLiteral("(82)99999-0000"));
    EXPECT_EQ(contact.value(7).toInt(), 1);
    // One row in all, so nothing is left of the round that was rolled back.
    EXPECT_FALSE(contact.next());
}

TEST_F(DataModuleTest, ADatabaseLeftHalfBuiltByAKilledFirstStartIsCompletedAtTheNextStart)
{
    // What a first start killed while creating the tables leaves: the file and some tables.
    const kd::db::ConnectionParams params = kd::testing::TestDatabase::embeddedParams(m_database);
    kd::db::createFirebirdDatabase(params);
    {
        auto db = connect(m_database);
        kd::db::exec(*db, QStringLiteral("create table c000000 (codigo varchar(6) not null "
                                         "primary key, tabela varchar(30), sequencia integer)"));
        // This table has its name but none of its other columns, and c999999 does not exist at
        // all. The next start has to notice both kinds of gap, although the file is there and can
        // be opened.
        kd::db::exec(*db, QStringLiteral("create table c000001 (codigo varchar(6) not null "
                                         "primary key)"));
    }
    writeSettings({QStringLiteral("999-001 ") + m_database});

    EXPECT_FALSE(m_modulo.DataModuleCreate(options()).endProgram);
    EXPECT_TRUE(m_script.problems().isEmpty()) << m_script.problems().join('\n').toStdString();
    // Being able to load the configuration row shows that the half-built table was completed.
    EXPECT_EQ(m_modulo.qrconfig->recordCount(), 1);
    auto db = connect(m_database);
    EXPECT_EQ(kd::db::scalar(*db, QStringLiteral("select count(*) from c999999")).toInt(), 1);
    EXPECT_FALSE(kd::schema::schemaIncomplete(*db));
}

TEST_F(DataModuleTest, AFreshDatabaseGetsTheMunicipalitiesAndAsksForTheCpfOfANewCustomer)
{
    // The list has to lie in the program folder before the start, as the new database is filled
    // from it while it is being created.
    QDir(m_folder.path()).mkpath(QStringLiteral("dados"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KARDOMIR_RUNTIME_DIR "/dados/municipios-ibge.tsv"),
                            m_folder.path() + QStringLiteral("/dados/municipios-ibge.tsv")));
    writeSettings({QStringLiteral("999-001 ") + m_database});

    EXPECT_FALSE(m_modulo.DataModuleCreate(options()).endProgram);

    const auto one = [this](const QString &sql) { return kd::db::scalar(m_modulo.Conexao, sql); };
    // One row for each municipality of the list. The counter must move along with them, which is
    // why the next code further down is 005571.
    EXPECT_EQ(one(QStringLiteral("select count(*) from c000006")).toInt(), 5570);
    QSqlQuery city = kd::db::exec(
        m_modulo.Conexao,
        QStringLiteral("select cidade, uf, ibge, municipio from c000006 where municipio = ?"),
        {QStringLiteral("3550308")});
    ASSERT_TRUE(city.next());
    EXPECT_EQ(city.value(0).toString(), QStringLiteral("SAO PAULO"));
    EXPECT_EQ(city.value(1).toString(), QStringLiteral("SP"));
    // The ibge column holds the first two digits of the seven-digit municipality code: 35 out of
    // 3550308.
    EXPECT_EQ(city.value(2).toString(), QStringLiteral("35"));
    // A city typed in later takes the code after the list.
    EXPECT_EQ(m_modulo.codifica(QStringLiteral("000006")), QStringLiteral("005571"));
    EXPECT_EQ(one(QStringLiteral("select cliente_pede_cpf from c000001")).toInt(), 1);
}

TEST_F(DataModuleTest, PhoneBookWritesOnlyAfterAnInclusionWithAWholeKind)
{
    startOnInstalledDatabase();
    const QString none;
    // The first argument tells what was done to the record. With "2" in place of "1" nothing is
    // written and the returned code is empty.
    EXPECT_EQ(m_modulo.agenda(QStringLiteral("2"), QStringLiteral("CLIENTE"), QStringLiteral("1"),
                              none, none, none, none, none, none, none, QStringLiteral("JOAO")),
              QString());
    // The third argument must be a whole number. A bad one is reported by an exception before a
    // row is written or a code is taken.
    EXPECT_THROW(m_modulo.agenda(QStringLiteral("1"), QStringLiteral("CLIENTE"),
                                 QStringLiteral("x"), none, none, none, none, none, none, none,
                                 QStringLiteral("JOAO")),
                 std::invalid_argument);
    auto db = connect(m_database);
    EXPECT_EQ(kd::db::scalar(*db, QStringLiteral("select count(*) from c000034")).toInt(), 0);
    // Neither call used a number of the counter.
    EXPECT_EQ(m_modulo.codifica(QStringLiteral("000034")), QStringLiteral("000001"));
}

TEST_F(DataModuleTest, SharedDatasetRulesGiveCodesAndDerivedFields)
{
    startOnInstalledDatabase();

    kd::db::Dataset &agenda = *m_modulo.qragenda;
    agenda.open();
    agenda.append();
    // No code is set, so posting has to supply the first number of the counter. The edit that
    // follows must keep it and not draw a new one.
    agenda.field(QStringLiteral("NOME")).setValue(QStringLiteral("ANA"));
    ASSERT_TRUE(agenda.post());
    EXPECT_EQ(agenda.field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000001"));
    agenda.edit();
    agenda.field(QStringLiteral("NOME")).setValue(QStringLiteral("ANA PAULA"));
    ASSERT_TRUE(agenda.post());
    EXPECT_EQ(agenda.field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000001"));

    kd::db::Dataset &grupo = m_modulo.dataset(QStringLiteral("qrgrupo"));
    grupo.open();
    // This group stays the current row of its dataset, and the subgroup posted below takes its
    // CODGRUPO from there. Its code is set by hand to 000009, so it cannot be mistaken for a
    // generated 000001.
    grupo.append();
    grupo.field(QStringLiteral("CODIGO")).setValue(QStringLiteral("000009"));
    grupo.field(QStringLiteral("GRUPO")).setValue(QStringLiteral("BEBIDAS"));
    ASSERT_TRUE(grupo.post());
    kd::db::Dataset &subgrupo = m_modulo.dataset(QStringLiteral("qrsubgrupo"));
    subgrupo.open();
    subgrupo.append();
    EXPECT_FALSE(subgrupo.post()); // no name: stays in insert, silently
    // The refused row remains in insert state, so the missing name can be filled in and the same
    // row posted again.
    EXPECT_EQ(subgrupo.state(), kd::db::DatasetState::Insert);
    subgrupo.field(QStringLiteral("SUBGRUPO")).setValue(QStringLiteral("refrigerantes"));
    ASSERT_TRUE(subgrupo.post());
    // The name is turned into capitals on posting.
    EXPECT_EQ(subgrupo.field(QStringLiteral("SUBGRUPO")).asString(),
              QStringLiteral("REFRIGERANTES"));
    EXPECT_EQ(subgrupo.field(QStringLiteral("CODGRUPO")).asString(), QStringLiteral("000009"));
    EXPECT_EQ(subgrupo.field(QStringLiteral("CODIGO")).asString(), QStringLiteral("000001"));
    EXPECT_TRUE(m_script.calls().isEmpty());

    kd::db::exec(m_modulo.Conexao,
                 QStringLiteral("insert into servicos_periodicos (id, ultima_manutencao, "
                                "periodo) values (1, ?, 30)"),
                 {QDateTime(QDate(2025, 1, 10), QTime(0, 0))});
    kd::db::Dataset &periodicos = m_modulo.dataset(QStringLiteral("qrservicos_periodicos"));
    periodicos.open();
    // The field is worked out from the last maintenance and the period: 30 days after 10 January
    // are 21 days to the end of the month and 9 in February.
    EXPECT_EQ(periodicos.field(QStringLiteral("proxima_manutencao")).asDate(), QDate(2025, 2, 9));
}

TEST_F(DataModuleTest, GridRegistersCommitTheMainConnectionAtOnce)
{
    startOnInstalledDatabase();
    // Inserted before the dataset is opened, so that the row is among those loaded and can be
    // located for the removal below.
    kd::db::exec(m_modulo.Conexao, QStringLiteral("insert into c000083 (codigo, situacao) "
                                                  "values ('040', 'ISENTA')"));
    kd::db::Dataset &cst = m_modulo.dataset(QStringLiteral("qrfiscal_cst"));
    cst.open();
    // A separate connection, so the checks on it fail if the module has changed the row without
    // committing.
    auto other = connect(m_database);

    cst.append();
    cst.field(QStringLiteral("CODIGO")).setValue(QStringLiteral("000"));
    cst.field(QStringLiteral("SITUACAO")).setValue(QStringLiteral("tributada integralmente"));
    ASSERT_TRUE(cst.post());
    // The post must have closed its own transaction; the query after it confirms that the row,
    // with its text in capitals, can be seen from outside.
    EXPECT_FALSE(m_modulo.Conexao.inTransaction());
    EXPECT_EQ(kd::db::scalar(*other, QStringLiteral("select situacao from c000083 "
                                                    "where codigo = '000'"))
                  .toString(),
              QStringLiteral("TRIBUTADA INTEGRALMENTE"));

    ASSERT_TRUE(cst.locate(QStringLiteral("CODIGO"), QStringLiteral("040")));
    // Removes the current row, the one locate has just found, and must commit at once as the post
    // did.
    ASSERT_TRUE(cst.remove());
    EXPECT_FALSE(m_modulo.Conexao.inTransaction());
    EXPECT_EQ(kd::db::scalar(*other, QStringLiteral("select count(*) from c000083 "
                                                    "where codigo = '040'"))
                  .toInt(),
              0);
}

TEST_F(DataModuleTest, RecomunicarTakesTheSecondaryConnectionsToTheMovedDatabase)
{
    startOnInstalledDatabase();
    const QString branch = m_folder.path() + QStringLiteral("/BD/BASE2.fdb");
    installDatabase(branch);

    // Moves the main connection alone. The secondary ones still point at the first file until
    // Recomunicar is called.
    m_modulo.Conexao.repoint(QString(), branch);
    m_modulo.Recomunicar();

    EXPECT_EQ(m_modulo.econexao2.params().database, branch);
    EXPECT_EQ(m_modulo.conexao_adic.params().database, branch);
    EXPECT_TRUE(m_modulo.econexao2.isOpen());
    // Writes an audit row and draws a code after the move, so that the queries below can tell
    // which of the two files received them.
    m_modulo.log(QStringLiteral("1"), QStringLiteral("VENDA"), QStringLiteral("X"),
                 QStringLiteral("INCLUIU"), QStringLiteral("000001"));
    EXPECT_EQ(m_modulo.codifica(QStringLiteral("000048")), QStringLiteral("000001"));
    auto moved = connect(branch);
    EXPECT_EQ(kd::db::scalar(*moved, QStringLiteral("select count(*) from c000101")).toInt(), 1);
    // sequencia holds the next number to be given, so after 000001 has gone out it stands at 2.
    EXPECT_EQ(kd::db::scalar(*moved, QStringLiteral("select sequencia from c000000 "
                                                    "where codigo = '000048'"))
                  .toInt(),
              2);
    auto first = connect(m_database);
    // The first database must have received nothing, which proves that the audit row went to the
    // moved one alone.
    EXPECT_EQ(kd::db::scalar(*first, QStringLiteral("select count(*) from c000101")).toInt(), 0);
}

} // namespace

// A fuel station whose pump automation does not answer still opens: the failure is kept for
// the clerk, names the host, and is tried again on demand.
TEST_F(DataModuleTest, AnUnreachableFuelAutomationLeavesTheProgramOpenAndNamesItsHost)
{
    // The station's settings have to be in the database before the start, which reads them to
    // decide whether to connect to the automation.
    installDatabase(m_database);
    {
        auto db = connect(m_database);
        // A port where nothing listens.
        kd::db::exec(*db, QStringLiteral("update c000001 set ramo_atividade = 4, host_posto = "
                                         "'127.0.0.1/9'"));
    }
    writeSettings({QStringLiteral("999-001 ") + m_database});

    const auto result = m_modulo.DataModuleCreate(options());

    EXPECT_FALSE(result.endProgram);
    EXPECT_TRUE(m_modulo.Conexao.isOpen());
    EXPECT_FALSE(m_modulo.Conexao_Posto.isOpen());
    EXPECT_TRUE(m_script.calls().isEmpty()); // the start says it once the window is up
    // The failure is kept as text to be fetched later. It quotes the host as configured and goes
    // on to name the page where it can be corrected.
    const QString problem = m_modulo.fuelStationProblem();
    EXPECT_TRUE(problem.startsWith(QStringLiteral("A automação do posto em \"127.0.0.1/9\" não "
                                                  "respondeu no endereço e porta informados")))
        << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("Configurações, página Geral, quadro Posto")));

    // The host is emptied in the edited row and never posted, so the new attempt has to read the
    // dataset as it stands now, and the table stays unchanged.
    m_modulo.qrconfig->edit();
    m_modulo.qrconfig->field(QStringLiteral("HOST_POSTO")).setAsString(QString());
    EXPECT_TRUE(m_modulo.connectFuelStation().startsWith(
        QStringLiteral("O endereço da automação do posto não está informado")));
    // Drops the edit, so the row has its configured host again.
    m_modulo.qrconfig->cancel();

    // For a shop that is not a fuel station there is nothing to connect: the call returns an empty
    // text, and no problem is reported any more.
    m_modulo.ramo_loja = 2;
    EXPECT_EQ(m_modulo.connectFuelStation(), QString());
    EXPECT_EQ(m_modulo.fuelStationProblem(), QString());
}
