/*
 * Writes the query to a state's taxpayer registry and reads the reply back into fields and a list
 * of establishments. Both directions answer with a bool: the query is true without alerts, the
 * reply is true once it was read to the end. The reader works on one current group at a time, so
 * the common fields have to be read before the loop moves it to each establishment.
 */
#include "nfe/services/cadmessages.h"

#include "nfe/model/xml/fisnfeutil.h"
#include "nfe/model/xml/replylog.h"

namespace kd::nfe::services {

using codes::TnfeTipoCampo;

namespace {

// A shorter number read back with its zeros; an empty one stays empty.
std::string comZeros(std::string valor, std::size_t largura)
{
    // Trimming comes first so that blanks count as empty and do not turn into zeros. With width
    // 14, "1234567000195" becomes "01234567000195"; a longer value is left alone.
    valor = xml::detail::trim(valor);
    if (!valor.empty() && valor.size() < largura)
        valor.insert(0, largura - valor.size(), '0');
    return valor;
}

} // namespace

bool TConsCad::GerarXML()
{
    Gerador.ArquivoFormatoXML.clear();
    // Clears the alerts of an earlier run, which would otherwise make this one return false.
    Gerador.ListaDeAlertas.clear();
    Gerador.wGrupo("ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"" + Versao
                   + "\"");
    Gerador.wGrupo("infCons");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "GP04", "xServ", 8, 8, 1, std::string("CONS-CAD"),
                   "Descrição do serviço");
    Gerador.wCampo(TnfeTipoCampo::tcStr, "GP05", "UF", 2, 2, 1, UF, "Sigla da UF");
    // At most one identifier is sent, the state registration before CNPJ and CNPJ before CPF. With
    // IE and CNPJ both filled, only IE is written.
    if (!IE.empty())
        Gerador.wCampo(TnfeTipoCampo::tcStr, "GP06", "IE", 2, 14, 1, IE, "Inscrição Estadual");
    else if (!CNPJ.empty())
        Gerador.wCampoCNPJCPF("GP07", "CNPJ", CNPJ, true, true);
    else if (!CPF.empty())
        Gerador.wCampoCNPJCPF("GP08", "CPF", CPF, true, true);
    Gerador.wGrupo("/infCons");
    Gerador.wGrupo("/ConsCad");
    return Gerador.ListaDeAlertas.empty();
}

bool TRetConsCad::LerXML()
{
    // Emptied before anything can fail, so establishments of an earlier reply never remain.
    InfCad.clear();
    try {
        // The whole text becomes the current group so that the version is read before the
        // extraction narrows it to infCons.
        Leitor.Grupo = Leitor.Arquivo;
        versao = Leitor.rAtributo("versao");
        if (Leitor.rExtrai(1, "infCons").empty())
            return false;
        // These helpers read from whatever group is current: the same call gives a common field
        // before the loop and an establishment's field inside it.
        auto texto = [this](const char *tag) {
            return Leitor.rCampo(TnfeTipoCampo::tcStr, tag).AsString();
        };
        auto inteiro = [this](const char *tag) {
            return Leitor.rCampo(TnfeTipoCampo::tcInt, tag).AsInteger();
        };
        auto data = [this](const char *tag) {
            return Leitor.rCampo(TnfeTipoCampo::tcDat, tag).AsDateTime();
        };
        // The query's own identifiers stand before the first establishment.
        CNPJ = comZeros(Leitor.rCampo(TnfeTipoCampo::tcStr, "CNPJ", "infCad").AsString(), 14);
        CPF = comZeros(Leitor.rCampo(TnfeTipoCampo::tcStr, "CPF", "infCad").AsString(), 11);
        verAplic = texto("verAplic");
        cStat = inteiro("cStat");
        xMotivo = texto("xMotivo");
        // The last argument bounds the search at infCad, so the first establishment's state is not
        // mistaken for the query's.
        UF = Leitor.rCampo(TnfeTipoCampo::tcStr, "UF", "infCad").AsString();
        IE = Leitor.rCampo(TnfeTipoCampo::tcStr, "IE", "infCad").AsString();
        dhCons = Leitor.rCampo(TnfeTipoCampo::tcDatHor, "dhCons").AsDateTime();
        cUF = inteiro("cUF");

        for (int n = 1;; ++n) {
            // Occurrences count from 1, and the first empty extraction ends the list.
            if (Leitor.rExtrai(2, "infCad", "", n).empty())
                break;
            TInfCadCollectionItem &i = InfCad.emplace_back();
            i.IE = texto("IE");
            i.CNPJ = comZeros(texto("CNPJ"), 14);
            i.CPF = comZeros(texto("CPF"), 11);
            i.UF = texto("UF");
            i.cSit = inteiro("cSit");
            i.indCredNFe = inteiro("indCredNFe");
            i.indCredCTe = inteiro("indCredCTe");
            i.xNome = texto("xNome");
            i.xFant = texto("xFant");
            i.xRegApur = texto("xRegApur");
            i.CNAE = inteiro("CNAE");
            i.dIniAtiv = data("dIniAtiv");
            i.dUltSit = data("dUltSit");
            i.dBaixa = data("dBaixa");
            i.IEUnica = texto("IEUnica");
            i.IEAtual = texto("IEAtual");
            i.xLgr = texto("xLgr");
            i.nro = texto("nro");
            i.xCpl = texto("xCpl");
            i.xBairro = texto("xBairro");
            i.cMun = inteiro("cMun");
            i.xMun = texto("xMun");
            i.CEP = inteiro("CEP");
        }
        // A reply without establishments still gets one blank item, so after a true result the
        // list has at least one entry.
        if (InfCad.empty())
            InfCad.emplace_back();
        return true;
    } catch (const std::exception &e) {
        // Fields and items read before the exception stay in the object, so the false result must
        // be checked before using them.
        xml::logUnreadableReply("retConsCad", e);
        return false;
    }
}

} // namespace kd::nfe::services
