#pragma once

#include <exception>

// The readers of the authority's replies answer only whether they read one (LerXml() false):
// the caller then finds no status in it and says so. Why a reply could not be read (the field
// the reader refused, "Tag <cStat> com conteúdo inválido") goes to the log, under
// "kardomir.nfe.reply", so that the fault can be found afterwards.
namespace kd::nfe::xml {

void logUnreadableReply(const char *group, const std::exception &error);

} // namespace kd::nfe::xml
