/*
 * Keeps the rules a slip applies when its due date, number, portfolio, amount or interest code is
 * set, and the list that owns the slips. Each title holds a reference to its TFisBoleto and asks
 * that component's bank and cedente for widths and accepted codes at the moment of the call. The
 * order of calls therefore matters: the bank, Convenio and Carteira have to be in place before the
 * number that depends on them.
 */
#include "boleto/titulo.h"

#include "boleto/cedente.h"
#include "boleto/tfisboleto.h"
#include "platform/error/error.h"

namespace kd::boleto {

namespace {

// Refreshes a date/days pair (protest or negativation) from the due date.
void renovarPar(const QDate &vencimento, QDate &data, int &dias, TFisTipoDiasIntrucao tipo)
{
    if (!vencimento.isValid())
        return;
    // With no date yet, the days produce it: due on the 10th with 5 days gives the 15th. From then
    // on the date stays and the days follow, so moving the due date to the 12th makes them 3.
    if (!data.isValid()) {
        if (dias > 0)
            data = tipo == TFisTipoDiasIntrucao::diUteis ? somarDiasUteis(vencimento, dias)
                                                         : vencimento.addDays(dias);
        return;
    }
    dias = tipo == TFisTipoDiasIntrucao::diUteis ? diasUteisEntre(vencimento, data)
                                                 : diasEntre(vencimento, data);
}

} // namespace

// Bank and cedente values are copied once, so later changes to them do not reach this title. The
// initialisers use the parameter because m_boleto is declared after those fields and is not yet
// bound.
TFisTitulo::TFisTitulo(TFisBoleto &boleto)
    : DataProcessamento(boleto.Agora())
    , LocalPagamento(boleto.Banco().LocalPagamento())
    , CaracTitulo(boleto.Cedente().CaracTitulo)
    , CarteiraEnvio(boleto.Cedente().ResponEmissao == TFisResponEmissao::tbCliEmite
                        ? TFisCarteiraEnvio::tceCedente
                        : TFisCarteiraEnvio::tceBanco)
    , m_boleto(boleto)
{
}

void TFisTitulo::setVencimento(const QDate &data)
{
    if (data == m_vencimento)
        return;
    m_vencimento = data;
    renovarPar(m_vencimento, DataProtesto, DiasDeProtesto, TipoDiasProtesto);
    renovarPar(m_vencimento, DataNegativacao, DiasDeNegativacao, TipoDiasNegativacao);
}

void TFisTitulo::setNossoNumero(const QString &valor)
{
    const QString digitos = somenteDigitos(valor);
    // With a maximum of 8, "12-345" becomes "00012345". A later change of Carteira or Convenio
    // does not recompute the stored number.
    const int maximo = m_boleto.Banco().CalcularTamMaximoNossoNumero(m_carteira, digitos,
                                                                     m_boleto.Cedente().Convenio);
    if (digitos.size() > maximo)
        throw kd::Error(QStringLiteral("Tamanho Máximo do Nosso Número é: %1").arg(maximo));
    m_nossoNumero = digitos.rightJustified(maximo, u'0');
}

void TFisTitulo::setCarteira(const QString &valor)
{
    if (valor == m_carteira)
        return;
    m_carteira = ajustarNumero(valor, m_boleto.Banco().TamanhoCarteira(),
                               QStringLiteral("Carteira"));
}

void TFisTitulo::setValorDocumento(double valor)
{
    m_valorDocumento = valorEmCentavos(valor);
}

void TFisTitulo::setValorDocumento(text::Money valor)
{
    // A cent is 100 units of the four-decimal amount: 12345 cents become 1234500 units, 123.45.
    m_valorDocumento = Valor::fromUnits(valor.cents() * 100);
}

void TFisTitulo::setValorDocumento(Valor valor)
{
    m_valorDocumento = Valor::fromUnits(centavos(valor) * 100);
}

void TFisTitulo::setCodigoMora(const QString &codigo)
{
    if (codigo == m_codigoMora)
        return;
    if (codigo.isEmpty() || !m_boleto.Banco().CodigosMoraAceitos().contains(codigo))
        throw kd::Error(
            QStringLiteral("Código de Mora/Juros informado não é permitido para este banco!"));
    m_codigoMora = codigo;
}

TFisPessoa pessoaEfetiva(TFisPessoa pessoa, const QString &documento)
{
    if (pessoa == TFisPessoa::pFisica || pessoa == TFisPessoa::pJuridica)
        return pessoa;
    const qsizetype digitos = somenteDigitos(documento).size();
    if (digitos == 11)
        return TFisPessoa::pFisica;
    if (digitos == 14)
        return TFisPessoa::pJuridica;
    return pessoa;
}

int TListadeBoletos::Add(std::unique_ptr<TFisTitulo> titulo)
{
    // The index is stamped before the push, while Count() is still the new title's position.
    titulo->m_indice = Count();
    m_titulos.push_back(std::move(titulo));
    return Count() - 1;
}

int TListadeBoletos::IndexOf(const TFisTitulo &titulo) const
{
    const int i = titulo.m_indice;
    // The address is compared too, since a title of another list can carry the same index.
    return i >= 0 && i < Count() && m_titulos[size_t(i)].get() == &titulo ? i : -1;
}

} // namespace kd::boleto
