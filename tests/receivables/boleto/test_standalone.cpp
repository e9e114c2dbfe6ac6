/*
 * Drives the stand-alone slip window through its named fields and reads back the bytes it prints.
 * The fixture lets the module's printer port be a plain file, so a test fills in fields, calls the
 * leave handlers that look up account and customer, prints, and then opens that file. A refused
 * slip shows in the scripted dialog's last message and in the file not being there. The last two
 * tests look at keyboard focus and at window sizes and print nothing.
 */
#include "slipfixture.h"

#include "platform/dialogs/dialogs.h"
#include "receivables/boleto/tfrmboleto.h"
#include "receivables/boleto/tfrmconfig_cobranca.h"
#include "receivables/boleto/tfrmcontasreceber_boleto.h"
#include "receivables/boleto/tfrmcontasreceber_cedente.h"
#include "support/typedamounts.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "platform/ui/focuscolor.h"

using kd::dialogs::Button;
using kd::receivables::boleto::Tfrmboleto;
using namespace kd::receivables::boleto::testing;

namespace {

class StandAloneSlip : public SlipWorkstation
{
protected:
    // The base set-up has to run first, because the statement, the program folder and the module
    // used here come from it.
    void SetUp() override
    {
        SlipWorkstation::SetUp();
        sql(QStringLiteral("UPDATE C000064 SET TIPO = '2', LIN_VALORDOC = 3, COL_VALORDOC = 1, "
                           "LIN_DESCONTO = 4, COL_DESCONTO = 1, LIN_CEDENTE = 5, COL_CEDENTE = 1, "
                           "ENTRE_LINHAS = 2"));
        porta = programa + QStringLiteral("/avulso.prn");
        m_modulo->porta_impressora = porta;
    }
    // setText does not emit editingFinished, so a test that needs a look-up calls the leave
    // handler itself. The name must be an existing object name, since the pointer found is used
    // unchecked.
    void type(Tfrmboleto &w, const char *name, const QString &text)
    {
        w.findChild<QLineEdit *>(QString::fromLatin1(name))->setText(text);
    }
    void choose(Tfrmboleto &w, const char *combo, const QString &text)
    {
        w.findChild<QComboBox *>(QString::fromLatin1(combo))->setEditText(text);
    }
    QString porta;
};

} // namespace

TEST_F(StandAloneSlip, APrePrintedKindPrintsTheTypedSlipWithZeroAmountsBlank)
{
    Tfrmboleto w(*m_modulo);
    choose(w, "cbcedente", QStringLiteral("LOJA EXEMPLO COMERCIO LTDA"));
    ASSERT_TRUE(w.leaveCedente());
    // Leaving the account box has filled in the account's first instruction line as well.
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("einst1"))->text(),
              QStringLiteral("NAO RECEBER APOS 30 DIAS"));
    choose(w, "cbsacado", QStringLiteral("JOAO PEREIRA"));
    ASSERT_TRUE(w.leaveSacado());
    // Leaving the customer box rewrites its text with the document number added; this longer text
    // is also what gets printed further down.
    EXPECT_EQ(w.findChild<QComboBox *>(QStringLiteral("cbsacado"))->currentText(),
              QStringLiteral("JOAO PEREIRA       CPF/CNPJ: 987.654.321-00"));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("eendereco"))->text(),
              QStringLiteral("AV BRASIL, JARDIM - CAMPINAS/SP   CEP: 13010-000"));
    type(w, "evalordoc", QStringLiteral("1500,50"));
    type(w, "edesconto", QStringLiteral("0,00"));
    w.imprimir();
    QFile f(porta);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Page lines carry a five-byte prefix, the bytes linhas[50] shows alone, so mid(5, 10) is the
    // first ten columns of the slip. The 53 line ends make 54 pieces, the last one being what
    // follows the form feed's line.
    const QList<QByteArray> linhas = f.readAll().split('\n');
    guardar(porta);
    // 50 page lines, 2 feeds of the prefix alone, the form feed.
    ASSERT_EQ(linhas.size(), 54);
    EXPECT_EQ(linhas[2].mid(5, 10), QByteArray("  1.500,50"));
    // An amount of 0,00 prints as ten blanks, not as a zero.
    EXPECT_EQ(linhas[3].mid(5, 10), QByteArray(10, ' '));
    EXPECT_TRUE(linhas[4].mid(5).startsWith("JOAO PEREIRA       CPF/CNPJ: 987.654.321-00"));
    EXPECT_EQ(linhas[50], QByteArray("\x1B\x33\x0F\x1B\x48\r"));
    EXPECT_EQ(linhas[52], QByteArray("\x0C\r"));
}

TEST_F(StandAloneSlip, UnknownNamesAreToldAndATextForAnAmountIsRefused)
{
    Tfrmboleto w(*m_modulo);
    choose(w, "cbcedente", QStringLiteral("NENHUM"));
    // The answer is queued before the call, because the message box opens inside it.
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.leaveCedente());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Cedente/Conta não localizado!"));
    choose(w, "cbsacado", QStringLiteral("NINGUEM"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.leaveSacado());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Cliente/Sacado não localizado!"));
    // The account is made valid again so that the amount is what the print stops at. The customer
    // box still holds the unknown name.
    choose(w, "cbcedente", QStringLiteral("LOJA EXEMPLO COMERCIO LTDA"));
    ASSERT_TRUE(w.leaveCedente());
    type(w, "evalordoc", QStringLiteral("mil"));
    m_script.answer(Button::Ok);
    w.imprimir();
    EXPECT_TRUE(m_script.calls().last().text.contains(QStringLiteral("(=) VALOR DO DOCUMENTO")))
        << m_script.calls().last().text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(porta));
}

TEST_F(StandAloneSlip, TheDocumentsAmountIsReadAloneAndARefusalNamesItsBoxAndPrintsNothing)
{
    for (const kd::testing::TypedAmount &c : kd::testing::kTypedAmounts) {
        SCOPED_TRACE(c.typed);
        // An accepted amount of the round before leaves its file behind, which would spoil the
        // check that a refusal prints nothing.
        QFile::remove(porta);
        Tfrmboleto w(*m_modulo);
        choose(w, "cbcedente", QStringLiteral("LOJA EXEMPLO COMERCIO LTDA"));
        ASSERT_TRUE(w.leaveCedente());
        kd::testing::typeInto(w.findChild<QLineEdit *>(QStringLiteral("evalordoc")),
                              QString::fromLatin1(c.typed), false);
        if (c.refused)
            m_script.answer(Button::Ok);
        w.imprimir();
        if (c.refused) {
            EXPECT_TRUE(
                kd::testing::lastMessageNames(m_script, QStringLiteral("(=) VALOR DO DOCUMENTO")));
            EXPECT_FALSE(QFileInfo::exists(porta));
            continue;
        }
        QFile f(porta);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> linhas = f.readAll().split('\n');
        ASSERT_GT(linhas.size(), 2);
        // The accepted entries of the table come to one of two amounts, told apart by size; both
        // print right-aligned in ten columns.
        EXPECT_EQ(linhas[2].mid(5, 10),
                  (c.value > 1000 ? QByteArray("  1.500,50") : QByteArray("     10,25")));
    }
}

TEST_F(StandAloneSlip, EnterWalksTheFieldsAndTheFocusedOneIsTinted)
{
    Tfrmboleto w(*m_modulo);
    w.show();
    QApplication::setActiveWindow(&w);
    // Focus and key events only behave as for a user once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    auto *vencimento = w.findChild<QLineEdit *>(QStringLiteral("evencimento"));
    auto *data = w.findChild<QLineEdit *>(QStringLiteral("edatadoc"));
    vencimento->setFocus();
    EXPECT_EQ(vencimento->palette().color(QPalette::Base), kd::ui::focusColor());
    QTest::keyClick(vencimento, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), data);
    EXPECT_NE(vencimento->palette().color(QPalette::Base), kd::ui::focusColor());
    auto *endereco = w.findChild<QLineEdit *>(QStringLiteral("eendereco"));
    endereco->setFocus();
    QTest::keyClick(endereco, Qt::Key_Return);
    // The address is the last stop of the Enter chain, which ends on the print button.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("bimprimir"));
}

TEST_F(StandAloneSlip, TheSlipWindowsFitALaptopScreen)
{
    Tfrmboleto avulso(*m_modulo);
    kd::receivables::boleto::Tfrmcontasreceber_boleto renegociacao(*m_modulo, {});
    kd::receivables::boleto::Tfrmcontasreceber_cedente escolha(*m_modulo, {});
    kd::receivables::boleto::Tfrmconfig_cobranca contas(*m_services, *m_modulo);
    // The list type is spelled out because the four windows are of different classes and a bare
    // braced list could not be deduced.
    for (QWidget *w :
         std::initializer_list<QWidget *>{&avulso, &renegociacao, &escolha, &contas}) {
        SCOPED_TRACE(w->objectName().toStdString());
        // The larger of the two hints in each direction is the room the window asks for, known
        // without showing it.
        const QSize s = w->sizeHint().expandedTo(w->minimumSizeHint());
        EXPECT_LE(s.width(), 1366);
        EXPECT_LE(s.height(), 768 - 40); // the task bar
    }
}
