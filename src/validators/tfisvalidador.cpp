/*
 * Checks and formats Brazilian document numbers by dispatching on the document kind. CPF, CNPJ and
 * state registration run as fast rules on a CleanedText and a detail::Check, while the remaining
 * kinds run on the strings of a detail::RuleContext. Validar handles both routes and ends them the
 * same way: an empty message means valid. The one-shot functions skip the validator object for the
 * fast kinds and build a temporary one for the others. For CPF and CNPJ, a single-pass reader
 * tries to decide first, and text it cannot read goes on to the full rule in ValidarCPF,
 * ValidarCNPJ and CNPJValido.
 */
#include "validators/tfisvalidador.h"

#include <algorithm>
#include <utility>

#include "validators/cnpjreading.h"
#include "validators/documentrules.h"
#include "validators/formatting.h"
#include "validators/textrules.h"
#include "validators/validationerror.h"

namespace kd::validators {

namespace {

// Gives null for a value outside the enumeration. The callers never pass one on to a message:
// checkFast runs with kinds from fastRuleOf, and Validar has thrown by then if ruleOf found
// nothing.
const char *kindName(TFisValTipoDocto tipo)
{
    switch (tipo) {
    case TFisValTipoDocto::docCPF:
        return "CPF";
    case TFisValTipoDocto::docCNPJ:
        return "CNPJ";
    case TFisValTipoDocto::docUF:
        return "UF";
    case TFisValTipoDocto::docInscEst:
        return "Inscrição Estadual";
    case TFisValTipoDocto::docNumCheque:
        return "Número de Cheque";
    case TFisValTipoDocto::docPIS:
        return "PIS";
    case TFisValTipoDocto::docCEP:
        return "CEP";
    case TFisValTipoDocto::docCartaoCredito:
        return "Número de Cartão";
    case TFisValTipoDocto::docSuframa:
        return "SUFRAMA";
    case TFisValTipoDocto::docGTIN:
        return "GTIN";
    case TFisValTipoDocto::docRenavam:
        return "Renavam";
    case TFisValTipoDocto::docEmail:
        return "E-Mail";
    case TFisValTipoDocto::docCNH:
        return "Carteira Nacional de Habilitação";
    case TFisValTipoDocto::docPrefixoGTIN:
        return "Prefixo do Código GTIN";
    case TFisValTipoDocto::docCAEPF:
        return "CAEPF";
    case TFisValTipoDocto::docPlacaMercosul:
        return "Placa";
    case TFisValTipoDocto::docCNS:
        return "Número Cartão Nacional do SUS";
    }
    return nullptr;
}

using Rule = void (*)(detail::RuleContext &);

// A kind belongs either here or in fastRuleOf. Validar asks fastRuleOf first, so a null from here
// means an unknown kind. A new kind also needs its name in kindName, which is streamed into the
// message for empty text.
Rule ruleOf(TFisValTipoDocto tipo)
{
    switch (tipo) {
    case TFisValTipoDocto::docUF:
        return detail::checkUf;
    case TFisValTipoDocto::docNumCheque:
        return detail::checkCheque;
    case TFisValTipoDocto::docPIS:
        return detail::checkPis;
    case TFisValTipoDocto::docCEP:
        return detail::checkCep;
    case TFisValTipoDocto::docCartaoCredito:
        return detail::checkCardNumber;
    case TFisValTipoDocto::docSuframa:
        return detail::checkSuframa;
    case TFisValTipoDocto::docGTIN:
        return detail::checkGtin;
    case TFisValTipoDocto::docRenavam:
        return detail::checkRenavam;
    case TFisValTipoDocto::docEmail:
        return detail::checkEmail;
    case TFisValTipoDocto::docCNH:
        return detail::checkCnh;
    case TFisValTipoDocto::docPrefixoGTIN:
        return detail::checkGtinPrefix;
    case TFisValTipoDocto::docCAEPF:
        return detail::checkCaepf;
    case TFisValTipoDocto::docPlacaMercosul:
        return detail::checkMercosurPlate;
    case TFisValTipoDocto::docCNS:
        return detail::checkCns;
    default:
        return nullptr; // the kinds of fastRuleOf, or none
    }
}

using FastRule = void (*)(detail::Check &);

// Null means only that the kind is not a fast one; ruleOf then decides whether it exists at all.
FastRule fastRuleOf(TFisValTipoDocto tipo)
{
    switch (tipo) {
    case TFisValTipoDocto::docCPF:
        return detail::checkCpf;
    case TFisValTipoDocto::docCNPJ:
        return detail::checkCnpj;
    case TFisValTipoDocto::docInscEst:
        return detail::checkStateRegistration;
    default:
        return nullptr;
    }
}

// Refuses empty text before the rule runs, so the rule can count on at least one character. An
// empty CPF gives "CPF não pode ser vazio.".
void checkFast(FastRule rule, TFisValTipoDocto tipo, detail::Check &check)
{
    if (check.docto.empty()) {
        check.msgErro.add(kindName(tipo));
        check.msgErro.add(" não pode ser vazio.");
        return;
    }
    rule(check);
}

// The one-shot check of a validator with its defaults (IgnorarChar "./-"), for a kind that
// allocates nothing.
std::string validateFast(FastRule rule, TFisValTipoDocto tipo, std::string_view documento,
                         std::string_view complemento)
{
    // Built at compile time and shared by the calls, so the set of ignored characters costs
    // nothing per check.
    static constexpr detail::IgnoredChars kIgnorados("./-");
    detail::CleanedText docto(documento, kIgnorados);
    // The two flags are AjustarTamanho and ExibeDigitoCorreto, off as in a new validator.
    detail::Check check(docto, complemento, false, false);
    checkFast(rule, tipo, check);
    return check.msgErro.text();
}

// Shared rather than copied into each validator given a new text.
const std::string kNaoValidado = "Função Validar não foi chamada";

} // namespace

// An e-mail is only trimmed, because dots and hyphens belong to the address and IgnorarChar would
// take them out.
std::string TFisValidador::cleaned() const
{
    if (m_tipoDocto == TFisValTipoDocto::docEmail)
        return detail::trim(m_documento);
    return std::string(
        detail::CleanedText(m_documento, detail::IgnoredChars(m_ignorarChar)).view());
}

// The flag hides the previous message without erasing it. A new validator has the flag off and so
// answers an empty text, not the "not called" one.
const std::string &TFisValidador::MsgErro() const
{
    return m_naoValidado ? kNaoValidado : m_msgErro;
}

void TFisValidador::setDocumento(const std::string &documento)
{
    // The same text keeps the last result and message. On a new validator, whose text is empty,
    // setting an empty text therefore does nothing.
    if (documento == m_documento)
        return;
    m_documento = documento;
    m_naoValidado = true;
    m_digitoCalculado.clear();
    // Cleaned at once so that DoctoValidado follows the new text before Validar runs. The flag
    // below lets Validar reuse the result; setTipoDocto and setIgnorarChar drop it, since cleaning
    // depends on both.
    m_docto = cleaned();
    m_doctoLimpo = true;
}

bool TFisValidador::Validar()
{
    // The old results go first, so an early return or an exception never leaves the previous
    // number's message or digit behind.
    m_naoValidado = false;
    m_msgErro.clear();
    m_digitoCalculado.clear();

    // The text setDocumento cleaned is not cleaned again; the check may pad it.
    const bool doctoLimpo = std::exchange(m_doctoLimpo, false);
    if (const FastRule fast = fastRuleOf(m_tipoDocto)) {
        detail::CleanedText docto
            = doctoLimpo ? detail::CleanedText(m_docto, detail::CleanedText::AlreadyCleaned{})
                         : detail::CleanedText(m_documento, detail::IgnoredChars(m_ignorarChar));
        // Allowed emptiness is a success: neither the rule nor the handler runs. m_docto is
        // cleared because it may still hold text cleaned under earlier settings.
        if (docto.empty() && m_permiteVazio) {
            m_docto.clear();
            return true;
        }
        detail::Check check(docto, m_complemento, m_ajustarTamanho, m_exibeDigitoCorreto);
        checkFast(fast, m_tipoDocto, check);
        // Copied back after the check, since the rule works on the local text and may change its
        // length; DoctoValidado then shows what was really checked.
        m_docto.assign(docto.view());
        check.msgErro.appendTo(m_msgErro);
        m_digitoCalculado.assign(check.digitoCalculado.view());
    } else {
        m_docto = cleaned();
        const Rule rule = ruleOf(m_tipoDocto);
        // Tested before emptiness, so an unknown kind throws even for an empty text with
        // PermiteVazio on, and whatever RaiseExcept says.
        if (!rule)
            throw ValidationError("Tipo de documento informado inválido!");

        if (m_docto.empty()) {
            if (m_permiteVazio)
                return true;
            m_msgErro = std::string(kindName(m_tipoDocto)) + " não pode ser vazio.";
        } else {
            detail::RuleContext ctx{m_docto,
                                    m_documento,
                                    m_complemento,
                                    m_ajustarTamanho,
                                    m_exibeDigitoCorreto,
                                    m_modulo,
                                    {},
                                    {}};
            // The rule leaves its text, message and digit in ctx, from where they are moved back
            // into the members.
            rule(ctx);
            m_docto = std::move(ctx.docto);
            m_msgErro = std::move(ctx.msgErro);
            m_digitoCalculado = std::move(ctx.digitoCalculado);
        }
    }

    // The message is the only verdict of either branch: a rule accepts a number by writing
    // nothing.
    if (m_msgErro.empty())
        return true;
    // Called after the results are stored and before any throw. It receives the member itself, so
    // a handler that wants to keep the text past the next Validar must copy it.
    if (m_onMsgErro)
        m_onMsgErro(m_msgErro);
    if (m_raiseExcept)
        throw ValidationError(m_msgErro);
    return false;
}

// Starts from Documento and not from DoctoValidado: it needs no earlier Validar, and any padding
// done there does not show here.
std::string TFisValidador::Formatar() const
{
    const std::string docto = cleaned();
    switch (m_tipoDocto) {
    case TFisValTipoDocto::docCPF:
        return FormatarCPF(docto);
    case TFisValTipoDocto::docCNPJ:
        return FormatarCNPJ(docto);
    case TFisValTipoDocto::docInscEst:
        return FormatarIE(docto, m_complemento);
    case TFisValTipoDocto::docNumCheque:
        return FormatarCheque(docto);
    case TFisValTipoDocto::docPIS:
        return FormatarPIS(docto);
    case TFisValTipoDocto::docCEP:
        return FormatarCEP(docto);
    case TFisValTipoDocto::docSuframa:
        return FormatarSUFRAMA(docto);
    case TFisValTipoDocto::docCAEPF:
        return FormatarCAEPF(docto);
    case TFisValTipoDocto::docPlacaMercosul:
        return FormatarPlaca(docto);
    // Kinds without a mask, such as GTIN or e-mail, come back merely cleaned. An unknown kind does
    // too, without the exception Validar would throw.
    default:
        return docto;
    }
}

std::string ValidarDocumento(TFisValTipoDocto tipo, const std::string &documento,
                             const std::string &complemento)
{
    if (const FastRule fast = fastRuleOf(tipo))
        return validateFast(fast, tipo, documento, complemento);
    TFisValidador validador;
    validador.setTipoDocto(tipo);
    validador.setRaiseExcept(false);
    validador.setPermiteVazio(false);
    // Set after the kind, because the cleaning done here depends on it; a later setTipoDocto would
    // make Validar clean again.
    validador.setDocumento(documento);
    validador.setComplemento(complemento);
    if (validador.Validar())
        return std::string();
    return validador.MsgErro();
}

namespace {

// What one pass over a typed CPF finds.
enum class LeituraCpf { Valido, NaoCpf, Repetido, DigitoErrado };

// NaoCpf covers whatever this reader does not take as a CPF. CPFValido answers false for it, while
// ValidarCPF goes on to the full rule to obtain the message.
LeituraCpf lerCpf(std::string_view documento)
{
    // The registers ask this on every CPF they read: the validator's rule in one pass, with no
    // cleaned copy and no message. "./-" are passed over, blanks only before and after the
    // number; anything else but 11 digits, or 11 equal digits, is no CPF.
    int d[11];
    int count = 0;
    bool blankAfter = false;
    for (const char c : documento) {
        // Unsigned on purpose: characters below '0' wrap round to huge values, so the one
        // comparison with 9 tests both ends of the range.
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit <= 9) {
            // Stops at a digit after an inner blank, as in "123 456", and at a twelfth digit,
            // which also keeps the write inside d.
            if (blankAfter || count == 11)
                return LeituraCpf::NaoCpf;
            d[count++] = static_cast<int>(digit);
        } else if (c == '.' || c == '/' || c == '-') {
            continue;
        } else if (static_cast<unsigned char>(c) <= ' ') {
            // Leading blanks leave the flag off because no digit has been counted yet. The cast
            // keeps bytes above 127 from passing as blanks where char is signed.
            blankAfter = count > 0;
        } else {
            return LeituraCpf::NaoCpf;
        }
    }
    if (count != 11)
        return LeituraCpf::NaoCpf;
    // Equal digits would pass the arithmetic below: for eleven ones the head is 54, remainder 10,
    // digit 1, and the second sum is 65, again digit 1.
    if (d[0] == d[1] && d[0] == d[2] && d[0] == d[3] && d[0] == d[4] && d[0] == d[5]
        && d[0] == d[6] && d[0] == d[7] && d[0] == d[8] && d[0] == d[9] && d[0] == d[10])
        return LeituraCpf::Repetido;
    // Modulus 11 with weights 10..2, then 11..2; a remainder of 0 or 1 gives 0.
    const int head = d[0] * 10 + d[1] * 9 + d[2] * 8 + d[3] * 7 + d[4] * 6 + d[5] * 5 + d[6] * 4
                     + d[7] * 3 + d[8] * 2;
    // For 12345678909 the head is 210, which leaves 1, so the first digit is 0.
    const int r1 = head % 11;
    if ((r1 < 2 ? 0 : 11 - r1) != d[9])
        return LeituraCpf::DigitoErrado;
    // Each weight grows by one for the second digit, so adding the nine digits once to the head
    // saves a second multiplication. For 12345678909: 210 + 45 + 0 = 255, which leaves 2, so the
    // digit is 9.
    const int r2 = (head + d[0] + d[1] + d[2] + d[3] + d[4] + d[5] + d[6] + d[7] + d[8] + d[9] * 2)
                   % 11;
    return (r2 < 2 ? 0 : 11 - r2) == d[10] ? LeituraCpf::Valido : LeituraCpf::DigitoErrado;
}

} // namespace

bool CPFValido(std::string_view documento)
{
    return lerCpf(documento) == LeituraCpf::Valido;
}

std::string ValidarCPF(const std::string &documento)
{
    // Eleven digits typed as CPFValido reads them are what the validator's cleaning leaves:
    // its answer needs no cleaned copy. Anything else goes through the validator.
    switch (lerCpf(documento)) {
    case LeituraCpf::Valido:
        return {};
    // Repeated digits and a wrong check digit have different texts. Both stand for the validator's
    // own message, so a change of wording in checkCpf must be repeated here.
    case LeituraCpf::Repetido:
        return "CPF inválido !";
    case LeituraCpf::DigitoErrado:
        return "CPF inválido.";
    case LeituraCpf::NaoCpf:
        break;
    }
    return validateFast(detail::checkCpf, TFisValTipoDocto::docCPF, documento, {});
}

// Unlike CPFValido, text the quick reader cannot take is not refused outright but put to the full
// rule.
bool CNPJValido(std::string_view documento)
{
    switch (lerCnpj(documento)) {
    case LeituraCnpj::Valido:
        return true;
    case LeituraCnpj::Zeros:
    case LeituraCnpj::DigitoErrado:
        return false;
    case LeituraCnpj::NaoCnpj:
        break;
    }
    return validateFast(detail::checkCnpj, TFisValTipoDocto::docCNPJ, documento, {}).empty();
}

std::string ValidarCNPJ(const std::string &documento)
{
    // Fourteen digits among "./-" read in one pass are what the validator's cleaning leaves;
    // anything else (blanks around, letters) goes through the validator.
    switch (lerCnpj(std::string_view(documento))) {
    case LeituraCnpj::Valido:
        return {};
    case LeituraCnpj::Zeros:
    case LeituraCnpj::DigitoErrado:
        return "CNPJ inválido.";
    case LeituraCnpj::NaoCnpj:
        break;
    }
    return validateFast(detail::checkCnpj, TFisValTipoDocto::docCNPJ, documento, {});
}

namespace detail {

// Runs the same cleaning and empty check as the other one-shot calls, with the state passed as the
// complement, and returns the message as a string.
std::string wholeStateRegistration(const std::string &documento, const std::string &uf)
{
    return validateFast(checkStateRegistration, TFisValTipoDocto::docInscEst, documento, uf);
}

} // namespace detail

std::string ValidarGTIN(const std::string &documento)
{
    return ValidarDocumento(TFisValTipoDocto::docGTIN, documento);
}

std::string ValidarPrefixoGTIN(const std::string &documento)
{
    return ValidarDocumento(TFisValTipoDocto::docPrefixoGTIN, documento);
}

std::string ValidarCNPJouCPF(const std::string &documento)
{
    // Counts digits alone, so punctuation does not matter: "123.456.789-09" has 11 and goes as a
    // CPF, "11.222.333/0001-81" has 14 and goes as a CNPJ. Empty text is refused as a CPF.
    const auto digits = std::count_if(documento.begin(), documento.end(), detail::isDigit);
    return ValidarDocumento(digits > 11 ? TFisValTipoDocto::docCNPJ : TFisValTipoDocto::docCPF,
                            documento);
}

} // namespace kd::validators
