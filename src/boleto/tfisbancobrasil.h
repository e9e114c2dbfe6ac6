#pragma once

#include "boleto/tfisbancoclass.h"

namespace kd::boleto {

// Banco do Brasil, bank 001. Nearly everything turns on the length of the beneficiary's
// agreement (4 to 7 digits) and on the carteira: the own-number size, how the own number is
// combined with the agreement, its modulo-11 digit (weights 9 to 2, "X" for 10), the free
// field, and the CNAB 400 detail ("7" for 7-digit agreements, "1" otherwise) with its fine
// record "5". The CNAB 240 records are in tfisbancobrasil240.cpp.
class TFisBancoBrasil : public TFisBancoClass
{
public:
    explicit TFisBancoBrasil(TFisBanco &banco);

    QString CalcularDigitoVerificador(const TFisTitulo &titulo) override;
    int CalcularTamMaximoNossoNumero(const QString &carteira, const QString &nossoNumero,
                                     const QString &convenio) const override;
    QString MontarCampoLivre(const TFisTitulo &titulo) override;
    QString MontarCampoNossoNumero(const TFisTitulo &titulo) override;
    QString MontarCampoCodigoCedente(const TFisTitulo &titulo) const override;
    QString MontarCampoCarteira(const TFisTitulo &titulo) const override;
    void GerarRegistroHeader400(int numeroRemessa, QStringList &remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    void GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa) override;
    QString GerarRegistroTransacao240(TFisTitulo &titulo) override;
    QString GerarRegistroTrailler240(QStringList &remessa) override;

    // The own number combined with the agreement.
    QString MontarNossoNumeroConvenio(const TFisTitulo &titulo) const;

private:
    // The own number's size is 17 for this title (6-digit agreement, carteira 16 or 18).
    bool nossoNumero17(const TFisTitulo &titulo) const;

    // The file version written and the batch version it implies.
    std::pair<int, int> versoes240() const;

    // "S" segments written since the last CNAB 240 file header.
    int fQtMsg = 0;
    // Segments of the current CNAB 240 batch, numbered as they are written: a title's place
    // in the list would leave gaps after a title with an "S" segment.
    int m_segmentos = 0;
};

} // namespace kd::boleto
