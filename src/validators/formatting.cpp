/*
 * Turns bare or loosely typed document numbers, postal codes, plates and telephone numbers into
 * their punctuated form. Most functions clean the text, fill it with zeros and hand it with a mask
 * to FormatarMascaraNumerica, which lays it in from the right. Nothing here checks digits or
 * reports errors, so an invalid number is formatted like a valid one.
 */
#include "validators/formatting.h"

#include <algorithm>
#include <vector>

#include "validators/iemask.h"
#include "validators/textrules.h"

namespace kd::validators {

using detail::digitsOnly;
using detail::trim;
using detail::zeroFill;

namespace {

// The UTF-8 text cut into whole characters, so a mask never splits one.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        std::size_t len = 1;
        // Bytes of the form 10xxxxxx continue a character. The first byte is taken
        // unconditionally, so the loop advances even on malformed text. The pieces are views and
        // stay usable only while the text lives.
        while (i + len < text.size() && (static_cast<unsigned char>(text[i + len]) & 0xC0) == 0x80)
            ++len;
        result.push_back(text.substr(i, len));
        i += len;
    }
    return result;
}

} // namespace

std::string FormatarMascaraNumerica(const std::string &valor, const std::string &mascara)
{
    // Kept in a local because the pieces below point into it until the result is built.
    const std::string value = trim(valor);
    const std::vector<std::string_view> chars = characters(value);
    std::vector<std::string_view> out;
    out.reserve(mascara.size());
    std::size_t next = chars.size();
    // Filling from the right puts missing characters on the left as 0 and drops surplus ones
    // there: with "***-***", 12345 becomes 012-345 and 1234567 becomes 234-567.
    for (auto it = mascara.rbegin(); it != mascara.rend(); ++it) {
        if (*it == '*')
            out.push_back(next > 0 ? chars[--next] : std::string_view("0"));
        else
            out.push_back(std::string_view(&*it, 1));
    }
    std::string result;
    result.reserve(mascara.size() + 8);
    // The pieces were gathered last to first; appending them in reverse restores the order while
    // the bytes inside a piece stay as they were.
    for (auto it = out.rbegin(); it != out.rend(); ++it)
        result.append(*it);
    return result;
}

std::string FormatarCPF(const std::string &documento)
{
    return FormatarMascaraNumerica(zeroFill(digitsOnly(documento), 11), "***.***.***-**");
}

std::string FormatarCNPJ(const std::string &documento)
{
    return FormatarMascaraNumerica(zeroFill(digitsOnly(documento), 14), "**.***.***/****-**");
}

std::string FormatarCAEPF(const std::string &documento)
{
    return FormatarMascaraNumerica(zeroFill(digitsOnly(documento), 14), "***.***.***/***-**");
}

std::string FormatarCNPJouCPF(const std::string &documento)
{
    // Empty input stays empty instead of turning into a row of zeros. Exactly 14 digits select the
    // CNPJ form; any other count takes the CPF form.
    const std::string digits = digitsOnly(documento);
    if (digits.empty())
        return std::string();
    return digits.size() == 14 ? FormatarCNPJ(digits) : FormatarCPF(digits);
}

std::string FormatarCheque(const std::string &documento)
{
    // Only the ends are trimmed, so punctuation inside the text would occupy places of the mask.
    return FormatarMascaraNumerica(zeroFill(trim(documento), 7), "******-*");
}

std::string FormatarPIS(const std::string &documento)
{
    return FormatarMascaraNumerica(zeroFill(trim(documento), 11), "**.*****.***.*");
}

std::string FormatarCEP(const std::string &cep)
{
    std::string digits = digitsOnly(cep);
    // Up to five digits are taken as the first part and completed with 000: 1310 gives 01310-000.
    // Six or more count as a whole CEP that may lack leading zeros: 1310100 gives 01310-100.
    if (digits.size() < 5)
        digits = zeroFill(digits, 5);
    if (digits.size() == 5)
        digits += "000";
    else
        digits = zeroFill(digits, 8);
    return digits.substr(0, 5) + "-" + digits.substr(5, 3);
}

std::string FormatarCEP(long long cep)
{
    return FormatarCEP(std::to_string(cep));
}

std::string FormatarSUFRAMA(const std::string &documento)
{
    return documento;
}

std::string FormatarPlaca(const std::string &placa)
{
    const std::string text = detail::upperAscii(trim(placa));
    // The minimum keeps the start within the text, since substr throws beyond the end: "AB" gives
    // "AB-". At most seven characters are kept.
    return text.substr(0, 3) + "-" + text.substr(std::min<std::size_t>(3, text.size()), 4);
}

std::string MascaraIE(const std::string &numero, const std::string &uf)
{
    const std::size_t n = numero.size();
    const std::string_view mask = detail::ieMask(detail::upperAscii(uf), n,
                                                 !numero.empty() && numero.front() == 'P');
    // With no mask for this state and length, one asterisk per character makes the formatter
    // return the number without punctuation.
    return mask.empty() ? std::string(n, '*') : std::string(mask);
}

std::string FormatarIE(const std::string &numero, const std::string &uf)
{
    // The exemption word is recognised in any case and returned as typed; the mask would otherwise
    // treat it as a number.
    if (detail::upperAscii(trim(numero)) == "ISENTO")
        return numero;
    std::string plain;
    for (char c : numero) {
        if (detail::isDigit(c) || detail::isAsciiLetter(c))
            plain.push_back(c);
    }
    // The mask is chosen on the bare number, so that a number already punctuated gets
    // the same form as the plain one.
    return FormatarMascaraNumerica(plain, MascaraIE(plain, uf));
}

std::string FormatarFone(const std::string &fone, const std::string &ddd)
{
    std::string digits = digitsOnly(fone);
    // Noted before the zeros are stripped, as the choice of mask below still needs it.
    const bool leadingZero = !digits.empty() && digits.front() == '0';
    const std::size_t firstNonZero = digits.find_first_not_of('0');
    digits = firstNonZero == std::string::npos ? std::string() : digits.substr(firstNonZero);
    if (digits.empty() || digits == "0")
        return std::string();
    if (digits.size() <= 9 && !ddd.empty())
        digits = ddd.substr(0, 2) + digits;
    // Drops zeros between the country code and the area code: 55011987654321 becomes
    // 5511987654321, shown as +55(11)98765-4321.
    if (digits.size() > 12) {
        const std::size_t rest = digits.find_first_not_of('0', 2);
        digits = digits.substr(0, 2) + (rest == std::string::npos ? "" : digits.substr(rest));
    }

    const std::size_t n = digits.size();
    // Serves up to eight digits, with zeros filling the left. The 0800 form has 11 places for 10
    // digits, so the filler restores the stripped zero: 08001234567 gives 0800-123-4567.
    const char *mask = "****-****";
    if (n == 9)
        mask = "*****-****";
    else if (n == 10)
        mask = leadingZero && digits.compare(1, 2, "00") == 0 ? "****-***-****" : "(**)****-****";
    else if (n == 11)
        mask = "(**)*****-****";
    else if (n == 12)
        mask = "+**(**)****-****";
    else if (n >= 13)
        mask = "+**(**)*****-****";
    return FormatarMascaraNumerica(digits, mask);
}

} // namespace kd::validators
