#pragma once

#include "boleto/tfisbancoclass.h"

namespace kd::boleto {

// Bradesco, bank 237: own numbers of 11 digits with a modulo-11 digit (weights 2 to 7) that
// is "P" for a remainder of 1, the free field agency/carteira/own number/account, the CNAB 400
// detail with its message record, and the CNAB 240 segments P, Q and R. Headers and trailers
// are the generic ones.
class TFisBancoBradesco : public TFisBancoClass
{
public:
    explicit TFisBancoBradesco(TFisBanco &banco);

    QString TextoDVNossoNumero() override;
    QString MontarCampoLivre(const TFisTitulo &titulo) override;
    std::pair<QString, QString> MontarNossoNumeroEDV(const TFisTitulo &titulo) override;
    QString TipoOcorrenciaToCodRemessa(TFisTipoOcorrencia tipo) const override;
    QString MontarCampoNossoNumero(const TFisTitulo &titulo) override;
    void GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa) override;
    QString GerarRegistroTransacao240(TFisTitulo &titulo) override;

    // The fine as a percentage of the face value, for the CNAB 400 detail.
    double CalcularPercentualMulta(const TFisTitulo &titulo) const;
};

} // namespace kd::boleto
