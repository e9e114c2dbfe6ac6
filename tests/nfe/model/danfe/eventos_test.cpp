/*
 * Prints events and number voidings through the DANFE printer and checks what comes out in three
 * places: the report datasets, the finished PDF and the mail that carries it. Test data goes into
 * the component's own event and voiding objects, which the printer reads through its link to that
 * component. The note to print with an event comes either as an argument or from the component's
 * collection. Printer, component and options live on in the fixture for the length of a test, so
 * several tests print twice on purpose to see whether an earlier printout leaks into a later one.
 */
#include "impressao.h"

#include "nfe/model/events/teventonfe.h"
#include "nfe/model/voiding/tinutnfe.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/services/tfismail.h"
#include "platform/report/report.h"
#include "smtpstandin.h"

#include <QFileInfo>

using namespace kd::nfe;
using namespace kd::nfe::danfe;
using namespace kd::nfe::danfe::teste;
using document::DateTime;

namespace {

// After the ID prefix come the event type 110110, the 44 digits of ChaveFixa and the sequence 01,
// so this must change together with that key and with nSeqEvento.
const std::string IdCCe = "ID1101103519051122233300018155001000000123110293847101";
// The digits repeat the values set in inutilizacao(): state 35, year 19, the CNPJ, model 55,
// series 001, then the range 000000010 to 000000020.
const std::string IdInutilizacao = "ID35191122233300018155001000000010000000020";

// Adds the two templates and the sample documents to the shared fixture. SetUp leaves the event
// and voiding objects unfilled, so a test can also check what happens without them.
class ImpressaoEventos : public Impressao
{
protected:
    void SetUp() override
    {
        // The base must run first: it links the printer and sets the program folder against which
        // these relative template names are meant.
        Impressao::SetUp();
        danfe.setFastFileEvento(QStringLiteral("nfe\\danfe\\EVENTOS.fr3"));
        danfe.setFastFileInutilizacao(QStringLiteral("nfe\\danfe\\INUTILIZACAO.fr3"));
    }

    // Adds one correction letter to the event request together with its registered answer. The
    // reference returned points into the component's own list, and a second call would add a
    // second event.
    events::TInfEventoCollectionItem &cartaDeCorrecao()
    {
        events::TInfEventoCollectionItem &item = fis.EventoNFe().Evento.New();
        item.InfEvento.id = IdCCe;
        item.InfEvento.tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
        item.InfEvento.CNPJ = "11222333000181";
        item.InfEvento.chNFe = ChaveFixa;
        item.InfEvento.dhEvento = DateTime::fromDateTime(2019, 5, 2, 9, 30, 0);
        item.InfEvento.tpEvento = codes::TnfeTpEvento::teCCe;
        item.InfEvento.nSeqEvento = 1;
        item.InfEvento.versaoEvento = "1.00";
        // The bar separates two lines of the correction. It should reach the dataset as a carriage
        // return and the PDF as a line break.
        item.InfEvento.detEvento.xCorrecao = "linha1|linha2";
        item.InfEvento.detEvento.setxCondUso({});
        item.RetInfEvento.cStat = 135;
        item.RetInfEvento.xMotivo = "Evento registrado e vinculado a NF-e";
        item.RetInfEvento.nProt = "135190000000099";
        // One minute later than dhEvento, so that a mix-up of the two times shows in the
        // dhRegEvento check.
        item.RetInfEvento.dhRegEvento = DateTime::fromDateTime(2019, 5, 2, 9, 31, 0);
        return item;
    }

    // Fills the answer of the voiding service, not the request, because the printout and the PDF
    // name are checked against the values in RetInutNFe.
    void inutilizacao()
    {
        voiding::TRetInutNFe &r = fis.InutNFe().RetInutNFe;
        r.Id = IdInutilizacao;
        r.CNPJ = "11222333000181";
        r.tpAmb = codes::TnfeTipoAmbiente::taHomologacao;
        r.cUF = 35;
        r.ano = 19;
        r.Modelo = 55;
        r.Serie = 1;
        r.nNFIni = 10;
        r.nNFFin = 20;
        r.cStat = 102;
        r.xMotivo = "Inutilizacao de numero homologado";
        r.xJust = "Falha no sistema de emissao";
        r.nProt = "135190000000100";
        r.versao = "4.00";
        r.dhRecbto = DateTime::fromDateTime(2019, 11, 5, 14, 0, 0);
    }
};

} // namespace

// Follows one correction letter from the event list through the dataset to the PDF, where text,
// bar code and title are read back with outside tools.
TEST_F(ImpressaoEventos, CorrectionLetterFillsItsRecordAndItsPdf)
{
    cartaDeCorrecao();
    const document::TNFe nfe = notaAutorizada();
    danfe.ImprimirEVENTOPDF(&nfe);

    const TDataSetDANFE &ds = danfe.dmDanfe().cdsEventos;
    ASSERT_EQ(ds.RecordCount(), 1);
    // Reads a field of the first record, which is why the record count is asserted before it.
    auto campo = [&ds](const char *nome) { return ds.Valor(0, QString::fromLatin1(nome)); };
    EXPECT_EQ(campo("DescricaoTipoEvento").toString(),
              QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA"));
    // Model, series, number and month agree with slices of the access key: in 3519 05 ... 55 001
    // 000000123 the year and month 1905 become 05/19.
    EXPECT_EQ(campo("Modelo").toString(), QStringLiteral("55"));
    EXPECT_EQ(campo("Serie").toString(), QStringLiteral("001"));
    EXPECT_EQ(campo("Numero").toString(), QStringLiteral("000000123"));
    EXPECT_EQ(campo("MesAno").toString(), QStringLiteral("05/19"));
    EXPECT_EQ(campo("Barras").toString(), QString::fromStdString(ChaveFixa));
    // The same 44 digits as in Barras, but in eleven groups of four for the reader, while the bar
    // code field keeps them unbroken.
    EXPECT_EQ(campo("ChaveAcesso").toString(),
              QStringLiteral("3519 0511 2223 3300 0181 5500 1000 0001 2311 0293 8471"));
    EXPECT_EQ(campo("cOrgao").toInt(), 35);
    EXPECT_EQ(campo("tpAmb").toString(), QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));
    EXPECT_EQ(campo("TipoEvento").toString(), QStringLiteral("110110"));
    EXPECT_EQ(campo("xCorrecao").toString(), QStringLiteral("linha1\rlinha2"));
    // Here too the line break has to be a lone carriage return, as in xCorrecao.
    EXPECT_TRUE(campo("xCondUso").toString().contains(QStringLiteral("com:\r I")));
    // A correction letter sets no justification, and the field has to stay null rather than hold
    // an empty text.
    EXPECT_TRUE(campo("xJust").isNull());
    EXPECT_EQ(campo("dhRegEvento").toDateTime(), QDateTime(QDate(2019, 5, 2), QTime(9, 31)));

    // The file is named after the event identifier without its two letters ID, followed by a fixed
    // suffix.
    const QString pdf = pasta + QLatin1Char('/') + QString::fromStdString(IdCCe).mid(2)
                        + QStringLiteral("-procEventoNFe.pdf");
    ASSERT_EQ(danfe.ArquivoPDF(), pdf);
    guardarCopia(pdf);
    const QString texto = textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("CARTA DE CORREÇÃO ELETRÔNICA")));
    EXPECT_TRUE(texto.contains(QStringLiteral("CLIENTE EXEMPLO SA"))) << "the given note";
    const int l1 = texto.indexOf(QStringLiteral("linha1"));
    const int l2 = texto.indexOf(QStringLiteral("linha2"));
    // Both positions are asserted because the slice between them is taken next; a missing word
    // would give -1 and make that slice meaningless.
    ASSERT_GE(l1, 0);
    ASSERT_GT(l2, l1);
    EXPECT_TRUE(texto.mid(l1, l2 - l1).contains(QLatin1Char('\n'))) << "two lines";
    // Decoding the rendered page shows that the bars can be read, which the text of the PDF could
    // not tell.
    EXPECT_TRUE(codigosDoPdf(pdf).contains(QStringLiteral("CODE-128:")
                                           + QString::fromStdString(ChaveFixa)));
    EXPECT_TRUE(infoDoPdf(pdf).contains(
        QStringLiteral("Title:           Eventos Nota Fiscal Eletrônica")));
}

// Two notes that differ in the recipient's name show which one was printed: the note passed in
// wins, and without one the component's first note is used.
TEST_F(ImpressaoEventos, PrintingAnEventUsesTheNoteItIsGiven)
{
    cartaDeCorrecao();
    notes::NotaFiscal &primeira = fis.NotasFiscais().Add();
    primeira.NFe() = notaAutorizada();
    primeira.NFe().Dest.xNome = "PRIMEIRA NOTA DA COLECAO";
    document::TNFe dada = notaAutorizada();
    dada.Dest.xNome = "NOTA DADA";

    // These two settings differ from what the event report should run with. They are put back
    // before the event is printed, so a trace of them in its configuration could come only from
    // the earlier report.
    danfe.setThreadSafe(true);
    danfe.setPrintMode(TfrxPrintMode::pmSplit);
    danfe.ImprimirDANFEPDF(&dada); // a DANFE first: its engine modes must not stay on
    danfe.setThreadSafe(false);
    danfe.setPrintMode(TfrxPrintMode::pmDefault);

    QStringList vistos;
    TConfiguracaoRelatorio config;
    // Set after the DANFE has been printed, so the list holds just the two event printouts. The
    // name is taken during the call because the next printout refills the dataset, and config
    // keeps the values of the last call.
    danfe.dmDanfe().AoImprimir = [&](kd::report::Report &, const TConfiguracaoRelatorio &c) {
        vistos << danfe.dmDanfe().cdsDestinatario.Valor(0, QStringLiteral("XNome")).toString();
        config = c;
    };
    danfe.ImprimirEVENTO(&dada);
    fis.ImprimirEvento(); // through the component: its first note
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("NOTA DADA"),
                                   QStringLiteral("PRIMEIRA NOTA DA COLECAO")}));
    EXPECT_FALSE(config.ThreadSafe);
    EXPECT_TRUE(config.CacheEmArquivo);
    EXPECT_EQ(config.ModoImpressao, TfrxPrintMode::pmDefault);
}

// Prints a DANFE and then a voiding with the same data module. The parameters of the first must be
// gone from the second, while the pointer to the note stays as it was.
TEST_F(ImpressaoEventos, VoidingPrintsWithoutTheStatusOfAnEarlierNote)
{
    inutilizacao();
    const document::TNFe nfe = notaAutorizada(); // homologation: its DANFE carries the mark
    danfe.ImprimirDANFEPDF(&nfe);
    // Makes sure the mark was really there; otherwise its absence after the voiding would prove
    // nothing.
    ASSERT_TRUE(danfe.dmDanfe()
                    .cdsParametros.Valor(0, QStringLiteral("Mensagem0"))
                    .toString()
                    .contains(QStringLiteral("HOMOLOGAÇÃO")));

    fis.ImprimirInutilizacaoPDF();
    const QString pdf = pasta + QLatin1Char('/') + QString::fromStdString(IdInutilizacao).mid(2)
                        + QStringLiteral("-procInutNFe.pdf");
    ASSERT_EQ(danfe.ArquivoPDF(), pdf);
    guardarCopia(pdf);
    const TFisNFeFRClass &dados = danfe.dmDanfe();
    EXPECT_TRUE(dados.cdsParametros.Valor(0, QStringLiteral("Mensagem0")).toString().isEmpty());
    // The note's contingency and protocol values must be null again, although notaAutorizada()
    // gave it a protocol number. Sistema does not depend on the note and is still filled.
    EXPECT_TRUE(dados.cdsParametros.Valor(0, QStringLiteral("Contingencia_Valor")).isNull());
    EXPECT_TRUE(dados.cdsParametros.Valor(0, QStringLiteral("nProt")).isNull());
    EXPECT_EQ(dados.cdsParametros.Valor(0, QStringLiteral("Sistema")).toString(),
              QStringLiteral("Kardomir"));
    // Compares addresses: the data module keeps a pointer to the caller's note and not a copy, so
    // the note has to outlive its use there.
    EXPECT_EQ(dados.NFe, &nfe) << "the voiding leaves the note alone";

    const TDataSetDANFE &ds = dados.cdsInutilizacao;
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.Valor(0, QStringLiteral("ID")).toString(),
              QString::fromStdString(IdInutilizacao).mid(2));
    EXPECT_EQ(ds.Valor(0, QStringLiteral("CNPJ")).toString(),
              QStringLiteral("11.222.333/0001-81"));
    // The numeric state 35 is shown as its abbreviation, SP.
    EXPECT_EQ(ds.Valor(0, QStringLiteral("cUF")).toString(), QStringLiteral("SP"));
    EXPECT_EQ(ds.Valor(0, QStringLiteral("nNFFin")).toInt(), 20);
    EXPECT_EQ(ds.Valor(0, QStringLiteral("TpAmb")).toString(),
              QStringLiteral("HOMOLOGAÇÃO - SEM VALOR FISCAL"));

    const QString texto = textoDoPdf(pdf);
    EXPECT_TRUE(texto.contains(QStringLiteral("INUTILIZAÇÃO DE NUMERAÇÃO DA NF-e")));
    EXPECT_TRUE(texto.contains(QStringLiteral("Falha no sistema de emissao")));
    EXPECT_TRUE(texto.contains(QStringLiteral("11.222.333/0001-81")));
    // The dataset was checked above; this makes sure that the mark is not drawn on the page
    // either.
    EXPECT_FALSE(texto.contains(QStringLiteral("NFe sem Valor Fiscal")));
    EXPECT_TRUE(
        infoDoPdf(pdf).contains(QStringLiteral("Title:           Inutilização de Numeração")));

    // An empty identifier still gives the suffix.
    fis.InutNFe().RetInutNFe.Id.clear();
    danfe.ImprimirINUTILIZACAOPDF();
    EXPECT_EQ(danfe.ArquivoPDF(), pasta + QStringLiteral("/-procInutNFe.pdf"));
}

// Goes through the failures one by one and compares the exact message of each. The order matters,
// since the printer keeps the templates and documents set by the earlier steps.
TEST_F(ImpressaoEventos, MissingTemplatesLinksAndRequestsGiveTheirMessages)
{
    // A component that can be linked but has nothing to print: both hooks return null, which
    // separates a missing document from a missing link.
    struct SemDocumentos : services::TFisNFe
    {
        const events::TEventoNFe *EventoParaImpressao() override { return nullptr; }
        const voiding::TinutNFe *InutilizacaoParaImpressao() override { return nullptr; }
    } vazio;
    // Not linked to a component yet, unlike the fixture's printer. As vazio is declared before it,
    // the linked component is destroyed after this printer.
    TFisNFeDANFEFR outro;
    outro.setFastFileEvento(QStringLiteral("nfe/danfe/eventos.fr3"));
    outro.setFastFileInutilizacao(QStringLiteral("nfe/danfe/inutilizacao.fr3"));
    EXPECT_EQ(falhaDe([&] { outro.ImprimirEVENTO(); }), "Propriedade FisNFe não assinalada.");
    outro.LigarFisNFe(&vazio);
    EXPECT_EQ(falhaDe([&] { outro.ImprimirEVENTO(); }), "Evento não foi assinalado.");
    EXPECT_EQ(falhaDe([&] { outro.ImprimirINUTILIZACAO(); }), "INUTILIZAÇÃO não foi assinalada.");

    // A template name made of blanks counts as not set, so the message differs from that for a
    // path that cannot be used.
    danfe.setFastFileEvento(QStringLiteral(" "));
    EXPECT_EQ(falhaDe([&] { danfe.ImprimirEVENTOPDF(); }),
              "Caminho do arquivo de impressão do EVENTO não assinalado.");
    // After a failure there is no prepared report to hand out.
    EXPECT_EQ(danfe.PreparedReportEvento(), nullptr);
    danfe.setFastFileEvento(QStringLiteral("/nao/existe/EVENTOS.fr3"));
    EXPECT_EQ(falhaDe([&] { danfe.ImprimirEVENTO(); }),
              "Caminho do arquivo de impressão do EVENTO \"/nao/existe/EVENTOS.fr3\" inválido.");
    danfe.setFastFileInutilizacao({});
    EXPECT_EQ(falhaDe([&] { danfe.ImprimirINUTILIZACAO(); }),
              "Caminho do arquivo de impressão de INUTILIZAÇÃO não assinalado.");
    EXPECT_EQ(danfe.PreparedReportInutilizacao(), nullptr);
    // The message quotes the name exactly as it was set, with neither folder nor changed case.
    danfe.setFastFileInutilizacao(QStringLiteral("Inut.XML"));
    EXPECT_EQ(falhaDe([&] { danfe.ImprimirINUTILIZACAOPDF(); }),
              "Caminho do arquivo de impressão de INUTILIZAÇÃO \"Inut.XML\" inválido.");

    // A component without a printer has to report this itself, since there is nobody to pass the
    // call to.
    services::TFisNFe semDanfe;
    EXPECT_EQ(falhaDe([&] { semDanfe.ImprimirEventoPDF(); }), "Componente DANFE não associado.");

    // A request without events has no name for its PDF.
    danfe.setFastFileEvento(QStringLiteral("nfe\\danfe\\EVENTOS.fr3"));
    EXPECT_EQ(falhaDe([&] { danfe.ImprimirEVENTOPDF(); }), "Evento não foi assinalado.");
    // ... unless NomeDocumento gives one: then whatever the event.
    cartaDeCorrecao();
    // The given name replaces the one built from the identifier. It still lands in the PDF folder,
    // and its .pdf ending is not doubled.
    danfe.setNomeDocumento(QStringLiteral("carta.pdf"));
    danfe.ImprimirEVENTOPDF();
    EXPECT_EQ(danfe.ArquivoPDF(), pasta + QStringLiteral("/carta.pdf"));
    // Once a printout has succeeded, the prepared report is the data module's own report object,
    // not a copy.
    EXPECT_EQ(danfe.PreparedReportEvento(), &danfe.dmDanfe().frxReport());
}

// Sends the event through a local SMTP server and looks into the received message for both
// attachments.
TEST_F(ImpressaoEventos, AnEventIsMailedWithItsXmlAndItsPdf)
{
    using kd::net::test::SmtpStandin;
    // The server has to exist before the mail settings are filled, because its port is read from
    // it. User and password below must match the ones given here.
    SmtpStandin servidor(SmtpStandin::Mode::Plain, "loja", "senha-smtp");
    services::TFisMail mail;
    mail.Servidor.host = QStringLiteral("127.0.0.1");
    mail.Servidor.port = servidor.port();
    mail.Servidor.security = kd::net::SmtpSecurity::None;
    mail.Servidor.user = QStringLiteral("loja");
    mail.Servidor.password = QStringLiteral("senha-smtp");
    mail.From = QStringLiteral("nfe@loja.test");
    fis.setMAIL(&mail);
    cartaDeCorrecao();

    fis.EnviarEmailEvento(QStringLiteral("cliente@exemplo.test"),
                          QStringLiteral("Carta de correção"),
                          {QStringLiteral("Segue a carta de correção")});
    const auto mails = servidor.mails();
    ASSERT_EQ(mails.size(), 1u);
    const QByteArray dados = QByteArray::fromStdString(mails[0].data);
    // Both attachment names start with the event identifier without its ID prefix, just like the
    // printed file.
    const QByteArray digitos = QByteArray::fromStdString(IdCCe.substr(2));
    EXPECT_TRUE(dados.contains(digitos + "-procEventoNFe.xml"));
    EXPECT_TRUE(dados.contains(digitos + "-procEventoNFe.pdf"));
    const QByteArray xml = QByteArray::fromStdString(fis.EventoNFe().Gerador.ArquivoFormatoXML);
    // An empty XML would make the next check pass by itself, because an empty prefix is found in
    // any text.
    ASSERT_TRUE(xml.contains("<envEvento"));
    // Forty Base64 characters stand for the first 30 bytes of the XML. They fit in one line of a
    // MIME body, which is broken after at most 76 characters, so a line break cannot split them.
    EXPECT_TRUE(dados.contains(xml.toBase64().left(40)));
    EXPECT_TRUE(QFileInfo::exists(danfe.ArquivoPDF()));
}
