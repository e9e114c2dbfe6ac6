#pragma once

#include "nfe/services/ssl/tdfessl.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QTreeWidget;

// The certificate picker: the certificates of the store with their subject, serial and
// expiry; the one chosen is loaded by the facade.
namespace kd::nfe::ssl {

// What the picker chose: a certificate of the store (its serial only) or a PKCS#12 file
// (its path, the password that opened it and its serial).
struct CertificadoEscolhido
{
    QString numeroSerie;
    QString arquivoPFX;
    QByteArray senha;
};

class TfrmSelecionarCertificado : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmSelecionarCertificado(const QList<TDadosCertificado> &certificados,
                                       QWidget *parent = nullptr);

    // The row chosen, -1 when none.
    int escolhido() const;

    // Shows the button "Arquivo PFX...", which adds a PKCS#12 file chosen on disk to the
    // list (opened with `senha`, or the one asked for when that does not open it).
    void permitirArquivoPFX(const QByteArray &senha);
    // The chosen row as a serial, with the file and password when it came from a file.
    std::optional<CertificadoEscolhido> escolha() const;

    void btnArquivoPFXClick();

private:
    void adicionar(const TDadosCertificado &dados, const QString &arquivo,
                   const QByteArray &senha);

    QTreeWidget *m_lista;
    QPushButton *m_ok;
    QPushButton *m_arquivo;
    QByteArray m_senha;
};

// A `TDFeSSL::Seletor` that shows the picker modally.
TDFeSSLSeletor seletorDeCertificados(QWidget *parent = nullptr);

// The data of a PKCS#12 file opened with `senha`; raises EFisDFeException when it does not
// open.
TDadosCertificado lerArquivoPFX(const QString &arquivo, const QByteArray &senha);

// The picker over the certificates of `ssl`'s store (the tokens' and those of its folder)
// with the PKCS#12 file chooser; nullopt when cancelled. Never raises: a store that cannot
// be read leaves the file chooser alone.
std::optional<CertificadoEscolhido> escolherCertificado(TDFeSSL &ssl, QWidget *parent);

} // namespace kd::nfe::ssl
