#pragma once

#include <array>
#include <string>
#include <string_view>

#include "validators/fixedtext.h"
#include "validators/refusal.h"
#include "validators/textrules.h"
#include "validators/tfiscalcdigito.h"

// The check of each document kind. A rule reads the cleaned document, may zero-fill it,
// and leaves msgErro empty (valid) or sets it; digitoCalculado holds what it computed.
namespace kd::validators::detail {

// The state codes and EX, in the order of ufIndex.
inline constexpr std::array<std::string_view, 28> kUfs = {
    "AC", "AL", "AP", "AM", "BA", "CE", "DF", "ES", "GO", "MA", "MT", "MS", "MG", "PA",
    "PB", "PR", "PE", "PI", "RJ", "RN", "RS", "RO", "RR", "SC", "SP", "SE", "TO", "EX"};

// Place of each pair of capital letters in kUfs, or -1.
inline constexpr auto kUfOfLetters = [] {
    std::array<signed char, 26 * 26> places{};
    for (signed char &place : places)
        place = -1;
    for (std::size_t i = 0; i < kUfs.size(); ++i)
        places[static_cast<std::size_t>((kUfs[i][0] - 'A') * 26 + (kUfs[i][1] - 'A'))]
            = static_cast<signed char>(i);
    return places;
}();

// Place of uf in kUfs, compared exactly; -1 for anything else.
constexpr int ufIndex(std::string_view uf)
{
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    if (uf.size() != 2 || !letter(uf[0]) || !letter(uf[1]))
        return -1;
    return kUfOfLetters[static_cast<std::size_t>((uf[0] - 'A') * 26 + (uf[1] - 'A'))];
}

// The kinds the registers check on every document (CPF, CNPJ, state registration) read
// the cleaned text from the stack and answer without allocating.
struct Check
{
    // Not an aggregate, so that nothing is cleared that the check does not read.
    Check(CleanedText &docto_, std::string_view complemento_, bool ajustarTamanho_,
          bool exibeDigitoCorreto_)
        : docto(docto_)
        , complemento(complemento_)
        , ajustarTamanho(ajustarTamanho_)
        , exibeDigitoCorreto(exibeDigitoCorreto_)
    {
    }

    CleanedText &docto;
    std::string_view complemento;
    bool ajustarTamanho;
    bool exibeDigitoCorreto;
    Message msgErro;
    FixedText<2> digitoCalculado;
};

void checkCpf(Check &check);
void checkCnpj(Check &check);
void checkStateRegistration(Check &check);
// The one-shot check of a typed state registration with the validator's defaults, as the
// whole validator answers it (for what ValidarIE does not read in one pass).
std::string wholeStateRegistration(const std::string &documento, const std::string &uf);

struct RuleContext
{
    std::string docto;            // cleaned document
    const std::string &documento; // as typed
    const std::string &complemento;
    bool ajustarTamanho;
    bool exibeDigitoCorreto;
    TFisCalcDigito &modulo;
    std::string msgErro;
    std::string digitoCalculado;
};

// True when uf is one of the state codes or EX, compared exactly.
constexpr bool isUf(std::string_view uf)
{
    return ufIndex(uf) >= 0;
}

void checkUf(RuleContext &ctx);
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
