#pragma once

#include <QString>

// The download library's operations: a C interface of ours, `libBaixarXMLNFe.so` in the
// program folder, each operation looked up by name at the moment of its call. Texts go to it
// as zero-terminated Windows-1252 bytes; results are one-byte booleans; a returned text is
// the library's and is copied at once. A missing library or operation answers false (or an
// empty text) and says so in erro().
//
//   unsigned char Captcha(const char *SalvarEm);
//   unsigned char BaixarXMLNFeComCert(const char *Chave, const char *Captcha,
//                                     const char *SalvarEm);
//   unsigned char BaixarXMLNFeSemCert(const char *Chave, const char *Captcha,
//                                     const char *SalvarEm);
//   const char *GetCertificadoDigital(void);
//   void SetCertificadoDigital(const char *CertSerialNumber);
//   void Proxy(const char *Host, int32_t Port, const char *User, const char *Pass);
//   const char *Msg(void);
namespace kd::nfeimport::download {

class TDownloadXMLNFeDLL
{
public:
    static QString nomeDaBiblioteca() { return QStringLiteral("libBaixarXMLNFe.so"); }

    // Loads the library of that full file name.
    explicit TDownloadXMLNFeDLL(const QString &arquivo);
    ~TDownloadXMLNFeDLL();
    TDownloadXMLNFeDLL(const TDownloadXMLNFeDLL &) = delete;
    TDownloadXMLNFeDLL &operator=(const TDownloadXMLNFeDLL &) = delete;

    bool carregada() const { return DLLHandle != nullptr; }
    const QString &erro() const { return m_erro; }

    bool Captcha(const QString &SalvarEm);
    bool BaixarXMLNFeComCert(const QString &Chave, const QString &Captcha,
                             const QString &SalvarEm);
    bool BaixarXMLNFeSemCert(const QString &Chave, const QString &Captcha,
                             const QString &SalvarEm);
    QString GetCertificadoDigital();
    void SetCertificadoDigital(const QString &CertSerialNumber);
    void Proxy(const QString &Host, int Port, const QString &User, const QString &Pass);
    QString Msg();

private:
    void *funcao(const char *nome);

    void *DLLHandle = nullptr;
    QString m_erro;
};

} // namespace kd::nfeimport::download
