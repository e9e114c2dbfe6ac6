/*
 * Checks the base class of the DANFE printers in three respects: how it splits and builds the PDF
 * folder and file name, what its print methods do when no derived class supplies them, and how it
 * links to the TFisNFe component. The link is held on both sides, and either object may be
 * destroyed first, so each must clear the other's pointer. Folder separation depends on that link,
 * because the issuer comes from the component's first note.
 */
#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "nfe/model/notes/notafiscal.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/tfisnfe.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kd::nfe;
using namespace kd::nfe::danfe;

namespace {

// Runs the action and gives back the text of its EFisNFeException. Any other exception passes
// through and fails the test, and the fixed text at the end makes a missing exception show up in
// the comparison.
std::string mensagemDe(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const EFisNFeException &e) {
        return e.what();
    }
    return "(nothing raised)";
}

// A printer that prints only the DANFE, and records whether it printed it as cancelled.
class DanfeDeTeste : public TFisNFeDANFEClass
{
public:
    // A copy taken while printing runs, because the base's own Cancelada is reset before the
    // caller can look at it.
    bool cancelada = false;
    // Makes printing throw after the flag has been recorded, to test the reset on the error path.
    bool falhar = false;
    void ImprimirDANFE(const document::TNFe *) override
    {
        cancelada = Cancelada;
        if (falhar)
            throw EFisNFeException("sem papel");
    }
};

TEST(PastaPDF, PadraoEDivisoes)
{
    TFisNFeDANFEClass danfe;
    EXPECT_EQ(danfe.PathPDF(), QCoreApplication::applicationDirPath() + QStringLiteral("/pdf/"));

    // The outer spaces go, and a path ending in a .pdf file is split: the folder goes to PathPDF
    // and the file to NomeDocumento.
    danfe.setPathPDF(QStringLiteral("  /tmp/notas/danfe.pdf "));
    EXPECT_EQ(danfe.PathPDF(), QStringLiteral("/tmp/notas/"));
    EXPECT_EQ(danfe.NomeDocumento(), QStringLiteral("danfe.pdf"));

    // Without a .pdf ending, the last part counts as a folder and gets a closing slash.
    danfe.setPathPDF(QStringLiteral("/tmp/outra"));
    EXPECT_EQ(danfe.PathPDF(), QStringLiteral("/tmp/outra/"));
    danfe.setPathPDF(QString());
    EXPECT_EQ(danfe.PathPDF(), QStringLiteral("/tmp/outra/")) << "empty keeps the folder";

    danfe.setNomeDocumento(QStringLiteral("nota"));
    EXPECT_EQ(danfe.NomeDocumento(), QStringLiteral("nota.pdf"));
    // A name with a path moves the folder as well. The ending is recognised in capitals, so no
    // second ".pdf" is added.
    danfe.setNomeDocumento(QStringLiteral("/srv/pdf/nota2.PDF"));
    EXPECT_EQ(danfe.NomeDocumento(), QStringLiteral("nota2.PDF"));
    EXPECT_EQ(danfe.PathPDF(), QStringLiteral("/srv/pdf/"));
    danfe.setNomeDocumento(QString());
    EXPECT_EQ(danfe.NomeDocumento(), QStringLiteral("nota2.PDF"));
}

TEST(PastaPDF, SeparadorPelaNotaDoComponente)
{
    QTemporaryDir pasta;
    services::TFisNFe fis;
    fis.Configuracoes().Arquivos().SepararPorCNPJ = true;
    fis.Configuracoes().Arquivos().SepararPorModelo = true;
    fis.Configuracoes().Arquivos().AdicionarLiteral = false;
    TFisNFeDANFEClass danfe;
    danfe.setPathPDF(pasta.path());
    danfe.UsaSeparadorPathPDF = true;
    // Separation needs a linked component that holds a note. Until both are there, the plain
    // folder comes back even with the option on.
    EXPECT_EQ(danfe.PathPDF(), pasta.path() + QStringLiteral("/")) << "no component";
    danfe.LigarFisNFe(&fis);
    EXPECT_EQ(danfe.PathPDF(), pasta.path() + QStringLiteral("/")) << "no note";

    auto &nfe = fis.NotasFiscais().Add().NFe();
    nfe.Ide.modelo = 55;
    nfe.Emit.CNPJCPF = "11.222.333/0001-81";
    const QString obtida = danfe.PathPDF();
    // The punctuation of the CNPJ is dropped, which leaves 11222333000181 as the folder name. The
    // check covers the start of the path, since separation by model may add to it.
    EXPECT_TRUE(obtida.startsWith(pasta.path() + QStringLiteral("/11222333000181")))
        << obtida.toStdString();
    EXPECT_TRUE(obtida.endsWith(QStringLiteral("/"))) << obtida.toStdString();
    // Nothing in the test makes this folder, so asking for the path is what creates it.
    EXPECT_TRUE(QDir(obtida).exists());
}

TEST(ImpressaoDANFE, ABaseNaoImprime)
{
    TFisNFeDANFEClass danfe;
    const std::string classe = " não implementado em: TFisNFeDANFEClass";
    QBuffer destino;
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirDANFE(); }), "ImprimirDANFE" + classe);
    // Cancelled printing goes through ImprimirDANFE, so the message names that method, and the
    // flag must be down again although the call threw.
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirDANFECancelado(); }), "ImprimirDANFE" + classe);
    EXPECT_FALSE(danfe.Cancelada);
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirDANFEResumido(); }),
              "ImprimirDANFEResumido" + classe);
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirDANFEPDF(); }), "ImprimirDANFEPDF" + classe);
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirDANFEPDF(destino); }), "ImprimirDANFEPDF" + classe);
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirDANFEResumidoPDF(destino); }),
              "ImprimirDANFEResumidoPDF" + classe);
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirEVENTO(); }), "ImprimirEVENTO" + classe);
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirEVENTOPDF(destino); }), "ImprimirEVENTOPDF" + classe);
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirINUTILIZACAOPDF(); }),
              "ImprimirINUTILIZACAOPDF" + classe);
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirINUTILIZACAOPDF(destino); }),
              "ImprimirINUTILIZACAOPDF" + classe);
}

TEST(ImpressaoDANFE, CanceladoSoDuranteAImpressao)
{
    DanfeDeTeste danfe;
    danfe.ImprimirDANFECancelado();
    // The flag was up while the overridden method ran and is down once the call has returned.
    EXPECT_TRUE(danfe.cancelada);
    EXPECT_FALSE(danfe.Cancelada);
    danfe.falhar = true;
    // The printer's exception reaches the caller unchanged, and the flag is still reset; otherwise
    // the next normal note would print as cancelled.
    EXPECT_EQ(mensagemDe([&] { danfe.ImprimirDANFECancelado(); }), "sem papel");
    EXPECT_FALSE(danfe.Cancelada);
}

TEST(VinculoDANFE, Nos2SentidosEDesfeito)
{
    services::TFisNFe primeiro;
    // Held by pointer so that it can be destroyed in the middle of the test, while the printer
    // lives on.
    auto segundo = std::make_unique<services::TFisNFe>();
    TFisNFeDANFEClass danfe;

    QObject outro;
    EXPECT_EQ(mensagemDe([&] { danfe.LigarFisNFe(&outro); }),
              "FisDANFE.NFE deve ser do tipo TFisNFe");
    EXPECT_EQ(danfe.FisNFe(), nullptr);

    danfe.LigarFisNFe(&primeiro);
    EXPECT_EQ(primeiro.DANFE(), &danfe);
    // The class is checked before the old link is touched, so a refusal keeps the first component.
    EXPECT_EQ(mensagemDe([&] { danfe.LigarFisNFe(&outro); }),
              "FisDANFE.NFE deve ser do tipo TFisNFe");
    EXPECT_EQ(danfe.FisNFe(), &primeiro) << "a refused class changes nothing";

    danfe.LigarFisNFe(segundo.get());
    // Linking to another component must also release the previous one, or two components would
    // point to one printer.
    EXPECT_EQ(primeiro.DANFE(), nullptr);
    EXPECT_EQ(segundo->DANFE(), &danfe);
    // Destroying the component clears the printer's pointer, which would otherwise dangle.
    segundo.reset();
    EXPECT_EQ(danfe.FisNFe(), nullptr);

    {
        auto impressor = std::make_unique<TFisNFeDANFEClass>();
        // The link is made from the component's side this time, and the printer must learn of it
        // too.
        primeiro.setDANFE(impressor.get());
        EXPECT_EQ(impressor->FisNFe(), &primeiro);
    }
    // The printer was destroyed at the end of the block, and the component no longer points to it.
    EXPECT_EQ(primeiro.DANFE(), nullptr);
}

} // namespace
