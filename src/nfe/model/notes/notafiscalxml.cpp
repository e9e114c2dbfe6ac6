// Generating, signing, validating and loading the notes.
#include "nfe/model/notes/notafiscal.h"

#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/notes/fisnfehost.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/textoxml.h"
#include "nfe/model/xml/tleitor.h"
#include "nfe/model/xml/tnfer.h"
#include "nfe/model/xml/tnfew.h"
#include "platform/error/error.h"

#include <QFile>
#include <QIODevice>

#include <string_view>
#include <utility>

namespace kd::nfe::notes {

namespace {

const char *const NameSpaceNotas = "http://www.portalfiscal.inf.br/nfe";

// The HTML-style names of accented letters that some issuers write; XML's own references
// are left to the reader, which decodes them once.
constexpr std::pair<std::string_view, std::string_view> LetrasAcentuadas[] = {
    {"&aacute;", "á"}, {"&Aacute;", "Á"}, {"&acirc;", "â"},  {"&Acirc;", "Â"},  {"&atilde;", "ã"},
    {"&Atilde;", "Ã"}, {"&agrave;", "à"}, {"&Agrave;", "À"}, {"&eacute;", "é"}, {"&Eacute;", "É"},
    {"&ecirc;", "ê"},  {"&Ecirc;", "Ê"},  {"&iacute;", "í"}, {"&Iacute;", "Í"}, {"&oacute;", "ó"},
    {"&Oacute;", "Ó"}, {"&otilde;", "õ"}, {"&Otilde;", "Õ"}, {"&ocirc;", "ô"},  {"&Ocirc;", "Ô"},
    {"&uacute;", "ú"}, {"&Uacute;", "Ú"}, {"&uuml;", "ü"},   {"&Uuml;", "Ü"},   {"&ccedil;", "ç"},
    {"&Ccedil;", "Ç"},
};

std::string aparado(const std::string &texto)
{
    return xml::detail::trim(texto);
}

} // namespace

// Writes the tree to text with the present settings, replacing m_xmlOriginal and m_alertas.
// paraEnvio turns indentation off, and txt leaves the time zone and CSRT settings untouched. It
// does not look at m_lida, so a caller that wants the text as read must check that first.
std::string NotaFiscal::gerar(bool paraEnvio, bool txt)
{
    const std::string idAnterior = m_nfe->infNFe.ID;
    const TConfiguracoesNotas conf = host().ConfiguracoesNotas();

    auto &opcoes = m_writer->Gerador.Opcoes;
    opcoes.FormatoAlerta = conf.FormatoAlerta;
    opcoes.RetirarAcentos = conf.RetirarAcentos;
    opcoes.RetirarEspacos = conf.RetirarEspacos;
    // What goes to the tax authority is never indented.
    opcoes.IdentarXML = conf.IdentarXML && !paraEnvio;
    auto &proprias = m_writer->Opcoes;
    proprias.NormatizarMunicipios = conf.NormatizarMunicipios;
    proprias.PathArquivoMunicipios = conf.PathArquivoMunicipios;
    proprias.CamposFatObrigatorios = conf.CamposFatObrigatorios;
    proprias.ForcarGerarTagRejeicao938 = conf.ForcarGerarTagRejeicao938;
    proprias.GerarTXTSimultaneamente = txt;
    if (!txt) {
        xml::InstanciaTimeZoneConf().Assign(conf.TimeZoneConf);
        m_writer->IdCSRT = conf.IdCSRT;
        m_writer->CSRT = conf.CSRT;
    }

    m_writer->GerarXml();

    // setXMLOriginal also replaces m_xmlAssinado: text written without a signature empties it, so
    // a signed text of earlier content does not remain.
    setXMLOriginal(m_writer->Gerador.ArquivoFormatoXML);
    // The file name follows the key when writing changes the ID: "/n/111-nfe.xml" becomes
    // "/n/222-nfe.xml" for key 222. A name without a folder moves to the folder of pastaNFe, and
    // an unchanged ID leaves the name alone.
    if (!m_nomeArq.isEmpty() && m_nfe->infNFe.ID != idAnterior) {
        const qsizetype barra = m_nomeArq.lastIndexOf(QLatin1Char('/'));
        m_nomeArq = CalcularNomeArquivoCompleto({}, barra < 0 ? QString() : m_nomeArq.left(barra));
    }
    m_alertas.clear();
    for (const std::string &alerta : m_writer->Gerador.ListaDeAlertas)
        m_alertas += alerta + "\r\n";
    return m_xmlOriginal;
}

std::string NotaFiscal::GerarXML()
{
    if (m_lida) {
        // A note read and left as it was is the text it was read from: its payment cards,
        // offsets and signature as the issuer wrote them.
        if (*m_lida == *m_nfe) {
            // Set again rather than just returned, because GerarTXT or setXMLOriginal may have
            // replaced the text since the read; a signed text comes back as well.
            setXMLOriginal(m_textoLido);
            return m_xmlOriginal;
        }
        // Changed after reading: its old signature would vouch for another content.
        m_nfe->signature = document::TSignature();
        // Dropped for good: putting the old values back in the tree later does not bring back the
        // text as read.
        m_lida.reset();
        m_textoLido.clear();
    }
    return gerar(false, false);
}

std::string NotaFiscal::GerarTXT()
{
    // Goes straight to gerar, so the XML text and the alerts are rewritten from the tree even for
    // a note read and left unchanged.
    gerar(false, true);
    return {};
}

// Generates from the tree, has the host sign the result and copies the signature back to the tree.
// Model 65 is then generated a second time to add its QR code.
void NotaFiscal::Assinar()
{
    FisNFeHost &fis = host();
    if (!fis.TemAntesDeAssinar())
        fis.ValidarCNPJCertificado(QString::fromStdString(m_nfe->Emit.CNPJCPF));

    // If m_lida stayed, the next GerarXML would take the new signature for a change and wipe it.
    m_lida.reset();
    m_textoLido.clear();
    gerar(true, false);
    const QByteArray assinado = fis.AssinarXML(
        QByteArray::fromStdString(detail::paraUtf8ComDeclaracao(m_xmlOriginal)),
        QStringLiteral("NFe"), QStringLiteral("infNFe"));
    m_xmlAssinado = assinado.toStdString();
    m_xmlOriginal = m_xmlAssinado;

    // The tree needs these values because the second gerar below writes from the tree, and the QR
    // code takes DigestValue.
    xml::TLeitor leitor;
    leitor.Grupo = m_xmlAssinado;
    auto &s = m_nfe->signature;
    s.URI = leitor.rAtributo("Reference URI=");
    s.DigestValue = leitor.rCampo(codes::TnfeTipoCampo::tcStr, "DigestValue").AsString();
    s.SignatureValue = leitor.rCampo(codes::TnfeTipoCampo::tcStr, "SignatureValue").AsString();
    s.X509Certificate = leitor.rCampo(codes::TnfeTipoCampo::tcStr, "X509Certificate").AsString();

    // The QR code takes the digest, so it can only be made after signing. Adding it leaves the
    // signature valid, since that covers infNFe and infNFeSupl stands beside it.
    if (m_nfe->Ide.modelo == 65) {
        const auto &dest = m_nfe->Dest;
        // A foreign id wins over CNPJCPF, and blanks count as empty.
        const std::string destinatario = aparado(dest.idEstrangeiro).empty()
                                             ? aparado(dest.CNPJCPF)
                                             : aparado(dest.idEstrangeiro);
        const auto &tot = m_nfe->Total.ICMSTot;
        const double versao = m_nfe->infNFe.Versao();
        m_nfe->infNFeSupl.qrCode = fis.GetURLQRCode(m_nfe->Ide.cUF, m_nfe->Ide.tpAmb,
                                                    QString::fromStdString(NumID()),
                                                    QString::fromStdString(destinatario),
                                                    m_nfe->Ide.dEmi, tot.vNF, tot.vICMS,
                                                    QString::fromStdString(s.DigestValue), versao)
                                       .toStdString();
        // Version 3.10 gets just the QR code; 4.00 and above get urlChave too.
        if (versao >= 4.00)
            m_nfe->infNFeSupl.urlChave
                = fis.GetURLConsultaNFCe(m_nfe->Ide.cUF, m_nfe->Ide.tpAmb, versao).toStdString();
        // Must use the same options as the signed run: a different infNFe would no longer match
        // its digest. Through setXMLOriginal the new text becomes both the original and the signed
        // one, provided it holds the signature.
        gerar(true, false);
    }

    const TConfiguracoesNotas conf = fis.ConfiguracoesNotas();
    if (conf.Salvar && !conf.SalvarApenasNFeProcessadas) {
        const QString nome = m_nomeArq.isEmpty() ? CalcularNomeArquivoCompleto() : m_nomeArq;
        fis.Gravar(nome, QByteArray::fromStdString(m_xmlAssinado));
    }
}

std::string NotaFiscal::nfeDoTexto(QString &relatorio) const
{
    const std::string &texto = m_xmlAssinado.empty() ? m_xmlOriginal : m_xmlAssinado;
    // Cuts the NFe element out of a wrapper such as nfeProc, so the checks see just the note.
    // relatorio is written only on failure.
    std::string nfe = xml::ExtrairGrupoXML(texto, "NFe", NameSpaceNotas);
    if (nfe.empty())
        relatorio = QStringLiteral("NFe não encontrada no XML");
    return nfe;
}

// Checks the text, not the tree: it generates nothing, so a note with no text fails and later
// changes in the tree are not seen. Model, state and version pick the schema, and a model other
// than 65 counts as moNFe.
void NotaFiscal::Validar()
{
    FisNFeHost &fis = host();
    const double versao = m_nfe->infNFe.Versao();
    bool ok = false;
    const codes::TnfeVersaoDF versaoDF = codes::DblToVersaoDF(ok, versao);
    const codes::TnfeModeloDF modelo = m_nfe->Ide.modelo == 65 ? codes::TnfeModeloDF::moNFCe
                                                               : codes::TnfeModeloDF::moNFe;
    const codes::TLayOut servico = fis.VaiParaAutorizacao(versaoDF, modelo, m_nfe->Ide.cUF)
                                       ? codes::TLayOut::LayNfeAutorizacao
                                       : codes::TLayOut::LayNfeRecepcao;

    QString relatorio;
    const std::string nfe = nfeDoTexto(relatorio);
    const bool valido = !nfe.empty()
                        && fis.ValidarXML(QByteArray::fromStdString(nfe),
                                          fis.GerarNomeArqSchema(servico, versao), relatorio);
    if (valido) {
        // A pass leaves no earlier failure readable.
        m_erroValidacao.clear();
        m_erroValidacaoCompleto.clear();
        return;
    }
    // Note 12 gives "...: 12" and then the alerts of the last generation; the complete form adds
    // the report. ExibirErroSchema chooses which one the exception carries.
    m_erroValidacao = "Falha na validação dos dados da nota: " + std::to_string(m_nfe->Ide.nNF)
                      + "\r\n" + m_alertas;
    m_erroValidacaoCompleto = m_erroValidacao + "\r\n" + relatorio.toStdString();
    throw EFisNFeException(fis.ConfiguracoesNotas().ExibirErroSchema ? m_erroValidacaoCompleto
                                                                     : m_erroValidacao);
}

// Returns false instead of raising. It shares m_erroValidacao with Validar and does not clear it
// on success, so read that field only after false.
bool NotaFiscal::VerificarAssinatura()
{
    QString relatorio;
    const std::string nfe = nfeDoTexto(relatorio);
    const bool ok = !nfe.empty()
                    && host().VerificarAssinaturaXML(QByteArray::fromStdString(nfe), relatorio,
                                                     QStringLiteral("infNFe"));
    if (!ok)
        m_erroValidacao = "Falha na validação da assinatura da nota: "
                          + std::to_string(m_nfe->Ide.nNF) + "\r\n" + relatorio.toStdString();
    return ok;
}

// Keeps the text in m_xmlOriginal and hands the reader an edited copy, so the accent and namespace
// replacements do not show in what is saved.
bool NotaFiscal::LerXML(const std::string &AXML)
{
    setXMLOriginal(AXML);
    std::string texto = m_xmlOriginal;
    for (const auto &[nome, letra] : LetrasAcentuadas)
        xml::detail::substituirTodos(texto, nome, letra);
    xml::detail::substituirTodos(texto, std::string(" xmlns=\"") + NameSpaceNotas + "\"", "");
    m_reader->Leitor.Arquivo = texto;
    // Cleared before reading, so a failed read cannot leave an earlier note's text for GerarXML to
    // return.
    m_lida.reset();
    m_textoLido.clear();
    try {
        m_reader->LerXml();
    } catch (const kd::Error &e) {
        throw EFisNFeException(e.what());
    }
    // The baseline GerarXML compares the tree with. It is a full copy taken right after reading,
    // so later edits show as differences.
    m_lida = std::make_unique<document::TNFe>(*m_nfe);
    m_textoLido = AXML;
    return true;
}

// --- the collection

void TNotasFiscais::GerarNFe()
{
    for (const auto &nota : m_itens)
        nota->GerarXML();
}

void TNotasFiscais::Assinar()
{
    for (const auto &nota : m_itens)
        nota->Assinar();
}

void TNotasFiscais::Validar()
{
    for (const auto &nota : m_itens)
        nota->Validar();
}

bool TNotasFiscais::VerificarAssinatura(std::string &erros)
{
    erros.clear();
    // An empty collection fails here, while ValidarRegrasdeNegocios passes one. Otherwise the loop
    // goes on after a failure and joins the errors.
    if (m_itens.empty()) {
        erros = "Nenhuma " + m_owner->GetNomeModeloDFe().toStdString() + " carregada";
        return false;
    }
    bool ok = true;
    for (const auto &nota : m_itens) {
        if (!nota->VerificarAssinatura()) {
            erros += nota->ErroValidacao() + "\r\n";
            ok = false;
        }
    }
    return ok;
}

bool TNotasFiscais::ValidarRegrasdeNegocios(std::string &erros)
{
    erros.clear();
    bool ok = true;
    for (const auto &nota : m_itens) {
        if (!nota->ValidarRegrasdeNegocios()) {
            erros += nota->ErroRegrasdeNegocios() + "\r\n";
            ok = false;
        }
    }
    return ok;
}

bool TNotasFiscais::LoadFromString(const std::string &aXMLString, bool aGerarNFe)
{
    // Whatever mark, declaration and encoding the file came with, the documents are cut
    // from its UTF-8 text; each note gets the UTF-8 declaration when it reads its own.
    std::string resto;
    try {
        resto = xml::NotaDoLote(xml::TextoSemDeclaracao(aXMLString));
    } catch (const kd::Error &e) {
        throw EFisNFeException(e.what());
    }
    // Each pass cuts one document off the front and adds a note, so two nfeProc blocks make two
    // notes. Text after the last document is ignored. If reading one raises, the notes already
    // added stay in the collection.
    while (resto.find("</NFe>") != std::string::npos) {
        // The wrapper's end is preferred, because the protocol follows the note inside it and a
        // cut at the end of NFe would lose it.
        std::string fechamento = "</NFe>";
        if (resto.find("</nfeProc>") != std::string::npos)
            fechamento = "</nfeProc>";
        else if (resto.find("</procNFe>") != std::string::npos)
            fechamento = "</procNFe>";
        const size_t fim = resto.find(fechamento) + fechamento.size();
        const std::string documento = resto.substr(0, fim);
        resto = aparado(resto.substr(fim));
        NotaFiscal &nota = Add();
        nota.LerXML(documento);
        if (aGerarNFe)
            nota.GerarXML();
    }
    return !m_itens.empty();
}

bool TNotasFiscais::LoadFromStream(QIODevice &stream, bool aGerarNFe)
{
    // A random-access stream is read from its start, a sequential one from where it stands.
    if (!stream.isSequential())
        stream.seek(0);
    return LoadFromString(stream.readAll().toStdString(), aGerarNFe);
}

bool TNotasFiscais::LoadFromFile(const QString &caminhoArquivo, bool aGerarNFe)
{
    QFile arquivo(caminhoArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw EFisNFeException("Arquivo não encontrado: " + caminhoArquivo.toStdString());
    // Marks where the new notes begin, so notes loaded before keep their names; several notes from
    // one file share its name.
    const std::size_t antes = m_itens.size();
    if (!LoadFromString(arquivo.readAll().toStdString(), aGerarNFe))
        return false;
    for (std::size_t i = antes; i < m_itens.size(); ++i)
        m_itens[i]->setNomeArq(caminhoArquivo);
    return true;
}

} // namespace kd::nfe::notes
