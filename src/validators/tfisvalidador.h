#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "validators/refusal.h"
#include "validators/tfiscalcdigito.h"

namespace kd::validators {

// Document kinds, in their fixed order (stored settings rely on the values).
enum class TFisValTipoDocto {
    docCPF,
    docCNPJ,
    docUF,
    docInscEst,
    docNumCheque,
    docPIS,
    docCEP,
    docCartaoCredito,
    docSuframa,
    docGTIN,
    docRenavam,
    docEmail,
    docCNH,
    docPrefixoGTIN,
    docCAEPF,
    docPlacaMercosul,
    docCNS,
};

using TFisValidadorMsg = std::function<void(const std::string &Mensagem)>;

// Checks a Brazilian document number of one kind and formats it. Validar answers false
// and fills MsgErro when the number is invalid; it calls OnMsgErro first and, with
// RaiseExcept, throws ValidationError with the message. A kind outside the enumeration
// always throws ValidationError("Tipo de documento informado inválido!").
class TFisValidador
{
public:
    TFisValidador() = default;

    TFisValTipoDocto TipoDocto() const { return m_tipoDocto; }
    void setTipoDocto(TFisValTipoDocto tipo)
    {
        m_tipoDocto = tipo;
        m_doctoLimpo = false;
    }
    const std::string &Documento() const { return m_documento; }
    // A new text resets MsgErro to "not validated"; the same text again changes nothing.
    void setDocumento(const std::string &documento);
    // The state (UF) for state registrations and postcodes.
    const std::string &Complemento() const { return m_complemento; }
    void setComplemento(const std::string &complemento) { m_complemento = complemento; }
    bool ExibeDigitoCorreto() const { return m_exibeDigitoCorreto; }
    void setExibeDigitoCorreto(bool on) { m_exibeDigitoCorreto = on; }
    const std::string &IgnorarChar() const { return m_ignorarChar; }
    void setIgnorarChar(const std::string &chars)
    {
        m_ignorarChar = chars;
        m_doctoLimpo = false;
    }
    bool AjustarTamanho() const { return m_ajustarTamanho; }
    void setAjustarTamanho(bool on) { m_ajustarTamanho = on; }
    bool PermiteVazio() const { return m_permiteVazio; }
    void setPermiteVazio(bool on) { m_permiteVazio = on; }
    bool RaiseExcept() const { return m_raiseExcept; }
    void setRaiseExcept(bool on) { m_raiseExcept = on; }
    const TFisValidadorMsg &OnMsgErro() const { return m_onMsgErro; }
    void setOnMsgErro(TFisValidadorMsg handler) { m_onMsgErro = std::move(handler); }

    const std::string &DoctoValidado() const { return m_docto; }
    const std::string &MsgErro() const;
    const std::string &DigitoCalculado() const { return m_digitoCalculado; }
    TFisCalcDigito &Modulo() { return m_modulo; }

    bool Validar();
    std::string Formatar() const;

private:
    std::string cleaned() const;

    TFisValTipoDocto m_tipoDocto = TFisValTipoDocto::docCPF;
    std::string m_documento;
    std::string m_complemento;
    bool m_exibeDigitoCorreto = false;
    std::string m_ignorarChar = "./-";
    bool m_ajustarTamanho = false;
    bool m_permiteVazio = false;
    bool m_raiseExcept = false;
    TFisValidadorMsg m_onMsgErro;

    std::string m_docto;
    std::string m_msgErro;
    bool m_naoValidado = false; // a new Documento since the last Validar
    bool m_doctoLimpo = false;  // m_docto is Documento cleaned as the settings now say
    std::string m_digitoCalculado;
    TFisCalcDigito m_modulo;
};

// One-shot checks: "" when valid, else the validator's message. Empty is invalid.
std::string ValidarDocumento(TFisValTipoDocto tipo, const std::string &documento,
                             const std::string &complemento = std::string());
std::string ValidarCPF(const std::string &documento);
// ValidarCPF(documento).empty() without composing the message: the registers' check of a
// typed number.
bool CPFValido(std::string_view documento);
std::string ValidarCNPJ(const std::string &documento);
// ValidarCNPJ(documento).empty() without composing the message.
bool CNPJValido(std::string_view documento);
// The refusal is read as text only where it is shown: a register checking many numbers
// allocates nothing.
Refusal ValidarIE(const std::string &documento, const std::string &uf);
std::string ValidarGTIN(const std::string &documento);
std::string ValidarPrefixoGTIN(const std::string &documento);
// As a CNPJ when the text holds more than 11 digits, else as a CPF.
std::string ValidarCNPJouCPF(const std::string &documento);

} // namespace kd::validators
