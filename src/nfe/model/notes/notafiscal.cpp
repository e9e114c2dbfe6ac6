/*
 * Builds notes, tells their status, and saves, prints and mails them through the host the
 * collection holds. A note reaches settings, folders, printer and mail by way of m_colecao, so the
 * collection has to outlive its notes. m_nfe is the source and m_xmlOriginal the text made from
 * it: saving and mailing use the text and generate it only when it is empty, while printing works
 * from the tree. The collection's methods loop over the notes in order or call the printer
 * directly.
 */
#include "nfe/model/notes/notafiscal.h"

#include "nfe/model/codes/nfecodes.h"
#include "nfe/model/notes/fisnfehost.h"
#include "nfe/model/notes/tfisdfedanfereport.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/textoxml.h"
#include "nfe/model/xml/tnfer.h"
#include "nfe/model/xml/tnfew.h"

#include <QBuffer>
#include <QDateTime>
#include <QFileDevice>
#include <QFileInfo>
#include <QSaveFile>


namespace kd::nfe::notes {

namespace {

// The folder part of a path ("" when none), with its final "/".
QString pastaDe(const QString &caminho)
{
    const qsizetype barra = caminho.lastIndexOf(QLatin1Char('/'));
    return barra < 0 ? QString() : caminho.left(barra + 1);
}

// A QBuffer or a file is cut to nothing, since a shorter text written over a longer one would
// leave the old tail behind. Another random-access device is only rewound, and a sequential one is
// left as it is.
void esvaziar(QIODevice &stream)
{
    if (auto *buffer = qobject_cast<QBuffer *>(&stream)) {
        buffer->buffer().clear();
        buffer->seek(0);
    } else if (auto *arquivo = qobject_cast<QFileDevice *>(&stream)) {
        arquivo->resize(0);
        arquivo->seek(0);
    } else if (!stream.isSequential()) {
        stream.seek(0);
    }
}

// A null date gives the present moment, so a note without an issue date still gets a folder in
// pastaNFe.
QDateTime paraQDateTime(document::DateTime d)
{
    if (d.isNull())
        return QDateTime::currentDateTime();
    return QDateTime(QDate(d.year(), d.month(), d.day()), QTime(d.hour(), d.minute(), d.second()));
}

} // namespace

namespace detail {

std::string paraUtf8ComDeclaracao(const std::string &texto)
{
    return xml::TextoComDeclaracaoUtf8(texto);
}

} // namespace detail

// The writer and the reader work on the tree made just before them, so m_nfe must stay declared
// ahead of both, and new content must go into that same tree object, not into a replacement.
NotaFiscal::NotaFiscal(TNotasFiscais &colecao)
    : m_colecao(colecao)
    , m_nfe(std::make_unique<document::TNFe>())
    , m_writer(std::make_unique<xml::TNFeW>(*m_nfe))
    , m_reader(std::make_unique<xml::TNFeR>(*m_nfe))
{
    const TConfiguracoesNotas conf = host().ConfiguracoesNotas();
    auto &ide = m_nfe->Ide;
    ide.modelo = conf.ModeloDF;
    m_nfe->infNFe.setVersao(codes::VersaoDFToDbl(conf.VersaoDF));
    ide.tpNF = codes::TnfeTipoNFe::tnSaida;
    ide.indPag = codes::TnfeIndicadorPagamento::ipVista;
    ide.verProc = "FisNFe";
    ide.tpAmb = conf.Ambiente;
    ide.tpEmis = conf.FormaEmissao;
    if (TFisDFeDANFeReport *danfe = host().DANFE())
        ide.tpImp = danfe->TipoDANFE;
    auto &enderEmit = m_nfe->Emit.EnderEmit;
    enderEmit.xPais = "BRASIL";
    enderEmit.cPais = 1058;
    enderEmit.nro = "SEM NUMERO";
    m_nfe->Dest.EnderDest.xPais = "BRASIL";
    m_nfe->Dest.EnderDest.cPais = 1058;
}

// Defined here because the header only forward-declares TNFeW and TNFeR, and unique_ptr needs the
// full types to delete them.
NotaFiscal::~NotaFiscal() = default;

FisNFeHost &NotaFiscal::host() const
{
    return m_colecao.FisNFe();
}

// The signature tag is sought in an upper-case copy, so its case does not matter. Text without it
// empties m_xmlAssinado, which keeps a signed text from outliving its original; the next
// XMLAssinado call then signs again.
void NotaFiscal::setXMLOriginal(const std::string &value)
{
    m_xmlOriginal = detail::paraUtf8ComDeclaracao(value);
    m_xmlAssinado = xml::detail::upper(m_xmlOriginal).find("<SIGNATURE") != std::string::npos
                        ? m_xmlOriginal
                        : std::string();
}

const std::string &NotaFiscal::XMLAssinado()
{
    if (m_xmlAssinado.empty())
        Assinar();
    return m_xmlAssinado;
}

bool NotaFiscal::Confirmada() const
{
    return host().StatusConfirmado(cStat());
}

bool NotaFiscal::Processada() const
{
    return host().StatusProcessado(cStat());
}

bool NotaFiscal::Denegada() const
{
    const int c = cStat();
    return c == 110 || c == 301 || c == 302 || c == 303;
}

bool NotaFiscal::Cancelada() const
{
    return host().StatusCancelado(cStat());
}

// Keeps just the digits of the ID: "NFe" followed by 44 digits gives the 44 digits, and no ID
// gives empty text.
std::string NotaFiscal::NumID() const
{
    return xml::detail::somenteNumeros(m_nfe->infNFe.ID);
}

// Dated by the note's issue date when EmissaoPathNFe is set, else by today. The final slash lets
// callers append the file name directly.
QString NotaFiscal::pastaNFe()
{
    const bool porEmissao = host().ConfiguracoesNotas().EmissaoPathNFe;
    const QDateTime data = porEmissao ? paraQDateTime(m_nfe->Ide.dEmi)
                                      : QDateTime::currentDateTime();
    QString pasta = host().GetPathNFe(data, QString::fromStdString(m_nfe->Emit.CNPJCPF),
                                      QString::fromStdString(m_nfe->Emit.IE), m_nfe->Ide.modelo);
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

// A name that already holds a folder wins over pathArquivo. With no name the key makes one, and a
// missing key raises. So "a.xml" with " /notas " gives "/notas/a.xml", while "/x/a.xml" comes back
// unchanged.
QString NotaFiscal::CalcularNomeArquivoCompleto(QString nomeArquivo, QString pathArquivo)
{
    if (nomeArquivo.isEmpty()) {
        const std::string numID = NumID();
        if (numID.empty())
            throw EFisNFeException("ID Inválido. Impossível Salvar XML");
        nomeArquivo = QString::fromStdString(numID) + QStringLiteral("-nfe.xml");
    }
    if (!pastaDe(nomeArquivo).isEmpty())
        return nomeArquivo;
    if (pathArquivo.isEmpty()) {
        pathArquivo = pastaNFe();
    } else {
        pathArquivo = pathArquivo.trimmed();
        if (!pathArquivo.endsWith(QLatin1Char('/')))
            pathArquivo += QLatin1Char('/');
    }
    return pathArquivo + nomeArquivo;
}

bool NotaFiscal::GravarXML(const QString &nomeArquivo, const QString &pathArquivo)
{
    // The text comes first, since writing it can change the ID that the file name is made from.
    // Existing text is saved as it stands: after changing the tree, call GerarXML before saving.
    if (m_xmlOriginal.empty())
        GerarXML();
    m_nomeArq = CalcularNomeArquivoCompleto(nomeArquivo, pathArquivo);
    return host().Gravar(m_nomeArq, QByteArray::fromStdString(m_xmlOriginal));
}

bool NotaFiscal::GravarStream(QIODevice &stream)
{
    if (m_xmlOriginal.empty())
        GerarXML();
    esvaziar(stream);
    stream.write(m_xmlOriginal.data(), qint64(m_xmlOriginal.size()));
    return true;
}

bool NotaFiscal::GravarTXT(const QString &nomeArquivo, const QString &pathArquivo)
{
    m_nomeArq = CalcularNomeArquivoCompleto(nomeArquivo, pathArquivo);
    const std::string txt = GerarTXT();
    // Without a TXT layout there is nothing to write.
    if (txt.empty())
        return false;
    const QFileInfo info(m_nomeArq);
    const QString nome = pastaDe(m_nomeArq) + info.completeBaseName() + QStringLiteral(".txt");
    return host().Gravar(nome, QByteArray::fromStdString(txt));
}

TFisDFeDANFeReport &NotaFiscal::danfe() const
{
    TFisDFeDANFeReport *danfe = host().DANFE();
    if (!danfe)
        throw EFisNFeException(
            ("Componente DA" + host().GetNomeModeloDFe() + QStringLiteral(" não associado."))
                .toStdString());
    return *danfe;
}

void NotaFiscal::Imprimir()
{
    danfe().ImprimirDANFE(m_nfe.get());
}

void NotaFiscal::ImprimirPDF()
{
    danfe().ImprimirDANFEPDF(m_nfe.get());
}

bool NotaFiscal::ImprimirPDF(QIODevice &stream)
{
    // Fetched before the stream is emptied, so a missing printer raises with the stream's old
    // content still there.
    TFisDFeDANFeReport &impressora = danfe();
    esvaziar(stream);
    impressora.ImprimirDANFEPDF(stream, m_nfe.get());
    return true;
}

// Sends the XML from memory and the PDF as a file after the caller's own attachments. The mail
// check comes first, so nothing is generated or printed without a mail component.
void NotaFiscal::EnviarEmail(const QString &sPara, const QString &sAssunto,
                             const QStringList &sMensagem, bool enviaPDF, const QStringList &sCC,
                             const QStringList &anexos, const QStringList &sReplyTo)
{
    if (!host().TemMAIL())
        throw EFisNFeException("Componente FisMail não associado");
    QStringList arquivos = anexos;
    QBuffer xml;
    xml.open(QIODevice::ReadWrite);
    GravarStream(xml);
    xml.seek(0);
    if (enviaPDF) {
        // Having no printer is not an error here: the mail goes out without the PDF, whereas
        // ImprimirPDF raises.
        if (TFisDFeDANFeReport *danfe = host().DANFE()) {
            danfe->ImprimirDANFEPDF(m_nfe.get());
            arquivos << danfe->ArquivoPDF();
        }
    }
    // The buffer is local, so the host must be done with it when this call returns. NumID is read
    // after GravarStream, which may have generated the key.
    host().EnviarEmail(sPara, sAssunto, sMensagem, sCC, arquivos, &xml,
                       QString::fromStdString(NumID()) + QStringLiteral("-nfe.xml"), sReplyTo);
}

bool NotaFiscal::ValidarRegrasdeNegocios()
{
    m_erroRegrasdeNegocios.clear();
    return true;
}

// --- the collection

TNotasFiscais::TNotasFiscais(FisNFeHost *owner)
    : m_owner(owner)
{
    if (!owner)
        throw EFisNFeException("AOwner deve ser do tipo TFisNFe");
}

TNotasFiscais::~TNotasFiscais() = default;

NotaFiscal &TNotasFiscais::Add()
{
    // Each note is a heap object of its own, so the returned reference survives growth of the
    // vector and ends with Delete, Clear or the collection.
    m_itens.push_back(std::make_unique<NotaFiscal>(*this));
    return *m_itens.back();
}

NotaFiscal &TNotasFiscais::Insert(int index)
{
    // An index out of range goes to the nearest end: with 3 notes, 10 inserts at 3 and -1 at 0.
    const auto pos = std::clamp<std::ptrdiff_t>(index, 0, std::ptrdiff_t(m_itens.size()));
    auto it = m_itens.insert(m_itens.begin() + pos, std::make_unique<NotaFiscal>(*this));
    return **it;
}

void TNotasFiscais::Delete(int index)
{
    // The index must lie from 0 to Count() - 1; it is not checked here as it is in Items.
    m_itens.erase(m_itens.begin() + std::ptrdiff_t(index));
}

// Splits the argument at its last slash: "/out/" gives the folder and an empty name. The first
// failed write stops the loop with the earlier files already written; an empty collection returns
// true.
bool TNotasFiscais::GravarXML(const QString &aPathNomeArquivo)
{
    const QString pasta = pastaDe(aPathNomeArquivo);
    const QString nome = aPathNomeArquivo.mid(pasta.size());
    bool ok = true;
    for (std::size_t i = 0; i < m_itens.size() && ok; ++i)
        ok = m_itens[i]->GravarXML(nome, pasta);
    return ok;
}

bool TNotasFiscais::GravarTXT(const QString &aPathNomeArquivo)
{
    QStringList linhas;
    for (const auto &nota : m_itens) {
        const std::string txt = nota->GerarTXT();
        if (!txt.empty())
            linhas << QString::fromStdString(txt);
    }
    if (linhas.isEmpty())
        return false;
    linhas.prepend(QStringLiteral("NOTA FISCAL|") + QString::number(linhas.size()));
    const QString arquivo = aPathNomeArquivo.isEmpty() ? m_owner->ConfiguracoesNotas().PathSalvar
                                                             + QStringLiteral("NFe.TXT")
                                                       : aPathNomeArquivo;
    const std::string texto
        = (linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toStdString();
    // Plain 8-bit text: the XML file writer would put an XML declaration in front.
    QSaveFile saida(arquivo);
    const std::string bytes = xml::detail::paraWindows1252(texto);
    if (!saida.open(QIODevice::WriteOnly)
        || saida.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size()))
        return false;
    return saida.commit();
}

TFisDFeDANFeReport &TNotasFiscais::danfe() const
{
    TFisDFeDANFeReport *danfe = m_owner->DANFE();
    if (!danfe)
        throw EFisNFeException("Componente DANFE não associado.");
    return *danfe;
}

void TNotasFiscais::Imprimir()
{
    danfe().ImprimirDANFE();
}

void TNotasFiscais::ImprimirCancelado()
{
    danfe().ImprimirDANFECancelado();
}

void TNotasFiscais::ImprimirResumido()
{
    danfe().ImprimirDANFEResumido();
}

void TNotasFiscais::ImprimirPDF()
{
    danfe().ImprimirDANFEPDF();
}

void TNotasFiscais::ImprimirPDF(QIODevice &stream)
{
    danfe().ImprimirDANFEPDF(stream);
}

void TNotasFiscais::ImprimirResumidoPDF()
{
    danfe().ImprimirDANFEResumidoPDF();
}

void TNotasFiscais::ImprimirResumidoPDF(QIODevice &stream)
{
    danfe().ImprimirDANFEResumidoPDF(stream);
}

} // namespace kd::nfe::notes
