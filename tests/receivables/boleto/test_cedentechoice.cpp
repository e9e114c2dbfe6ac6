/*
 * Tests the window where the user picks the beneficiary account for the selected receivables.
 * Confirming it takes one of two paths by the account's kind: the window numbers and prints the
 * slips itself, or it just returns the account code and tells the caller to continue. The tests
 * set up the account in the database, build the window on the shared module, call gravar or
 * leaveCedente directly, and read the outcome from continua, result, contaCodigo and the labels.
 */
#include "slipfixture.h"

#include "platform/dialogs/dialogs.h"
#include "receivables/boleto/tfrmcontasreceber_cedente.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>

using kd::dialogs::Button;
using kd::receivables::boleto::Tfrmcontasreceber_cedente;
using namespace kd::receivables::boleto::testing;

namespace {

class CedenteChoice : public SlipWorkstation
{
protected:
    void SetUp() override
    {
        // The base class must go first: the update needs the database it prepares.
        SlipWorkstation::SetUp();
        sql(QStringLiteral("UPDATE C000001 SET BOLETO_FORMAPGTO = 'BOLETO'"));
    }
};

} // namespace

TEST_F(CedenteChoice, AKindOneAccountIssuesTheSelectedSlipsItself)
{
    sql(QStringLiteral("UPDATE C000064 SET TIPO = '1', REMESSA_UTILIZA = 0"));
    // The codes are passed out of order on purpose, so that numbering by due date can be told from
    // numbering by selection.
    Tfrmcontasreceber_cedente w(*m_modulo, {codigos[3], codigos[1], codigos[2]});
    // Has to be set before gravar, which does the printing for this kind of account.
    w.arquivoImpressao = programa + QStringLiteral("/cedente.pdf");
    EXPECT_EQ(w.instrucao(0), QStringLiteral("NAO RECEBER APOS 30 DIAS"));
    w.gravar();
    // Accepted but with nothing to continue: the slips are already issued, and a caller that went
    // on would issue them again.
    EXPECT_FALSE(w.continua());
    EXPECT_EQ(w.result(), QDialog::Accepted);
    // Three slips took 99, 100 and 101. This path keeps the four-digit width of 0099, whereas the
    // model run stores its next number unpadded.
    EXPECT_EQ(value(QStringLiteral("SELECT NOSSONUMERO_PROXIMO FROM C000064")).toString(),
              QStringLiteral("0102"));
    // Due-date order: the second receivable got the first number.
    EXPECT_EQ(
        value(QStringLiteral("SELECT NOSSONUMERO FROM C000049 WHERE CODIGO = ?"), {codigos[1]})
            .toString(),
        QStringLiteral("00000000099"));
    guardar(w.arquivoImpressao);
}

TEST_F(CedenteChoice, OtherKindsOnlyConfirmAndAnEmptyKindIsToldNotConverted)
{
    Tfrmcontasreceber_cedente w(*m_modulo, {codigos[0]});
    w.gravar();
    // For this kind the window issues nothing itself; the caller goes on with the account code.
    EXPECT_TRUE(w.continua());
    EXPECT_EQ(w.contaCodigo(), QStringLiteral("000001"));

    sql(QStringLiteral("UPDATE C000064 SET TIPO = NULL"));
    // A new window is built after the update, so it starts from the changed account and not from
    // what the first one had loaded.
    Tfrmcontasreceber_cedente vazio(*m_modulo, {codigos[0]});
    m_script.answer(Button::Ok);
    vazio.gravar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O layout para emissão de boletos bancários esta incorreto.\r\n\r\n"
                             "Entre em contato com Suporte Técnico!"));
    EXPECT_FALSE(vazio.continua());
    // The window must not end as accepted, or the caller would take an account without a kind as
    // chosen.
    EXPECT_NE(vazio.result(), QDialog::Accepted);
}

TEST_F(CedenteChoice, AnUnknownNameIsToldAndTheChoiceKept)
{
    // No receivables are needed, as the test stops at leaving the box and does not confirm.
    Tfrmcontasreceber_cedente w(*m_modulo, {});
    // Sets the text of the editable box without selecting a row, as typing an unlisted name would.
    w.findChild<QComboBox *>(QStringLiteral("cbcedente"))->setEditText(QStringLiteral("NENHUM"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.leaveCedente());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Cedente/Conta não localizado!"));
}

TEST_F(CedenteChoice, TwoAccountsOfOneBeneficiaryAreToldApartAndTheOneChosenIsUsed)
{
    // The same shop at a second bank: Caixa, agency 0412.
    sql(QStringLiteral("INSERT INTO C000041 (CODIGO, CONTA, CODBANCO, AGENCIA, NOME_AGENCIA, "
                       "TITULAR, CONTADIG, AGENCIADIG) VALUES ('000002', '88771', '104', '0412', "
                       "'CAIXA CENTRO', 'LOJA EXEMPLO', '3', '0')"));
    // The description equals that of the seeded account, so the name alone cannot tell the two
    // apart. Kind 3 lets gravar confirm without issuing slips.
    sql(QStringLiteral("INSERT INTO C000064 (CODIGO, DESCRICAO, CODCONTA, CODIGO_CEDENTE, TIPO, "
                       "INSTRUCOES_1) VALUES ('000002', 'LOJA EXEMPLO COMERCIO LTDA', '88771', "
                       "'7766554', '3', 'PAGAVEL EM LOTERICAS')"));
    Tfrmcontasreceber_cedente w(*m_modulo, {codigos[0]});
    auto *combo = w.findChild<QComboBox *>(QStringLiteral("cbcedente"));
    ASSERT_EQ(combo->count(), 2);
    // The list shows bank, agency and account beside the name; the box the name alone.
    const QStringList banks{combo->model()->index(0, 1).data().toString(),
                            combo->model()->index(1, 1).data().toString()};
    EXPECT_EQ(banks, QStringList({QStringLiteral("104 - CAIXA CENTRO"),
                                  QStringLiteral("237 - BRADESCO CENTRO")}));
    EXPECT_EQ(combo->model()->index(0, 2).data().toString(), QStringLiteral("0412"));
    EXPECT_EQ(combo->model()->index(0, 3).data().toString(), QStringLiteral("88771"));
    const struct
    {
        int row;
        const char *account, *agency, *code, *instruction;
    } cases[] = {
        {1, "12345", "1234", "000001", "NAO RECEBER APOS 30 DIAS"},
        {0, "88771", "0412", "000002", "PAGAVEL EM LOTERICAS"},
    };
    // One window serves both passes, so the second also shows that labels, instruction and code
    // follow a changed choice.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        combo->setCurrentIndex(c.row);
        // The text is the same for both rows, so leaving the box has to go by the selected row; a
        // search by name could land on the wrong bank.
        EXPECT_EQ(combo->currentText(), QStringLiteral("LOJA EXEMPLO COMERCIO LTDA"));
        ASSERT_TRUE(w.leaveCedente());
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lconta"))->text(),
                  QString::fromLatin1(c.account));
        EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("lbanco"))
                        ->text()
                        .startsWith(QString::fromLatin1(c.code) == QLatin1String("000002")
                                        ? QStringLiteral("104 - ")
                                        : QStringLiteral("237 - ")));
        EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("lagencia"))->text(),
                  QString::fromLatin1(c.agency));
        EXPECT_EQ(w.instrucao(0), QString::fromLatin1(c.instruction));
        w.gravar();
        EXPECT_EQ(w.contaCodigo(), QString::fromLatin1(c.code));
    }
}
