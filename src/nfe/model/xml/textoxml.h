#pragma once

#include <string>
#include <string_view>

// The text of an XML file as it arrives from a supplier's program, made fit for the readers:
// UTF-8, one declaration at most, no byte-order mark. Any program may have written it: with
// or without a mark, with a declaration that names no encoding, in the encoding its
// declaration names, or as a sender's lot of notes. Each function raises kd::Error in
// Portuguese for what cannot be read (an encoding no converter knows, bytes that are not in
// the encoding declared, a lot of several notes).
namespace kd::nfe::xml {

inline constexpr std::string_view DeclaracaoXmlUtf8 = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";

// The text in UTF-8 with no byte-order mark and no XML declaration, blanks around it cut:
// converted from the encoding the declaration names; when it names UTF-8 or none (UTF-8 by
// the XML rules) but is no valid UTF-8, read as Windows-1252, as older programs wrote it.
std::string TextoSemDeclaracao(std::string_view bytes);

// The text in UTF-8 beginning with its declaration: a text already in UTF-8 whose own
// declaration names UTF-8 or no encoding keeps it as it stands (a mark in front dropped);
// any other text gets the UTF-8 declaration in place of its own.
std::string TextoComDeclaracaoUtf8(std::string_view bytes);

// The local name of the document's first element (blank when none).
std::string NomeDaRaiz(std::string_view texto);

// A sender's lot (root enviNFe) of one note gives that NFe element; a lot of several notes is
// refused; any other document is given back unchanged.
std::string NotaDoLote(std::string texto);

} // namespace kd::nfe::xml
