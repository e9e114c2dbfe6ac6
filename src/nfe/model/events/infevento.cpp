/*
 * Supplies the fixed texts of events and the rules for reading an event's state code and names.
 * One constant table ties each listed event type to the description written in the XML and to a
 * title for print. DescEvento and DescricaoTipoEvento both search it through descricaoDe and
 * differ in what they give for a type without a row. The state code comes from the stored value
 * or, failing that, from the access key.
 */
#include "nfe/model/events/infevento.h"

#include <string_view>

namespace kd::nfe::events {

const char *const CondicoesDeUsoCCe
    = "A Carta de Correcao e disciplinada pelo paragrafo 1o-A do art. 7o do Convenio S/N, de 15 "
      "de dezembro de 1970 e pode ser utilizada para regularizacao de erro ocorrido na emissao de "
      "documento fiscal, desde que o erro nao esteja relacionado com: I - as variaveis que "
      "determinam o valor do imposto tais como: base de calculo, aliquota, diferenca de preco, "
      "quantidade, valor da operacao ou da prestacao; II - a correcao de dados cadastrais que "
      "implique mudanca do remetente ou do destinatario; III - a data de emissao ou de saida.";

const char *const CondicoesDeUsoAtorInteressado
    = "O emitente ou destinatário da NF-e, declara que permite o transportador declarado no campo "
      "CNPJ/CPF deste evento a autorizar os transportadores subcontratados ou redespachados a "
      "terem acesso ao download da NF-e";

namespace {

struct Descricao
{
    TnfeTpEvento tipo;
    std::string_view descEvento;
    std::string_view titulo; // empty: the same as descEvento
};

// A new event type needs a row here; without one it is written with an empty descEvento. The
// descriptions go into the XML and carry no accents, while the titles may.
constexpr Descricao Descricoes[] = {
    {TnfeTpEvento::teCCe, "Carta de Correcao", "CARTA DE CORREÇÃO ELETRÔNICA"},
    {TnfeTpEvento::teCancelamento, "Cancelamento", "CANCELAMENTO DE NF-e"},
    {TnfeTpEvento::teCancSubst, "Cancelamento por substituicao", ""},
    {TnfeTpEvento::teEPECNFe, "EPEC", ""},
    {TnfeTpEvento::teComprEntregaNFe, "Comprovante de Entrega da NF-e", ""},
    {TnfeTpEvento::teCancComprEntregaNFe, "Cancelamento Comprovante de Entrega da NF-e", ""},
    {TnfeTpEvento::teAtorInteressadoNFe, "Ator interessado na NF-e", ""},
    {TnfeTpEvento::tePedProrrog1, "Pedido de Prorrogacao", ""},
    {TnfeTpEvento::tePedProrrog2, "Pedido de Prorrogacao", ""},
    {TnfeTpEvento::teCanPedProrrog1, "Cancelamento de Pedido de Prorrogacao", ""},
    {TnfeTpEvento::teCanPedProrrog2, "Cancelamento de Pedido de Prorrogacao", ""},
    {TnfeTpEvento::teManifDestConfirmacao, "Confirmacao da Operacao", "CONFIRMAÇÃO DA OPERAÇÃO"},
    {TnfeTpEvento::teManifDestCiencia, "Ciencia da Operacao", "CIÊNCIA DA OPERAÇÃO"},
    {TnfeTpEvento::teManifDestDesconhecimento, "Desconhecimento da Operacao",
     "DESCONHECIMENTO DA OPERAÇÃO"},
    {TnfeTpEvento::teManifDestOperNaoRealizada, "Operacao nao Realizada",
     "OPERAÇÃO NÃO REALIZADA"},
    // Events of the other document families.
    {TnfeTpEvento::teEncerramento, "Encerramento", "ENCERRAMENTO"},
    {TnfeTpEvento::teEPEC, "EPEC", "EPEC"},
    {TnfeTpEvento::teInclusaoCondutor, "Inclusao Condutor", "INCLUSAO CONDUTOR"},
    {TnfeTpEvento::teMultiModal, "Registro Multimodal", "REGISTRO MULTIMODAL"},
    {TnfeTpEvento::teRegistroPassagem, "Registro de Passagem", "REGISTRO DE PASSAGEM"},
    {TnfeTpEvento::teRegistroPassagemBRId, "Registro de Passagem BRId",
     "REGISTRO DE PASSAGEM BRId"},
    {TnfeTpEvento::teRegistroCTe, "CT-e Autorizado para NF-e", ""},
    {TnfeTpEvento::teRegistroPassagemNFeCancelado, "Registro de Passagem para NF-e Cancelado", ""},
    {TnfeTpEvento::teRegistroPassagemNFeRFID, "Registro de Passagem para NF-e RFID", ""},
    {TnfeTpEvento::teCTeCancelado, "CT-e Cancelado", ""},
    {TnfeTpEvento::teMDFeCancelado, "MDF-e Cancelado", ""},
    {TnfeTpEvento::teMDFeCancelado2, "MDF-e Cancelado", ""},
    {TnfeTpEvento::teVistoriaSuframa, "Vistoria SUFRAMA", ""},
    {TnfeTpEvento::teEventoFiscoPP1, "Evento Fisco", ""},
    {TnfeTpEvento::teEventoFiscoPP2, "Evento Fisco", ""},
    {TnfeTpEvento::teEventoFiscoCPP1, "Evento Fisco", ""},
    {TnfeTpEvento::teEventoFiscoCPP2, "Evento Fisco", ""},
    {TnfeTpEvento::teRegistroPassagemNFe, "Registro de Passagem NF-e",
     "REGISTRO DE PASSAGEM NF-e"},
    {TnfeTpEvento::teConfInternalizacao, "Confirmacao de Internalizacao da Mercadoria na SUFRAMA",
     ""},
    {TnfeTpEvento::teCTeAutorizado, "CT-e Autorizado", ""},
    {TnfeTpEvento::teMDFeAutorizado, "MDF-e Autorizado", ""},
    {TnfeTpEvento::teMDFeAutorizado2, "MDF-e Autorizado", ""},
    {TnfeTpEvento::teComprEntrega, "Comprovante de Entrega do CT-e", ""},
};

// Scans the table in order and returns a pointer into it, valid for the whole run. A type without
// a row gives nullptr, which callers must test.
const Descricao *descricaoDe(TnfeTpEvento tipo)
{
    for (const Descricao &d : Descricoes)
        if (d.tipo == tipo)
            return &d;
    return nullptr;
}

} // namespace

// The fixed text replaces an empty one when it is stored, not when it is read: until this setter
// runs, xCondUso() returns an empty string.
void TDetEvento::setxCondUso(const std::string &valor)
{
    m_xCondUso = valor.empty() ? std::string(CondicoesDeUsoCCe) : valor;
}

// A stored code other than 0 wins. Otherwise a key starting with "35" gives 3 * 10 + 5 = 35, and a
// key shorter than two characters, or with another character among the first two, gives 0.
int TInfEvento::cOrgao() const
{
    if (m_cOrgao != 0)
        return m_cOrgao;
    if (chNFe.size() < 2)
        return 0;
    const char a = chNFe[0];
    const char b = chNFe[1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return 0;
    return (a - '0') * 10 + (b - '0');
}

// Goes by tpEvento alone; the descEvento field of detEvento plays no part.
std::string TInfEvento::DescEvento() const
{
    const Descricao *d = descricaoDe(tpEvento);
    return d ? std::string(d->descEvento) : std::string();
}

std::string TInfEvento::TipoEvento() const
{
    return codes::TpEventoToStr(tpEvento);
}

// teCCe has a title of its own and gives "CARTA DE CORREÇÃO ELETRÔNICA"; teEPECNFe has an empty
// one and falls back to its description, "EPEC".
std::string TInfEvento::DescricaoTipoEvento(TnfeTpEvento tipo)
{
    const Descricao *d = descricaoDe(tipo);
    if (!d)
        return "Não Definido";
    return std::string(d->titulo.empty() ? d->descEvento : d->titulo);
}

} // namespace kd::nfe::events
