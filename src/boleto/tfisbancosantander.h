#pragma once

#include "boleto/tfisbancoclass.h"

namespace kd::boleto {

// Santander, bank 033: own numbers of 12 digits with a modulo-11 digit, the free field
// "9" + code + own number + modality, its own CNAB 400 (a record "2" per message line) and
// CNAB 240 (P, and Q, R, S for a registration) records.
class TFisBancoSantander : public TFisBancoClass
{
public:
    explicit TFisBancoSantander(TFisBanco &banco);

    QString DocumentoDVNossoNumero(const TFisTitulo &titulo) const override;
    QString MontarCampoLivre(const TFisTitulo &titulo) override;
    QString CodigoEspecieDoc(const TFisTitulo &titulo) const override;
    QString CodigoCaracTitulo(const TFisTitulo &titulo) const override;
    QString CodigoTipoDiasProtesto(const TFisTitulo &titulo) const override;
    QString TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const override;
    // Rewrites carteiras 4, 5 and 6 to 102, 101 and 201 on the title, as the slip shows them.
    QString MontarCampoNossoNumero(const TFisTitulo &titulo) override;
    QString MontarCampoCodigoCedente(const TFisTitulo &titulo) const override;
    void GerarRegistroHeader400(int numeroRemessa, QStringList &remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    void GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa) override;
    QString GerarRegistroTransacao240(TFisTitulo &titulo) override;
    void GerarRegistroTrailler400(QStringList &remessa) override;
    QString GerarRegistroTrailler240(QStringList &remessa) override;

    // One character: "1" for 101/005 issued by the bank, else "5", "6", "4" for the
    // carteiras 101/005, 201/006, 102/004, else the carteira's first character.
    QString CodigoCarteira(const TFisTitulo &titulo) const;

private:
    // The CNAB 400 protest days; may store "06" into Instrucao1 or Instrucao2.
    QString instrucoes400(TFisTitulo &titulo) const;
    // The CNAB 240 protest and write-off block; trims and stores the instructions.
    QString blocoProtesto240(TFisTitulo &titulo) const;

    Valor FvTotalTitulos;
};

} // namespace kd::boleto
