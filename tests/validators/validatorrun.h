/*
 * Gives the validator tests one call that sets up a fresh validator, runs it once and hands back
 * what it reports, so no state passes from one check to the next.
 */
#pragma once

#include <string>

#include "validators/tfisvalidador.h"

namespace kd::validators::test {

struct Options
{
    bool ajustarTamanho = false;
    bool exibeDigitoCorreto = false;
};

struct Outcome
{
    bool valid;
    std::string msgErro;
    std::string digitoCalculado;
    std::string doctoValidado;
};

// One Validar of a fresh validator.
inline Outcome validate(TFisValTipoDocto tipo, const std::string &documento,
                        const std::string &complemento = {}, Options options = {})
{
    TFisValidador v;
    v.setTipoDocto(tipo);
    v.setDocumento(documento);
    v.setComplemento(complemento);
    v.setAjustarTamanho(options.ajustarTamanho);
    v.setExibeDigitoCorreto(options.exibeDigitoCorreto);
    const bool valid = v.Validar();
    // The message and digits are read after Validar, which settles them.
    return {valid, v.MsgErro(), v.DigitoCalculado(), v.DoctoValidado()};
}

} // namespace kd::validators::test
