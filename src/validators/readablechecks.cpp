// The one-shot CNPJ and state-registration checks as they stood before they were rewritten in
// one pass: the readable rule the fast one is checked against (test_validators compares them
// number by number) and measured against (bench_validators). Never change it for speed.
#include "validators/readablechecks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>

namespace kd::validators::readable {

namespace detail {

// Short texts kept on the stack, for the checks the registers run on every document and
// that must not allocate.

// At most N characters; more is a fault of the caller.
template<std::size_t N>
class FixedText
{
public:
    // The characters are left unset: only the first m_size are ever read.
    FixedText() {}

    std::string_view view() const { return {m_chars.data(), m_size}; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void assign(std::string_view text)
    {
        m_size = 0;
        append(text);
    }
    void append(std::string_view text)
    {
        assert(m_size + text.size() <= N);
        const std::size_t count = std::min(text.size(), N - m_size);
        std::memcpy(m_chars.data() + m_size, text.data(), count);
        m_size += count;
    }

private:
    std::array<char, N> m_chars;
    std::size_t m_size = 0;
};

// A message written on the stack as its pieces come. Only one longer than any the checks
// compose (a long text given as the state) moves to the heap.
class Message
{
public:
    // The characters are left unset: only the first m_size are ever read.
    Message() {}

    bool empty() const { return m_size == 0; }
    std::string_view view() const
    {
        return m_size <= kCapacity ? std::string_view(m_chars, m_size) : m_heap;
    }

    // A literal: its length is known here, so the copy needs no call.
    template<std::size_t N>
    void add(const char (&literal)[N])
    {
        constexpr std::size_t size = N - 1;
        if (m_size + size <= kCapacity) {
            std::memcpy(m_chars + m_size, literal, size);
            m_size += size;
        } else {
            addOnHeap(std::string_view(literal, size));
        }
    }
    void add(std::string_view text)
    {
        // Once on the heap, m_size stays above kCapacity.
        if (m_size + text.size() <= kCapacity) {
            std::memcpy(m_chars + m_size, text.data(), text.size());
            m_size += text.size();
        } else {
            addOnHeap(text);
        }
    }
    void addNumber(std::size_t value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    void appendTo(std::string &out) const { out.append(view()); }
    std::string text() const { return std::string(view()); }

private:
    static constexpr std::size_t kCapacity = 160;

    void addOnHeap(std::string_view text)
    {
        if (m_size <= kCapacity)
            m_heap.assign(m_chars, m_size);
        m_heap.append(text);
        m_size += text.size();
    }

    char m_chars[kCapacity];
    std::size_t m_size = 0;
    std::string m_heap;
};

// Small text helpers shared by the rules and the formatting routines. Texts are UTF-8;
// document numbers themselves are ASCII, so most helpers work on bytes.

constexpr bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Whether the eight bytes at text are all digits: a byte is one when its high half is 3
// and adding 6 to it leaves the high half 3 (no carry leaves a byte that passes the first
// test).
inline bool eightDigits(const char *text)
{
    constexpr std::uint64_t kHighHalves = 0xF0F0F0F0F0F0F0F0;
    constexpr std::uint64_t kThrees = 0x3030303030303030;
    constexpr std::uint64_t kSixes = 0x0606060606060606;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, 8);
    return (bytes & kHighHalves) == kThrees && ((bytes + kSixes) & kHighHalves) == kThrees;
}

inline bool isAllDigits(std::string_view text)
{
    if (text.size() < 8) {
        for (char c : text) {
            if (!isDigit(c))
                return false;
        }
        return true;
    }
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        if (!eightDigits(text.data() + at))
            return false;
    }
    // The last bytes, read with some already seen.
    return at == text.size() || eightDigits(text.data() + text.size() - 8);
}

// The characters a validator drops from a document (its IgnorarChar), looked at once
// rather than for every character typed.
class IgnoredChars
{
public:
    constexpr explicit IgnoredChars(std::string_view chars)
        : m_text(chars)
    {
        for (char c : chars) {
            const auto b = static_cast<unsigned char>(c);
            m_ascii = m_ascii && b < 0x80;
            m_anyDigit = m_anyDigit || isDigit(c);
            if (b < 64)
                m_low |= std::uint64_t{1} << b;
            else if (b < 128)
                m_high |= std::uint64_t{1} << (b - 64);
        }
    }

    std::string_view text() const { return m_text; }
    // True when every character is ASCII: then bytes can be compared alone.
    bool ascii() const { return m_ascii; }
    bool anyDigit() const { return m_anyDigit; }
    // Whether the ASCII byte b is one of them; a byte beyond ASCII never is.
    bool hasByte(unsigned char b) const
    {
        if (b < 64)
            return m_low >> b & 1;
        return b < 128 && (m_high >> (b - 64) & 1);
    }

private:
    std::string_view m_text;
    bool m_ascii = true;
    bool m_anyDigit = false;
    std::uint64_t m_low = 0; // the ASCII ones, a bit each; two words stay in registers
    std::uint64_t m_high = 0;
};

// A document as the validator reads it: every code point of ignored dropped, ASCII letters
// upper-cased, blanks and control characters trimmed. Writes to out, which holds as many
// bytes as typed, and answers the cleaned length.
std::size_t cleanDocument(std::string_view typed, const IgnoredChars &ignored, char *out);

// The cleaned document on the stack, where the checks that must not allocate read it. Only
// a text typed longer than any document goes to the heap.
class CleanedText
{
public:
    // Zeros stand before the text (kZeros of them, fewer once zeroPad took some), so that a
    // check may read the kZeros bytes that end where the text ends, and zeroPad moves no
    // character.
    static constexpr std::size_t kZeros = 16;

    CleanedText(std::string_view typed, const IgnoredChars &ignored);
    // A text already cleaned, taken as it is.
    struct AlreadyCleaned
    {};
    CleanedText(std::string_view cleaned, AlreadyCleaned);
    CleanedText(const CleanedText &) = delete;
    CleanedText &operator=(const CleanedText &) = delete;

    std::string_view view() const { return {m_data, m_size}; }
    bool empty() const { return m_size == 0; }
    // Zeros on the left up to n characters (n at most kZeros); a longer text is left as it
    // is.
    void zeroPad(std::size_t n);

private:
    static constexpr std::size_t kCapacity = 40;

    // Where the text goes: on the stack, or for a text typed longer than any document on
    // the heap, after the zeros either way.
    char *place(std::size_t size);

    char m_small[kZeros + kCapacity];
    std::string m_large;
    char *m_data = m_small + kZeros;
    std::size_t m_size = 0;
};

static std::size_t nextCodePoint(std::string_view text, std::size_t i, char32_t &cp)
{
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t len = 1;
    if (b0 >= 0xC0 && b0 < 0xE0)
        len = 2;
    else if (b0 >= 0xE0 && b0 < 0xF0)
        len = 3;
    else if (b0 >= 0xF0 && b0 < 0xF8)
        len = 4;
    if (len == 1 || i + len > text.size()) {
        cp = b0;
        return 1;
    }
    char32_t value = b0 & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        if ((b & 0xC0) != 0x80) {
            cp = b0;
            return 1;
        }
        value = (value << 6) | (b & 0x3F);
    }
    cp = value;
    return len;
}

namespace {

// True when the code point cp occurs in ignored.
bool isIgnored(char32_t cp, std::string_view ignored)
{
    for (std::size_t i = 0; i < ignored.size();) {
        char32_t other = 0;
        i += nextCodePoint(ignored, i, other);
        if (other == cp)
            return true;
    }
    return false;
}

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

} // namespace

std::size_t cleanDocument(std::string_view typed, const IgnoredChars &ignored, char *out)
{
    std::size_t size = 0; // bytes kept
    std::size_t end = 0;  // size up to the last byte that is not blank
    const auto keep = [&](char c) {
        if (size == 0 && isBlank(c))
            return;
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        out[size++] = c;
        if (!isBlank(c))
            end = size;
    };

    if (ignored.ascii()) {
        // No byte of a longer code point (nor a stray byte, which counts as the code point
        // of its value) can equal an ASCII one, so bytes are compared alone. Digits, most of
        // any document, are kept straight.
        // A run of eight digits is copied whole.
        const bool digitsKept = !ignored.anyDigit();
        for (std::size_t i = 0; i < typed.size();) {
            const std::size_t stop = std::min(i + 8, typed.size());
            if (digitsKept && stop - i == 8 && eightDigits(typed.data() + i)) {
                std::memcpy(out + size, typed.data() + i, 8);
                size += 8;
                end = size;
                i = stop;
                continue;
            }
            for (; i < stop; ++i) {
                const char c = typed[i];
                if (digitsKept && isDigit(c)) {
                    out[size++] = c;
                    end = size;
                } else if (!ignored.hasByte(static_cast<unsigned char>(c))) {
                    keep(c);
                }
            }
        }
        return end;
    }
    for (std::size_t i = 0; i < typed.size();) {
        char32_t cp = 0;
        const std::size_t len = nextCodePoint(typed, i, cp);
        if (!isIgnored(cp, ignored.text())) {
            for (std::size_t k = 0; k < len; ++k)
                keep(typed[i + k]);
        }
        i += len;
    }
    return end;
}

char *CleanedText::place(std::size_t size)
{
    char *zeros = m_small;
    if (size > kCapacity) {
        m_large.resize(kZeros + size);
        zeros = m_large.data();
    }
    std::memset(zeros, '0', kZeros);
    return zeros + kZeros;
}

CleanedText::CleanedText(std::string_view typed, const IgnoredChars &ignored)
{
    m_data = place(typed.size());
    m_size = cleanDocument(typed, ignored, m_data);
}

CleanedText::CleanedText(std::string_view cleaned, AlreadyCleaned)
{
    m_data = place(cleaned.size());
    std::memcpy(m_data, cleaned.data(), cleaned.size());
    m_size = cleaned.size();
}

void CleanedText::zeroPad(std::size_t n)
{
    if (m_size >= n)
        return;
    [[maybe_unused]] const char *zeros = m_large.empty() ? m_small : m_large.data();
    assert(n - m_size <= static_cast<std::size_t>(m_data - zeros));
    m_data -= n - m_size;
    m_size = n;
}

// The check of each document kind. A rule reads the cleaned document, may zero-fill it,
// and leaves msgErro empty (valid) or sets it; digitoCalculado holds what it computed.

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

namespace {

void fail(Check &check, std::string_view message, std::string_view digitLead = {})
{
    check.msgErro.add(message);
    if (!digitLead.empty() && check.exibeDigitoCorreto) {
        check.msgErro.add(digitLead);
        check.msgErro.add(check.digitoCalculado.view());
    }
}

// The multipliers of the series first..last laid over n digits from the rightmost, as
// TFisCalcDigito runs them.
template<std::size_t N>
constexpr std::array<int, N> seriesWeights(int first, int last)
{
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
    static constexpr auto kFirst = seriesWeights<Length - 2>(2, Last);
    static constexpr auto kSecond = seriesWeights<Length - 1>(2, Last);
    // A remainder of 0 or 1 gives 0, any other r gives 11 - r; a table, not a branch.
    static constexpr char kDigitOf[11] = {'0', '0', '9', '8', '7', '6', '5', '4', '3', '2', '1'};
    int firstSum = 0;
    int secondSum = 0;
    for (std::size_t i = 0; i < Length - 2; ++i) {
        const int value = digits[i] - '0';
        firstSum += value * kFirst[i];
        secondSum += value * kSecond[i];
    }
    const char first = kDigitOf[firstSum % 11];
    const char second = kDigitOf[(secondSum + (first - '0') * kSecond[Length - 2]) % 11];
    return {first, second};
}

} // namespace

void checkCnpj(Check &check)
{
    if (check.ajustarTamanho)
        check.docto.zeroPad(14);
    const std::string_view d = check.docto.view();
    if (d.size() != 14 || !isAllDigits(d)) {
        fail(check, "CNPJ deve ter 14 dígitos. (Apenas números)");
        return;
    }
    if (d == "00000000000000") {
        fail(check, "CNPJ inválido.");
        return;
    }
    const std::array<char, 2> digits = twoModulus11Digits<14, 9>(d);
    check.digitoCalculado.assign({digits.data(), 2});
    if (d.substr(12) != check.digitoCalculado.view())
        fail(check, "CNPJ inválido.", ".. Digito calculado: ");
}

// State registration numbers: the rules of every state are data (a length, a class per
// position and one or two weighted check digits); one engine below applies them. The data
// is laid out at compile time, so a check reads only the stack and these tables.

namespace {

constexpr std::size_t kPlaces = 14;

// Weights of the places 1 (rightmost) to 14.
constexpr int kWeightRows[14][kPlaces] = {
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},   {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5},
    {2, 0, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},   {0, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0},   {0, 2, 3, 4, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5},   {0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 8},
    {0, 0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7},   {0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 0}, {0, 0, 0, 0, 10, 8, 7, 6, 5, 4, 3, 1, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3, 0, 0},  {0, 0, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 6, 7},
};

struct Computation
{
    int row = 0;              // 1-based weight row; 0: no computation
    std::string_view letters; // A, B, C, E (D: the remainder itself)
    int modulus = 11;
};

struct StateCase
{
    std::string_view uf;
    std::string_view selector;  // "" the only case, "9" by length, "P" by first character,
                                // "*" the state's other lengths/characters
    std::string_view positions; // classes left to right: d X Y [list] or a character
    Computation first;
    Computation second;
    int p = 0; // digit for a result of 11 (and factor of rule C)
    int q = 0; // digit for a result of 10
};

constexpr std::array kStates = {
    StateCase{"AC", "9", "0 1 d d d d d d X", {1, "E"}, {}},
    StateCase{"AC", "*", "0 1 d d d d d d d d d X Y", {2, "E"}, {1, "E"}},
    StateCase{"AL", "", "2 4 d d d d d d X", {1, "BD"}, {}},
    StateCase{"AP", "", "0 3 d d d d d d X", {1, "CE"}, {}},
    StateCase{"AM", "", "d d d d d d d d X", {1, "E"}, {}},
    StateCase{"BA", "", "d d d d d d d Y X", {2, "E"}, {3, "E"}},
    StateCase{"CE", "", "0 d d d d d d d X", {1, "E"}, {}},
    StateCase{"DF", "", "0 [7,8] d d d d d d d d d X Y", {2, "E"}, {1, "E"}},
    StateCase{"ES", "", "d d d d d d d d X", {1, "E"}, {}},
    StateCase{"GO", "", "1 [0,1,5] d d d d d d X", {1, "E"}, {}},
    StateCase{"MA", "", "1 2 d d d d d d X", {1, "E"}, {}},
    StateCase{"MT", "", "d d d d d d d d d d X", {1, "E"}, {}},
    StateCase{"MS", "", "2 8 d d d d d d X", {1, "E"}, {}},
    StateCase{"MG", "", "d d d d d d d d d d d X Y", {10, "AE", 10}, {11, "E"}},
    StateCase{"PA", "", "1 5 d d d d d d X", {1, "E"}, {}},
    StateCase{"PB", "", "1 6 d d d d d d X", {1, "E"}, {}},
    StateCase{"PR", "", "d d d d d d d d X Y", {9, "E"}, {8, "E"}},
    StateCase{"PE", "14", "1 8 [1-9] d d d d d d d d d d X", {7, "E"}, {}, 1},
    StateCase{"PE", "*", "d d d d d d d X Y", {14, "E"}, {7, "E"}},
    StateCase{"PI", "", "1 9 d d d d d d X", {1, "E"}, {}},
    StateCase{"RJ", "", "[1,7,8,9] d d d d d d X", {8, "E"}, {}},
    StateCase{"RN", "9", "2 0 d d d d d d X", {1, "BD"}, {}},
    StateCase{"RN", "*", "2 0 d d d d d d d X", {11, "BD"}, {}},
    StateCase{"RS", "", "d d d d d d d d d X", {1, "E"}, {}},
    StateCase{"RO", "9", "[1-9] d d d d d d d X", {4, "E"}, {}, 1},
    StateCase{"RO", "*", "d d d d d d d d d d d d d X", {1, "E"}, {}, 1},
    StateCase{"RR", "", "2 4 d d d d d d X", {5, "D", 9}, {}},
    StateCase{"SC", "", "d d d d d d d d X", {1, "E"}, {}},
    StateCase{"SE", "", "d d d d d d d d X", {1, "E"}, {}},
    StateCase{"SP", "P", "P d d d d d d d d X d d d", {12, "D"}, {}},
    StateCase{"SP", "*", "d d d d d d d d X d d Y", {12, "D"}, {13, "D"}},
    StateCase{"TO", "11", "2 9 [0,9] [1,2,3,9] d d d d d d X", {6, "E"}, {}},
    StateCase{"TO", "*", "d d d d d d d d X", {1, "E"}, {}},
};

// Class of a character of a number: its distance from '0', so a digit is its value and the
// letter P is this.
constexpr unsigned kLetterP = 'P' - '0';
constexpr std::uint64_t kAllDigits = 0x3FF;
constexpr std::uint64_t kAnyClass = kAllDigits | std::uint64_t{1} << kLetterP;

// One position of a case: which classes fit (bit per class), and how the position message
// quotes it.
struct Position
{
    std::uint64_t fits = kAnyClass;
    std::string_view pattern;
};

// A computation as the engine runs it: sum, then (sum + tens) * times + 5 + 4p with each
// part only where its letter says, so that every computation runs the same instructions.
struct DigitRule
{
    int row = 0;             // as in Computation
    bool addTens = false;    // A: the tens of each product are added
    int times = 1;           // B: the sum is taken ten times
    bool addC = false;       // C: 5 + 4p is added
    bool complement = false; // E: the digit is the modulus less the remainder
    int modulus = 11;
};

constexpr DigitRule digitRuleOf(const Computation &computation)
{
    DigitRule rule;
    rule.row = computation.row;
    rule.modulus = computation.modulus;
    // Only the first of A, B and C applies.
    const std::size_t at = computation.letters.find_first_of("ABC");
    const char sumRule = at == std::string_view::npos ? '\0' : computation.letters[at];
    rule.addTens = sumRule == 'A';
    rule.times = sumRule == 'B' ? 10 : 1;
    rule.addC = sumRule == 'C';
    rule.complement = computation.letters.find('E') != std::string_view::npos;
    return rule;
}

enum class Selector { Only, ByLength, ByLetterP };

// A position that takes less than any digit (a fixed figure, a list), from the left.
struct Special
{
    std::size_t index = 0;
    std::uint64_t fits = kAnyClass;
};

constexpr std::size_t kSpecials = 4;

// A state's case laid out for the engine.
struct Layout
{
    std::array<Position, kPlaces> positions{}; // from the left
    // The positions that can refuse a digit, the rest filled with ones that fit anything:
    // every other position takes any digit, so only these and the letter P need a look.
    std::array<Special, kSpecials> specials{};
    DigitRule first;
    DigitRule second;
    int p = 0;
    int q = 0;
    std::size_t length = 0;
    int xPosition = -1; // 0-based positions of the check digits, from the left
    int yPosition = -1;
    Selector selector = Selector::Only;
    std::size_t selectedLength = 0;
};

constexpr Position positionOf(std::string_view token)
{
    Position position;
    if (token == "d" || token == "X" || token == "Y") {
        position.fits = kAllDigits;
        position.pattern = token == "d" ? "0-9" : token == "X" ? "DVX" : "DVY";
    } else if (token.front() == '[') {
        position.pattern = token.substr(1, token.size() - 2);
        position.fits = 0;
        if (position.pattern == "1-9") {
            position.fits = kAllDigits & ~std::uint64_t{1};
        } else {
            for (char c : position.pattern) {
                if (c != ',')
                    position.fits |= std::uint64_t{1} << (c - '0');
            }
        }
    } else {
        position.pattern = token;
        position.fits = std::uint64_t{1} << (token.front() - '0');
    }
    return position;
}

constexpr Layout layoutOf(const StateCase &state)
{
    Layout layout;
    std::size_t specials = 0;
    layout.first = digitRuleOf(state.first);
    layout.second = digitRuleOf(state.second);
    layout.p = state.p;
    layout.q = state.q;
    std::string_view rest = state.positions;
    while (!rest.empty()) {
        const std::size_t blank = rest.find(' ');
        const std::string_view token = rest.substr(0, blank);
        rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
        if (token == "X")
            layout.xPosition = static_cast<int>(layout.length);
        else if (token == "Y")
            layout.yPosition = static_cast<int>(layout.length);
        const Position position = positionOf(token);
        if (position.fits != kAllDigits)
            layout.specials[specials++] = {layout.length, position.fits};
        layout.positions[layout.length++] = position;
    }
    if (state.selector == "P") {
        layout.selector = Selector::ByLetterP;
    } else if (!state.selector.empty() && state.selector != "*") {
        layout.selector = Selector::ByLength;
        for (char c : state.selector)
            layout.selectedLength = layout.selectedLength * 10 + static_cast<unsigned>(c - '0');
    }
    return layout;
}

constexpr auto kLayouts = [] {
    std::array<Layout, kStates.size()> all{};
    for (std::size_t i = 0; i < kStates.size(); ++i)
        all[i] = layoutOf(kStates[i]);
    return all;
}();

// Guards the tables built above at compile time: every position takes something, and a
// special is its position or takes anything.
constexpr bool layoutsHold()
{
    for (const Layout &layout : kLayouts) {
        for (std::size_t i = 0; i < layout.length; ++i) {
            if (layout.positions[i].fits == 0)
                return false;
        }
        for (const Special &special : layout.specials) {
            if (special.fits != kAnyClass && special.fits != layout.positions[special.index].fits)
                return false;
        }
    }
    return true;
}
static_assert(layoutsHold());

// The cases of each state (by ufIndex), which lie together in kStates.
struct CaseRange
{
    std::size_t first = 0;
    std::size_t count = 0;
};

constexpr auto kCaseRanges = [] {
    std::array<CaseRange, kUfs.size()> ranges{};
    for (std::size_t i = 0; i < kStates.size(); ++i) {
        CaseRange &range = ranges[static_cast<std::size_t>(ufIndex(kStates[i].uf))];
        if (range.count == 0)
            range.first = i;
        ++range.count;
    }
    return ranges;
}();

constexpr bool casesLieTogether()
{
    for (std::size_t i = 0; i < kStates.size(); ++i) {
        const CaseRange &range = kCaseRanges[static_cast<std::size_t>(ufIndex(kStates[i].uf))];
        if (i < range.first || i >= range.first + range.count)
            return false;
    }
    return true;
}
static_assert(casesLieTogether());

// A state has one case, or two of which the second takes what the first does not.
constexpr bool secondCaseTakesTheRest()
{
    for (const CaseRange &range : kCaseRanges) {
        if (range.count == 0)
            continue;
        if (range.count > 2 || kLayouts[range.first + range.count - 1].selector != Selector::Only)
            return false;
    }
    return true;
}
static_assert(secondCaseTakesTheRest());

// The first case of the state that the number as typed selects.
const Layout *findLayout(int uf, std::string_view number)
{
    const CaseRange &range = kCaseRanges[static_cast<std::size_t>(uf)];
    if (range.count == 0)
        return nullptr;
    const Layout &first = kLayouts[range.first];
    const bool byLength = number.size() == first.selectedLength;
    const bool byLetter = number.front() == 'P';
    const bool taken = first.selector == Selector::Only
                       || (first.selector == Selector::ByLength ? byLength : byLetter);
    return taken ? &first : &kLayouts[range.first + 1];
}

// The digits of a number laid on 16 lanes from the right (lane 15 is place 1), the letter
// P and the lanes before the number counting 0. Every lane is always visited, so the sums
// run the same whatever the state, in vector registers where the machine has them.
constexpr std::size_t kLanes = 16;
using Lanes = std::array<std::int16_t, kLanes>;

// The weight rows laid on the lanes; row 0 weighs nothing.
constexpr auto kLaneWeights = [] {
    std::array<Lanes, std::size(kWeightRows) + 1> rows{};
    for (std::size_t row = 0; row < std::size(kWeightRows); ++row) {
        for (std::size_t place = 1; place <= kPlaces; ++place)
            rows[row + 1][kLanes - place] = static_cast<std::int16_t>(kWeightRows[row][place - 1]);
    }
    return rows;
}();

// The digit of a rule from its sums.
int digitOf(int sum, int tens, const DigitRule &rule, int p, int q)
{
    sum = (sum + (rule.addTens ? tens : 0)) * rule.times + (rule.addC ? 5 + 4 * p : 0);
    // Constant divisors: a division by a variable would cost more than the whole sum.
    const int remainder = rule.modulus == 11 ? sum % 11 : rule.modulus == 10 ? sum % 10 : sum % 9;
    int digit = rule.complement ? rule.modulus - remainder : remainder;
    digit = digit == 10 ? q : digit;
    digit = digit == 11 ? p : digit;
    return digit;
}

// Both digits in one pass over the lanes; a rule of row 0 gives a digit no one reads.
std::array<int, 2> computeDigits(const Lanes &values, const DigitRule &first,
                                 const DigitRule &second, int p, int q)
{
    const Lanes &firstWeights = kLaneWeights[static_cast<std::size_t>(first.row)];
    const Lanes &secondWeights = kLaneWeights[static_cast<std::size_t>(second.row)];
    int sums[2] = {0, 0};
    int tens[2] = {0, 0};
    for (std::size_t k = 0; k < kLanes; ++k) {
        const auto a = static_cast<std::int16_t>(values[k] * firstWeights[k]);
        const auto b = static_cast<std::int16_t>(values[k] * secondWeights[k]);
        sums[0] += a;
        tens[0] += a / 10;
        sums[1] += b;
        tens[1] += b / 10;
    }
    return {digitOf(sums[0], tens[0], first, p, q), digitOf(sums[1], tens[1], second, p, q)};
}

constexpr bool moduliAreKnown()
{
    for (const Layout &layout : kLayouts) {
        for (const DigitRule &rule : {layout.first, layout.second}) {
            if (rule.modulus < 9 || rule.modulus > 11)
                return false;
        }
    }
    return true;
}
static_assert(moduliAreKnown());

constexpr int kAP = ufIndex("AP");
constexpr int kBA = ufIndex("BA");
constexpr int kGO = ufIndex("GO");
constexpr int kMT = ufIndex("MT");

} // namespace

void checkStateRegistration(Check &check)
{
    if (check.docto.view() == "ISENTO")
        return;
    if (check.complemento.empty()) {
        check.msgErro.add("Informe a UF no campo Complemento");
        return;
    }
    const std::string_view uf = check.complemento;
    const int ufId = ufIndex(uf);
    if (ufId < 0) {
        check.msgErro.add("UF inválido: ");
        check.msgErro.add(uf);
        return;
    }
    const std::string_view typed = check.docto.view();
    if (!(isDigit(typed.front()) || typed.front() == 'P') || !isAllDigits(typed.substr(1))) {
        check.msgErro.add("Caracteres inválidos na Inscrição Estadual");
        return;
    }

    // The case is chosen on the number as typed; these states' short forms are then
    // brought to the full length whatever AjustarTamanho says.
    const Layout *layout = findLayout(ufId, typed);
    const bool letterP = typed.front() == 'P';
    const std::size_t typedSize = typed.size();
    if (ufId == kBA && typed.size() < 9)
        check.docto.zeroPad(9);
    else if (ufId == kMT && typed.size() == 9)
        check.docto.zeroPad(11);

    const std::size_t length = layout ? layout->length : 0;
    DigitRule first = layout ? layout->first : DigitRule{};
    DigitRule second = layout ? layout->second : DigitRule{};
    int p = layout ? layout->p : 0;
    int q = layout ? layout->q : 0;
    const std::string_view padded = check.docto.view();
    if (ufId == kAP) {
        if (padded >= "030170010" && padded <= "030190229")
            p = 1;
        else if (padded >= "030190230")
            first.addC = false;
    } else if (ufId == kGO) {
        if (padded >= "101031050" && padded <= "101199979")
            q = 1;
    } else if (ufId == kBA) {
        // Modulus 10 when the second character is 0 to 5 or 8.
        const char c = padded[1];
        const bool ten = (c >= '0' && c <= '5') || c == '8';
        first.modulus = second.modulus = ten ? 10 : 11;
    }

    if (check.ajustarTamanho && length > 0)
        check.docto.zeroPad(length);
    const std::string_view number = check.docto.view();

    Message &message = check.msgErro;
    const auto refuse = [&] {
        message.add("Insc.Estadual inválida para ");
        message.add(uf);
        message.add(" ");
    };
    if (length == 0 || length != number.size()) {
        refuse();
        message.add("Tamanho inválido: Esperado ");
        message.addNumber(length);
        message.add(" caracteres, mas foram digitados somente ");
        message.addNumber(number.size());
        message.add(" caracteres.");
        return;
    }
    std::uint32_t misfits = 0;
    for (const Special &special : layout->specials) {
        const unsigned cls = static_cast<unsigned char>(number[special.index] - '0');
        misfits |= static_cast<std::uint32_t>(!(special.fits >> cls & 1)) << special.index;
    }
    if (letterP) {
        // Typed first, it stands after the zeros put before it.
        const std::size_t at = length - typedSize;
        const bool fits = layout->positions[at].fits >> kLetterP & 1;
        misfits |= static_cast<std::uint32_t>(!fits) << at;
    }
    if (misfits != 0) {
        const auto i = static_cast<std::size_t>(std::countr_zero(misfits));
        refuse();
        message.add("Dígito ");
        message.addNumber(i + 1);
        message.add(" deveria ser ");
        message.add(layout->positions[i].pattern);
        message.add(" ");
        return;
    }

    // The zeros before a cleaned text fill the lanes before the number.
    static_assert(kLanes <= CleanedText::kZeros);
    char laid[kLanes];
    std::memcpy(laid, number.data() + length - kLanes, kLanes);
    Lanes values;
    for (std::size_t k = 0; k < kLanes; ++k) {
        const auto value = static_cast<std::uint8_t>(laid[k] - '0');
        values[k] = static_cast<std::int16_t>(value < 10 ? value : 0);
    }
    // Both digits are always computed: the states with one are then refused or not on it.
    const auto [firstDigit, secondDigit] = computeDigits(values, first, second, p, q);
    const bool hasSecond = second.row != 0;
    const auto x = static_cast<std::size_t>(layout->xPosition);
    const auto y = hasSecond ? static_cast<std::size_t>(layout->yPosition) : x;
    const bool firstFits = number[x] - '0' == firstDigit;
    const bool secondFits = !hasSecond || number[y] - '0' == secondDigit;
    // The digit shown is the first refused, else the last computed; a single figure, as
    // results of 10 and 11 became q and p.
    const char figure = static_cast<char>('0'
                                          + (firstFits && hasSecond ? secondDigit : firstDigit));
    check.digitoCalculado.assign(std::string_view(&figure, 1));
    if (!(firstFits && secondFits)) {
        refuse();
        message.add("Dígito verificador inválido.");
        if (check.exibeDigitoCorreto) {
            message.add(".. Calculado: ");
            message.add(check.digitoCalculado.view());
        }
    }
}

} // namespace detail

namespace {

std::string validateFast(void (*rule)(detail::Check &), const char *kind,
                         std::string_view documento, std::string_view complemento)
{
    static constexpr detail::IgnoredChars kIgnorados("./-");
    detail::CleanedText docto(documento, kIgnorados);
    detail::Check check(docto, complemento, false, false);
    if (check.docto.empty()) {
        check.msgErro.add(std::string_view(kind));
        check.msgErro.add(" não pode ser vazio.");
    } else {
        rule(check);
    }
    return check.msgErro.text();
}

} // namespace

std::string ValidarCNPJ(const std::string &documento)
{
    return validateFast(detail::checkCnpj, "CNPJ", documento, {});
}

std::string ValidarIE(const std::string &documento, const std::string &uf)
{
    return validateFast(detail::checkStateRegistration, "Inscrição Estadual", documento, uf);
}

} // namespace kd::validators::readable
