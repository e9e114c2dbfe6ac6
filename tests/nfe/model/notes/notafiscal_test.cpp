/*
 * Takes a note and its collection through creation with the settings, generation, signing,
 * validation, saving, loading and printing. Typically a test adds the fixed note, lets GerarXML or
 * Assinar fill its key and text, and then compares the object, the text and the file with each
 * other. Loading appends to the collection, so counts and indexes depend on the calls to Clear
 * before it. Each test has its own component and scratch folder, and no state passes from one to
 * the next.
 */
#include "componente.h"

#include "../xml/notasdeteste.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/notes/tfisdfedanfereport.h"
#include "nfe/model/xml/tleitor.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>

using namespace kd::nfe;
using namespace kd::nfe::notes;
using namespace kd::nfe::notes::teste;
using document::DateTime;

namespace {

// The key the fixed note gets once its XML is generated; before that its ID is refused.
const std::string Chave = "35190511222333000181550010000001231102938471";
const std::string CRLF = "\r\n";

// The fixed NF-e of the writer tests, without the stand-in signature values.
NotaFiscal &notaFixa(TNotasFiscais &notas)
{
    NotaFiscal &nota = notas.Add();
    nota.NFe() = xml::teste::notaCompleta();
    nota.NFe().signature.Clear();
    return nota;
}

std::string lerTexto(const QString &caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll().toStdString();
}

void gravarTexto(const QString &caminho, const std::string &texto)
{
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(texto.data(), qint64(texto.size()));
}

// Looks through subfolders too and lists files only, so empty folders do not count.
QStringList arquivosEm(const QString &pasta)
{
    QStringList lista;
    QDirIterator it(pasta, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        lista << it.next();
    return lista;
}

// A printer that records what it is asked.
class DanfeGravador : public TFisDFeDANFeReport
{
public:
    QStringList pedidos;
    // A null note stands for the whole collection and is recorded as ":todas", a given one as
    // ":nota".
    void registrar(const char *o, const document::TNFe *nfe)
    {
        pedidos << QLatin1String(o) + (nfe ? QStringLiteral(":nota") : QStringLiteral(":todas"));
    }
    void ImprimirDANFE(const document::TNFe *n) override { registrar("danfe", n); }
    void ImprimirDANFECancelado(const document::TNFe *n) override { registrar("cancelado", n); }
    void ImprimirDANFEResumido(const document::TNFe *n) override { registrar("resumido", n); }
    void ImprimirDANFEPDF(const document::TNFe *n) override { registrar("pdf", n); }
    void ImprimirDANFEPDF(QIODevice &s, const document::TNFe *n) override
    {
        // Leaves bytes in the stream, so a test can tell whether older content was cleared first.
        s.write("%PDF");
        registrar("pdfStream", n);
    }
    void ImprimirDANFEResumidoPDF(const document::TNFe *n) override
    {
        registrar("resumidoPdf", n);
    }
    void ImprimirDANFEResumidoPDF(QIODevice &, const document::TNFe *n) override
    {
        registrar("resumidoPdfStream", n);
    }
    void ImprimirEVENTO() override {}
    void ImprimirEVENTOPDF() override {}
    void ImprimirINUTILIZACAO() override {}
    void ImprimirINUTILIZACAOPDF() override {}
    QString ArquivoPDF() const override { return QStringLiteral("/tmp/danfe.pdf"); }
};

} // namespace

TEST(NotaFiscalTest, CreationTakesTheSettingsOnce)
{
    Componente c;
    // The settings must be in place before Add: the note copies them when it is made.
    c.fis.Configuracoes().Geral().setModeloDF(codes::TnfeModeloDF::moNFCe);
    c.fis.Configuracoes().Geral().FormaEmissao = codes::TnfeTipoEmissao::teOffLine;
    c.fis.Configuracoes().WebServices().Ambiente = codes::TnfeTipoAmbiente::taProducao;
    DanfeGravador danfe;
    danfe.TipoDANFE = codes::TnfeTipoImpressao::tiPaisagem;
    c.fis.setDANFE(&danfe);
    NotaFiscal &nota = c.fis.NotasFiscais().Add();
    // A reference to the live note, so the check after the model changes reads its present value.
    const auto &ide = nota.NFe().Ide;
    EXPECT_EQ(ide.modelo, 65);
    EXPECT_DOUBLE_EQ(nota.NFe().infNFe.Versao(), 4.00);
    EXPECT_EQ(ide.tpNF, codes::TnfeTipoNFe::tnSaida);
    EXPECT_EQ(ide.indPag, codes::TnfeIndicadorPagamento::ipVista);
    EXPECT_EQ(ide.verProc, "FisNFe");
    EXPECT_EQ(ide.tpAmb, codes::TnfeTipoAmbiente::taProducao);
    EXPECT_EQ(ide.tpEmis, codes::TnfeTipoEmissao::teOffLine);
    EXPECT_EQ(ide.tpImp, codes::TnfeTipoImpressao::tiPaisagem);
    EXPECT_EQ(nota.NFe().Emit.EnderEmit.nro, "SEM NUMERO");
    EXPECT_EQ(nota.NFe().Emit.EnderEmit.cPais, 1058);
    EXPECT_EQ(nota.NFe().Dest.EnderDest.xPais, "BRASIL");
    c.fis.Configuracoes().Geral().setModeloDF(codes::TnfeModeloDF::moNFe);
    EXPECT_EQ(ide.modelo, 65);
    // A note made now takes the new model, 55, and pushes the first one to index 1 without moving
    // it in memory.
    EXPECT_EQ(c.fis.NotasFiscais().Insert(0).NFe().Ide.modelo, 55);
    EXPECT_EQ(&c.fis.NotasFiscais()[1], &nota);
    EXPECT_EQ(c.fis.NotasFiscais().GetNamePath(), QStringLiteral("NotaFiscal"));
    // The printer is declared after the component and dies first, so it is detached here.
    c.fis.setDANFE(nullptr);

    EXPECT_EQ(messageOf([] { TNotasFiscais semDono(nullptr); }),
              "AOwner deve ser do tipo TFisNFe");
}

TEST(NotaFiscalTest, TextRulesAndStatus)
{
    Componente c;
    NotaFiscal &nota = c.fis.NotasFiscais().Add();
    const std::string declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

    nota.setXMLOriginal("<NFe><infNFe/></NFe>");
    EXPECT_EQ(nota.XMLOriginal(), declaracao + "<NFe><infNFe/></NFe>");

    const std::string utf8 = "<?xml version='1.0' encoding='utf-8'?><NFe><Signature/></NFe>";
    // UTF-8 declared in lower case and single quotes counts as UTF-8 and is left as written. The
    // Signature element makes the text the signed one as well.
    nota.setXMLOriginal(utf8);
    EXPECT_EQ(nota.XMLOriginal(), utf8);
    EXPECT_EQ(nota.XMLAssinado(), utf8);

    // Another encoding's declaration is replaced, and its 8-bit accents are read as such.
    nota.setXMLOriginal("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><NFe>A\xc7\xc3O</NFe>");
    // In Latin-1 C7 is Ç and C3 is Ã. The O after the second escape is no hexadecimal digit, so
    // the escape ends there.
    EXPECT_EQ(nota.XMLOriginal(), declaracao + "<NFe>AÇÃO</NFe>");

    // Without a signature XMLAssinado empties, so reading it signs the note.
    nota.NFe() = xml::teste::notaCompleta();
    nota.NFe().signature.Clear();
    nota.setXMLOriginal("<NFe/>");
    EXPECT_NE(nota.XMLAssinado().find("<Signature"), std::string::npos);
    // Reading signs only when the text is empty, so this one comes back as set.
    nota.setXMLAssinado("<NFe><signature/></NFe>");
    EXPECT_EQ(nota.XMLAssinado(), "<NFe><signature/></NFe>");
    EXPECT_EQ(nota.XML(), nota.XMLOriginal());

    struct Caso
    {
        int cStat;
        bool confirmada, cancelada;
    };
    for (const Caso caso :
         {Caso{0, false, false}, Caso{100, true, false}, Caso{150, true, false},
          Caso{135, false, true}, Caso{101, false, true}, Caso{204, false, false}}) {
        SCOPED_TRACE(caso.cStat);
        // The status is read from the protocol at each call, so writing it is enough: 100 and 150
        // confirm, 101 and 135 cancel, 0 and 204 do neither.
        nota.NFe().procNFe.cStat = caso.cStat;
        EXPECT_EQ(nota.cStat(), caso.cStat);
        EXPECT_EQ(nota.Confirmada(), caso.confirmada);
        EXPECT_EQ(nota.Processada(), caso.confirmada);
        EXPECT_EQ(nota.Cancelada(), caso.cancelada);
    }
    nota.NFe().procNFe.xMotivo = "Autorizado o uso da NF-e";
    EXPECT_EQ(nota.Msg(), "Autorizado o uso da NF-e");
    // NumID is the ID without its three letters.
    nota.NFe().infNFe.ID = "NFe" + Chave;
    EXPECT_EQ(nota.NumID(), Chave);
}

TEST(NotaFiscalTest, FileNames)
{
    Componente c;
    NotaFiscal &nota = notaFixa(c.fis.NotasFiscais());
    // Before the XML is generated the note has no valid ID, so there is no name to save under.
    EXPECT_EQ(messageOf([&] { nota.CalcularNomeArquivoCompleto(); }),
              "ID Inválido. Impossível Salvar XML");
    // A text alone does not help: the name comes from the ID.
    nota.setXMLOriginal("<NFe/>");
    EXPECT_EQ(messageOf([&] { nota.GravarXML(); }), "ID Inválido. Impossível Salvar XML");

    nota.GerarXML();
    const QString nome = QString::fromStdString(Chave) + QStringLiteral("-nfe.xml");
    const QString pastaNFe = c.fis.Configuracoes().Arquivos().GetPathNFe({}, {}, {}, 55);
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(), pastaNFe + QLatin1Char('/') + nome);
    // A name with a folder of its own wins over the folder given; a bare name, as in the last
    // case, is joined to it.
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(QStringLiteral("/a/b.xml"), QStringLiteral("/c")),
              QStringLiteral("/a/b.xml"));
    // Blanks around the folder are cut and the separator added; "/x/" in the next case gets no
    // second one.
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto({}, QStringLiteral(" /x ")),
              QStringLiteral("/x/") + nome);
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(QStringLiteral("y.xml"), QStringLiteral("/x/")),
              QStringLiteral("/x/y.xml"));

    // By the issue date when the settings say so: the folders by month hold 201905.
    c.fis.Configuracoes().Arquivos().EmissaoPathNFe = true;
    c.fis.Configuracoes().Arquivos().setSepararPorMes(true);
    EXPECT_TRUE(nota.CalcularNomeArquivoCompleto().contains(QStringLiteral("/201905/")))
        << nota.CalcularNomeArquivoCompleto().toStdString();
}

TEST(NotaFiscalTest, SignedNoteVerifiesAndItsChangeIsCaught)
{
    Componente c;
    TNotasFiscais &notas = c.fis.NotasFiscais();
    NotaFiscal &nota = notaFixa(notas);
    nota.Assinar();

    // Refers to the note's own text, so it must not be used after the Clear below, which removes
    // the note; alterado is a copy.
    const std::string &xml = nota.XMLOriginal();
    EXPECT_EQ(xml, nota.XMLAssinado());
    EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    EXPECT_NE(xml.find("</infNFe><Signature"), std::string::npos);
    EXPECT_NE(xml.find("URI=\"#NFe" + Chave + "\""), std::string::npos);
    // Signing also fills the object, and its values must be those in the text.
    const auto &s = nota.NFe().signature;
    EXPECT_EQ(s.URI, "#NFe" + Chave);
    EXPECT_EQ(s.DigestValue, entre(xml, "<DigestValue>", "</DigestValue>"));
    EXPECT_EQ(s.SignatureValue, entre(xml, "<SignatureValue>", "</SignatureValue>"));
    EXPECT_EQ(s.X509Certificate, entre(xml, "<X509Certificate>", "</X509Certificate>"));
    EXPECT_FALSE(s.DigestValue.empty());
    EXPECT_TRUE(nota.NFe().infNFeSupl.qrCode.empty());
    EXPECT_EQ(xml.find("infNFeSupl"), std::string::npos);

    EXPECT_TRUE(nota.VerificarAssinatura());
    EXPECT_NO_THROW(nota.Validar());
    EXPECT_TRUE(nota.ErroValidacao().empty());

    ASSERT_TRUE(nota.GravarXML());
    const QString salvo = nota.NomeArq();
    EXPECT_TRUE(salvo.endsWith(QString::fromStdString("/" + Chave + "-nfe.xml")));
    EXPECT_EQ(lerTexto(salvo), xml);
    EXPECT_TRUE(xmlsec1Verifica(artefato(QStringLiteral("assinada.xml"), lerTexto(salvo))));

    // One byte of xProd changed.
    std::string alterado = xml;
    // The 7 skips "<xProd>", so p is the P of PRODUTO, turned into Q. The XML stays well formed
    // and only the digest fails.
    const size_t p = alterado.find("<xProd>PRODUTO 1") + 7;
    alterado[p] = 'Q';
    EXPECT_FALSE(xmlsec1Verifica(artefato(QStringLiteral("alterada.xml"), alterado)));
    TNotasFiscais &outras = notas;
    outras.Clear();
    ASSERT_TRUE(outras.LoadFromString(alterado));
    NotaFiscal &lida = outras[0];
    EXPECT_FALSE(lida.VerificarAssinatura());
    const std::string prefixo = "Falha na validação da assinatura da nota: 123" + CRLF;
    EXPECT_EQ(lida.ErroValidacao().substr(0, prefixo.size()), prefixo);
    EXPECT_GT(lida.ErroValidacao().size(), prefixo.size()); // the signer's report follows

    std::string erros;
    EXPECT_FALSE(outras.VerificarAssinatura(erros));
    // The collection reports the note's own message and adds a line break after it.
    EXPECT_EQ(erros, lida.ErroValidacao() + CRLF);
    outras.Clear();
    // An empty collection does not pass, and the old errors are replaced.
    EXPECT_FALSE(outras.VerificarAssinatura(erros));
    EXPECT_EQ(erros, "Nenhuma NFe carregada");
}

TEST(NotaFiscalTest, SigningAgainGivesOneSignatureAndSavesWhenAsked)
{
    Componente c;
    c.fis.Configuracoes().Arquivos().Salvar = true;
    NotaFiscal &nota = notaFixa(c.fis.NotasFiscais());
    nota.Assinar();
    const std::string primeira = nota.XMLAssinado();
    // Signing reads XMLAssinado while empty.
    nota.setXMLAssinado({});
    nota.NFe().Ide.natOp = "VENDA A ORDEM";
    const std::string segunda = nota.XMLAssinado();
    EXPECT_NE(segunda, primeira);
    // First and last hit are the same, so there is one. The space after the name keeps
    // SignatureValue and SignatureMethod out.
    EXPECT_EQ(segunda.find("<Signature "), segunda.rfind("<Signature "));
    EXPECT_TRUE(nota.VerificarAssinatura());
    // Saving while signing does not set NomeArq, unlike GravarXML, so the file is looked up by the
    // computed name.
    EXPECT_TRUE(nota.NomeArq().isEmpty());
    EXPECT_EQ(lerTexto(nota.CalcularNomeArquivoCompleto()), segunda);

    // Only processed notes are saved: nothing else is written.
    c.fis.Configuracoes().Arquivos().SalvarApenasNFeProcessadas = true;
    // The file from the earlier signing must go, or its presence would hide the answer.
    QFile::remove(nota.CalcularNomeArquivoCompleto());
    nota.Assinar();
    EXPECT_FALSE(QFile::exists(nota.CalcularNomeArquivoCompleto()));
}

TEST(NotaFiscalTest, ValidationAgainstTheSchema)
{
    Componente c;
    TNotasFiscais &notas = c.fis.NotasFiscais();
    NotaFiscal &nota = notaFixa(notas);
    nota.NFe().Ide.natOp.clear();
    // Signing goes through with natOp empty; what is wrong shows up in Alertas.
    nota.Assinar();
    ASSERT_FALSE(nota.Alertas().empty());

    // The short message: the note's number, a line break and the alerts. The full one goes on with
    // a line break and the schema's errors, hence the size plus 2 below.
    const std::string curta = "Falha na validação dos dados da nota: 123" + CRLF + nota.Alertas();
    EXPECT_EQ(messageOf([&] { nota.Validar(); }), nota.ErroValidacaoCompleto());
    EXPECT_EQ(nota.ErroValidacao(), curta);
    EXPECT_EQ(nota.ErroValidacaoCompleto().substr(0, curta.size() + 2), curta + CRLF);
    EXPECT_NE(nota.ErroValidacaoCompleto().find("natOp"), std::string::npos);

    // With this off the exception carries the short message, and the collection passes it on
    // unchanged for its single note.
    c.fis.Configuracoes().Geral().ExibirErroSchema = false;
    EXPECT_EQ(messageOf([&] { nota.Validar(); }), curta);
    EXPECT_EQ(messageOf([&] { notas.Validar(); }), curta);

    // A later valid note leaves no old error.
    nota.NFe().Ide.natOp = "VENDA";
    nota.Assinar();
    EXPECT_NO_THROW(nota.Validar());
    EXPECT_TRUE(nota.ErroValidacao().empty());
    EXPECT_TRUE(nota.ErroValidacaoCompleto().empty());

    // Nothing generated: no NFe element.
    NotaFiscal &vazia = notas.Add();
    // The number is 0 and there are no alerts, so the short message ends at the line break.
    EXPECT_EQ(messageOf([&] { vazia.Validar(); }),
              "Falha na validação dos dados da nota: 0" + CRLF);
    const std::string fim = "NFe não encontrada no XML";
    EXPECT_EQ(
        vazia.ErroValidacaoCompleto().substr(vazia.ErroValidacaoCompleto().size() - fim.size()),
        fim);
    EXPECT_FALSE(vazia.VerificarAssinatura());
    EXPECT_EQ(vazia.ErroValidacao(), "Falha na validação da assinatura da nota: 0" + CRLF + fim);
}

TEST(NotaFiscalTest, AuthorisedNoteSavedAndLoadedBack)
{
    Componente c;
    TNotasFiscais &notas = c.fis.NotasFiscais();
    NotaFiscal &nota = notaFixa(notas);
    nota.Assinar();
    // Kept to show later that writing the loaded note gives this part back byte for byte.
    const std::string infNFe = entre(nota.XMLAssinado(), "<infNFe", "</infNFe>");
    auto &p = nota.NFe().procNFe;
    p.tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
    p.verAplic = "SP_NFE_PL009_V4";
    p.chNFe = Chave;
    p.dhRecbto = DateTime::fromDateTime(2019, 5, 1, 10, 1, 0);
    p.nProt = "135190000000001";
    p.digVal = nota.NFe().signature.DigestValue;
    p.cStat = 100;
    p.xMotivo = "Autorizado o uso da NF-e";
    // With a protocol in the object the text becomes nfeProc, the note and its authorisation
    // together.
    nota.GerarXML();
    const std::string proc = nota.XMLOriginal();
    EXPECT_NE(proc.find("<nfeProc"), std::string::npos);
    EXPECT_NE(proc.find("<dhRecbto>2019-05-01T10:01:00-03:00</dhRecbto>"), std::string::npos);
    EXPECT_EQ(xml::teste::validarEsquema(proc, "procNFe_v4.00.xsd"), "");

    ASSERT_TRUE(nota.GravarXML());
    const QString arquivo = nota.NomeArq();
    artefato(QStringLiteral("nfeproc.xml"), lerTexto(arquivo));

    notas.Clear();
    ASSERT_TRUE(notas.LoadFromFile(arquivo));
    ASSERT_EQ(notas.Count(), 1);
    NotaFiscal &lida = notas[0];
    EXPECT_TRUE(lida.Confirmada());
    EXPECT_EQ(lida.cStat(), 100);
    EXPECT_EQ(lida.NomeArq(), arquivo);
    EXPECT_EQ(lida.XMLAssinado(), lida.XMLOriginal());
    EXPECT_TRUE(lida.VerificarAssinatura());

    lida.GerarXML();
    EXPECT_EQ(entre(lida.XMLOriginal(), "<infNFe", "</infNFe>"), infNFe);
    // The signature covers infNFe, so it holds only because that part was written unchanged.
    EXPECT_TRUE(lida.VerificarAssinatura());
    EXPECT_EQ(lida.NomeArq(), arquivo); // same key, same file

    // A new key moves the file name within its folder.
    lida.NFe().Ide.nNF = 124;
    lida.GerarXML();
    EXPECT_EQ(lida.NomeArq(), QFileInfo(arquivo).path() + QLatin1Char('/')
                                  + QString::fromStdString(lida.NumID()) + "-nfe.xml");
}

// A note read from a file and written again is the file: a card paid by PIX, the issuer's
// own offset and its signature stay; changed, it is written anew without that signature.
TEST(NotaFiscalTest, ALoadedNoteWrittenBackKeepsWhatItHoldsUntilChanged)
{
    Componente c;
    std::string xml = xml::teste::lerArquivo(xml::teste::Fixtures / "nfce400.xml");
    // A void lambda, so ASSERT can stop it when the fixture does not hold the text; the test
    // itself goes on.
    const auto trocar = [&xml](const std::string &de, const std::string &para) {
        const auto p = xml.find(de);
        ASSERT_NE(p, std::string::npos) << de;
        xml.replace(p, de.size(), para);
    };
    trocar("<detPag><tPag>01</tPag><vPag>10.00</vPag></detPag>",
           "<detPag><tPag>17</tPag><vPag>10.00</vPag><card><tpIntegra>2</tpIntegra>"
           "<cAut>PIX0001</cAut></card></detPag>");
    // Differs from the -03:00 of the settings, so an offset taken from there would show.
    trocar("<dhEmi>2019-05-01T10:00:00-03:00", "<dhEmi>2019-05-01T10:00:00-02:00");
    TNotasFiscais &notas = c.fis.NotasFiscais();
    notas.Clear();
    ASSERT_TRUE(notas.LoadFromString(xml));
    NotaFiscal &lida = notas[0];
    const std::string escrita = lida.GerarXML();
    EXPECT_NE(escrita.find("<card><tpIntegra>2</tpIntegra><cAut>PIX0001</cAut></card>"),
              std::string::npos);
    EXPECT_NE(escrita.find("-02:00</dhEmi>"), std::string::npos);
    EXPECT_NE(escrita.find("<SignatureValue>AAAA</SignatureValue>"), std::string::npos);

    // One changed field is enough for the text to be generated again from the object; the card
    // still comes along because it was read into it.
    lida.NFe().Ide.natOp = "OUTRA OPERACAO";
    const std::string alterada = lida.GerarXML();
    EXPECT_NE(alterada.find("<natOp>OUTRA OPERACAO</natOp>"), std::string::npos);
    EXPECT_NE(alterada.find("<card><tpIntegra>2</tpIntegra><cAut>PIX0001</cAut></card>"),
              std::string::npos);
    // Without a space after the name the search also finds SignatureValue, so no part of the old
    // signature is left in the text.
    EXPECT_EQ(alterada.find("<Signature"), std::string::npos);
    EXPECT_TRUE(lida.NFe().signature.SignatureValue.empty());
}

TEST(NotaFiscalTest, CertificateOfAnotherCompanyWritesNothing)
{
    Componente c(&certificados().outraRaiz);
    // Saving is on so that a check made too late would leave a file behind.
    c.fis.Configuracoes().Arquivos().Salvar = true;
    NotaFiscal &nota = notaFixa(c.fis.NotasFiscais());
    EXPECT_EQ(messageOf([&] { nota.Assinar(); }),
              "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    EXPECT_TRUE(arquivosEm(c.pasta->path()).isEmpty())
        << arquivosEm(c.pasta->path()).join(' ').toStdString();
}

TEST(NotaFiscalTest, NfceGetsItsQrCodeAfterTheSignature)
{
    Componente c;
    NotaFiscal &nota = c.fis.NotasFiscais().Add();
    nota.NFe() = xml::teste::nfceSimples();
    // Signature and supplement are emptied, so what is found later was made by Assinar.
    nota.NFe().signature.Clear();
    nota.NFe().infNFeSupl = {};
    nota.Assinar();

    const auto &supl = nota.NFe().infNFeSupl;
    // Version 2, test environment 2 and token number 1, with the hash after the last bar.
    EXPECT_EQ(supl.qrCode.rfind("https://127.0.0.1/sp/qrcode?p=" + nota.NumID() + "|2|2|1|", 0),
              0u)
        << supl.qrCode;
    EXPECT_EQ(supl.urlChave, "https://127.0.0.1/sp/consulta");
    const std::string &xml = nota.XMLAssinado();
    EXPECT_EQ(xml, nota.XMLOriginal());
    // The supplement stands between infNFe and the signature. It is outside the signed element,
    // which is why adding it leaves the signature valid.
    EXPECT_NE(xml.find("</infNFe><infNFeSupl><qrCode>" + supl.qrCode + "</qrCode>"),
              std::string::npos);
    EXPECT_NE(xml.find("</urlChave></infNFeSupl><Signature"), std::string::npos);
    EXPECT_EQ(entre(xml, "<DigestValue>", "</DigestValue>"), nota.NFe().signature.DigestValue);
    EXPECT_TRUE(nota.VerificarAssinatura());
    EXPECT_TRUE(xmlsec1Verifica(artefato(QStringLiteral("nfce.xml"), xml)));
    EXPECT_NO_THROW(nota.Validar());
}

TEST(NotaFiscalTest, LoadingSplitsAndReadsEachReferenceOnce)
{
    Componente c;
    TNotasFiscais &notas = c.fis.NotasFiscais();
    const std::string nfe = xml::teste::lerArquivo(xml::teste::Fixtures / "nfe400.xml");
    const std::string nfce = xml::teste::lerArquivo(xml::teste::Fixtures / "nfce400.xml");

    ASSERT_TRUE(
        notas.LoadFromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + nfe + "\n" + nfce));
    // Two roots in one text are no well-formed XML document: the loader splits them by itself.
    ASSERT_EQ(notas.Count(), 2);
    EXPECT_EQ(notas[0].NFe().Ide.modelo, 55);
    EXPECT_EQ(notas[1].NFe().Ide.modelo, 65);
    EXPECT_TRUE(notas[0].NomeArq().isEmpty());

    EXPECT_TRUE(notas.LoadFromString("<nada/>")); // the notes already there count
    EXPECT_EQ(notas.Count(), 2);
    notas.Clear();
    // Cut off before any closing tag: nothing is added, and with the collection empty the result
    // is false.
    EXPECT_FALSE(notas.LoadFromString("<NFe><infNFe versao=\"4.00\" Id=\"NFe1\">"));
    EXPECT_EQ(notas.Count(), 0);

    // A supplier's texts: each XML reference is decoded exactly once, and an escaped tag
    // stays text.
    std::string fornecedor = nfe;
    auto trocar = [&](const std::string &de, const std::string &para) {
        const size_t p = fornecedor.find(de);
        ASSERT_NE(p, std::string::npos);
        fornecedor.replace(p, de.size(), para);
    };
    trocar("<xProd>PRODUTO 1</xProd>", "<xProd>A &amp; B</xProd>");
    // A second decoding would turn the remaining reference into a plain less-than sign.
    trocar("<xProd>PRODUTO 2</xProd>", "<xProd>x &amp;lt; y</xProd>");
    // Were the text decoded before its tags are looked for, xProd would end at C and a vProd of
    // 999.00 would appear; the price checked below stays 30.
    trocar("<xProd>PRODUTO 3</xProd>",
           "<xProd>C&lt;/xProd&gt;&lt;vProd&gt;999.00&lt;/vProd&gt; &aacute;gua</xProd>");
    const QString arquivo = c.pasta->filePath(QStringLiteral("fornecedor.xml"));
    gravarTexto(arquivo, fornecedor);
    artefato(QStringLiteral("fornecedor.xml"), fornecedor);
    ASSERT_TRUE(notas.LoadFromFile(arquivo, true));
    ASSERT_EQ(notas.Count(), 1);
    const auto &det = notas[0].NFe().Det;
    EXPECT_EQ(det[0].Prod.xProd, "A & B");
    EXPECT_EQ(det[1].Prod.xProd, "x &lt; y");
    EXPECT_EQ(det[2].Prod.xProd, "C</xProd><vProd>999.00</vProd> água");
    EXPECT_EQ(det[2].Prod.vProd, document::Decimal4(30));
    EXPECT_EQ(notas[0].NomeArq(), arquivo);

    QBuffer buffer;
    buffer.setData(QByteArray::fromStdString(nfe));
    buffer.open(QIODevice::ReadOnly);
    // From byte 10 on the text would lack its opening; the load has to go back to the start.
    buffer.seek(10);
    ASSERT_TRUE(notas.LoadFromStream(buffer));
    EXPECT_EQ(notas.Count(), 2);
    EXPECT_TRUE(notas[1].NomeArq().isEmpty());
    EXPECT_EQ(notas[1].XMLAssinado(), notas[1].XMLOriginal()); // the fixture is signed

    EXPECT_EQ(messageOf([&] {
                  notas.LoadFromFile(c.pasta->filePath(QStringLiteral("nao.xml")));
              }).rfind("Arquivo não encontrado: ", 0),
              0u);
}

TEST(NotaFiscalTest, CollectionSavesEachNote)
{
    Componente c;
    TNotasFiscais &notas = c.fis.NotasFiscais();
    const QString pasta = c.pasta->filePath(QStringLiteral("lote")) + QLatin1Char('/');
    // Having no notes is no failure, and no folder is made for them.
    EXPECT_TRUE(notas.GravarXML(pasta));
    EXPECT_FALSE(QDir(pasta).exists());
    EXPECT_FALSE(notas.GravarTXT());
    EXPECT_FALSE(notas.LoadFromIni("[Identificacao]"));
    EXPECT_EQ(notas.GerarIni(), "");
    // Not empty beforehand, so the check shows the list of errors being cleared.
    std::string erros = "x";
    EXPECT_TRUE(notas.ValidarRegrasdeNegocios(erros));
    EXPECT_EQ(erros, "");

    notaFixa(notas);
    // Another number gives another key; with the same one both notes would share one file name.
    notaFixa(notas).NFe().Ide.nNF = 124;
    notas.GerarNFe();
    // The trailing slash makes this a folder; the path ending in .xml, further down, is a file
    // name.
    ASSERT_TRUE(notas.GravarXML(pasta));
    EXPECT_TRUE(QFile::exists(pasta + QString::fromStdString(notas[0].NumID()) + "-nfe.xml"));
    EXPECT_TRUE(QFile::exists(pasta + QString::fromStdString(notas[1].NumID()) + "-nfe.xml"));
    EXPECT_NE(notas[0].NumID(), notas[1].NumID());
    // One name for two notes: the second overwrites the first, and the file ends up with its text.
    ASSERT_TRUE(notas.GravarXML(pasta + QStringLiteral("uma.xml")));
    EXPECT_EQ(notas[0].NomeArq(), notas[1].NomeArq());
    EXPECT_EQ(lerTexto(pasta + QStringLiteral("uma.xml")), notas[1].XMLOriginal());
    EXPECT_FALSE(notas.GravarTXT());
    EXPECT_EQ(notas[0].GerarTXT(), "");

    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    // These old bytes must be gone afterwards, with the XML starting at 0 and not after them.
    stream.write("resto antigo que sobra");
    ASSERT_TRUE(notas[0].GravarStream(stream));
    EXPECT_EQ(stream.data().toStdString(), notas[0].XMLOriginal());
}

TEST(NotaFiscalTest, PrintingAndMailNeedTheirComponents)
{
    Componente c;
    TNotasFiscais &notas = c.fis.NotasFiscais();
    NotaFiscal &nota = notaFixa(notas);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    EXPECT_EQ(messageOf([&] { nota.Imprimir(); }), "Componente DANFe não associado.");
    EXPECT_EQ(messageOf([&] { nota.ImprimirPDF(stream); }), "Componente DANFe não associado.");
    EXPECT_EQ(messageOf([&] { notas.ImprimirResumidoPDF(); }), "Componente DANFE não associado.");
    EXPECT_EQ(messageOf([&] { nota.EnviarEmail("a@b.com", "NF-e"); }),
              "Componente FisMail não associado");
    // The model in the settings, not the note's own, picks the component named in the message.
    c.fis.Configuracoes().Geral().setModeloDF(codes::TnfeModeloDF::moNFCe);
    EXPECT_EQ(messageOf([&] { nota.ImprimirPDF(); }), "Componente DANFCe não associado.");

    DanfeGravador danfe;
    // Attaches both ways: the printer knows the component, and the component's notes now print
    // through it.
    danfe.setFisNFe(&c.fis);
    EXPECT_EQ(&danfe.FisNFe()->NotasFiscais(), &notas);
    nota.Imprimir();
    nota.ImprimirPDF();
    stream.write("velho");
    EXPECT_TRUE(nota.ImprimirPDF(stream));
    EXPECT_EQ(stream.data(), QByteArray("%PDF"));
    notas.Imprimir();
    notas.ImprimirCancelado();
    notas.ImprimirResumido();
    notas.ImprimirPDF();
    notas.ImprimirPDF(stream);
    notas.ImprimirResumidoPDF();
    notas.ImprimirResumidoPDF(stream);
    // In the order of the calls: three from the note, then seven from the collection, which pass
    // no note.
    EXPECT_EQ(danfe.pedidos,
              QStringList({"danfe:nota", "pdf:nota", "pdfStream:nota", "danfe:todas",
                           "cancelado:todas", "resumido:todas", "pdf:todas", "pdfStream:todas",
                           "resumidoPdf:todas", "resumidoPdfStream:todas"}));
}
