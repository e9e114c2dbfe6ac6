#pragma once

#include "boleto/tfisbancoclass.h"
#include "boleto/tipos.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace kd::boleto {

class TFisBoleto;
class TFisTitulo;

// The bank facade of a component: holds exactly one bank layout and forwards every
// bank-dependent question and record writer to it. Selecting a bank replaces the layout,
// which starts from the bank's own values.
class TFisBanco
{
public:
    explicit TFisBanco(TFisBoleto &boleto);
    ~TFisBanco();
    TFisBanco(const TFisBanco &) = delete;
    TFisBanco &operator=(const TFisBanco &) = delete;

    TFisBoleto &FisBoleto() const { return m_boleto; }
    TFisBancoClass &BancoClass() const { return *m_bancoClass; }

    TFisTipoCobranca TipoCobranca() const { return m_tipoCobranca; }
    // Refuses (kd::Error) a bank whose layout this build does not hold, keeping the current.
    void setTipoCobranca(TFisTipoCobranca tipo);
    // What a form does after its stored settings are loaded: Banrisul's default versions.
    void AposCarregar();

    // Filled from the layout's default text on the first read after it is emptied.
    QString LocalPagamento();
    void setLocalPagamento(const QString &texto) { m_localPagamento = texto; }
    QString CIP;

    int Numero() const { return m_bancoClass->Numero; }
    int Digito() const { return m_bancoClass->Digito; }
    QString Nome() const { return m_bancoClass->Nome; }
    int TamanhoMaximoNossoNum() const { return m_bancoClass->TamanhoMaximoNossoNum; }
    void setTamanhoMaximoNossoNum(int v) { m_bancoClass->TamanhoMaximoNossoNum = v; }
    int TamanhoAgencia() const { return m_bancoClass->TamanhoAgencia; }
    int TamanhoConta() const { return m_bancoClass->TamanhoConta; }
    int TamanhoCarteira() const { return m_bancoClass->TamanhoCarteira; }
    QString CodigosMoraAceitos() const { return m_bancoClass->CodigosMoraAceitos; }
    QStringList OrientacoesBanco() const { return m_bancoClass->OrientacoesBanco; }
    int LayoutVersaoArquivo() const { return m_bancoClass->LayoutVersaoArquivo; }
    void setLayoutVersaoArquivo(int v) { m_bancoClass->LayoutVersaoArquivo = v; }
    int LayoutVersaoLote() const { return m_bancoClass->LayoutVersaoLote; }
    void setLayoutVersaoLote(int v) { m_bancoClass->LayoutVersaoLote = v; }
    int CasasDecimaisMoraJuros() const { return m_bancoClass->CasasDecimaisMoraJuros; }
    void setCasasDecimaisMoraJuros(int v) { m_bancoClass->CasasDecimaisMoraJuros = v; }

    int CalcularTamMaximoNossoNumero(const QString &carteira, const QString &nossoNumero,
                                     const QString &convenio) const
    {
        return m_bancoClass->CalcularTamMaximoNossoNumero(carteira, nossoNumero, convenio);
    }
    QString MontarCampoNossoNumero(const TFisTitulo &t)
    {
        return m_bancoClass->MontarCampoNossoNumero(t);
    }
    QString MontarCampoCarteira(const TFisTitulo &t) const
    {
        return m_bancoClass->MontarCampoCarteira(t);
    }
    QString MontarCampoCodigoCedente(const TFisTitulo &t) const
    {
        return m_bancoClass->MontarCampoCodigoCedente(t);
    }
    QString MontarCodigoBarras(const TFisTitulo &t) { return m_bancoClass->MontarCodigoBarras(t); }
    QString MontarLinhaDigitavel(const QString &codigoBarras, const TFisTitulo &t)
    {
        return m_bancoClass->MontarLinhaDigitavel(codigoBarras, t);
    }
    QString CalcularNomeArquivoRemessa() const
    {
        return m_bancoClass->CalcularNomeArquivoRemessa();
    }
    void GerarRegistroHeader400(int numeroRemessa, QStringList &remessa)
    {
        m_bancoClass->GerarRegistroHeader400(numeroRemessa, remessa);
    }
    void GerarRegistroTransacao400(TFisTitulo &t, QStringList &remessa)
    {
        m_bancoClass->GerarRegistroTransacao400(t, remessa);
    }
    void GerarRegistroTrailler400(QStringList &remessa)
    {
        m_bancoClass->GerarRegistroTrailler400(remessa);
    }
    QString GerarRegistroHeader240(int numeroRemessa)
    {
        return m_bancoClass->GerarRegistroHeader240(numeroRemessa);
    }
    QString GerarRegistroTransacao240(TFisTitulo &t)
    {
        return m_bancoClass->GerarRegistroTransacao240(t);
    }
    QString GerarRegistroTrailler240(QStringList &remessa)
    {
        return m_bancoClass->GerarRegistroTrailler240(remessa);
    }

private:
    TFisBoleto &m_boleto;
    TFisTipoCobranca m_tipoCobranca = TFisTipoCobranca::cobNenhum;
    std::unique_ptr<TFisBancoClass> m_bancoClass;
    QString m_localPagamento;
};

// The bank of a billing configuration's code ("001", "033" or "353", "104", "237", "341",
// "041"); nothing for any other code, which the caller refuses before anything is written.
std::optional<TFisTipoCobranca> TipoCobrancaDoCodigo(const QString &codigo);

} // namespace kd::boleto
