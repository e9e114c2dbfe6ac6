#pragma once

#include <string>

#include "validators/tfiscalcdigito.h"

// The check of each document kind. A rule reads the cleaned document, may zero-fill it,
// and leaves msgErro empty (valid) or sets it; digitoCalculado holds what it computed.
namespace kd::validators::detail {

struct RuleContext
{
    std::string docto;              // cleaned document
    const std::string &documento;   // as typed
    const std::string &complemento;
    bool ajustarTamanho;
    bool exibeDigitoCorreto;
    TFisCalcDigito &modulo;
    std::string msgErro;
    std::string digitoCalculado;
};

// True when uf is one of the state codes or EX, compared exactly.
bool isUf(const std::string &uf);

void checkCpf(RuleContext &ctx);
void checkCnpj(RuleContext &ctx);
void checkUf(RuleContext &ctx);
void checkStateRegistration(RuleContext &ctx);
void checkCheque(RuleContext &ctx);
void checkPis(RuleContext &ctx);
void checkCep(RuleContext &ctx);
void checkCardNumber(RuleContext &ctx);
void checkSuframa(RuleContext &ctx);
void checkGtin(RuleContext &ctx);
void checkGtinPrefix(RuleContext &ctx);
void checkRenavam(RuleContext &ctx);
void checkEmail(RuleContext &ctx);
void checkCnh(RuleContext &ctx);
void checkCaepf(RuleContext &ctx);
void checkMercosurPlate(RuleContext &ctx);
void checkCns(RuleContext &ctx);

} // namespace kd::validators::detail
