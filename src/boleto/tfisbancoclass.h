#pragma once

#include "boleto/tipos.h"
#include "boleto/valores.h"
#include "validators/tfiscalcdigito.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <utility>

namespace kd::boleto {

class TFisBanco;
class TFisBoleto;
class TFisCedente;
class TFisTitulo;

// The layout of one bank: its identity and field sizes, the due-date factor, the barcode and
// digitable line, the own-number check digit, the default file name, the small code
// operations the records are built from, and the generic CNAB 400/240 headers and trailers.
// A bank derives from it and overrides where it differs; with no bank selected the facade
// holds a plain TFisBancoClass. Errors are kd::Error: "Código de barras inválido" for a
// barcode that is not 44 digits, the record writer's refusal of a number that does not fit.
class TFisBancoClass
{
public:
    explicit TFisBancoClass(TFisBanco &banco);
    virtual ~TFisBancoClass() = default;
    TFisBancoClass(const TFisBancoClass &) = delete;
    TFisBancoClass &operator=(const TFisBancoClass &) = delete;

    TFisBanco &FisBanco() const { return m_banco; }
    TFisBoleto &FisBoleto() const;
    TFisCedente &Cedente() const;
    validators::TFisCalcDigito &Modulo() { return m_modulo; }

    int Numero = 0;
    int Digito = 0;
    QString Nome = QStringLiteral("Não definido");
    int TamanhoMaximoNossoNum = 10;
    int TamanhoNumeroDocumento = 15;
    int TamanhoAgencia = 4;
    int TamanhoConta = 10;
    int TamanhoCarteira = 0;
    QStringList OrientacoesBanco;
    QString CodigosMoraAceitos = QStringLiteral("12");
    int NumeroCorrespondente = 0;
    int LayoutVersaoArquivo = 0;
    int LayoutVersaoLote = 0;
    int CasasDecimaisMoraJuros = 2;
    int ModuloMultiplicadorInicial = 0;
    int ModuloMultiplicadorFinal = 0;
    int ModuloMultiplicadorAtual = 0;
    QString CodParametroMovimento;
    QString DensidadeGravacao;
    // Counters of the CNAB 240 batch; the trailers set them back to 0.
    int QtdRegsLote = 0;
    int QtdRegsCobranca = 0;
    Valor VlrRegsCobranca;

    // 1..
    virtual QString TextoLocalPagamento() const;
    virtual QString TextoFatorVencimento(const QDate &data) const;
    virtual QString CalcularDVCodigoBarras(const QString &codigo);
    virtual QString FormatarValorMoraJuros(int largura, const TFisTitulo &titulo) const;
    virtual QString DocumentoDVNossoNumero(const TFisTitulo &titulo) const;
    virtual QString TextoDVNossoNumero();
    virtual QString MontarCampoLivre(const TFisTitulo &titulo);
    // The own number and its digit as a record carries them.
    virtual std::pair<QString, QString> MontarNossoNumeroEDV(const TFisTitulo &titulo);
    virtual QString MontaInstrucoesCNAB400(const TFisTitulo &titulo, int registros);
    // 10..
    virtual QString CodigoEspecieDoc(const TFisTitulo &titulo) const;
    virtual QString CodigoTipoSacado(const TFisTitulo &titulo) const;
    virtual QString CodigoTipoAvalista(const TFisTitulo &titulo) const;
    virtual QString CodigoCarteiraEnvio(const TFisTitulo &titulo) const;
    virtual QString MontarInstrucoes400(const TFisTitulo &titulo) const;
    virtual QString CodigoCaracTitulo(const TFisTitulo &titulo) const;
    virtual QString TextoCodigoNegativacao(const TFisTitulo &titulo) const;
    virtual QString CodigoTipoDiasProtesto(const TFisTitulo &titulo) const;
    virtual QString CodigoAceite(const TFisTitulo &titulo) const;
    virtual QString TextoCodigoMora(const TFisTitulo &titulo) const;
    // 20..
    virtual QString TextoDataMoraJuros(const TFisTitulo &titulo, const QString &formato) const;
    virtual QString TextoCodigoDesconto(const TFisTitulo &titulo) const;
    virtual QString DefineDataDesconto(const TFisTitulo &titulo, const QString &formato) const;
    virtual QString TextoCodigoMulta(const TFisTitulo &titulo) const;
    virtual QString TextoDataMulta(const TFisTitulo &titulo, const QString &formato) const;
    // A pOutras beneficiary (what the receivables store) is a company: "2".
    virtual QString CodigoTipoInscricao() const;
    virtual QString CodigoResponEmissao() const;
    virtual QString CampoConvenio(int largura) const;
    virtual QString CampoDigitoAgencia() const;
    virtual QString CampoDigitoConta() const;
    // 30..
    virtual QString CampoDigitoAgenciaConta() const;
    virtual QString CampoReservadoHeader240() const;
    virtual QString CampoContaHeader240() const;
    virtual QString CodigoTipoDocumento() const;
    virtual QString CalcularDigitoVerificador(const TFisTitulo &titulo);
    virtual int CalcularTamMaximoNossoNumero(const QString &carteira, const QString &nossoNumero,
                                             const QString &convenio) const;
    virtual QString TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const;
    virtual QString MontarCodigoBarras(const TFisTitulo &titulo);
    virtual QString MontarCampoNossoNumero(const TFisTitulo &titulo);
    virtual QString MontarLinhaDigitavel(const QString &codigoBarras, const TFisTitulo &titulo);
    // 40..
    virtual QString MontarCampoCodigoCedente(const TFisTitulo &titulo) const;
    virtual QString MontarCampoCarteira(const TFisTitulo &titulo) const;
    virtual void GerarRegistroHeader400(int numeroRemessa, QStringList &remessa);
    virtual QString GerarRegistroHeader240(int numeroRemessa);
    virtual void GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa);
    virtual QString GerarRegistroTransacao240(TFisTitulo &titulo);
    virtual void GerarRegistroTrailler400(QStringList &remessa);
    virtual QString GerarRegistroTrailler240(QStringList &remessa);
    // The full path; "/" joins folder and name. Refuses the 100th file of a day.
    virtual QString CalcularNomeArquivoRemessa() const;

protected:
    // The date pattern of the CNAB 240 records.
    static QString dataDdMmAaaa(const QDate &data)
    {
        return formatarData(data, QStringLiteral("ddmmyyyy"));
    }
    // "Trimmed, zero-filled to two, first two kept" of the CNAB 400 instructions.
    static QString doisDigitos(const QString &texto);

private:
    TFisBanco &m_banco;
    validators::TFisCalcDigito m_modulo;
};

} // namespace kd::boleto
