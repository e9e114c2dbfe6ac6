#include "slipfixture.h"

#include "platform/dialogs/dialogs.h"
#include "receivables/boleto/tfrmcontasreceber_cedente.h"

#include <QComboBox>

using kd::dialogs::Button;
using kd::receivables::boleto::Tfrmcontasreceber_cedente;
using namespace kd::receivables::boleto::testing;

namespace {

class CedenteChoice : public SlipWorkstation
{
protected:
    void SetUp() override
    {
        SlipWorkstation::SetUp();
        sql(QStringLiteral("UPDATE C000001 SET BOLETO_FORMAPGTO = 'BOLETO'"));
    }
};

} // namespace

TEST_F(CedenteChoice, AKindOneAccountIssuesTheSelectedSlipsItself)
{
    sql(QStringLiteral("UPDATE C000064 SET TIPO = '1', REMESSA_UTILIZA = 0"));
    Tfrmcontasreceber_cedente w(*m_modulo, {codigos[3], codigos[1], codigos[2]});
    w.arquivoImpressao = programa + QStringLiteral("/cedente.pdf");
    EXPECT_EQ(w.instrucao(0), QStringLiteral("NAO RECEBER APOS 30 DIAS"));
    w.gravar();
    EXPECT_FALSE(w.continua());
    EXPECT_EQ(w.result(), QDialog::Accepted);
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
    EXPECT_TRUE(w.continua());
    EXPECT_EQ(w.contaCodigo(), QStringLiteral("000001"));

    sql(QStringLiteral("UPDATE C000064 SET TIPO = NULL"));
    Tfrmcontasreceber_cedente vazio(*m_modulo, {codigos[0]});
    m_script.answer(Button::Ok);
    vazio.gravar();
    EXPECT_EQ(m_script.calls().last().text,
              QStringLiteral("O layout para emissão de boletos bancários esta incorreto.\r\n\r\n"
                             "Entre em contato com Suporte Técnico!"));
    EXPECT_FALSE(vazio.continua());
    EXPECT_NE(vazio.result(), QDialog::Accepted);
}

TEST_F(CedenteChoice, AnUnknownNameIsToldAndTheChoiceKept)
{
    Tfrmcontasreceber_cedente w(*m_modulo, {});
    w.findChild<QComboBox *>(QStringLiteral("cbcedente"))->setEditText(QStringLiteral("NENHUM"));
    m_script.answer(Button::Ok);
    EXPECT_FALSE(w.leaveCedente());
    EXPECT_EQ(m_script.calls().last().text, QStringLiteral("Cedente/Conta não localizado!"));
}
