#pragma once

#include "boleto/tfisbancoclass.h"

namespace kd::boleto {

// Itaú, bank 341: own numbers of 8 digits with a modulo-10 digit over carteira and own number
// (for the listed carteiras) or agency, account, carteira and own number; the free field
// carteira/own number/digit/agency/account; CNAB 400 with records "1", "2" (fine) and "5"
// (e-mail and guarantor), or "61" and "62" for the direct carteiras; CNAB 240 segments P, Q
// and R under the generic headers and trailers. Its CNAB 240 records are in
// tfisbancoitau240.cpp.
class TFisBancoItau : public TFisBancoClass
{
public:
    explicit TFisBancoItau(TFisBanco &banco);

    QString DocumentoDVNossoNumero(const TFisTitulo &titulo) const override;
    QString MontarCampoLivre(const TFisTitulo &titulo) override;
    QString MontaInstrucoesCNAB400(const TFisTitulo &titulo, int registros) override;
    QString CodigoEspecieDoc(const TFisTitulo &titulo) const override;
    QString CodigoTipoSacado(const TFisTitulo &titulo) const override;
    // The protest or negativation instruction; the CNAB 400 detail writes it into an empty
    // Instrucao1.
    QString MontarInstrucoes400(const TFisTitulo &titulo) const override;
    QString CampoConvenio(int largura) const override;
    QString CampoDigitoAgencia() const override;
    QString CampoDigitoConta() const override;
    QString CampoDigitoAgenciaConta() const override;
    QString CampoReservadoHeader240() const override;
    QString CalcularDigitoVerificador(const TFisTitulo &titulo) override;
    QString TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const override;
    QString MontarCampoNossoNumero(const TFisTitulo &titulo) override;
    QString MontarCampoCodigoCedente(const TFisTitulo &titulo) const override;
    void GerarRegistroHeader400(int numeroRemessa, QStringList &remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    void GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa) override;
    QString GerarRegistroTransacao240(TFisTitulo &titulo) override;
    QString GerarRegistroTrailler240(QStringList &remessa) override;

private:
    void DefinirProtestoNegativacao(const TFisTitulo &titulo);
    // The protest-days field: the days when the date lies after the due date, else "00".
    QString diasProtestoNegativacao(const TFisTitulo &titulo) const;

    QString fTipoOcorrenciaRemessa = QStringLiteral("01");
    QDate fDataProtestoNegativacao;
    QString fDiasProtestoNegativacao = QStringLiteral("0");
    // Titles of the current CNAB 240 batch, for its trailer.
    int m_titulosLote = 0;
};

} // namespace kd::boleto
