#pragma once

#include "boleto/tfisbancoclass.h"

namespace kd::boleto {

// Caixa Economica Federal, bank 104. Titles are of carteira "RG" (registered) or "SR"; any
// other is refused wherever the own number is needed. The full own number is the two-digit
// modality followed by the 15 own-number digits; both check digits are modulo 11 with weights
// 9 down to 2. Writes its own CNAB 400 and CNAB 240 records.
class TFisCaixaEconomica : public TFisBancoClass
{
public:
    explicit TFisCaixaEconomica(TFisBanco &banco);

    QString TextoLocalPagamento() const override;
    QString CalcularDigitoVerificador(const TFisTitulo &titulo) override;
    QString TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const override;
    QString MontarCampoLivre(const TFisTitulo &titulo) override;
    QString MontarCampoNossoNumero(const TFisTitulo &titulo) override;
    QString MontarCampoCodigoCedente(const TFisTitulo &titulo) const override;
    void GerarRegistroHeader400(int numeroRemessa, QStringList &remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    void GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa) override;
    QString GerarRegistroTransacao240(TFisTitulo &titulo) override;
    void GerarRegistroTrailler400(QStringList &remessa) override;
    QString GerarRegistroTrailler240(QStringList &remessa) override;

    QString CalcularDVCedente(const TFisTitulo &titulo) const;

    // "11"/"14" for "RG", "21"/"24" for "SR": issued by the bank / by the beneficiary.
    QString CodigoModalidade(const TFisTitulo &titulo) const;
    // The modality and the own number zero-filled to 15: 17 digits.
    QString NossoNumeroCompleto(const TFisTitulo &titulo) const;
    // 6 characters, or 7 in the seven-digit code layouts.
    QString CodigoCedenteFormatado() const;

private:
    bool codigoSeteDigitos() const;
    // The CNAB 400 occurrence code.
    QString ocorrencia400(TFisTipoOcorrencia tipo) const;

    // The running CNAB 240 batch.
    Valor fValorTotalDocs;
    int fQtRegLote = 0;
    int m_titulosLote = 0;
};

// The modulo-11 digit of Caixa (weights 9 down to 2 from the right), a remainder of 10 as 0.
QString digitoCaixa(const QString &digitos);

} // namespace kd::boleto
