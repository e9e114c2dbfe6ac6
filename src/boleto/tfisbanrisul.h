#pragma once

#include "boleto/tfisbancoclass.h"

namespace kd::boleto {

// Banrisul, bank 041: the own number's pair of check digits (modulo 10, then modulo 11 with
// the first digit raised on a remainder of 1), the 25-digit ASBACE key as free field, and its
// own CNAB 400 and CNAB 240 records. CNAB 240 segments carry "*****" until the trailer
// numbers them in file order.
class TFisBanrisul : public TFisBancoClass
{
public:
    explicit TFisBanrisul(TFisBanco &banco);

    QString MontarCampoLivre(const TFisTitulo &titulo) override;
    QString MontarCampoNossoNumero(const TFisTitulo &titulo) override;
    QString MontarCampoCodigoCedente(const TFisTitulo &titulo) const override;
    void GerarRegistroHeader400(int numeroRemessa, QStringList &remessa) override;
    QString GerarRegistroHeader240(int numeroRemessa) override;
    void GerarRegistroTransacao400(TFisTitulo &titulo, QStringList &remessa) override;
    QString GerarRegistroTransacao240(TFisTitulo &titulo) override;
    void GerarRegistroTrailler400(QStringList &remessa) override;
    QString GerarRegistroTrailler240(QStringList &remessa) override;

    // The two check digits of a text of digits; any other character is refused.
    static QString CalculaDigitosChaveASBACE(const QString &digitos);

private:
    // The first four characters of the trimmed agency, zero-filled; "Agência deve conter
    // apenas dígitos: " + agency when it holds anything else.
    QString agencia4() const;
    bool variante103() const { return LayoutVersaoArquivo >= 103; }

    int FiQtdSegmentoR = 0;
    // The CNAB 400 total of this run, from its header on.
    Valor m_total400;
};

} // namespace kd::boleto
