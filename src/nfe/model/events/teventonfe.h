#pragma once

#include "nfe/model/events/infevento.h"
#include "nfe/model/xml/fisexception.h"
#include "nfe/model/xml/tgerador.h"

#include <cstdint>
#include <string>

// The lot of NF-e events: the request envEvento with one evento element per event, loaded
// from INI text or from stored events so that they can be printed or sent again.
// GerarXML never raises for content: bad values become alerts of Gerador. LerFromIni raises
// EventoException for an INI text or file it cannot read and for a date it cannot read;
// ObterNomeArquivo raises it for an event type without a file name; LerXML raises it when the
// file cannot be read.
namespace kd::nfe::events {

class EventoException : public EFisDFeException
{
public:
    using EFisDFeException::EFisDFeException;
};

class TEventoNFe
{
public:
    xml::TGerador Gerador;
    std::int64_t idLote = 0;
    TInfEventoCollection Evento;
    // Version of envEvento, of each evento and detEvento, and verEvento.
    std::string Versao = "1.00";

    // True when no alert was raised. Each event's id is formed anew.
    bool GerarXML();

    std::string ObterNomeArquivo(TnfeTpEvento tipo) const;

    // INI text (it holds "[", "]" and "=") or the name of an INI file. Dates are
    // "dd/mm/yyyy hh:nn:ss". With cce every event is a correction letter.
    bool LerFromIni(const std::string &aIniString, bool cce = false);

    // A stored event (procEventoNFe, evento or a reply) appended to Evento. False when the
    // text could not be read; the event is appended all the same.
    bool LerXML(const std::string &caminhoArquivo);
    bool LerXMLFromString(const std::string &aXML);
};

} // namespace kd::nfe::events
