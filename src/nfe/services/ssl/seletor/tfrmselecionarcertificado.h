#pragma once

#include "nfe/services/ssl/tdfessl.h"

#include <QDialog>

class QTreeWidget;

// The certificate picker: the certificates of the store with their subject, serial and
// expiry; the one chosen is loaded by the facade.
namespace kd::nfe::ssl {

class TfrmSelecionarCertificado : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelecionarCertificado(const QList<TDadosCertificado> &certificados,
                                       QWidget *parent = nullptr);

    // The row chosen, -1 when none.
    int escolhido() const;

private:
    QTreeWidget *m_lista;
};

// A `TDFeSSL::Seletor` that shows the picker modally.
TDFeSSLSeletor seletorDeCertificados(QWidget *parent = nullptr);

} // namespace kd::nfe::ssl
