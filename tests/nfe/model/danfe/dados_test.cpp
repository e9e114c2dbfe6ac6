/*
 * Checks the data sets that TFisNFeFRClass builds from a note for the DANFE report. Most cases
 * create an Impressor, alter a copy of a fixed note, set options on danfe or dados, call carregar
 * and then read cells back by column name. Options have to be in place before the load, because
 * the texts are composed while the note is loaded. The dump cases instead turn the report's data
 * sets into one text and compare it with a stored file.
 */
#include "../xml/notasdeteste.h"
#include "locais.h"
#include "nfe/model/danfe/tfisnfedanfeclass.h"
#include "nfe/model/danfe/tfisnfefrclass.h"
#include "nfe/model/document/tnfe.h"
#include "nfe/model/xml/fisdfeutil.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/tfisnfe.h"
#include "platform/report/report.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>

using namespace kd::nfe;
using namespace kd::nfe::danfe;
using document::DateTime;
using document::Decimal4;

namespace {

// Access key of 44 digits; digits 21 and 22 hold the document model, 55 here for an NF-e. The
// NFC-e keys further down have 65 in that place.
const std::string Chave = "35190511222333000181550010000001231102938471";

// The dumps are joined in the order DataSetsDoRelatorio gives, so a reordering of the sets changes
// the stored files as much as a changed value does.
QString despejo(TFisNFeFRClass &dados)
{
    QString texto;
    for (TDataSetDANFE *ds : dados.DataSetsDoRelatorio())
        texto += ds->Despejo();
    return texto;
}

// A file that does not open is reported by name but does not stop the case: the text comes back
// empty and the comparison that follows fails too.
std::string golden(const char *nome)
{
    QFile f(QStringLiteral(KARDOMIR_FIXTURES "/nfe/danfe/") + QString::fromLatin1(nome));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << nome;
    return f.readAll().toStdString();
}

// A DANFE linked to a component whose services table has the NFC-e addresses.
struct Impressor
{
    // The order of these members matters. dados takes the address of danfe, and danfe is linked to
    // fis, so each is declared after what it points to and is destroyed before it.
    services::TFisNFe fis;
    TFisNFeDANFEClass danfe;
    TFisNFeFRClass dados{&danfe};

    Impressor()
    {
        fis.Configuracoes().Arquivos().setIniServicos(
            QStringLiteral(KARDOMIR_FIXTURES "/nfe/notes/FisNFeServicos.ini"));
        danfe.LigarFisNFe(&fis);
    }

    // Only the address of the note is kept in dados.NFe, so callers pass a named note that lives
    // as long as the Impressor is used. NFe is assigned first because CarregaDadosNFe takes no
    // argument. A second call on the same Impressor is allowed and replaces the rows of the first.
    void carregar(const document::TNFe &nfe)
    {
        dados.NFe = &nfe;
        dados.CarregaDadosNFe();
    }
    // Reads row 0 of the parameters, where the composed marks and protocol texts end up.
    QVariant parametro(const char *campo) const
    {
        return dados.cdsParametros.Valor(0, QString::fromLatin1(campo));
    }
};

document::TNFe notaFixa()
{
    document::TNFe nfe = xml::teste::notaCompleta();
    nfe.infNFe.ID = "NFe" + Chave;
    return nfe;
}

// Homologation is the fixed note's environment; these cases move it to production.
document::TNFe notaDeProducao()
{
    document::TNFe nfe = notaFixa();
    nfe.Ide.tpAmb = codes::TnfeTipoAmbiente::taProducao;
    return nfe;
}

// Returns the message raised when the class is built without an owner. The fallback text makes a
// constructor that raises nothing show up as a readable mismatch.
std::string mensagemSemDono()
{
    try {
        TFisNFeFRClass dados(nullptr);
    } catch (const EFisNFeException &e) {
        return e.what();
    }
    return "(nothing raised)";
}

// The suite below runs each dump for pt_BR and en_US against the same stored file, so the text
// must come out equal for both names.
class DumpsDANFE : public SobLocal
{};

TEST_P(DumpsDANFE, NFeFixa)
{
    Impressor imp;
    imp.danfe.ExibeCampoDePagamento = codes::TnfeInformacoesDePagamento::eipQuadro;
    imp.danfe.Fax = QStringLiteral("(11) 4444-5555");
    const auto nfe = notaFixa();
    imp.carregar(nfe);
    const std::string obtido = despejo(imp.dados).toStdString();
    xml::teste::guardarArtefato("nfe.txt", obtido);
    // diferenca gives an empty text for equal inputs, so a failure prints what differs and not two
    // whole dumps.
    EXPECT_EQ(xml::teste::diferenca(golden("nfe.txt"), obtido), "");
}

TEST_P(DumpsDANFE, NFCeFixa)
{
    Impressor imp;
    // The NFC-e dump uses eipAdicionais where the NF-e dump uses eipQuadro, so the two stored
    // files cover both ways of showing payments.
    imp.danfe.ExibeCampoDePagamento = codes::TnfeInformacoesDePagamento::eipAdicionais;
    auto nfe = xml::teste::nfceSimples();
    nfe.infNFe.ID = "NFe35190511222333000181650010000001231102938471";
    imp.carregar(nfe);
    const std::string obtido = despejo(imp.dados).toStdString();
    xml::teste::guardarArtefato("nfce.txt", obtido);
    EXPECT_EQ(xml::teste::diferenca(golden("nfce.txt"), obtido), "");
}

INSTANTIATE_TEST_SUITE_P(Locais, DumpsDANFE, ::testing::Values("pt_BR", "en_US"));

TEST(DatasetsDANFE, DefinicoesEOrdem)
{
    TFisNFeDANFEClass danfe;
    TFisNFeFRClass dados(&danfe);
    QStringList nomes;
    for (auto *ds : dados.DataSetsDoRelatorio())
        nomes << ds->Nome();
    // This is the order in which despejo writes the sets.
    EXPECT_EQ(nomes.join(QLatin1Char(',')),
              QStringLiteral("Identificacao,Emitente,Destinatario,DadosProdutos,CalculoImposto,"
                             "Transportador,Veiculo,Volumes,Eventos,ISSQN,Fatura,LocalRetirada,"
                             "LocalEntrega,InformacoesAdicionais,Pagamento,Parametros,"
                             "Duplicatas,Inutilizacao"));
    EXPECT_EQ(dados.cdsDadosProdutos.Campos().size(), 43u);
    EXPECT_EQ(dados.cdsParametros.Campos().size(), 38u);
    EXPECT_EQ(dados.cdsCalculoImposto.Campos().size(), 25u);
    EXPECT_EQ(dados.cdsIdentificacao.Campos().size(), 24u);
    // Column lookup ignores case. Equality alone would also hold if neither spelling were found,
    // so the next check pins the column itself, at index 32.
    EXPECT_EQ(dados.cdsDadosProdutos.fieldIndex(QStringLiteral("VBCST")),
              dados.cdsDadosProdutos.fieldIndex(QStringLiteral("vBcST")));
    EXPECT_EQ(dados.cdsDadosProdutos.Campos()[32].Nome, QStringLiteral("vBcST"));
    // The issuer's set is open before any note is loaded, with columns but no rows. Events and
    // Inutilizacao stay closed until their own DefinirCampos method is called.
    EXPECT_TRUE(dados.cdsEmitente.Active());
    EXPECT_EQ(dados.cdsEmitente.RecordCount(), 0);
    EXPECT_TRUE(dados.cdsEventos.Campos().empty());
    EXPECT_FALSE(dados.cdsEventos.Active());
    EXPECT_FALSE(dados.cdsInutilizacao.Active());

    // Called twice on purpose: the second call must not add the columns again, which would give 42
    // in place of 21.
    dados.DefinirCamposEventos();
    dados.DefinirCamposEventos();
    EXPECT_EQ(dados.cdsEventos.Campos().size(), 21u);
    EXPECT_EQ(dados.cdsEventos.Campos()[18].Tipo, TTipoCampo::Blob);
    dados.DefinirCamposInutilizacao();
    EXPECT_EQ(dados.cdsInutilizacao.Campos().size(), 16u);

    kd::report::Report relatorio;
    kd::report::RowSet alheio;
    // A set registered beforehand under another name must be gone after SetDataSetsToFrxReport,
    // which leaves the report with pointers to the sets inside dados.
    relatorio.setDataset(QStringLiteral("Global"), &alheio);
    dados.SetDataSetsToFrxReport(relatorio);
    EXPECT_EQ(relatorio.dataset(QStringLiteral("Global")), nullptr);
    EXPECT_EQ(relatorio.dataset(QStringLiteral("Parametros")), &dados.cdsParametros);
    EXPECT_EQ(relatorio.dataset(QStringLiteral("Inutilizacao")), &dados.cdsInutilizacao);

    EXPECT_EQ(mensagemSemDono(), "AOwner deve ser do tipo TFisDFeDANFeReport");
}

TEST(DatasetsDANFE, TextosCortadosPorCaractere)
{
    Impressor imp;
    auto nfe = notaFixa();
    // The name is cut to 60 characters, 59 letters A and the Ç. Cutting at 60 bytes would split
    // the two bytes of the Ç and leave a broken character.
    nfe.Emit.xNome = std::string(59, 'A') + "ÇB"; // 61 characters, 62 bytes
    imp.carregar(nfe);
    EXPECT_EQ(imp.dados.cdsEmitente.Valor(0, QStringLiteral("XNome")).toString(),
              QString(59, QLatin1Char('A')) + QStringLiteral("Ç"));
}

TEST(MarcasDANFE, HomologacaoEProducao)
{
    {
        Impressor imp;
        const auto nfe = notaFixa();
        // The program's own mark follows the built-in one after "\n\r". In the blocks below it is
        // empty, yet the break stays at the end of the text.
        imp.dados.MarcaDaguaMSG = QStringLiteral("TESTE");
        imp.carregar(nfe);
        EXPECT_EQ(imp.parametro("Mensagem0").toString(),
                  QStringLiteral("NFe sem Valor Fiscal - HOMOLOGAÇÃO\n\rTESTE"));
    }
    {
        Impressor imp;
        auto nfe = notaDeProducao();
        // Status 135 marks the note as cancelled, but the protocol is still described as one of
        // authorisation.
        nfe.procNFe.cStat = 135;
        nfe.procNFe.nProt = "135190000000001";
        imp.carregar(nfe);
        EXPECT_EQ(imp.parametro("Mensagem0").toString(), QStringLiteral("NFe Cancelada\n\r"));
        EXPECT_EQ(imp.parametro("Contingencia_Descricao").toString(),
                  QStringLiteral("PROTOCOLO DE AUTORIZAÇÃO DE USO"));
    }
    {
        Impressor imp;
        auto nfe = notaDeProducao();
        // A denied note changes both the mark and the description. Contingencia_Valor joins the
        // number and the time of receipt with one space.
        nfe.procNFe.cStat = 301;
        nfe.procNFe.nProt = "135190000000002";
        nfe.procNFe.dhRecbto = DateTime::fromDateTime(2019, 5, 1, 10, 1, 0);
        imp.carregar(nfe);
        EXPECT_EQ(imp.parametro("Mensagem0").toString(),
                  QStringLiteral("NFe denegada pelo Fisco\n\r"));
        EXPECT_EQ(imp.parametro("Contingencia_Descricao").toString(),
                  QStringLiteral("PROTOCOLO DE DENEGAÇÃO DE USO"));
        EXPECT_EQ(imp.parametro("Contingencia_Valor").toString(),
                  QStringLiteral("135190000000002 01/05/2019 10:01:00"));
        EXPECT_EQ(imp.parametro("nProt").toString(), QStringLiteral("135190000000002"));
    }
    {
        Impressor imp;
        // No protocol is set here, so the same warning fills both the mark and the place where the
        // protocol would stand.
        auto nfe = notaDeProducao();
        imp.carregar(nfe);
        EXPECT_EQ(imp.parametro("Mensagem0").toString(),
                  QStringLiteral("NFe sem Autorização de Uso da SEFAZ\n\r"));
        EXPECT_EQ(imp.parametro("Contingencia_Valor").toString(),
                  QStringLiteral("NFe sem Autorização de Uso da SEFAZ"));
    }
}

TEST(MarcasDANFE, ContingenciaCanceladaInteira)
{
    Impressor imp;
    auto nfe = notaFixa();
    // Contingency, cancellation (status 101) and homologation meet in one mark. Its 68 characters
    // must arrive uncut, with the program's text after a second break.
    nfe.Ide.tpEmis = codes::TnfeTipoEmissao::teSVCAN;
    nfe.procNFe.cStat = 101;
    imp.dados.MarcaDaguaMSG = QStringLiteral("SEM VALOR");
    imp.carregar(nfe);
    const QString marca = QStringLiteral("NFe sem Valor Fiscal - HOMOLOGAÇÃO \n\r"
                                         "NFe em Contingência - CANCELADA");
    EXPECT_EQ(marca.size(), 68);
    EXPECT_EQ(imp.parametro("Mensagem0").toString(), marca + QStringLiteral("\n\rSEM VALOR"));
}

TEST(MarcasDANFE, ContingenciaFSDA)
{
    Impressor imp;
    auto nfe = notaDeProducao();
    nfe.Ide.tpEmis = codes::TnfeTipoEmissao::teFSDA;
    imp.carregar(nfe);
    // The expected value is asked of the same component the load uses, so the case checks that the
    // 36 digits reach the data set and not how they are computed.
    const QString id = imp.fis.GerarChaveContingencia(nfe);
    ASSERT_EQ(id.size(), 36);
    // A production note issued this way has no protocol either, yet carries no warning mark.
    EXPECT_EQ(imp.parametro("Mensagem0").toString(), QString());
    EXPECT_EQ(imp.parametro("Contingencia_ID").toString(), id);
    EXPECT_EQ(imp.parametro("Contingencia_Valor").toString(),
              QString::fromStdString(xml::FormatarChaveAcesso(id.toStdString())));
    EXPECT_EQ(imp.parametro("Contingencia_Descricao").toString(), QStringLiteral("DADOS DA NF-E"));
    EXPECT_EQ(imp.parametro("ConsultaAutenticidade").toString(), QString());

    // With no component linked there is nothing to generate the contingency key, so the load
    // raises instead of leaving the field empty.
    TFisNFeDANFEClass solto;
    TFisNFeFRClass dados(&solto);
    dados.NFe = &nfe;
    EXPECT_THROW(dados.CarregaDadosNFe(), EFisNFeException);
}

TEST(MarcasDANFE, ProtocoloDoPrograma)
{
    struct Caso
    {
        const char *protocolo;
        const char *nProt;
        QDateTime dhRecbto;
    };
    // The text is split into number and date. "135190000000001 - ontem" still gives the number,
    // but no date, as "ontem" cannot be read as one. Blanks around the number are dropped from
    // nProt, while Contingencia_Valor keeps the text exactly as given.
    const Caso casos[] = {
        {"135190000000001 - 01/05/2019 10:01:00", "135190000000001",
         QDateTime(QDate(2019, 5, 1), QTime(10, 1, 0))},
        {" 135190000000001 ", "135190000000001", QDateTime()},
        {"135190000000001 - ontem", "135190000000001", QDateTime()},
    };
    for (const auto &caso : casos) {
        Impressor imp;
        imp.danfe.Protocolo = QString::fromUtf8(caso.protocolo);
        const auto nfe = notaDeProducao();
        imp.carregar(nfe);
        EXPECT_EQ(imp.parametro("nProt").toString(), QString::fromLatin1(caso.nProt))
            << caso.protocolo;
        EXPECT_EQ(imp.parametro("dhRecbto").toDateTime(), caso.dhRecbto) << caso.protocolo;
        EXPECT_EQ(imp.parametro("Contingencia_Valor").toString(),
                  QString::fromUtf8(caso.protocolo));
        EXPECT_EQ(imp.parametro("Mensagem0").toString(), QString()) << "a protocol is given";
    }
}

TEST(FaturaDANFE, AVistaSo310)
{
    for (const double versao : {3.10, 4.00}) {
        Impressor imp;
        auto nfe = notaFixa();
        nfe.infNFe.setVersao(versao);
        nfe.Ide.indPag = codes::TnfeIndicadorPagamento::ipVista;
        // With no invoice number, version 3.10 turns indPag into a single row saying the payment
        // is at sight; version 4.00 gives no row at all.
        nfe.Cobr.Fat.nFat.clear();
        imp.carregar(nfe);
        if (versao < 4) {
            ASSERT_EQ(imp.dados.cdsFatura.RecordCount(), 1);
            EXPECT_EQ(imp.dados.cdsFatura.Valor(0, QStringLiteral("Pagamento")).toString(),
                      QStringLiteral("PAGAMENTO À VISTA"));
            EXPECT_EQ(imp.dados.cdsDuplicatas.RecordCount(), 0);
        } else {
            EXPECT_EQ(imp.dados.cdsFatura.RecordCount(), 0);
        }
    }
}

TEST(CargaDANFE, MunicipiosEInformacoes)
{
    // Full stops and accents go, while apostrophes and hyphens stay. The ÿ is a case of its own:
    // its capital lies outside Latin-1, yet it must still become a plain Y.
    const std::pair<const char *, const char *> nomes[] = {
        {"Sta. Bárbara d'Oeste", "STA BARBARA D'OESTE"},
        {"Embu-Guaçu", "EMBU-GUACU"},
        {"Sto. Antônio", "STO ANTONIO"},
        {"São Paulo", "SAO PAULO"},
        {"Ýpsilon ÿ", "YPSILON Y"},
    };
    for (const auto &[nome, esperado] : nomes)
        EXPECT_EQ(TratarNomeMunicipio(QString::fromUtf8(nome)), QString::fromUtf8(esperado))
            << nome;

    // A semicolon inside quotes does not split, the quotes themselves are dropped and the blank
    // before b is kept, which makes four pieces.
    EXPECT_EQ(DividirInformacoes(QStringLiteral("a; b;\"c;d\";e")),
              QStringList({QStringLiteral("a"), QStringLiteral(" b"), QStringLiteral("c;d"),
                           QStringLiteral("e")}));

    Impressor imp;
    auto nfe = notaFixa();
    // References and other additional data are emptied so that the exact text expected in OBS
    // depends on infCpl alone. Each piece ends with a line break, the last one included.
    nfe.Ide.NFref.Clear();
    nfe.InfAdic = {};
    nfe.InfAdic.infCpl = "Linha 1;\"Texto; com ponto e virgula\";Fim";
    imp.carregar(nfe);
    EXPECT_EQ(imp.dados.cdsInformacoesAdicionais.Valor(0, QStringLiteral("OBS")).toString(),
              QStringLiteral("Linha 1\r\nTexto; com ponto e virgula\r\nFim\r\n"));
    EXPECT_EQ(imp.dados.cdsInformacoesAdicionais.Valor(0, QStringLiteral("LinhasOBS")).toInt(), 1);
}

TEST(CargaDANFE, CartaoSemCNPJETroco)
{
    Impressor imp;
    imp.danfe.ExibeCampoDePagamento = codes::TnfeInformacoesDePagamento::eipQuadro;
    auto nfe = notaFixa();
    nfe.pag.Clear();
    auto &p = nfe.pag.New();
    p.tPag = codes::TnfeFormaPagamento::fpCartaoCredito;
    p.vPag = 50;
    nfe.pag.vTroco = Decimal4(2.5);
    imp.carregar(nfe);
    const auto &ds = imp.dados.cdsPagamento;
    // One payment gives two rows, since change is a row of its own with its label in tPag and its
    // amount in vPag. A card payment without a CNPJ shows the mask filled with zeros, whereas the
    // change row leaves that column null.
    ASSERT_EQ(ds.RecordCount(), 2);
    EXPECT_EQ(ds.Valor(0, QStringLiteral("CNPJ")).toString(),
              QStringLiteral("00.000.000/0000-00"));
    EXPECT_EQ(ds.Valor(1, QStringLiteral("tPag")).toString(), QStringLiteral("Troco R$"));
    EXPECT_DOUBLE_EQ(ds.Valor(1, QStringLiteral("vPag")).toDouble(), 2.5);
    EXPECT_TRUE(ds.Valor(1, QStringLiteral("CNPJ")).isNull());
    EXPECT_TRUE(ds.Valor(0, QStringLiteral("vTroco")).isNull());

    // Loading again with this option must also clear the two rows of the first load.
    imp.danfe.ExibeCampoDePagamento = codes::TnfeInformacoesDePagamento::eipAdicionais;
    imp.carregar(nfe);
    EXPECT_EQ(imp.dados.cdsPagamento.RecordCount(), 0);
}

TEST(CargaDANFE, NotaSemItens)
{
    Impressor imp;
    auto nfe = notaFixa();
    // A note without items must load without raising and count zero items.
    nfe.Det.Clear();
    imp.carregar(nfe);
    EXPECT_EQ(imp.dados.cdsDadosProdutos.RecordCount(), 0);
    EXPECT_EQ(imp.parametro("QtdeItens").toInt(), 0);
}

} // namespace

namespace {

TEST(CargaDANFE, EnderecoDeConsultaDaNFCe)
{
    Impressor imp;
    auto nfe = xml::teste::nfceSimples();
    nfe.infNFe.ID = "NFe35190511222333000181650010000001231102938471";
    // An empty urlChave makes the load ask the component for the address, by state, environment
    // and version.
    nfe.infNFeSupl.urlChave.clear();
    nfe.Ide.tpEmis = codes::TnfeTipoEmissao::teOffLine;
    imp.carregar(nfe);
    const QString esperado = imp.fis.GetURLConsultaNFCe(nfe.Ide.cUF, nfe.Ide.tpAmb, 4.00);
    // Without this check two empty addresses would compare as equal and the case would prove
    // nothing.
    EXPECT_FALSE(esperado.isEmpty());
    EXPECT_EQ(imp.dados.cdsIdentificacao.Valor(0, QStringLiteral("URL")).toString(), esperado);
    // The offline notice comes first and the homologation notice last, parted by an empty line.
    EXPECT_EQ(imp.dados.cdsIdentificacao.Valor(0, QStringLiteral("MensagemFiscal")).toString(),
              QStringLiteral("EMITIDA EM CONTINGÊNCIA\r\nPendente de autorização\r\n\r\n"
                             "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"));

    TFisNFeDANFEClass solto;
    TFisNFeFRClass dados(&solto);
    dados.NFe = &nfe;
    EXPECT_THROW(dados.CarregaDadosNFe(), EFisNFeException) << "no component to ask";
}

} // namespace
