// The sale-start gate of the main window and the credit checks of the sale start.
#include "saletest.h"

#include "frame/salestartgate.h"
#include "platform/db/dataset.h"
#include "sales/counter/salestartchecks.h"
#include "support/rows.h"

using kd::dialogs::Button;
using kd::frame::SaleStartGate;
using kd::sales::SaleStartChecks;

namespace kd::testing {
namespace {

// Checks in two fixtures what must hold before a sale may begin. SaleStartTest drives
// SaleStartGate through hooks that record instead of opening windows: the gate first looks for
// missing master data, then settles on a register, by the user's default or by a log-in, and opens
// the sale start if that register is open. CreditTest drives SaleStartChecks, which reads a
// customer and then decides on state and overdue instalments, asking the user and an authoriser.
// Both change settings in the database and close qrconfig afterwards, so that the next read sees
// them. Message answers are queued in m_script before the call that needs them.
class SaleStartTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        // Three registers cover the cases of the gate: 000001 is open (SITUACAO 1), while 000002
        // and the general cash 000099 are closed (SITUACAO 2).
        upsert("c000045", {{"CODIGO", "000001"},
                           {"DESCRICAO", "CAIXA 1"},
                           {"DATA", QDate(2026, 12, 16).startOfDay()},
                           {"SITUACAO", 1}});
        upsert("c000045", {{"CODIGO", "000002"},
                           {"DESCRICAO", "CAIXA 2"},
                           {"DATA", QDate(2026, 12, 16).startOfDay()},
                           {"SITUACAO", 2}});
        upsert("c000045", {{"CODIGO", "000099"},
                           {"DESCRICAO", "CAIXA GERAL"},
                           {"DATA", QDate(2026, 12, 16).startOfDay()},
                           {"SITUACAO", 2}});
        // What every sale needs: a seller, a register with a password, a condition.
        sql(QStringLiteral("insert into c000008 (CODIGO, NOME, F_VENDEDOR, SITUACAO) "
                           "values ('000005', 'ANA VENDEDORA', 1, 1)"));
        // Just one register gets a password, so clearing or moving this single value is enough to
        // make the password check fail.
        sql(QStringLiteral("update c000045 set SENHA = 'x' where CODIGO = '000001'"));
        sql(QStringLiteral("insert into c000015 (CODIGO, CONDPGTO, PARCELAS) "
                           "values ('000001', 'A VISTA', 1)"));
        // A second user stands beside MARIA, so the default register has to come from the row of
        // the logged-in user and not from whichever row is first.
        sql(QStringLiteral(
            "insert into c000003 (CODIGO, USUARIO, NIVEL) values ('000090', 'OUTRO', 1)"));
        sql(QStringLiteral("insert into c000003 (CODIGO, USUARIO, NIVEL, COD_CAIXA) "
                           "values ('000091', 'MARIA', 1, ?)"),
            {m_userRegister});
    }

    // Runs the gate as the user MARIA; the register log-in answers `login` and moves
    // qrcaixa_operador to `loginRegister`.
    bool gate(int mode, bool login = true, const QString &loginRegister = QStringLiteral("000001"))
    {
        // Mode 1 takes the register from the user's record, mode 0 asks for a register log-in.
        sql(QStringLiteral("update c000001 set usa_caixa_padrao_usuario = ?"), {mode});
        m_modulo->qrconfig->close();
        // Both values are reset so that the assertions after a run show what the gate itself has
        // set.
        m_modulo->natoperacao.clear();
        m_modulo->bcontinua_venda = false;
        SaleStartGate::Hooks hooks;
        // The login is in lower case while the stored user is MARIA; the two must still match for
        // the default register to be found.
        hooks.currentLogin = QStringLiteral("maria");
        // Stands in for the log-in window. It notes level and function, for example "0 - Pedido de
        // Venda", and leaves qrcaixa_operador on the chosen register, because the gate judges that
        // row afterwards. The register is moved even when the log-in is refused, so a refusal has
        // to be recognised by the return value.
        hooks.autenticaCaixa = [this, login, loginRegister](QWidget *, const QString &funcao,
                                                            int nivel) {
            m_prompts << QString::number(nivel) + QStringLiteral(" - ") + funcao;
            db::Dataset &registers = *m_modulo->qrcaixa_operador;
            registers.close();
            registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
            registers.open();
            registers.locate(QStringLiteral("CODIGO"), loginRegister);
            return login;
        };
        hooks.openRegister = [this](const QString &form) { m_registers << form; };
        // The register code is read at the moment of opening, which shows the register the sale
        // start would work on.
        hooks.openSaleStart = [this] {
            ++m_opened;
            m_openedOn
                = m_modulo->qrcaixa_operador->field(QStringLiteral("CODIGO")).value().toString();
        };
        return SaleStartGate(*m_modulo, hooks).run();
    }

    // Changes the stored default of MARIA, who is user 000091; an empty code means that she has
    // none.
    void setUserRegister(const QString &code)
    {
        sql(QStringLiteral("update c000003 set cod_caixa = ? where codigo = '000091'"), {code});
    }

    QString m_userRegister;
    QStringList m_prompts;
    QStringList m_registers;
    int m_opened = 0;
    QString m_openedOn;
};

// Takes away one requirement at a time, expects a single message and the form where it can be
// entered, then puts the requirement back. The rows run on the same database, so a restore that
// left something out would disturb the rows after it.
TEST_F(SaleStartTest, WhatASaleLacksIsNamedAndItsRegisterOpened)
{
    struct Row
    {
        const char *name;
        const char *statement; // takes away what the sale needs
        const char *restore;
        const char *begins;
        const char *form;
    } rows[] = {
        {"an inactive seller", "update c000008 set SITUACAO = 2",
         "update c000008 set SITUACAO = 1", "Nenhum vendedor cadastrado!", "Tfrmfuncionario"},
        {"an employee who does not sell", "update c000008 set F_VENDEDOR = 0",
         "update c000008 set F_VENDEDOR = 1", "Nenhum vendedor cadastrado!", "Tfrmfuncionario"},
        {"registers without a password", "update c000045 set SENHA = NULL",
         "update c000045 set SENHA = 'x' where CODIGO = '000001'",
         "Nenhum caixa com senha cadastrado!", "TfrmCaixa_operador"},
        {"only the general cash has one",
         "update c000045 set SENHA = case when CODIGO = '000099' then 'x' else '' end",
         "update c000045 set SENHA = 'x' where CODIGO = '000001'",
         "Nenhum caixa com senha cadastrado!", "TfrmCaixa_operador"},
        {"no payment condition", "delete from c000015",
         "insert into c000015 (CODIGO, CONDPGTO, PARCELAS) values ('000001', 'A VISTA', 1)",
         "Nenhuma condição de pagamento cadastrada!", "Tfrmcondpgto"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        sql(QString::fromUtf8(row.statement));
        m_script.clear();
        m_registers.clear();
        m_opened = 0;
        m_script.answer(Button::Ok);
        EXPECT_FALSE(gate(0));
        EXPECT_EQ(m_opened, 0);
        // m_prompts is not cleared between the rows, so a log-in in an earlier row would show up
        // here too.
        EXPECT_TRUE(m_prompts.isEmpty()) << "no register log-in before what is missing";
        ASSERT_EQ(m_script.calls().size(), 1);
        EXPECT_TRUE(m_script.calls()[0].text.startsWith(QString::fromUtf8(row.begins)))
            << m_script.calls()[0].text.toStdString();
        EXPECT_EQ(m_registers, QStringList{QString::fromLatin1(row.form)});
        sql(QString::fromUtf8(row.restore));
    }
    // With everything restored the same call passes, which ties the refusals above to the data
    // that was taken away.
    m_script.clear();
    EXPECT_TRUE(gate(0));
}

// Crosses the mode with the state of the register. Where the default register is used,
// loginRegister has no effect: "default register open" names the closed 000002 there and still
// opens. A refused log-in ends the gate without a message of its own, and the closed general cash
// has a different text from other closed registers.
TEST_F(SaleStartTest, TheGateOpensTheSaleStartOnlyOnAnOpenRegister)
{
    struct Row
    {
        const char *name;
        int mode;
        const char *userRegister;
        bool login;
        const char *loginRegister;
        const char *message;
        bool prompt;
        bool opens;
    } rows[] = {
        {"no default register", 1, "", true, "000001",
         "Voce não possui um caixa padrão! Favor verificar com o Administrador!", false, false},
        {"default register closed", 1, "000002", true, "000001",
         "Este caixa está fechado! Nenhuma venda pode ser feita nele.\nPara abri-lo: "
         "Financeiro | Livro Caixa, entre neste caixa e escolha Menu | Abertura de Novo Caixa.",
         false, false},
        {"default register missing", 1, "000077", true, "000001",
         "Este caixa está fechado! Favor verificar...", false, false},
        {"default register open", 1, "000001", true, "000002", nullptr, false, true},
        {"prompt accepted, open", 0, "", true, "000001", nullptr, true, true},
        {"prompt accepted, closed", 0, "", true, "000002",
         "Este caixa está fechado! Nenhuma venda pode ser feita nele.\nPara abri-lo: "
         "Financeiro | Livro Caixa, entre neste caixa e escolha Menu | Abertura de Novo Caixa.",
         true, false},
        {"general cash closed", 0, "", true, "000099",
         "O Caixa Geral está fechado! Nenhuma venda pode ser feita.\nPara abri-lo: "
         "Financeiro | Livro Caixa, entre no caixa 000099 e escolha Menu | Abertura de Novo "
         "Caixa.",
         true, false},
        {"prompt refused", 0, "", false, "000001", nullptr, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        m_script.clear();
        m_prompts.clear();
        m_opened = 0;
        setUserRegister(QString::fromLatin1(row.userRegister));
        // An answer is queued just for the rows that show a message; the others are checked to
        // have shown none.
        if (row.message)
            m_script.answer(Button::Ok);
        EXPECT_EQ(gate(row.mode, row.login, QString::fromLatin1(row.loginRegister)), row.opens);
        EXPECT_EQ(m_opened, row.opens ? 1 : 0);
        EXPECT_EQ(m_prompts.isEmpty(), !row.prompt);
        if (row.prompt) {
            EXPECT_EQ(m_prompts.first(), QStringLiteral("0 - Pedido de Venda"));
        }
        if (row.message) {
            ASSERT_EQ(m_script.calls().size(), 1);
            EXPECT_EQ(m_script.calls()[0].text, QString::fromUtf8(row.message));
            EXPECT_EQ(m_script.calls()[0].title, QStringLiteral("Atenção"));
            EXPECT_EQ(m_script.calls()[0].icon, kd::dialogs::Icon::Warning);
        } else {
            EXPECT_TRUE(m_script.calls().isEmpty());
        }
        // Both values are expected in every row, including those where the gate refuses to open
        // the sale.
        EXPECT_EQ(m_modulo->natoperacao, QStringLiteral("venda"));
        EXPECT_TRUE(m_modulo->bcontinua_venda);
    }
    // The user's default register is where the sale is booked.
    setUserRegister(QStringLiteral("000001"));
    ASSERT_TRUE(gate(1));
    EXPECT_EQ(m_openedOn, QStringLiteral("000001"));
}

class CreditTest : public SaleTest
{
protected:
    void SetUp() override
    {
        SaleTest::SetUp();
        // The two notes are needed by the question for state 2, which quotes them on separate
        // lines. The limit of 500 is the starting point of the remaining credit.
        sql(QStringLiteral("insert into c000007 (CODIGO, NOME, SITUACAO, LIMITE, OBS1, OBS2) "
                           "values ('000050', 'ANA', 1, 500, 'PAGA ATRASADO', 'LIGAR ANTES')"));
        m_modulo->verifica_debito = QStringLiteral("1");
    }
    void setState(int state)
    {
        sql(QStringLiteral("update c000007 set situacao = ? where codigo = '000050'"), {state});
    }
    // Stores a receivable of customer 000050. State 1 is an open one and the default; the credit
    // test passes 2 for one that must not count.
    void addInstalment(const QString &code, const QDate &due, double amount, int state = 1)
    {
        kd::testing::instalment(code, QStringLiteral("000050"), amount)
            .due(due)
            .set(QStringLiteral("SITUACAO"), state)
            .insert(m_modulo->Conexao);
    }
    void setBlockDays(int days)
    {
        sql(QStringLiteral("update c000001 set contasreceber_bloqueio = ?"), {days});
        m_modulo->qrconfig->close();
    }
    // Reads the customer and decides in one go, with a new SaleStartChecks on each call, so
    // changes made to the database in between are taken up. The authoriser records its request as
    // "function/level" and answers with m_authorised.
    bool allowed()
    {
        SaleStartChecks checks(
            *m_modulo,
            [this](const QString &funcao, int nivel) {
                m_asked << funcao + QLatin1Char('/') + QString::number(nivel);
                return m_authorised;
            },
            m_today);
        return checks.allowed(checks.read(QStringLiteral("000050")));
    }

    // A fixed day keeps the overdue counts exact, whatever the date on which the tests run.
    QDate m_today{2026, 12, 17};
};

// States 2, 3 and 4 ask the user and then need an authorisation, at level 4 for state 3 and at
// level 3 for the other two. State 5 stops the sale with a plain message, so neither a question
// nor an authorisation can let it pass.
TEST_F(CreditTest, CustomerStatesAskForTheirLevelOrStopTheSale)
{
    struct Row
    {
        int state;
        const char *question; // nullptr: no question
        const char *level;
        bool allowed;
    } rows[] = {
        {1, nullptr, nullptr, true},
        {2,
         "Cliente com Crédito em Observação:\nPAGA ATRASADO\nLIGAR ANTES\n\n\nDeseja continuar?",
         "Liberar venda/3", true},
        {3, "Cliente com crédito Bloqueado!, Deseja continuar?", "Liberar venda/4", true},
        {4, "Cliente INATIVO!, Deseja continuar?", "Liberar venda/3", true},
        {5, nullptr, nullptr, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.state);
        m_script.clear();
        m_asked.clear();
        setState(row.state);
        // The question takes a Yes, the message of state 5 takes an Ok, and state 1 shows nothing
        // and gets no answer.
        if (row.question || row.state == 5)
            m_script.answer(row.question ? Button::Yes : Button::Ok);
        EXPECT_EQ(allowed(), row.allowed);
        if (row.question) {
            EXPECT_EQ(m_script.calls().first().text, QString::fromUtf8(row.question));
            EXPECT_EQ(m_script.calls().first().title, QStringLiteral("Atenção"));
            EXPECT_EQ(m_asked, QStringList{QString::fromLatin1(row.level)});
        } else {
            EXPECT_TRUE(m_asked.isEmpty());
        }
        if (row.state == 5) {
            EXPECT_EQ(m_script.calls().first().text,
                      QStringLiteral("Desculpe! Cliente no SPC, Verifique!"));
        }
    }
}

TEST_F(CreditTest, ARefusedAuthorisationOrANoStopsTheSale)
{
    setState(3);
    m_script.answer(Button::No);
    EXPECT_FALSE(allowed());
    // A No ends the check before the authoriser is called.
    EXPECT_TRUE(m_asked.isEmpty());

    m_authorised = false;
    // Two answers are needed here: Yes to the question, then Ok to the message that the
    // authorisation was refused.
    m_script.answer(Button::Yes);
    m_script.answer(Button::Ok);
    EXPECT_FALSE(allowed());
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("Desculpe! Seu acesso não foi autorizado!"));
    EXPECT_EQ(m_script.calls().last().title, QStringLiteral("Aviso"));
}

TEST_F(CreditTest, AnInstalmentDueTodayCountsWithNoDaysOfGrace)
{
    setBlockDays(0);
    // The first instalment lies 30 days ahead and does not count. The second is due today, so it
    // is 0 days overdue, which already reaches a limit of 0 days and gives the "0 Dias" in the
    // text.
    addInstalment(QStringLiteral("000001/01"), m_today.addDays(30), 100);
    addInstalment(QStringLiteral("000001/02"), m_today, 50);
    m_script.answer(Button::Yes);
    EXPECT_TRUE(allowed());
    ASSERT_EQ(m_script.calls().size(), 1);
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Cliente com Prestação vencida a 0 Dias!, Deseja continuar?"));
    EXPECT_EQ(m_asked, QStringList{QStringLiteral("Liberar venda/3")});

    // Only future instalments: no question.
    sql(QStringLiteral("delete from c000049 where codigo = '000001/02'"));
    m_script.clear();
    EXPECT_TRUE(allowed());
    EXPECT_TRUE(m_script.calls().isEmpty());
}

TEST_F(CreditTest, WithoutVerDebOverdueInstalmentsAreNotExamined)
{
    setBlockDays(5);
    addInstalment(QStringLiteral("000001/01"), m_today.addDays(-90), 100);
    // The customer and the instalment stay the same in both halves; the switch alone decides
    // whether the 90 days, well over the limit of 5, are looked at.
    m_modulo->verifica_debito = QStringLiteral("0");
    EXPECT_TRUE(allowed());
    EXPECT_TRUE(m_script.calls().isEmpty());

    m_modulo->verifica_debito = QStringLiteral("1");
    m_script.answer(Button::No);
    EXPECT_FALSE(allowed());
    EXPECT_EQ(m_script.calls()[0].text,
              QStringLiteral("Cliente com Prestação vencida a 90 Dias!, Deseja continuar?"));
}

TEST_F(CreditTest, TheRemainingCreditIsTheLimitMinusEveryOpenReceivable)
{
    // The limit of 500 less the open 300 and 400 leaves -200, whether the instalment is overdue or
    // still to come. The 999 has state 2 and stays out; counted in, it would give -1199.
    addInstalment(QStringLiteral("000001/01"), m_today.addDays(-10), 300);
    addInstalment(QStringLiteral("000001/02"), m_today.addDays(20), 400);
    addInstalment(QStringLiteral("000001/03"), m_today.addDays(-40), 999, 2);
    // The authoriser can be left empty because just read() is called, which asks nobody.
    SaleStartChecks checks(*m_modulo, {}, m_today);
    const sales::CustomerCredit credit = checks.read(QStringLiteral("000050"));
    EXPECT_DOUBLE_EQ(credit.saldoLimite(), -200);

    sales::SaleHeader header;
    // Opening the header passes the balance on to m_modulo, marks the sale as started, gives it a
    // code and formats the limit with a decimal comma for display.
    kd::sales::openSaleHeader(*m_modulo, header, &credit);
    EXPECT_DOUBLE_EQ(m_modulo->saldo_limite, -200);
    EXPECT_EQ(m_modulo->venda_iniciada, 1);
    EXPECT_EQ(header.clienteLimite, QStringLiteral("-200,00"));
    EXPECT_FALSE(header.vendaCodigo.isEmpty());
}

} // namespace
} // namespace kd::testing
