/*
 * Normalises the beneficiary's tax number, agency and account before storing them. Each setter
 * returns early on an unchanged value and assigns its field last, after every step that can throw.
 * Agency and account share ajustarNumero, with the width read from the bank in use at the moment
 * of the call.
 */
#include "boleto/cedente.h"

#include "boleto/tfisboleto.h"
#include "boleto/valores.h"
#include "platform/error/error.h"
#include "validators/tfisvalidador.h"

namespace kd::boleto {

QString ajustarNumero(const QString &valor, int tamanho, const QString &nome)
{
    const std::int64_t n = inteiroPositivo(valor);
    if (n < 1)
        return valor;
    if (tamanho <= 0)
        return QString();
    // Going through the number sheds leading zeros before the width is measured: "00123" at width
    // 4 becomes "0123" instead of being refused.
    const QString digitos = QString::number(n);
    if (digitos.size() > tamanho)
        throw kd::Error(
            QStringLiteral("%1 excede %2 dígitos: %3").arg(nome).arg(tamanho).arg(valor));
    return digitos.rightJustified(tamanho, u'0');
}

TFisCedente::TFisCedente(TFisBoleto &boleto)
    : m_boleto(boleto)
{
}

void TFisCedente::setCNPJCPF(const QString &valor)
{
    if (valor == m_cnpjcpf)
        return;
    const QString digitos = somenteDigitos(valor);
    if (digitos.isEmpty()) {
        m_cnpjcpf.clear();
        return;
    }
    using validators::TFisValTipoDocto;
    // TipoInscricao is read here, so it must be set before the document.
    const bool cpf = TipoInscricao == TFisPessoa::pFisica;
    validators::TFisValidador validador;
    validador.setTipoDocto(cpf ? TFisValTipoDocto::docCPF : TFisValTipoDocto::docCNPJ);
    validador.setIgnorarChar("./-");
    validador.setRaiseExcept(true);
    // Only the last 11 or 14 digits reach the validator; surplus leading ones are dropped.
    validador.setDocumento(digitos.right(cpf ? 11 : 14).toStdString());
    validador.Validar();
    m_cnpjcpf = QString::fromStdString(validador.Formatar());
}

void TFisCedente::setAgencia(const QString &valor)
{
    if (valor == m_agencia)
        return;
    m_agencia = ajustarNumero(valor, m_boleto.Banco().TamanhoAgencia(), QStringLiteral("Agência"));
}

void TFisCedente::setConta(const QString &valor)
{
    if (valor == m_conta)
        return;
    m_conta = ajustarNumero(valor, m_boleto.Banco().TamanhoConta(), QStringLiteral("Conta"));
}

} // namespace kd::boleto
