// Suppliers' files as their programs save them: a byte-order mark, a declaration without an
// encoding, another encoding declared, a sender's lot, counts beyond 32 bits. The fixtures are
// one hand-written note (tests/fixtures/nfeimport/nfeproc-sao-paulo.xml) in each shape.
#include "componente.h"

#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/xml/fisexception.h"

#include <QFile>
#include <QStringEncoder>

using namespace kd::nfe;
using namespace kd::nfe::notes;
using namespace kd::nfe::notes::teste;

namespace {

const std::string Declaracao = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

QString fixture(const char *nome)
{
    return QStringLiteral(KARDOMIR_FIXTURES "/nfeimport/") + QString::fromLatin1(nome);
}

// A file that does not open records a failure and yields an empty string, and the test goes on:
// ASSERT cannot be used in a function that returns a value. No text mode is asked for, so line
// ends and any mark arrive as stored.
std::string bytesDe(const QString &caminho)
{
    QFile f(caminho);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << caminho.toStdString();
    return f.readAll().toStdString();
}

// Cuts blanks and line ends from both ends only. A text of nothing but blanks gives an empty
// string; without that case substr would get npos and throw.
std::string aparado(const std::string &t)
{
    const auto inicio = t.find_first_not_of(" \r\n\t");
    const auto fim = t.find_last_not_of(" \r\n\t");
    return inicio == std::string::npos ? std::string() : t.substr(inicio, fim - inicio + 1);
}

// The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
// twice in "aaa".
std::size_t ocorrencias(const std::string &texto, const std::string &procurado)
{
    std::size_t n = 0;
    for (auto p = texto.find(procurado); p != std::string::npos; p = texto.find(procurado, p + 1))
        ++n;
    return n;
}

// What the São Paulo supplier's note holds, whatever shape its file has.
void confereNota(const NotaFiscal &nota)
{
    const auto &nfe = nota.NFe();
    EXPECT_EQ(nfe.infNFe.ID, "NFe35261245678912000155550020000045211202612281");
    EXPECT_EQ(nfe.Ide.nNF, 4521);
    EXPECT_EQ(nfe.Emit.xNome, "DISTRIBUIDORA PAULISTA DE RAÇÕES LTDA");
    EXPECT_EQ(nfe.Emit.EnderEmit.xMun, "SÃO PAULO");
    // Read as a number, 01311000 loses its leading zero.
    EXPECT_EQ(nfe.Emit.EnderEmit.CEP, 1311000);
    // Det[0] below needs this item. ASSERT leaves only this helper, so the calling test still runs
    // on.
    ASSERT_EQ(nfe.Det.Count(), 1u);
    EXPECT_EQ(nfe.Det[0].Prod.xProd, "SACHÊ RAÇÃO GATO 85G CX 12");
    EXPECT_EQ(nfe.Det[0].Prod.vProd, document::Decimal4(310.80));
    EXPECT_EQ(nfe.Total.ICMSTot.vNF, document::Decimal4(310.80));
}

} // namespace

TEST(CarregamentoTest, EveryShapeOfTheSameNoteReadsAsThatNote)
{
    // UTF-16 comes from no fixture: some programs save it so, with the mark.
    const std::string utf8 = bytesDe(fixture("nfeproc-sao-paulo.xml"));
    QString texto = QString::fromStdString(utf8);
    // The declaration has to name the encoding the bytes are about to get, or text and bytes would
    // disagree.
    texto.replace(QStringLiteral("encoding=\"UTF-8\""), QStringLiteral("encoding=\"UTF-16\""));
    QStringEncoder utf16(QStringEncoder::Utf16LE, QStringEncoder::Flag::WriteBom);
    const QByteArray bytes16 = utf16.encode(texto);

    Componente c;
    struct Caso
    {
        const char *nome;
        std::string bytes;
    } casos[] = {
        {"nfeproc-sao-paulo.xml", utf8},
        {"nfeproc-bom.xml", bytesDe(fixture("nfeproc-bom.xml"))},
        {"nfeproc-declaracao-sem-encoding.xml",
         bytesDe(fixture("nfeproc-declaracao-sem-encoding.xml"))},
        {"nfeproc-iso-8859-1.xml", bytesDe(fixture("nfeproc-iso-8859-1.xml"))},
        {"envinfe-uma-nota.xml", bytesDe(fixture("envinfe-uma-nota.xml"))},
        {"utf-16.xml", bytes16.toStdString()},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        const QString arquivo = c.pasta->filePath(QString::fromLatin1(caso.nome));
        {
            // The block closes the file, which flushes it, before LoadFromFile opens it.
            QFile f(arquivo);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // The size is passed because UTF-16 text is full of zero bytes, at which a plain C
            // string would end.
            f.write(caso.bytes.data(), qint64(caso.bytes.size()));
        }
        TNotasFiscais &notas = c.fis.NotasFiscais();
        // One component serves all the cases and loading appends, so the count of 1 holds only
        // after Clear.
        notas.Clear();
        ASSERT_NO_THROW(ASSERT_TRUE(notas.LoadFromFile(arquivo)));
        ASSERT_EQ(notas.Count(), 1);
        confereNota(notas[0]);
        // One declaration, first, and no mark: what a schema validator and a signer take.
        const std::string &original = notas[0].XMLOriginal();
        // With position 0 rfind can match only at the start, so this asks whether the text begins
        // with the declaration.
        EXPECT_EQ(original.rfind(Declaracao, 0), 0u);
        EXPECT_EQ(ocorrencias(original, "<?xml"), 1u);
        EXPECT_EQ(original.find("\xEF\xBB\xBF"), std::string::npos);
        EXPECT_EQ(notas[0].NomeArq(), arquivo);
    }
}

TEST(CarregamentoTest, ANoteReadByItselfKeepsItsOwnDeclaration)
{
    Componente c;
    // The same note is read three times. Each read has to replace what the last one left: an item
    // added to the old one would break the count of 1 in confereNota.
    NotaFiscal &nota = c.fis.NotasFiscais().Add();

    const std::string semEncoding = bytesDe(fixture("nfeproc-declaracao-sem-encoding.xml"));
    ASSERT_TRUE(nota.LerXML(semEncoding));
    confereNota(nota);
    EXPECT_EQ(nota.XMLOriginal(), aparado(semEncoding)); // nothing prepended

    const std::string comMarca = bytesDe(fixture("nfeproc-bom.xml"));
    ASSERT_TRUE(nota.LerXML(comMarca));
    confereNota(nota);
    // The mark is three bytes, EF BB BF; the rest of the file is kept as it stands.
    EXPECT_EQ(nota.XMLOriginal(), aparado(comMarca.substr(3)));

    // Latin-1 gets the UTF-8 declaration in place of its own.
    ASSERT_TRUE(nota.LerXML(bytesDe(fixture("nfeproc-iso-8859-1.xml"))));
    confereNota(nota);
    const std::string utf8 = bytesDe(fixture("nfeproc-sao-paulo.xml"));
    // The UTF-8 fixture starts with Declaracao, so cutting that length and trimming leaves the
    // body: the expected text has the declaration joined to it with no line break between.
    EXPECT_EQ(nota.XMLOriginal(), Declaracao + aparado(utf8.substr(Declaracao.size())));
}

TEST(CarregamentoTest, WhatCannotBeReadIsSaidInPortuguese)
{
    Componente c;
    TNotasFiscais &notas = c.fis.NotasFiscais();
    const std::string nota = bytesDe(fixture("nfeproc-sao-paulo.xml"));
    std::string klingon = nota;
    // The first UTF-8 in the text is the one in the declaration. Were it absent, replace would
    // throw at npos.
    klingon.replace(klingon.find("UTF-8"), 5, "X-KLINGON");
    std::string falsoLatin = bytesDe(fixture("nfeproc-iso-8859-1.xml"));
    // Only the name changes, the bytes stay Latin-1. Taken four at a time they are no UTF-32:
    // "<?xm" would be 3C3F786D or 6D783F3C, far above the last code point, 10FFFF.
    falsoLatin.replace(falsoLatin.find("ISO-8859-1"), 10, "UTF-32");
    struct Caso
    {
        const char *nome;
        std::string texto;
        const char *mensagem;
    } casos[] = {
        {"two-note lot", bytesDe(fixture("envinfe-duas-notas.xml")),
         "O arquivo é um lote de envio (enviNFe) com 2 notas fiscais, e só se lê uma nota por "
         "arquivo: peça ao emitente o XML de cada nota."},
        {"unknown encoding", klingon,
         "A declaração do XML indica a codificação \"X-KLINGON\", que o programa não sabe ler: "
         "salve o arquivo em UTF-8."},
        {"bytes not in the encoding declared", falsoLatin,
         "O XML não está na codificação \"UTF-32\" que a sua declaração indica: salve o arquivo "
         "em UTF-8."},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        notas.Clear();
        try {
            notas.LoadFromString(caso.texto);
            // Reached only if nothing was thrown. An exception of another type leaves the test,
            // which also fails it.
            ADD_FAILURE() << "read";
        } catch (const EFisNFeException &e) {
            EXPECT_STREQ(e.what(), caso.mensagem);
        }
        // A refused text must leave no half-read note in the collection.
        EXPECT_EQ(notas.Count(), 0);
    }
}

TEST(CarregamentoTest, CountsBeyondThirtyTwoBitsAreReadAndWrittenWhole)
{
    Componente c;
    TNotasFiscais &notas = c.fis.NotasFiscais();
    ASSERT_TRUE(notas.LoadFromFile(fixture("nfeproc-contagens-longas.xml")));
    // Cut to 32 bits, 123456789012 would read as 3197704724.
    EXPECT_EQ(notas[0].NFe().Det[0].Imposto.IPI.qSelo, 123456789012);
    EXPECT_EQ(notas[0].NFe().Det[0].Imposto.IPI.cSelo, "SELO-RACAO-2026");
    EXPECT_EQ(notas[0].NFe().Transp.Vol[0].qVol, 987654321098);

    // The volumes' element takes fifteen digits.
    std::string quinze = bytesDe(fixture("nfeproc-contagens-longas.xml"));
    const std::string doze = "<qVol>987654321098</qVol>";
    quinze.replace(quinze.find(doze), doze.size(), "<qVol>123456789012345</qVol>");
    ASSERT_TRUE(notas.LoadFromString(quinze));
    // No Clear came before the second load, so the new note is at index 1.
    NotaFiscal &nota = notas[1];
    EXPECT_EQ(nota.NFe().Transp.Vol[0].qVol, 123456789012345);

    const std::string xml = nota.GerarXML();
    artefato(QStringLiteral("contagens-longas.xml"), xml);
    EXPECT_NE(xml.find("<qSelo>123456789012</qSelo>"), std::string::npos);
    EXPECT_NE(xml.find("<qVol>123456789012345</qVol>"), std::string::npos);
    // The CEP of greater São Paulo keeps its leading zero on the way out.
    EXPECT_NE(xml.find("<CEP>01311000</CEP>"), std::string::npos);
}
