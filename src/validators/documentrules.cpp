/*
 * Decides whether Brazilian document numbers, payment cards, bar codes, plates and e-mail
 * addresses are well formed. A typical rule zero-fills a short number if asked, tests length and
 * digits before indexing the text, recomputes the check digits and compares them with those given,
 * returning at the first failure. The caller hands in an empty message and reads it afterwards;
 * digitoCalculado has to be stored before fail runs, because fail may quote it. CPF and CNPJ work
 * on the stack-based Check, the other rules on the strings of RuleContext.
 */
#include "validators/documentrules.h"

#include <array>
#include <string_view>

#include "validators/textrules.h"

namespace kd::validators::detail {

namespace {

// Digit of text under modulus 11 with the series first..last, as one character.
char modulus11Digit(std::string_view text, int first, int last)
{
    // The cast yields a digit character as long as digito lies in 0 to 9; callers compare the
    // result directly with a character of the document.
    const CheckDigit digit = calculate(text, first, last, 0, TFisCalcDigFormula::frModulo11);
    return static_cast<char>('0' + digit.digito);
}

// Replaces the message and, given a lead, quotes digitoCalculado as it stands at that moment.
// Leads that begin with two dots continue the message's full stop: "PIS inválido." with digit 5
// reads "PIS inválido... Dígito calculado: 5".
void fail(RuleContext &ctx, const char *message, const char *digitLead = nullptr)
{
    ctx.msgErro = message;
    if (digitLead && ctx.exibeDigitoCorreto)
        ctx.msgErro += std::string(digitLead) + ctx.digitoCalculado;
}

// Unlike the RuleContext overload this one appends, so it counts on msgErro being empty and on a
// single call per check.
void fail(Check &check, std::string_view message, std::string_view digitLead = {})
{
    check.msgErro.add(message);
    if (!digitLead.empty() && check.exibeDigitoCorreto) {
        check.msgErro.add(digitLead);
        check.msgErro.add(check.digitoCalculado.view());
    }
}

// Whether the N characters at text are all the same, with no branch per character.
template<std::size_t N>
bool allSame(const char *text)
{
    // XOR gives zero for equal characters and OR keeps every bit that differed: '1' ^ '2' is 3, so
    // one odd character leaves the result non-zero. The text must hold at least N characters,
    // which callers establish with their length test.
    int differences = 0;
    for (std::size_t i = 1; i < N; ++i)
        differences |= text[i] ^ text[0];
    return differences == 0;
}

// The multipliers of the series first..last laid over n digits from the rightmost, as
// TFisCalcDigito runs them.
template<std::size_t N>
constexpr std::array<int, N> seriesWeights(int first, int last)
{
    // For 12 digits and the series 2 to 9 this yields 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2: the
    // rightmost digit gets 2 and the count restarts after 9.
    std::array<int, N> weights{};
    int multiplier = first;
    for (std::size_t i = N; i-- > 0;) {
        weights[i] = multiplier;
        if (++multiplier > last)
            multiplier = first;
    }
    return weights;
}

// The two check digits of a CPF (series 2 to 11) or a CNPJ (2 to 9): each is the
// modulus-11 digit of all the digits before it.
template<std::size_t Length, int Last>
std::array<char, 2> twoModulus11Digits(std::string_view digits)
{
    // The second table is one longer because it also weighs the first check digit, which pushes
    // the document's own digits one step further along the series.
    static constexpr auto kFirst = seriesWeights<Length - 2>(2, Last);
    static constexpr auto kSecond = seriesWeights<Length - 1>(2, Last);
    // A remainder of 0 or 1 gives 0, any other r gives 11 - r; a table, not a branch.
    static constexpr char kDigitOf[11] = {'0', '0', '9', '8', '7', '6', '5', '4', '3', '2', '1'};
    // Traced for 111444777 as a CPF: the first sum is 162, remainder 8, digit 3. The second is 198
    // plus 3 * 2, so 204, remainder 6, digit 5; the full number ends in 35.
    int firstSum = 0;
    int secondSum = 0;
    for (std::size_t i = 0; i < Length - 2; ++i) {
        const int value = digits[i] - '0';
        firstSum += value * kFirst[i];
        secondSum += value * kSecond[i];
    }
    const char first = kDigitOf[firstSum % 11];
    // The second digit depends on the first, which enters here as the last term with weight 2, so
    // the first must be final by now.
    const char second = kDigitOf[(secondSum + (first - '0') * kSecond[Length - 2]) % 11];
    return {first, second};
}

// Both ends are inclusive and hold the CEP as a number, so a leading zero is gone: 01000000 is
// stored as 1000000.
struct CepRange
{
    int from;
    int to;
    const char *uf;
};

// A state may own several rows, as AM, DF and GO do. Codes in no row, such as 78900000 to
// 78999999, are refused for any state. Adding a row means raising the array size too.
constexpr std::array<CepRange, 30> kCepRanges{{
    {1000000, 19999999, "SP"},  {20000000, 28999999, "RJ"}, {29000000, 29999999, "ES"},
    {30000000, 39999999, "MG"}, {40000000, 48999999, "BA"}, {49000000, 49999999, "SE"},
    {50000000, 56999999, "PE"}, {57000000, 57999999, "AL"}, {58000000, 58999999, "PB"},
    {59000000, 59999999, "RN"}, {60000000, 63999999, "CE"}, {64000000, 64999999, "PI"},
    {65000000, 65999999, "MA"}, {66000000, 68899999, "PA"}, {68900000, 68999999, "AP"},
    {69000000, 69299999, "AM"}, {69300000, 69399999, "RR"}, {69400000, 69899999, "AM"},
    {69900000, 69999999, "AC"}, {70000000, 72799999, "DF"}, {72800000, 72999999, "GO"},
    {73000000, 73699999, "DF"}, {73700000, 76799999, "GO"}, {76800000, 76999999, "RO"},
    {77000000, 77999999, "TO"}, {78000000, 78899999, "MT"}, {79000000, 79999999, "MS"},
    {80000000, 87999999, "PR"}, {88000000, 89999999, "SC"}, {90000000, 99999999, "RS"},
}};

// Both ends are inclusive, and a lone prefix is written with equal ends. Leading zeros vanish in
// the numbers, so 0 to 19 covers 000 to 019.
struct PrefixRange
{
    int from;
    int to;
};

// GS1 prefixes of the issuing organisations (ranges of the three-digit prefix).
constexpr PrefixRange kGtinPrefixes[] = {
    {0, 19},    {20, 29},   {30, 39},   {40, 49},   {50, 59},   {60, 139},  {200, 299}, {300, 379},
    {380, 380}, {383, 383}, {385, 385}, {387, 387}, {389, 389}, {400, 440}, {450, 459}, {460, 469},
    {470, 470}, {471, 471}, {474, 474}, {475, 475}, {476, 476}, {477, 477}, {478, 478}, {479, 479},
    {480, 480}, {481, 481}, {482, 482}, {483, 483}, {484, 484}, {485, 485}, {486, 486}, {487, 487},
    {488, 488}, {489, 489}, {490, 499}, {500, 509}, {520, 521}, {528, 528}, {529, 529}, {530, 530},
    {531, 531}, {535, 535}, {539, 539}, {540, 549}, {560, 560}, {569, 569}, {570, 579}, {590, 590},
    {594, 594}, {599, 599}, {600, 601}, {603, 603}, {604, 604}, {608, 608}, {609, 609}, {611, 611},
    {613, 613}, {615, 615}, {616, 616}, {618, 618}, {619, 619}, {620, 620}, {621, 621}, {622, 622},
    {623, 623}, {624, 624}, {625, 625}, {626, 626}, {627, 627}, {628, 628}, {629, 629}, {640, 649},
    {690, 699}, {700, 709}, {729, 729}, {730, 739}, {740, 740}, {741, 741}, {742, 742}, {743, 743},
    {744, 744}, {745, 745}, {746, 746}, {750, 750}, {754, 755}, {759, 759}, {760, 769}, {770, 771},
    {773, 773}, {775, 775}, {777, 777}, {778, 779}, {780, 780}, {784, 784}, {786, 786}, {789, 790},
    {800, 839}, {840, 849}, {850, 850}, {858, 858}, {859, 859}, {860, 860}, {865, 865}, {867, 867},
    {868, 869}, {870, 879}, {880, 880}, {884, 884}, {885, 885}, {888, 888}, {890, 890}, {893, 893},
    {896, 896}, {899, 899}, {900, 919}, {930, 939}, {940, 949}, {950, 950}, {951, 951}, {955, 955},
    {958, 958}, {960, 969}, {977, 977}, {978, 979}, {980, 980}, {981, 984}, {990, 999},
};

// Characters refused in an e-mail address.
constexpr std::u32string_view kEmailRefused
    = U" àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³";

// Expects digits only and few enough for an int; the callers pass eight digits of a CEP or three
// of a prefix. Empty text gives 0.
int toInt(std::string_view digits)
{
    int value = 0;
    for (char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

} // namespace

void checkCpf(Check &check)
{
    // Only shorter numbers are filled: cutting a longer one would accept a mistyped CPF
    // as another person's number.
    if (check.ajustarTamanho)
        check.docto.zeroPad(11);
    // The view points into check.docto, so it is taken after the padding; taken earlier it would
    // keep the old length.
    const std::string_view d = check.docto.view();
    if (d.size() != 11 || !isAllDigits(d)) {
        fail(check, "CPF deve ter 11 dígitos. (Apenas números)");
        return;
    }
    // Repeated digits satisfy the arithmetic and need their own test: eleven ones give sums of 54
    // and 65, both with remainder 10, hence check digits 1 and 1.
    if (allSame<11>(d.data())) {
        fail(check, "CPF inválido !");
        return;
    }
    const std::array<char, 2> digits = twoModulus11Digits<11, 11>(d);
    check.digitoCalculado.assign({digits.data(), 2});
    if (d.substr(9) != check.digitoCalculado.view())
        fail(check, "CPF inválido.", ".. Dígito calculado: ");
}

void checkCnpj(Check &check)
{
    // Padding restores leading zeros lost when the number was kept as a numeric value; without it
    // such a CNPJ fails the length test below.
    if (check.ajustarTamanho)
        check.docto.zeroPad(14);
    const std::string_view d = check.docto.view();
    if (d.size() != 14 || !isAllDigits(d)) {
        fail(check, "CNPJ deve ter 14 dígitos. (Apenas números)");
        return;
    }
    // Zeros alone make both sums 0 and both digits 0, so they would pass. Other repeated digits
    // fail by themselves: fourteen ones give 58, remainder 3, digit 8 instead of 1.
    if (d == "00000000000000") {
        fail(check, "CNPJ inválido.");
        return;
    }
    const std::array<char, 2> digits = twoModulus11Digits<14, 9>(d);
    check.digitoCalculado.assign({digits.data(), 2});
    if (d.substr(12) != check.digitoCalculado.view())
        fail(check, "CNPJ inválido.", ".. Digito calculado: ");
}

void checkUf(RuleContext &ctx)
{
    // The comparison takes capitals without trimming: "sp" is refused, while EX passes along with
    // the state codes.
    if (!isUf(ctx.docto))
        ctx.msgErro = "UF inválido: " + ctx.docto;
}

void checkCheque(RuleContext &ctx)
{
    const std::string &d = ctx.docto;
    if (!isAllDigits(d)) {
        fail(ctx, "Digite apenas os números do Cheque");
        return;
    }
    // Everything before the last character is weighed, whatever the length; the last character is
    // the check digit.
    const char digit = modulus11Digit(d.substr(0, d.size() - 1), 2, 9);
    ctx.digitoCalculado = std::string(1, digit);
    if (d.back() != digit)
        fail(ctx, "Número de Cheque inválido.", ".. Dígito correto: ");
}

void checkPis(RuleContext &ctx)
{
    if (ctx.ajustarTamanho)
        ctx.docto = zeroPad(ctx.docto, 11);
    const std::string &d = ctx.docto;
    if (d.size() != 11 || !isAllDigits(d)) {
        fail(ctx, "PIS deve ter 11 dígitos. (Apenas números)");
        return;
    }
    // The calculator is held by reference and may carry settings from earlier use, so the text,
    // series and formula are set anew before Calcular, and the result is read after it.
    ctx.modulo.setDocumento(d.substr(0, 10));
    ctx.modulo.setMultiplicadorInicial(2);
    ctx.modulo.setMultiplicadorFinal(9);
    ctx.modulo.setMultiplicadorAtual(0);
    ctx.modulo.setFormulaDigito(TFisCalcDigFormula::frModulo10PIS);
    ctx.modulo.Calcular();
    ctx.digitoCalculado = std::to_string(ctx.modulo.DigitoFinal());
    if (d[10] != ctx.digitoCalculado[0])
        fail(ctx, "PIS inválido.", ".. Dígito calculado: ");
}

void checkCep(RuleContext &ctx)
{
    // Blanks are trimmed first, since they would count towards the eight characters and keep the
    // zeros from being added: " 1310100" becomes 01310100.
    if (ctx.ajustarTamanho)
        ctx.docto = zeroPad(trim(ctx.docto), 8);
    const std::string &d = ctx.docto;
    if (d.size() != 8 || !isAllDigits(d)) {
        fail(ctx, "CEP deve ter 8 dígitos. (Apenas números)");
        return;
    }
    // The state is optional. When given it must be a known code, so that a mistyped state is
    // reported as such and not as a wrong CEP.
    const std::string uf = trim(ctx.complemento);
    if (!uf.empty() && !isUf(uf)) {
        ctx.msgErro = "UF inválido: " + uf;
        return;
    }
    const int code = toInt(d);
    // Range and state must match in the same row; a range match with another state just moves on.
    // 01310100 is 1310100, which fits SP but not RJ. EX passes the state test yet owns no row, so
    // a CEP given with it is refused.
    for (const CepRange &range : kCepRanges) {
        if (code >= range.from && code <= range.to && (uf.empty() || uf == range.uf))
            return;
    }
    if (uf.empty())
        ctx.msgErro = "CEP inválido !";
    else
        ctx.msgErro = "CEP inválido para " + uf + " !";
}

void checkCardNumber(RuleContext &ctx)
{
    const std::string &d = ctx.docto;
    if (!isAllDigits(d)) {
        fail(ctx, "Cartão deve ter apenas Números");
        return;
    }
    // Luhn: doubled are the digits in odd places counted from the check digit, so
    // numbers of any length (15-digit cards too) are weighed as the card schemes do.
    int sum = 0;
    const std::size_t payload = d.size() - 1;
    for (std::size_t i = 0; i < payload; ++i) {
        // payload - i is the distance from the check digit: the neighbour is at 1 and is doubled,
        // the next at 2 is not.
        const bool doubled = (payload - i) % 2 == 1;
        const int product = (d[i] - '0') * (doubled ? 2 : 1);
        // A doubled digit reaches 18 at most, and its two digits are added: 8 * 2 = 16 counts as
        // 7.
        sum += product / 10 + product % 10;
    }
    // The outer modulus matters when the sum ends in 0: 70 would otherwise give 10 instead of 0,
    // while 67 gives 3 either way.
    const int digit = (10 - sum % 10) % 10;
    ctx.digitoCalculado = std::to_string(digit);
    if (d.back() - '0' != digit)
        fail(ctx, "Numero do Cartão Inválido.", ".. Dígito calculado: ");
}

void checkSuframa(RuleContext &ctx)
{
    const std::string &d = ctx.docto;
    if (d.size() <= 8 || !isAllDigits(d)) {
        fail(ctx, "Código SUFRAMA deve ter no mínimo 9 dígitos. (Apenas números)");
        return;
    }
    // The first eight digits are weighed and the ninth is the check digit. Characters after it are
    // required to be digits but take no part in the comparison.
    const char digit = modulus11Digit(d.substr(0, 8), 2, 9);
    ctx.digitoCalculado = std::string(1, digit);
    if (d[8] != digit)
        fail(ctx, "Número SUFRAMA inválido.", " Dígito calculado: ");
}

void checkGtin(RuleContext &ctx)
{
    const std::string &d = ctx.docto;
    if (!isAllDigits(d)) {
        fail(ctx, "Código GTIN inválido, o código GTIN deve conter somente números.");
        return;
    }
    if (d.size() != 8 && d.size() != 12 && d.size() != 13 && d.size() != 14) {
        fail(ctx, "Código GTIN inválido, o código GTIN deve ter 8, 12, 13 ou 14 caracteres.");
        return;
    }
    // The zeros in front add nothing to the sum, so one loop serves all four lengths. Weights
    // alternate 3, 1 from the right: 12345670 has body 1234567, sum 21 + 6 + 15 + 4 + 9 + 2 + 3 =
    // 60, digit 0.
    const std::string body = zeroPad(d.substr(0, d.size() - 1), 13);
    int sum = 0;
    int weight = 3;
    for (auto it = body.rbegin(); it != body.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    const int digit = (10 - sum % 10) % 10;
    ctx.digitoCalculado = std::to_string(digit);
    if (d.back() - '0' != digit)
        fail(ctx, "Código GTIN inválido.", " Dígito calculado: ");
}

void checkGtinPrefix(RuleContext &ctx)
{
    // The check digit comes first and its message wins. It also guarantees digits alone and at
    // most 14 of them, which the slicing below relies on.
    checkGtin(ctx);
    if (!ctx.msgErro.empty())
        return;
    // The cleaned code (all digits here) rather than the typed text: punctuation typed
    // around a valid code must not shift the prefix.
    const std::string code = zeroFill(ctx.docto, 14);
    // Six leading zeros mark an 8-digit code, whose prefix starts at index 6: 12345670 gives 123.
    // Otherwise index 0 is the extra digit of a 14-digit code or a filler, so the prefix starts at
    // 1: 7891234567895 becomes 07891234567895 and gives 789.
    const bool shortCode = code.compare(0, 6, "000000") == 0;
    const int prefix = toInt(std::string_view(code).substr(shortCode ? 6 : 1, 3));
    for (const PrefixRange &range : kGtinPrefixes) {
        if (prefix >= range.from && prefix <= range.to)
            return;
    }
    // Prefixes 0 to 139 are all in the table, so a refused one has three digits and prints without
    // lost zeros.
    ctx.msgErro = "Prefixo \"" + std::to_string(prefix) + "\" do GTIN \"" + ctx.documento
                  + "\" informado inválido";
}

void checkRenavam(RuleContext &ctx)
{
    if (ctx.ajustarTamanho)
        ctx.docto = zeroPad(ctx.docto, 11);
    const std::string &d = ctx.docto;
    if (d.size() != 11 || !isAllDigits(d)) {
        fail(ctx, "RENAVAM deve ter 11 dígitos. (Apenas números)");
        return;
    }
    static constexpr int kWeights[10] = {3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    int sum = 0;
    for (int i = 0; i < 10; ++i)
        sum += (d[i] - '0') * kWeights[i];
    // Multiplying by 10 modulo 11 equals 11 minus the remainder, without a special case for 0. For
    // 00000000019 the sum is 1 * 2 = 2, and 20 % 11 = 9 matches the last digit. A result of 10 has
    // no single digit and becomes 0.
    int digit = sum * 10 % 11;
    if (digit == 10)
        digit = 0;
    ctx.digitoCalculado = std::to_string(digit);
    if (d[10] - '0' != digit)
        fail(ctx, "RENAVAM inválido.", ".. Dígito calculado: ");
}

void checkEmail(RuleContext &ctx)
{
    // Reads the text as typed, not the cleaned docto. Decoding makes the length and the searches
    // work on characters: an accented letter counts once although it takes several bytes.
    const std::u32string mail = decodeUtf8(ctx.documento);
    if (mail.size() < 8) {
        fail(ctx, "e-mail não pode conter menos do que 8 caracteres!");
        return;
    }
    const std::size_t at = mail.find(U'@');
    // Requires exactly one @. The chain then short-circuits, so later steps may use at without
    // testing for npos.
    bool ok = at != std::u32string::npos && mail.find(U'@', at + 1) == std::u32string::npos;
    ok = ok && mail.find(U'.') != std::u32string::npos;
    ok = ok && mail.find(U"..") == std::u32string::npos;
    ok = ok && mail.front() != U'.' && mail.front() != U'@';
    ok = ok && mail.back() != U'.' && mail.back() != U'@';
    // Indexing both neighbours relies on the two lines above: with @ neither first nor last, at -
    // 1 and at + 1 are inside the text.
    ok = ok && mail[at + 1] != U'.' && mail[at - 1] != U'.';
    ok = ok && mail.find(U'.', at + 1) != std::u32string::npos;
    ok = ok && mail.find_first_of(kEmailRefused) == std::u32string::npos;
    if (!ok)
        fail(ctx, "e-mail inválido!");
}

void checkCnh(RuleContext &ctx)
{
    const std::string &d = ctx.docto;
    if (d.size() != 11 || !isAllDigits(d)) {
        fail(ctx, "C.N.H. deve ter 11 dígitos. (Apenas números)");
        return;
    }
    // Repeated digits would pass, because both weight series add up to 45 and 45 % 11 is 1: a
    // number made of one digit reproduces that digit twice.
    if (allSame<11>(d.data())) {
        fail(ctx, "C.N.H. não deve conter números repetidos !");
        return;
    }
    int sum1 = 0;
    int sum2 = 0;
    for (int i = 0; i < 9; ++i) {
        // The same nine digits are weighed twice, with 9 down to 1 for the first check digit and 1
        // up to 9 for the second.
        sum1 += (d[i] - '0') * (9 - i);
        sum2 += (d[i] - '0') * (i + 1);
    }
    const int r1 = sum1 % 11;
    const int first = r1 == 10 ? 0 : r1;
    // A first remainder of 10 is written as 0 and takes 2 off the second. That can go below zero:
    // sum2 % 11 = 1 gives -1, raised to 10 by adding 11, and then written as 0.
    int r2 = sum2 % 11 - (r1 == 10 ? 2 : 0);
    if (r2 < 0)
        r2 += 11;
    const int second = r2 >= 10 ? 0 : r2;
    if (d[9] - '0' != first || d[10] - '0' != second)
        fail(ctx, "C.N.H. Inválida !!");
}

void checkCaepf(RuleContext &ctx)
{
    if (ctx.ajustarTamanho)
        ctx.docto = zeroPad(ctx.docto, 14);
    const std::string &d = ctx.docto;
    if (d.size() != 14 || !isAllDigits(d)) {
        fail(ctx, "CAEPF deve ter 14 dígitos. (Apenas números)");
        return;
    }
    if (d == "00000000000000") {
        fail(ctx, "CAEPF inválido.");
        return;
    }
    std::string base = d.substr(0, 12);
    const char first = modulus11Digit(base, 2, 9);
    // The first digit joins the base before the second is computed, as it is weighed too.
    base.push_back(first);
    const char second = modulus11Digit(base, 2, 9);
    // The two digits are read as one number and shifted by 12, wrapping at 100: 95 becomes 107,
    // then 7, written as "07". Both places are written so that the zero is kept.
    int v = 10 * (first - '0') + (second - '0') + 12;
    if (v >= 100)
        v -= 100;
    ctx.digitoCalculado = {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    if (d.compare(12, 2, ctx.digitoCalculado) != 0)
        fail(ctx, "CAEPF inválido.", ".. Digito calculado: ");
}

void checkMercosurPlate(RuleContext &ctx)
{
    const std::string &d = ctx.docto;
    // Any mix of seven letters and digits passes, whatever the position, so ABC1234 and ABC1D23
    // are both accepted.
    bool ok = d.size() == 7;
    for (char c : d)
        ok = ok && (isDigit(c) || isAsciiLetter(c));
    if (!ok)
        fail(ctx, "Placa deve ter 7 dígitos. (Somente letras e números)");
}

void checkCns(RuleContext &ctx)
{
    if (ctx.ajustarTamanho)
        ctx.docto = zeroPad(ctx.docto, 15);
    const std::string &d = ctx.docto;
    if (d.size() != 15) {
        fail(ctx, "O número do Cartão Nacional do SUS deve ter 15 dígitos");
        return;
    }
    bool ok = false;
    if (isAllDigits(d)) {
        // The first digit picks the rule; 0 and 3 to 6 have none and stay invalid. A number filled
        // with zeros above starts with 0, so it ends up invalid rather than too short.
        if (d[0] == '1' || d[0] == '2') {
            // Definitive card: 11 digits of the holder's number, then 000 and the digit,
            // or 001 and a recomputed digit when the digit would be 10.
            const std::string holder = d.substr(0, 11);
            int sum = 0;
            for (int i = 0; i < 11; ++i)
                sum += (holder[i] - '0') * (15 - i);
            // The remainder lies in 0 to 10, so the digit starts in 1 to 11; 11 means the sum
            // already divides by 11 and becomes 0.
            int digit = 11 - sum % 11;
            if (digit == 11)
                digit = 0;
            // Writing 001 puts a 1 at weight 2, hence sum + 2. This branch is taken when sum % 11
            // is 1, so the new digit is 11 - 3 = 8.
            const std::string expected = digit == 10
                                             ? holder + "001" + std::to_string(11 - (sum + 2) % 11)
                                             : holder + "000" + std::to_string(digit);
            ok = d == expected;
        } else if (d[0] == '7' || d[0] == '8' || d[0] == '9') {
            // Here the check digit is part of the sum, with weight 1, and the total must divide by
            // 11: 700000000000005 gives 7 * 15 + 5 = 110.
            int sum = 0;
            for (int i = 0; i < 15; ++i)
                sum += (d[i] - '0') * (15 - i);
            ok = sum % 11 == 0;
        }
    }
    if (!ok)
        fail(ctx, "O número do Cartão Nacional do SUS informado é inválido!");
}

} // namespace kd::validators::detail
