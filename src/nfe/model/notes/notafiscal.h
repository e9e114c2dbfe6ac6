#pragma once

#include "nfe/model/document/tnfe.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

class QIODevice;

namespace kd::nfe::xml {
class TNFeW;
class TNFeR;
} // namespace kd::nfe::xml

// The notes of one issue: each NF-e or NFC-e with its tree, writer and reader, its XML texts
// at each stage (generated, signed, authorised, loaded), its file name and its status; the
// collection generates, signs, validates, saves, loads, prints and mails them through the NF-e
// component (FisNFeHost). XML texts are UTF-8 with the UTF-8 declaration. Failures raise
// kd::nfe::EFisNFeException (or the component's EFisDFeException).
namespace kd::nfe::notes {

namespace detail {
// The text as is when it is UTF-8 with a declaration that names UTF-8 or no encoding (a
// byte-order mark dropped); else in UTF-8, from the encoding its declaration names
// (Windows-1252 when it names none and is no valid UTF-8), with the UTF-8 declaration in
// place of its own.
std::string paraUtf8ComDeclaracao(const std::string &texto);
} // namespace detail

class FisNFeHost;
class TFisDFeDANFeReport;
class TNotasFiscais;

class NotaFiscal
{
public:
    // Made by the collection: takes the settings' model, version, environment and form of
    // issue, once.
    explicit NotaFiscal(TNotasFiscais &colecao);
    ~NotaFiscal();
    NotaFiscal(const NotaFiscal &) = delete;
    NotaFiscal &operator=(const NotaFiscal &) = delete;

    TNotasFiscais &Colecao() const { return m_colecao; }
    document::TNFe &NFe() { return *m_nfe; }
    const document::TNFe &NFe() const { return *m_nfe; }

    QString NomeArq() const { return m_nomeArq; }
    void setNomeArq(const QString &value) { m_nomeArq = value; }

    const std::string &XML() const { return m_xmlOriginal; }
    // Reads the text into the tree, as LerXML.
    void setXML(const std::string &value) { LerXML(value); }
    const std::string &XMLOriginal() const { return m_xmlOriginal; }
    // UTF-8 with its declaration; XMLAssinado follows when the text is signed, else empties.
    void setXMLOriginal(const std::string &value);
    // Signs the note first when empty.
    const std::string &XMLAssinado();
    void setXMLAssinado(const std::string &value) { m_xmlAssinado = value; }

    bool Confirmada() const;
    bool Processada() const;
    bool Cancelada() const;
    // Authorised for use (100, 150); a denied note (110, 301, 302, 303) is processed but not
    // authorised.
    bool Autorizada() const { return cStat() == 100 || cStat() == 150; }
    bool Denegada() const;
    int cStat() const { return m_nfe->procNFe.cStat; }
    const std::string &Msg() const { return m_nfe->procNFe.xMotivo; }
    // The 44 digits of the access key, empty before generation or loading.
    std::string NumID() const;

    const std::string &Alertas() const { return m_alertas; }
    const std::string &ErroValidacao() const { return m_erroValidacao; }
    const std::string &ErroValidacaoCompleto() const { return m_erroValidacaoCompleto; }
    const std::string &ErroRegrasdeNegocios() const { return m_erroRegrasdeNegocios; }

    // "<key>-nfe.xml" in the settings' NF-e folder, unless a name or a folder is given.
    QString CalcularNomeArquivoCompleto(QString nomeArquivo = {}, QString pathArquivo = {});
    bool GravarXML(const QString &nomeArquivo = {}, const QString &pathArquivo = {});
    bool GravarStream(QIODevice &stream);
    bool GravarTXT(const QString &nomeArquivo = {}, const QString &pathArquivo = {});

    void Imprimir();
    void ImprimirPDF();
    bool ImprimirPDF(QIODevice &stream);
    void EnviarEmail(const QString &sPara, const QString &sAssunto,
                     const QStringList &sMensagem = {}, bool enviaPDF = true,
                     const QStringList &sCC = {}, const QStringList &anexos = {},
                     const QStringList &sReplyTo = {});

    // The XML of the tree. A note read by LerXML and not changed since is the text it was
    // read from; once changed, it is written anew without the signature it was read with.
    std::string GerarXML();
    // No TXT layout is kept: generates the XML and gives the empty text.
    std::string GerarTXT();
    void Assinar();
    // Raises "Falha na validação dos dados da nota: ..." when invalid.
    void Validar();
    bool VerificarAssinatura();
    bool ValidarRegrasdeNegocios();
    bool LerXML(const std::string &AXML);

private:
    FisNFeHost &host() const;
    // The component's printer; none raises "Componente DA<model> não associado.".
    TFisDFeDANFeReport &danfe() const;
    std::string gerar(bool paraEnvio, bool txt);
    // The text Validar and VerificarAssinatura check: signed, else original; no signing.
    std::string nfeDoTexto(QString &relatorio) const;
    QString pastaNFe();

    TNotasFiscais &m_colecao;
    std::unique_ptr<document::TNFe> m_nfe;
    std::unique_ptr<xml::TNFeW> m_writer;
    std::unique_ptr<xml::TNFeR> m_reader;
    // The tree and the text as LerXML read them, until the note is signed again.
    std::unique_ptr<document::TNFe> m_lida;
    std::string m_textoLido;
    std::string m_xmlOriginal;
    std::string m_xmlAssinado;
    std::string m_alertas;
    std::string m_erroValidacao;
    std::string m_erroValidacaoCompleto;
    std::string m_erroRegrasdeNegocios;
    QString m_nomeArq;
};

class TNotasFiscais
{
public:
    // Raises "AOwner deve ser do tipo TFisNFe" without a component.
    explicit TNotasFiscais(FisNFeHost *owner);
    ~TNotasFiscais();
    TNotasFiscais(const TNotasFiscais &) = delete;
    TNotasFiscais &operator=(const TNotasFiscais &) = delete;

    FisNFeHost &FisNFe() const { return *m_owner; }

    NotaFiscal &Add();
    NotaFiscal &Insert(int index);
    NotaFiscal &Items(int index) const { return *m_itens.at(std::size_t(index)); }
    NotaFiscal &operator[](int index) const { return Items(index); }
    int Count() const { return int(m_itens.size()); }
    void Clear() { m_itens.clear(); }
    void Delete(int index);
    QString GetNamePath() const { return QStringLiteral("NotaFiscal"); }

    // A folder alone (ending in "/") gives each note its own name there; empty: each its
    // own name and folder; a file name: every note writes that file.
    bool GravarXML(const QString &aPathNomeArquivo = {});
    bool GravarTXT(const QString &aPathNomeArquivo = {});

    void Imprimir();
    void ImprimirCancelado();
    void ImprimirResumido();
    void ImprimirPDF();
    void ImprimirPDF(QIODevice &stream);
    void ImprimirResumidoPDF();
    void ImprimirResumidoPDF(QIODevice &stream);

    // Each note in order; the first raise stops.
    void GerarNFe();
    void Assinar();
    void Validar();
    bool VerificarAssinatura(std::string &erros);
    bool ValidarRegrasdeNegocios(std::string &erros);

    // One note per NF-e of the text (nfeProc, procNFe or NFe); true when the collection then
    // holds a note.
    bool LoadFromString(const std::string &aXMLString, bool aGerarNFe = false);
    bool LoadFromStream(QIODevice &stream, bool aGerarNFe = false);
    // Also sets NomeArq of the notes added.
    bool LoadFromFile(const QString &caminhoArquivo, bool aGerarNFe = false);
    // No INI form of a note is kept.
    bool LoadFromIni(const std::string &) { return false; }
    std::string GerarIni() const { return {}; }

private:
    TFisDFeDANFeReport &danfe() const;

    FisNFeHost *m_owner;
    std::vector<std::unique_ptr<NotaFiscal>> m_itens;
};

} // namespace kd::nfe::notes
