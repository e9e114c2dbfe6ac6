/*
 * Checks how schema validator messages are turned into the Portuguese sentences a user reads. One
 * test passes single messages to schemaRefusalInPortuguese and compares the whole sentence. The
 * other passes a report of several lines to schemaRefusalsInPortuguese and expects the refusal
 * inside it to be rewritten while its neighbours stay as they were. The tests share no state.
 */
#include "nfe/services/schemarefusal.h"

#include <gtest/gtest.h>

using kd::nfe::services::schemaRefusalInPortuguese;
using kd::nfe::services::schemaRefusalsInPortuguese;

namespace {

// The refusals libxml2 writes for an event's and a note's schema, and what the user reads.
TEST(SchemaRefusal, IsSaidInPortugueseNamingItsField)
{
    struct Case
    {
        const char *refusal;
        const char *said;
    };
    // A length refusal yields both numbers, the actual length and the limit, while a pattern
    // refusal leaves the value and the pattern out of the sentence. For a missing child the
    // sentence names the expected child, xJust, and not detEvento, the element the validator
    // complains about. vUnTrib shows a field without a Portuguese label: its tag stands alone,
    // with no parentheses.
    const Case cases[] = {
        {"1839 - Element '{http://www.portalfiscal.inf.br/nfe}xJust': [facet 'minLength'] The "
         "value has a length of '4'; this underruns the allowed minimum length of '15'.",
         "o campo justificativa (xJust) tem 4 caracteres, e o mínimo é 15."},
        {"1840 - Element '{http://www.portalfiscal.inf.br/nfe}xCorrecao': [facet 'maxLength'] "
         "The value has a length of '1001'; this exceeds the allowed maximum length of '1000'.",
         "o campo texto da correção (xCorrecao) tem 1001 caracteres, e o máximo é 1000."},
        {"1839 - Element '{http://www.portalfiscal.inf.br/nfe}xNome': [facet 'pattern'] The "
         "value 'JOSE  ' is not accepted by the pattern '[!-\xc3\xbf]{1}[ -\xc3\xbf]*'.",
         "o campo nome (xNome) não está no formato que a SEFAZ aceita (caracteres ou valor não "
         "permitidos)."},
        {"1871 - Element '{http://www.portalfiscal.inf.br/nfe}detEvento': Missing child "
         "element(s). Expected is ( {http://www.portalfiscal.inf.br/nfe}xJust ).",
         "o campo justificativa (xJust) não foi informado."},
        {"1839 - Element '{http://www.portalfiscal.inf.br/nfe}vUnTrib': [facet 'pattern'] The "
         "value '1,5' is not accepted by the pattern '0|0\\.[0-9]{1,10}'.",
         "o campo vUnTrib não está no formato que a SEFAZ aceita (caracteres ou valor não "
         "permitidos)."},
        // Not a refusal of an element: the validator's own words stay.
        {"Erro: Não foi possivel criar um contexto para o Schema",
         "Erro: Não foi possivel criar um contexto para o Schema"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal);
        // The literals are read as UTF-8 and toStdString() gives UTF-8 back, so the accented text
        // compares byte for byte.
        const QString said = schemaRefusalInPortuguese(QString::fromUtf8(c.refusal));
        EXPECT_EQ(said.toStdString(), c.said);
    }
}

TEST(SchemaRefusal, AReportKeepsItsOtherLines)
{
    // The CRLF line ends must survive the rewriting, and the leading "1839 - " goes away with the
    // refusal. The wording does not change for a count of one, hence "1 caracteres".
    const QString report = QStringLiteral(
        "Falha na validação dos dados da nota: 125\r\n"
        "1839 - Element '{http://www.portalfiscal.inf.br/nfe}xLgr': [facet 'minLength'] The "
        "value has a length of '1'; this underruns the allowed minimum length of '2'.\r\n"
        "Verifique o cadastro do cliente.");
    EXPECT_EQ(schemaRefusalsInPortuguese(report),
              QStringLiteral("Falha na validação dos dados da nota: 125\r\n"
                             "o campo logradouro (xLgr) tem 1 caracteres, e o mínimo é 2.\r\n"
                             "Verifique o cadastro do cliente."));
}

} // namespace
