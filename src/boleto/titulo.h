#pragma once

#include "boleto/tipos.h"
#include "boleto/valores.h"
#include "platform/text/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace kd::boleto {

class TFisBoleto;

// What a payer and its guarantor both have: kind, document and address.
struct TFisPessoaEndereco
{
    TFisPessoa Pessoa = TFisPessoa::pFisica;
    QString CNPJCPF;
    QString Logradouro;
    QString Numero;
    QString Complemento;
    QString Bairro;
    QString Cidade;
    QString UF;
    QString CEP;
    QString Email;
    QString Fone;
};

// The guarantor (sacador avalista) of a payer.
struct TFisSacadoAvalista : TFisPessoaEndereco
{
    QString NomeAvalista;
};

// The payer of a title; its CNPJCPF is stored as given.
struct TFisSacado : TFisPessoaEndereco
{
    QString NomeSacado;
    QString Mensagem;
    TFisSacadoAvalista SacadoAvalista;

    const QString &Avalista() const { return SacadoAvalista.NomeAvalista; }
    void setAvalista(const QString &nome) { SacadoAvalista.NomeAvalista = nome; }
};

struct TFisOcorrencia
{
    TFisTipoOcorrencia Tipo = TFisTipoOcorrencia::toRemessaRegistrar;
};

// Instant-payment data printed on the slip.
struct TFisBoletoPIXQRCode
{
    QString emv;
    QString url;
    QString txId;
};

// One slip. Created only by TFisBoleto::CriarTituloNaLista. Dates are null for "no date".
// The setters with rules ask the component's bank facade, so a caller selects the bank and
// sets Cedente.Convenio and Carteira before NossoNumero. A refused value throws kd::Error
// and leaves the stored one.
class TFisTitulo
{
public:
    explicit TFisTitulo(TFisBoleto &boleto);

    TFisBoleto &FisBoleto() const { return m_boleto; }

    const QDate &Vencimento() const { return m_vencimento; }
    // Refreshes the protest and negativation pairs from the new due date.
    void setVencimento(const QDate &data);
    const QString &NossoNumero() const { return m_nossoNumero; }
    // Digits only, zero-filled to the bank's maximum; a longer number is refused with
    // "Tamanho Máximo do Nosso Número é: <n>".
    void setNossoNumero(const QString &valor);
    const QString &Carteira() const { return m_carteira; }
    // A number of at least 1 is zero-filled to the bank's TamanhoCarteira (leading zeros
    // beyond it dropped, more digits refused); other texts are stored as they stand.
    void setCarteira(const QString &valor);
    Valor ValorDocumento() const { return m_valorDocumento; }
    // Rounded to cents, half to even, from the value's shortest decimal text.
    void setValorDocumento(double valor);
    void setValorDocumento(Valor valor);
    // An amount already in cents (a receivable's): taken as it stands, never rounded again.
    void setValorDocumento(text::Money valor);
    const QString &CodigoMora() const { return m_codigoMora; }
    // Must occur in the bank's CodigosMoraAceitos.
    void setCodigoMora(const QString &codigo);

    QDate DataDocumento;
    QDateTime DataProcessamento;
    QString NumeroDocumento;
    QString SeuNumero;
    QString EspecieDoc = QStringLiteral("DM");
    QString EspecieMod;
    TFisAceiteTitulo Aceite = TFisAceiteTitulo::atNao;
    QString UsoBanco;
    QString LocalPagamento;
    Valor ValorAbatimento;
    QDate DataAbatimento;
    TFisTipoDesconto TipoDesconto = TFisTipoDesconto::tdNaoConcederDesconto;
    Valor ValorDesconto;
    Valor ValorDesconto2;
    Valor ValorDesconto3;
    QDate DataDesconto;
    QDate DataDesconto2;
    QDate DataDesconto3;
    Valor ValorDescontoAntDia;
    Valor ValorMoraJuros;
    QDate DataMoraJuros;
    TFisCodigoJuros CodigoMoraJuros = TFisCodigoJuros::cjValorDia;
    double PercentualMulta = 0;
    bool MultaValorFixo = false;
    QDate DataMulta;
    Valor ValorIOF;
    QDate DataProtesto;
    int DiasDeProtesto = 0;
    TFisTipoDiasIntrucao TipoDiasProtesto = TFisTipoDiasIntrucao::diCorridos;
    QDate DataNegativacao;
    int DiasDeNegativacao = 0;
    TFisTipoDiasIntrucao TipoDiasNegativacao = TFisTipoDiasIntrucao::diCorridos;
    TFisCodigoNegativacao CodigoNegativacao = TFisCodigoNegativacao::cnNenhum;
    QDate DataBaixa;
    QDate DataLimitePagto;
    QString Instrucao1;
    QString Instrucao2;
    QString Instrucao3;
    QStringList Mensagem;
    TFisSacado Sacado;
    TFisOcorrencia OcorrenciaOriginal;
    TFisCaracTitulo CaracTitulo = TFisCaracTitulo::tcSimples;
    TFisCarteiraEnvio CarteiraEnvio = TFisCarteiraEnvio::tceCedente;
    int Parcela = 0;
    int TotalParcelas = 0;
    QString ArquivoLogoEmp;
    QString TextoLivre;
    TFisBoletoPIXQRCode QrCode;

private:
    friend class TListadeBoletos;

    TFisBoleto &m_boleto;
    QDate m_vencimento;
    QString m_nossoNumero;
    QString m_carteira;
    Valor m_valorDocumento;
    QString m_codigoMora;
    int m_indice = -1;
};

// A payer's or guarantor's kind other than física or jurídica follows its document: 11 digits
// física, 14 jurídica; any other stays as it is.
TFisPessoa pessoaEfetiva(TFisPessoa pessoa, const QString &documento);

// The titles of a run, owned; list order is the order of the details in the file.
class TListadeBoletos
{
public:
    int Add(std::unique_ptr<TFisTitulo> titulo);
    TFisTitulo &Objects(int indice) const { return *m_titulos.at(size_t(indice)); }
    int Count() const { return static_cast<int>(m_titulos.size()); }
    void Clear() { m_titulos.clear(); }
    // The 0-based position of a title of this list; -1 for any other.
    int IndexOf(const TFisTitulo &titulo) const;

private:
    std::vector<std::unique_ptr<TFisTitulo>> m_titulos;
};

} // namespace kd::boleto
