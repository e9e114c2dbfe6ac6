#pragma once

#include "boleto/tipos.h"

#include <QString>

namespace kd::boleto {

class TFisBoleto;

// The beneficiary: the company that issues the slips and holds the bank account. Owned by
// its component, whose bank facade gives the sizes the agency and account are filled to.
// The four setters with rules refuse with kd::Error and keep the stored value.
class TFisCedente
{
public:
    explicit TFisCedente(TFisBoleto &boleto);

    TFisBoleto &FisBoleto() const { return m_boleto; }

    const QString &CNPJCPF() const { return m_cnpjcpf; }
    // Digits only; none stores the empty text. Otherwise validated as a CPF (pFisica) or a
    // CNPJ (any other kind) and stored punctuated; the validator's message on a failure.
    void setCNPJCPF(const QString &valor);
    const QString &Agencia() const { return m_agencia; }
    // A number is zero-filled to the bank's TamanhoAgencia; one with more significant digits
    // is refused ("Agência excede 4 dígitos: 12345"). Other texts are stored as they stand.
    void setAgencia(const QString &valor);
    const QString &Conta() const { return m_conta; }
    // As setAgencia, to TamanhoConta ("Conta excede 7 dígitos: 123456789").
    void setConta(const QString &valor);

    QString Nome;
    TFisPessoa TipoInscricao = TFisPessoa::pJuridica;
    QString CodigoCedente;
    QString CodigoTransmissao;
    QString Convenio;
    QString Modalidade;
    QString AgenciaDigito;
    QString ContaDigito;
    QString DigitoVerificadorAgenciaConta;
    TFisTipoCarteira TipoCarteira = TFisTipoCarteira::tctSimples;
    TFisResponEmissao ResponEmissao = TFisResponEmissao::tbCliEmite;
    TFisCaracTitulo CaracTitulo = TFisCaracTitulo::tcSimples;
    TFisIdentDistribuicao IdentDistribuicao = TFisIdentDistribuicao::tbClienteDistribui;
    int TipoDocumento = 1;
    QString Logradouro;
    QString NumeroRes;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString CEP;
    QString Telefone;

private:
    TFisBoleto &m_boleto;
    QString m_cnpjcpf;
    QString m_agencia;
    QString m_conta;
};

// A number zero-filled to `tamanho`; leading zeros beyond it are dropped, more significant
// digits refused with "<nome> excede <tamanho> dígitos: <valor>". Texts that are not a
// positive number are returned as they stand. A size of 0 gives the empty text.
QString ajustarNumero(const QString &valor, int tamanho, const QString &nome);

} // namespace kd::boleto
