// The customer register without its window: what the save checks and what it writes.
#include "clientefixture.h"

#include "platform/db/error.h"
#include "registers/partners/customerregister.h"

namespace {

using kd::partners::CustomerBuyer;
using kd::partners::CustomerEntry;
using kd::partners::CustomerRegister;

// Works on CustomerRegister directly, with startCustomer standing in for the window: it leaves an
// unsaved row in the shared dataset, which the tests then change or hand to save().
class CustomerRegisterTest : public kd::testing::ClienteFixture
{
protected:
    // A new row of the shared customer dataset, as the window leaves it for the save.
    void startCustomer(const QString &name)
    {
        kd::db::Dataset &row = *m_modulo->qrcliente;
        // Closed first because the dataset is shared and may still be open from an earlier round
        // of a case loop.
        row.close();
        row.setSql(CustomerRegister::statement(CustomerRegister::Statement::Customers));
        row.open();
        row.append();
        // The code is taken before the save, so buyers and pictures can be tied to it while the
        // row is still unposted.
        const QString code = m_services->takeCode(QStringLiteral("000007"));
        row.field(QStringLiteral("CODIGO")).setValue(code);
        row.field(QStringLiteral("NOME")).setValue(name);
        row.field(QStringLiteral("UF")).setValue(QStringLiteral("AL"));
    }
};

TEST_F(CustomerRegisterTest, CheckAnswersTheFirstProblemAndTheFieldToFocus)
{
    // Each case breaks one thing and leaves the rest valid. Missing values are reported with
    // required set, malformed ones without it. A name of blanks counts as missing, and the bool in
    // the entry selects the CNPJ check over the CPF one. The last case shows that "EX" passes as a
    // state and an empty date mask as no date.
    const struct
    {
        const char *name;
        CustomerEntry entry;
        const char *column;
        const char *message;
        bool required;
    } cases[] = {
        {"no state",
         {QStringLiteral("ANA"), QString(), QString(), false, QString()},
         "UF",
         "Favor informar um Estado válido para este cliente!",
         true},
        {"no name",
         {QStringLiteral("  "), QStringLiteral("AL"), QString(), false, QString()},
         "NOME",
         "Favor informar um nome válido para este cliente!",
         true},
        {"bad cpf",
         {QStringLiteral("ANA"), QStringLiteral("AL"), QStringLiteral("52998224700"), false, {}},
         "CPF",
         "CPF Inválido!",
         false},
        {"bad cnpj",
         {QStringLiteral("ANA"), QStringLiteral("AL"), QStringLiteral("11222333000100"), true, {}},
         "CPF",
         "CNPJ Inválido!",
         false},
        {"bad state",
         {QStringLiteral("ANA"), QStringLiteral("XX"), QString(), false, QString()},
         "UF",
         "Unidade de Federação Inválida...",
         false},
        {"bad birth date",
         {QStringLiteral("ANA"), QStringLiteral("AL"), QString(), false,
          QStringLiteral("31/02/2000")},
         "NASCIMENTO",
         "Data Inválida",
         false},
        {"all good",
         {QStringLiteral("ANA"), QStringLiteral("EX"), QStringLiteral("52998224725"), false,
          QStringLiteral("  /  /    ")},
         "",
         "",
         false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const kd::partners::CustomerProblem problem = CustomerRegister::check(c.entry);
        EXPECT_EQ(problem.column, QString::fromLatin1(c.column));
        // The messages hold accented letters and need UTF-8, while the column names are plain
        // ASCII.
        EXPECT_EQ(problem.message, QString::fromUtf8(c.message));
        EXPECT_EQ(problem.required, c.required);
    }
    // Checking writes nothing.
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 0);
}

TEST_F(CustomerRegisterTest, StoreChoicesWritesKindStateAndBirthDateIntoTheRow)
{
    // Choices are stored as index plus one, so company (1) becomes 2, the first state (0) becomes
    // 1, and no choice (-1) becomes 0. An empty birth date is stored as the blank mask.
    // "31/02/2000" is kept as text but gives no DT_NASC: refusing it is the job of check(), not of
    // this step.
    const struct
    {
        const char *name;
        int pessoa;
        int situacao;
        const char *nascimento;
        int tipo;
        int situacaoStored;
        const char *nascimentoStored;
        QDate dtNasc; // invalid: none
    } cases[] = {
        {"company, first state, a date", 1, 0, "15/08/1990", 2, 1, "15/08/1990",
         QDate(1990, 8, 15)},
        {"person, nothing typed", 0, 2, "", 1, 3, "  /  /    ", QDate()},
        {"the empty mask", 0, 4, "  /  /    ", 1, 5, "  /  /    ", QDate()},
        {"no choice, no date", -1, -1, "31/02/2000", 0, 0, "31/02/2000", QDate()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        startCustomer(QStringLiteral("ANA"));
        kd::db::Dataset &row = *m_modulo->qrcliente;
        // A date left from before is not kept when the text is none.
        row.field(QStringLiteral("DT_NASC")).setValue(QDateTime(QDate(1980, 1, 1), QTime()));
        CustomerRegister::storeChoices(row, c.pessoa, c.situacao,
                                       QString::fromLatin1(c.nascimento));
        EXPECT_EQ(row.field(QStringLiteral("TIPO")).asInt(), c.tipo);
        EXPECT_EQ(row.field(QStringLiteral("SITUACAO")).asInt(), c.situacaoStored);
        EXPECT_EQ(row.field(QStringLiteral("NASCIMENTO")).asString(),
                  QString::fromLatin1(c.nascimentoStored));
        EXPECT_EQ(row.field(QStringLiteral("DT_NASC")).asDate(), c.dtNasc);
        // Null is checked separately, so that an absent date is a real null in the row.
        EXPECT_EQ(row.field(QStringLiteral("DT_NASC")).isNull(), !c.dtNasc.isValid());
        // Drops the appended row, so nothing is posted and the next case starts from a fresh one.
        row.cancel();
    }
}

TEST_F(CustomerRegisterTest, AnUnreadableConfigurationIsReportedNotTakenAsNoInterest)
{
    CustomerRegister customer(*m_modulo, *m_services);
    sql(QStringLiteral("update c000001 set contasreceber_taxajuros = 2"));
    // A good read first shows that the query works, so the throw below can only come from the
    // dropped column. It also shows that the same object reads the configuration again on each
    // call.
    EXPECT_DOUBLE_EQ(customer.settings().juros.taxaJuros, 2);
    sql(QStringLiteral("alter table c000001 drop contasreceber_multa"));
    EXPECT_THROW(customer.settings(), kd::db::Error);
}

TEST_F(CustomerRegisterTest, SaveWritesTheRowItsEntriesBuyersAndPicturesInOneUnit)
{
    CustomerRegister customer(*m_modulo, *m_services);
    startCustomer(QStringLiteral("ANA"));
    const QString code = m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString();
    // Loaded under the new code before anything is added, so the buyer and picture belong to this
    // customer.
    customer.load(code);
    customer.addBuyer();
    customer.setBuyer(0, CustomerBuyer{QStringLiteral("pedro"), QStringLiteral("sobrinho(a)"),
                                       QStringLiteral("(82)3333-4444")});
    customer.addPicture(QByteArrayLiteral("\x89PNG"));

    const CustomerRegister::Outcome outcome = customer.save(*m_modulo->qrcliente, true);
    ASSERT_TRUE(outcome.done);
    EXPECT_FALSE(customer.hasChanges());
    // One element, true: the user log was written once, and the customer row could already be read
    // at that moment.
    EXPECT_EQ(m_services->rowPresentAtUserLog, QList<bool>{true});
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Cliente - ANA"), 1), 1);
    // Buyer texts are stored in capitals and the relationship is cut to ten characters:
    // "sobrinho(a)" has eleven and loses its closing bracket.
    EXPECT_EQ(value(QStringLiteral("select parentesco from c000070 where codcliente = ? and "
                                   "nome = 'PEDRO'"),
                    {code})
                  .toString(),
              QStringLiteral("SOBRINHO(A"));
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000140 where codref = ?"), {code}).toInt(), 1);
    EXPECT_EQ(m_services->audits, QStringList{QStringLiteral("CLIENTE")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000034 where nome = 'ANA'")).toInt(), 1);
    // Saving clears the pending changes but keeps the picture in the list.
    EXPECT_EQ(customer.pictureCount(), 1);
}

TEST_F(CustomerRegisterTest, AFailureAfterTheRowWritesNoneOfIt)
{
    CustomerRegister customer(*m_modulo, *m_services);
    // The picture's code is taken already: its insert fails after the row and the buyer.
    setCounter(QStringLiteral("000140"), QStringLiteral("FOTOS"), 7);
    // The code here has to agree with the counter value set above, or the insert would not
    // collide. The other codref keeps this row out of the picture count at the end.
    sql(QStringLiteral("insert into c000140 (codigo, codref, tabela) values ('000007', "
                       "'999999', '000007')"));
    startCustomer(QStringLiteral("ANA"));
    const QString code = m_modulo->qrcliente->field(QStringLiteral("CODIGO")).asString();
    customer.load(code);
    customer.addBuyer();
    customer.setBuyer(0, CustomerBuyer{QStringLiteral("PEDRO"), QString(), QString()});
    customer.addPicture(QByteArrayLiteral("img"));

    EXPECT_THROW(customer.save(*m_modulo->qrcliente, true), kd::db::Error);
    // Checked before the counts, because an open transaction on this connection could still show
    // its own unsaved rows.
    EXPECT_FALSE(m_modulo->Conexao.inTransaction());
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000007")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000070")).toInt(), 0);
    EXPECT_EQ(
        value(QStringLiteral("select count(*) from c000140 where codref = ?"), {code}).toInt(), 0);
    EXPECT_EQ(userLogEntries(QStringLiteral("Incluiu Cliente - ANA"), 1), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from c000034")).toInt(), 0);
    // The audit list lives in the test services and no rollback would empty it, so this shows that
    // the audit was never called.
    EXPECT_TRUE(m_services->audits.isEmpty());
    // What was queued is still there for another try.
    EXPECT_TRUE(customer.hasChanges());
}

} // namespace
