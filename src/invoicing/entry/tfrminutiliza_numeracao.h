#pragma once

// "Inutilização de Numeração": voids a range of NF-e numbers never issued, through the
// invoice list's NF-e component (TWebServices::Inutiliza, run by WorkerRunner so that the
// window stays alive), with the CNPJ of the invoice list's company row. Nothing is stored in
// the invoice tables.

#include <QDialog>

class QLineEdit;

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::invoicing {

class Tfrminutiliza_numeracao : public QDialog
{
    Q_OBJECT
public:
    Tfrminutiliza_numeracao(nfe::services::TFisNFe &fisNFe, const QString &cnpj,
                            QWidget *owner = nullptr);

    // "Inutilizar": true when the range was voided.
    bool inutilizar();

protected:
    void showEvent(QShowEvent *event) override;

private:
    nfe::services::TFisNFe &m_fisNFe;
    QString m_cnpj;
    QLineEdit *m_eano = nullptr, *m_eserie = nullptr, *m_emodelo = nullptr, *m_einicial = nullptr,
              *m_efinal = nullptr, *m_ejustificativa = nullptr;
};

} // namespace kd::invoicing
