#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <iterator>
#include <string_view>
#include <utility>

#include "validators/documentrules.h"
#include "validators/iemask.h"
#include "validators/textrules.h"
#include "validators/tfisvalidador.h"

// State registration numbers: the rules of every state are data (a length, a class per
// position and one or two weighted check digits); one engine below applies them. The data
// is laid out at compile time, so a check reads only the stack and these tables.
namespace kd::validators::detail {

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
    std::uint8_t row = 0;    // as in Computation
    bool addTens = false;    // A: the tens of each product are added
    std::uint8_t times = 1;  // B: the sum is taken ten times
    bool addC = false;       // C: 5 + 4p is added
    bool complement = false; // E: the digit is the modulus less the remainder
    std::uint8_t modulus = 11;
};

constexpr DigitRule digitRuleOf(const Computation &computation)
{
    DigitRule rule;
    rule.row = static_cast<std::uint8_t>(computation.row);
    rule.modulus = static_cast<std::uint8_t>(computation.modulus);
    // Only the first of A, B and C applies.
    const std::size_t at = computation.letters.find_first_of("ABC");
    const char sumRule = at == std::string_view::npos ? '\0' : computation.letters[at];
    rule.addTens = sumRule == 'A';
    rule.times = static_cast<std::uint8_t>(sumRule == 'B' ? 10 : 1);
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

// A case as the engine runs it: the few bytes a check reads, side by side.
struct Rule
{
    std::array<std::uint64_t, kSpecials> specialFits{}; // as Special::fits
    std::array<std::uint8_t, kSpecials> specialAt{};
    std::uint16_t pFits = 0; // bit per position (from the left) where the letter P fits
    std::uint8_t length = 0;
    std::uint8_t x = 0; // the check digits' positions; y is x where there is no second
    std::uint8_t y = 0;
    bool hasSecond = false;
    std::uint8_t p = 0;
    std::uint8_t q = 0;
    Selector selector = Selector::Only;
    std::uint8_t selectedLength = 0;
    DigitRule first;
    DigitRule second;
};

constexpr Rule ruleOf(const Layout &layout)
{
    Rule rule;
    for (std::size_t i = 0; i < kSpecials; ++i) {
        rule.specialFits[i] = layout.specials[i].fits;
        rule.specialAt[i] = static_cast<std::uint8_t>(layout.specials[i].index);
    }
    for (std::size_t i = 0; i < layout.length; ++i) {
        if (layout.positions[i].fits >> kLetterP & 1)
            rule.pFits = static_cast<std::uint16_t>(rule.pFits | 1u << i);
    }
    rule.length = static_cast<std::uint8_t>(layout.length);
    rule.hasSecond = layout.second.row != 0;
    rule.x = static_cast<std::uint8_t>(layout.xPosition);
    rule.y = static_cast<std::uint8_t>(rule.hasSecond ? layout.yPosition : layout.xPosition);
    rule.p = static_cast<std::uint8_t>(layout.p);
    rule.q = static_cast<std::uint8_t>(layout.q);
    rule.selector = layout.selector;
    rule.selectedLength = static_cast<std::uint8_t>(layout.selectedLength);
    rule.first = layout.first;
    rule.second = layout.second;
    return rule;
}

// Every case, then one that refuses every length: the rule of a state that has none.
constexpr std::uint8_t kNoCase = kStates.size();
constexpr auto kRules = [] {
    std::array<Rule, kStates.size() + 1> all{};
    for (std::size_t i = 0; i < kStates.size(); ++i)
        all[i] = ruleOf(kLayouts[i]);
    return all;
}();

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

// The states whose numbers change their rule or their length.
enum class Extra : std::uint8_t { None, AP, GO, BA, MT };

constexpr auto kExtras = [] {
    std::array<Extra, kUfs.size()> all{};
    all[static_cast<std::size_t>(ufIndex("AP"))] = Extra::AP;
    all[static_cast<std::size_t>(ufIndex("GO"))] = Extra::GO;
    all[static_cast<std::size_t>(ufIndex("BA"))] = Extra::BA;
    all[static_cast<std::size_t>(ufIndex("MT"))] = Extra::MT;
    return all;
}();

// What the engine finds in a number whose characters passed (a digit or P first, digits after)
// of a known state: the first refusal, or none. Small enough to come back in a register.
struct Finding
{
    enum class Kind : std::uint8_t { Valid, Length, Position, Digit };
    Kind kind = Kind::Valid;
    std::uint8_t caseIndex = kNoCase;
    // Position: the misfit position, from the left; else the figure shown (the first digit
    // refused, else the last computed).
    std::uint8_t detail = '0';
    std::uint32_t size = 0; // the number's length once padded
};

// The extra rule of each case's state.
constexpr auto kCaseExtras = [] {
    std::array<Extra, kStates.size()> all{};
    for (std::size_t i = 0; i < kStates.size(); ++i)
        all[i] = kExtras[static_cast<std::size_t>(ufIndex(kStates[i].uf))];
    return all;
}();

// A weight row with the lanes before a number of length weighing nothing.
constexpr Lanes ownLanes(const Lanes &weights, std::size_t length)
{
    Lanes own{};
    for (std::size_t k = kLanes - length; k < kLanes; ++k)
        own[k] = weights[k];
    return own;
}

// 1 on the lanes a row weighs 2.
constexpr std::array<std::uint8_t, kLanes> twosOf(const Lanes &weights)
{
    std::array<std::uint8_t, kLanes> twos{};
    for (std::size_t k = 0; k < kLanes; ++k)
        twos[k] = weights[k] == 2;
    return twos;
}

// Rule A adds the tens of each product: only on first digits, and only with weights of 1 and 2,
// so that a ten is a 2 weighing a figure of 5 or more.
constexpr bool tensOnSmallWeights()
{
    for (const Rule &rule : kRules) {
        if (rule.second.addTens)
            return false;
        if (!rule.first.addTens)
            continue;
        for (std::size_t k = kLanes - rule.length; k < kLanes; ++k) {
            if (kLaneWeights[rule.first.row][k] > 2)
                return false;
        }
    }
    return true;
}
static_assert(tensOnSmallWeights());

// Where the letter P fits a case, neither of its digits weighs it: the sums can take the
// characters as they come.
constexpr bool pWeighsNothing()
{
    for (std::size_t i = 0; i < kStates.size(); ++i) {
        const Rule &rule = kRules[i];
        for (std::size_t at = 0; at < rule.length; ++at) {
            const std::size_t lane = kLanes - rule.length + at;
            if ((rule.pFits >> at & 1)
                && (kLaneWeights[rule.first.row][lane] != 0
                    || kLaneWeights[rule.second.row][lane] != 0))
                return false;
        }
    }
    return true;
}
static_assert(pWeighsNothing());

// The number typed (typedSize characters ending at end, with at least kLanes zeros before
// them) checked by the rules of case I. Made once per case, so that its weights, places and
// moduli are constants of the code: a check runs only the instructions of its own case.
template<std::size_t I>
[[gnu::always_inline]] inline Finding examineCase(const char *end, std::size_t typedSize,
                                                  bool ajustarTamanho)
{
    static constexpr Rule kRule = kRules[I];
    static constexpr Extra kExtra = kCaseExtras[I];
    static constexpr Lanes kFirstWeights = kLaneWeights[kRule.first.row];
    static constexpr Lanes kSecondWeights = kLaneWeights[kRule.second.row];
    static constexpr std::size_t kLength = kRule.length;
    Finding found;
    found.caseIndex = static_cast<std::uint8_t>(I);
    const std::string_view typed(end - typedSize, typedSize);
    // The case was chosen on the number as typed; these states' short forms are then
    // brought to the full length whatever AjustarTamanho says.
    std::size_t size = typedSize;
    DigitRule first = kRule.first;
    DigitRule second = kRule.second;
    int p = kRule.p;
    int q = kRule.q;
    if constexpr (kExtra == Extra::AP) {
        if (typed >= "030170010" && typed <= "030190229")
            p = 1;
        else if (typed >= "030190230")
            first.addC = false;
    } else if constexpr (kExtra == Extra::GO) {
        if (typed >= "101031050" && typed <= "101199979")
            q = 1;
    } else if constexpr (kExtra == Extra::BA) {
        size = std::max<std::size_t>(size, 9);
        // Modulus 10 when the second character is 0 to 5 or 8.
        const char c = end[1 - static_cast<std::ptrdiff_t>(size)];
        const bool ten = (c >= '0' && c <= '5') || c == '8';
        first.modulus = second.modulus = ten ? 10 : 11;
    } else if constexpr (kExtra == Extra::MT) {
        size = size == 9 ? 11 : size;
    }

    if (ajustarTamanho && kLength > size)
        size = kLength;
    found.size = static_cast<std::uint32_t>(size);
    if (kLength != size) {
        found.kind = Finding::Kind::Length;
        return found;
    }
    const char *const number = end - kLength;
    std::uint32_t misfits = 0;
    for (std::size_t i = 0; i < kSpecials; ++i) {
        if (kRule.specialFits[i] == kAnyClass)
            continue;
        const unsigned cls = static_cast<unsigned char>(number[kRule.specialAt[i]] - '0');
        misfits |= static_cast<std::uint32_t>(!(kRule.specialFits[i] >> cls & 1))
                   << kRule.specialAt[i];
    }
    if (typed.front() == 'P') {
        // Typed first, it stands after the zeros put before it.
        const std::size_t at = kLength - typedSize;
        misfits |= static_cast<std::uint32_t>(!(kRule.pFits >> at & 1)) << at;
    }
    if (misfits != 0) {
        found.kind = Finding::Kind::Position;
        found.detail = static_cast<std::uint8_t>(std::countr_zero(misfits));
        return found;
    }

    // The 16 lanes that end with the number, in four multiplications of eight: the zeros
    // before it weigh nothing, and a P got here only where it fits and weighs nothing
    // (pWeighsNothing). Both digits are always computed: the states with one are then refused
    // or not on it.
    static constexpr Lanes kFirst = ownLanes(kFirstWeights, kLength);
    static constexpr Lanes kSecond = ownLanes(kSecondWeights, kLength);
    const auto lanes = [](const Lanes &weights, int at) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i *>(weights.data() + at));
    };
    const __m128i figures = _mm_sub_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i *>(end - kLanes)), _mm_set1_epi8('0'));
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_unpacklo_epi8(figures, zero);
    const __m128i right = _mm_unpackhi_epi8(figures, zero);
    const __m128i a = _mm_add_epi32(_mm_madd_epi16(left, lanes(kFirst, 0)),
                                    _mm_madd_epi16(right, lanes(kFirst, 8)));
    const __m128i b = kRule.hasSecond ? _mm_add_epi32(_mm_madd_epi16(left, lanes(kSecond, 0)),
                                                      _mm_madd_epi16(right, lanes(kSecond, 8)))
                                      : zero;
    __m128i both = _mm_add_epi32(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    both = _mm_add_epi32(both, _mm_shuffle_epi32(both, _MM_SHUFFLE(2, 3, 0, 1)));
    int sums[2] = {_mm_cvtsi128_si32(both), _mm_cvtsi128_si32(_mm_unpackhi_epi64(both, both))};
    int tens[2] = {0, 0};
    if constexpr (kRule.first.addTens) {
        // Weights of 1 and 2 (tensOnSmallWeights): a product has a ten where 2 weighs a
        // figure of 5 or more.
        static constexpr auto kTwos = twosOf(kFirst);
        const __m128i counted = _mm_sad_epu8(
            _mm_and_si128(_mm_cmpgt_epi8(figures, _mm_set1_epi8(4)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i *>(kTwos.data()))),
            zero);
        tens[0] = _mm_cvtsi128_si32(counted) + _mm_extract_epi16(counted, 4);
    }
    const int firstDigit = digitOf(sums[0], tens[0], first, p, q);
    const int secondDigit = kRule.hasSecond ? digitOf(sums[1], tens[1], second, p, q) : 0;
    const bool firstFits = number[kRule.x] - '0' == firstDigit;
    const bool secondFits = !kRule.hasSecond || number[kRule.y] - '0' == secondDigit;
    // A single figure, as results of 10 and 11 became q and p.
    found.detail = static_cast<std::uint8_t>(
        '0' + (firstFits && kRule.hasSecond ? secondDigit : firstDigit));
    if (!(firstFits && secondFits))
        found.kind = Finding::Kind::Digit;
    return found;
}

// A state with no case refuses every length.
Finding examineNoCase(const char *, std::size_t typedSize, bool)
{
    Finding found;
    found.kind = Finding::Kind::Length;
    found.size = static_cast<std::uint32_t>(typedSize);
    return found;
}

using Examiner = Finding (*)(const char *end, std::size_t typedSize, bool ajustarTamanho);

constexpr auto kExaminers = []<std::size_t... I>(std::index_sequence<I...>)
{
    return std::array<Examiner, kStates.size()>{&examineCase<I>...};
}
(std::make_index_sequence<kStates.size()>());

// What a state's number is sent to, in one look-up: its first case, which the selector picks
// on the number as typed, or the other.
struct Dispatch
{
    Examiner first = &examineNoCase;
    Examiner other = &examineNoCase;
    Selector selector = Selector::Only;
    std::size_t selectedLength = 0;
};

constexpr auto kDispatches = [] {
    std::array<Dispatch, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf) {
        const CaseRange &range = kCaseRanges[uf];
        if (range.count == 0)
            continue;
        all[uf].first = kExaminers[range.first];
        all[uf].other = kExaminers[range.first + range.count - 1];
        all[uf].selector = kLayouts[range.first].selector;
        all[uf].selectedLength = kLayouts[range.first].selectedLength;
    }
    return all;
}();

// The number typed (size characters at data, with at least kLanes zeros before them) checked
// by the rules of the state ufId. Where a state's short form or AjustarTamanho bring it to the
// full length, the zeros before it join it: Finding::size says how many.
Finding examine(int ufId, const char *data, std::size_t typedSize, bool ajustarTamanho)
{
    const Dispatch &dispatch = kDispatches[static_cast<std::size_t>(ufId)];
    const bool byLength = typedSize == dispatch.selectedLength;
    const bool byLetter = data[0] == 'P';
    const bool taken = dispatch.selector == Selector::Only
                       || (dispatch.selector == Selector::ByLength ? byLength : byLetter);
    return (taken ? dispatch.first : dispatch.other)(data + typedSize, typedSize, ajustarTamanho);
}

constexpr std::string_view kRefused = "Insc.Estadual inválida para ";
constexpr std::string_view kWrongDigit = "Dígito verificador inválido.";

void addLengthMessage(Message &message, std::string_view uf, const Finding &found)
{
    message.add(kRefused);
    message.add(uf);
    message.add(" ");
    message.add("Tamanho inválido: Esperado ");
    message.addNumber(kRules[found.caseIndex].length);
    message.add(" caracteres, mas foram digitados somente ");
    message.addNumber(found.size);
    message.add(" caracteres.");
}

void addPositionMessage(Message &message, std::string_view uf, const Finding &found)
{
    message.add(kRefused);
    message.add(uf);
    message.add(" ");
    message.add("Dígito ");
    message.addNumber(found.detail + 1u);
    message.add(" deveria ser ");
    message.add(kLayouts[found.caseIndex].positions[found.detail].pattern);
    message.add(" ");
}

// A message laid out at compile time.
struct FixedMessage
{
    std::array<char, 112> chars{};
    std::size_t size = 0;

    constexpr void add(std::string_view text)
    {
        for (const char c : text)
            chars[size++] = c;
    }
    constexpr void addNumber(std::size_t value)
    {
        if (value >= 10)
            chars[size++] = static_cast<char>('0' + value / 10);
        chars[size++] = static_cast<char>('0' + value % 10);
    }
    constexpr std::string_view view() const { return {chars.data(), size}; }
};

// The refusals of the one-shot check that name no figure typed, laid out at compile time: a
// check copies its message instead of composing it, and nothing is made at run time.
constexpr auto kDigitRefusals = [] {
    std::array<FixedMessage, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf) {
        all[uf].add(kRefused);
        all[uf].add(kUfs[uf]);
        all[uf].add(" ");
        all[uf].add(kWrongDigit);
    }
    return all;
}();

constexpr auto kDigitRefusalViews = [] {
    std::array<std::string_view, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf)
        all[uf] = kDigitRefusals[uf].view();
    return all;
}();

constexpr auto kPositionRefusals = [] {
    std::array<std::array<FixedMessage, kPlaces>, kStates.size()> all{};
    for (std::size_t i = 0; i < kStates.size(); ++i) {
        for (std::size_t at = 0; at < kLayouts[i].length; ++at) {
            FixedMessage &message = all[i][at];
            message.add(kRefused);
            message.add(kStates[i].uf);
            message.add(" Dígito ");
            message.addNumber(at + 1);
            message.add(" deveria ser ");
            message.add(kLayouts[i].positions[at].pattern);
            message.add(" ");
        }
    }
    return all;
}();

// The length refusals of the one-shot check up to the count typed: per case, and per state
// with none (its expected length is 0).
constexpr FixedMessage lengthHead(std::string_view uf, std::size_t expected)
{
    FixedMessage message;
    message.add(kRefused);
    message.add(uf);
    message.add(" Tamanho inválido: Esperado ");
    message.addNumber(expected);
    message.add(" caracteres, mas foram digitados somente ");
    return message;
}

constexpr std::string_view kLengthTail = " caracteres.";

constexpr auto kLengthHeads = [] {
    std::array<FixedMessage, kStates.size()> all{};
    for (std::size_t i = 0; i < kStates.size(); ++i)
        all[i] = lengthHead(kStates[i].uf, kLayouts[i].length);
    return all;
}();

constexpr auto kCaselessLengthHeads = [] {
    std::array<FixedMessage, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf)
        all[uf] = lengthHead(kUfs[uf], 0);
    return all;
}();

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

    static_assert(kLanes <= CleanedText::kZeros);
    const Finding found = examine(ufId, typed.data(), typed.size(), check.ajustarTamanho);
    check.docto.zeroPad(found.size);
    Message &message = check.msgErro;
    switch (found.kind) {
    case Finding::Kind::Length:
        addLengthMessage(message, uf, found);
        return;
    case Finding::Kind::Position:
        addPositionMessage(message, uf, found);
        return;
    case Finding::Kind::Digit:
    case Finding::Kind::Valid:
        break;
    }
    const char figure = static_cast<char>(found.detail);
    check.digitoCalculado.assign(std::string_view(&figure, 1));
    if (found.kind == Finding::Kind::Digit) {
        message.add(kRefused);
        message.add(uf);
        message.add(" ");
        message.add(kWrongDigit);
        if (check.exibeDigitoCorreto) {
            message.add(".. Calculado: ");
            message.add(check.digitoCalculado.view());
        }
    }
}

namespace {

// The one-shot check as data: every case's weights, position classes and digit rules laid on
// the 16 lanes, so that one run of instructions answers any state, with no call and no
// branch on the state. The classes of a position are at most two runs of figures (a digit is
// its value, the letter P 32), tested on every lane at once.
struct Run
{
    std::uint8_t low = 0;
    std::uint8_t span = 0xFF; // the figures low to low + span; lanes before a number take any
};

constexpr std::array<Run, 2> runsOf(std::uint64_t fits)
{
    std::array<Run, 2> runs{};
    std::size_t count = 0;
    for (unsigned figure = 0; figure <= kLetterP; ++figure) {
        if (!(fits >> figure & 1) || (figure > 0 && (fits >> (figure - 1) & 1)))
            continue;
        unsigned last = figure;
        while (last < kLetterP && (fits >> (last + 1) & 1))
            ++last;
        if (count < runs.size())
            runs[count] = {static_cast<std::uint8_t>(figure),
                           static_cast<std::uint8_t>(last - figure)};
        ++count;
    }
    if (count == 1)
        runs[1] = runs[0];
    // More than two runs cannot be told apart here.
    if (count == 0 || count > 2)
        runs[0].span = runs[1].span = 0;
    return runs;
}

using Bytes = std::array<std::uint8_t, kLanes>;

// A check digit as the engine computes it: the sum (its weights carrying rule B's tenfold),
// its remainder by modulus, and the figure each remainder gives (rule C's 5 + 4p, rule E's
// complement and the figures for 10 and 11 taken in).
struct LaneDigit
{
    std::uint32_t modulus = 11;
    std::uint64_t inverse = 0; // 2^32 / modulus, rounded up: exact quotients (quotientsHold)
    // Bit r for each remainder r that gives the figure: the digit typed is looked up before
    // the sum is ready, so that the remainder is the last step.
    std::array<std::uint16_t, 10> remainders{};
};

constexpr LaneDigit laneDigitOf(const DigitRule &rule, int p, int q)
{
    LaneDigit digit;
    const int add = rule.addC ? 5 + 4 * p : 0;
    digit.modulus = rule.modulus;
    digit.inverse = ((std::uint64_t{1} << 32) + rule.modulus - 1) / rule.modulus;
    for (int remainder = 0; remainder < rule.modulus; ++remainder) {
        // The sum's remainder, then the remainder once the sum has taken add.
        const int added = (remainder + add) % rule.modulus;
        int figure = rule.complement ? rule.modulus - added : added;
        figure = figure == 10 ? q : figure;
        figure = figure == 11 ? p : figure;
        if (figure >= 0 && figure <= 9)
            digit.remainders[static_cast<std::size_t>(figure)] = static_cast<std::uint16_t>(
                digit.remainders[static_cast<std::size_t>(figure)] | 1u << remainder);
    }
    return digit;
}

// What the states with an extra rule change in their case, on the number itself.
enum class Variant { AsIs, POne, NoC, QOne, Modulus10 };

struct alignas(64) LaneRule
{
    Lanes first{}; // weights, none outside the number
    Lanes second{};
    Bytes low{};
    Bytes span{};
    Bytes otherLow{};
    Bytes otherSpan{};
    Bytes twos{}; // rule A: 1 where the first weight is 2
    LaneDigit firstDigit;
    LaneDigit secondDigit; // as the first where there is no second
    // The two digits' inverses and moduli on the lanes of their sums (0 and 2), so that both
    // remainders are taken at once.
    alignas(16) std::array<std::uint32_t, 4> inverses{};
    alignas(16) std::array<std::uint32_t, 4> moduli{};
    std::uint8_t length = 0;
    std::uint8_t x = 0; // lanes of the check digits; y is x where there is no second
    std::uint8_t y = 0;
    std::uint8_t caseIndex = 0; // in kRules
    Extra varies = Extra::None; // AP, GO, BA: a variant of the case is chosen on the number
    // The length of the text it reads in place (0: read only once squeezed).
    std::uint8_t textLength = 0;
    // The lanes of a number of nine figures, from the left: what a variant is chosen on.
    std::array<std::uint8_t, 9> nineLanes{};
};

constexpr LaneRule laneRuleOf(std::size_t i, Variant variant = Variant::AsIs)
{
    LaneRule lane;
    const Rule &rule = kRules[i];
    const std::size_t start = kLanes - rule.length;
    DigitRule first = rule.first;
    DigitRule second = rule.second;
    int p = rule.p;
    int q = rule.q;
    switch (variant) {
    case Variant::AsIs:
        break;
    case Variant::POne:
        p = 1;
        break;
    case Variant::NoC:
        first.addC = false;
        break;
    case Variant::QOne:
        q = 1;
        break;
    case Variant::Modulus10:
        first.modulus = second.modulus = 10;
        break;
    }
    lane.first = ownLanes(kLaneWeights[first.row], rule.length);
    lane.second = ownLanes(kLaneWeights[second.row], rule.length);
    if (first.addTens)
        lane.twos = twosOf(lane.first);
    for (std::size_t k = 0; k < kLanes; ++k) {
        lane.first[k] = static_cast<std::int16_t>(lane.first[k] * first.times);
        lane.second[k] = static_cast<std::int16_t>(lane.second[k] * second.times);
        lane.low[k] = lane.otherLow[k] = 0;
        lane.span[k] = lane.otherSpan[k] = 0xFF;
    }
    for (std::size_t at = 0; at < rule.length; ++at) {
        const auto runs = runsOf(kLayouts[i].positions[at].fits);
        lane.low[start + at] = runs[0].low;
        lane.span[start + at] = runs[0].span;
        lane.otherLow[start + at] = runs[1].low;
        lane.otherSpan[start + at] = runs[1].span;
    }
    lane.firstDigit = laneDigitOf(first, p, q);
    lane.secondDigit = rule.hasSecond ? laneDigitOf(second, p, q) : lane.firstDigit;
    lane.inverses = {static_cast<std::uint32_t>(lane.firstDigit.inverse), 0,
                     static_cast<std::uint32_t>(lane.secondDigit.inverse), 0};
    lane.moduli = {lane.firstDigit.modulus, 0, lane.secondDigit.modulus, 0};
    if (!rule.hasSecond)
        lane.second = lane.first;
    lane.length = rule.length;
    lane.x = static_cast<std::uint8_t>(start + rule.x);
    lane.y = static_cast<std::uint8_t>(start + rule.y);
    lane.caseIndex = static_cast<std::uint8_t>(i);
    lane.textLength = rule.length;
    for (std::size_t k = 0; k < lane.nineLanes.size(); ++k)
        lane.nineLanes[k] = static_cast<std::uint8_t>(kLanes - lane.nineLanes.size() + k);
    // MT's short form is only brought to length; a variant is chosen once, on the case itself.
    if (variant == Variant::AsIs && i < kCaseExtras.size() && kCaseExtras[i] != Extra::MT)
        lane.varies = kCaseExtras[i];
    return lane;
}

constexpr std::size_t caseOf(std::string_view uf)
{
    return kCaseRanges[static_cast<std::size_t>(ufIndex(uf))].first;
}

// Every case, the rule that refuses every length, then the variants.
constexpr std::size_t kApPOne = kRules.size();
constexpr std::size_t kApNoC = kApPOne + 1;
constexpr std::size_t kGoQOne = kApPOne + 2;
constexpr std::size_t kBaModulus10 = kApPOne + 3;

constexpr auto kLaneRules = [] {
    std::array<LaneRule, kRules.size() + 4> all{};
    for (std::size_t i = 0; i < kRules.size(); ++i)
        all[i] = laneRuleOf(i);
    all[kApPOne] = laneRuleOf(caseOf("AP"), Variant::POne);
    all[kApNoC] = laneRuleOf(caseOf("AP"), Variant::NoC);
    all[kGoQOne] = laneRuleOf(caseOf("GO"), Variant::QOne);
    all[kBaModulus10] = laneRuleOf(caseOf("BA"), Variant::Modulus10);
    return all;
}();

// A variant changes only how its check digits come from the sums.
constexpr bool variantsShareTheirRows()
{
    const auto sameRows = [](const LaneRule &a, const LaneRule &b) {
        return a.first == b.first && a.second == b.second && a.twos == b.twos && a.x == b.x
               && a.y == b.y;
    };
    return sameRows(kLaneRules[kApPOne], kLaneRules[caseOf("AP")])
           && sameRows(kLaneRules[kApNoC], kLaneRules[caseOf("AP")])
           && sameRows(kLaneRules[kGoQOne], kLaneRules[caseOf("GO")])
           && sameRows(kLaneRules[kBaModulus10], kLaneRules[caseOf("BA")]);
}
static_assert(variantsShareTheirRows());

// Every position's classes are runs the lanes can test.
constexpr bool positionsAreRuns()
{
    for (const Layout &layout : kLayouts) {
        for (std::size_t at = 0; at < layout.length; ++at) {
            const auto runs = runsOf(layout.positions[at].fits);
            std::uint64_t fits = 0;
            for (const Run &run : runs) {
                for (unsigned f = run.low; f <= unsigned{run.low} + run.span; ++f)
                    fits |= std::uint64_t{1} << f;
            }
            if (fits != layout.positions[at].fits)
                return false;
        }
    }
    return true;
}
static_assert(positionsAreRuns());

// The weights take rule B's tenfold only where no tens are added, tens only where there are
// two digits, and the states with a variant are the ones of one case of nine digits, BA's on modulus 11.
constexpr bool variantsHold()
{
    for (const Rule &rule : kRules) {
        // A single digit is computed twice, the second time without the tens.
        if (rule.first.addTens && (rule.first.times != 1 || !rule.hasSecond))
            return false;
    }
    for (const std::string_view uf : {"AP", "GO", "BA"}) {
        const CaseRange &range = kCaseRanges[static_cast<std::size_t>(ufIndex(uf))];
        if (range.count != 1 || kRules[range.first].length != 9)
            return false;
    }
    const Rule &ba = kRules[caseOf("BA")];
    return ba.first.modulus == 11 && ba.second.modulus == 11;
}
static_assert(variantsHold());

// The case a number of a state is checked by, chosen on its digits' count and a P first, and
// the length it is brought to (the short forms of BA and MT).
struct alignas(4) CaseChoice
{
    std::uint8_t rule = kNoCase;
    std::uint8_t size = 0;
    bool lengthFits = false;
    Extra varies = Extra::None; // AP, GO, BA: a variant of the case is chosen on the number
};

constexpr auto kCaseChoices = [] {
    std::array<std::array<std::array<CaseChoice, kLanes>, 2>, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf) {
        const CaseRange &range = kCaseRanges[uf];
        for (std::size_t letterP = 0; letterP < 2; ++letterP) {
            for (std::size_t size = 0; size <= kPlaces; ++size) {
                CaseChoice &choice = all[uf][letterP][size];
                choice.size = static_cast<std::uint8_t>(size);
                if (range.count == 0)
                    continue;
                const Layout &first = kLayouts[range.first];
                const bool taken = first.selector == Selector::Only
                                   || (first.selector == Selector::ByLength
                                           ? size == first.selectedLength
                                           : letterP == 1);
                const std::size_t rule = taken ? range.first : range.first + range.count - 1;
                std::size_t brought = size;
                if (kCaseExtras[rule] == Extra::BA)
                    brought = std::max<std::size_t>(size, 9);
                else if (kCaseExtras[rule] == Extra::MT)
                    brought = size == 9 ? 11 : size;
                choice.rule = static_cast<std::uint8_t>(rule);
                choice.size = static_cast<std::uint8_t>(brought);
                choice.lengthFits = brought == kRules[rule].length;
                choice.varies = kCaseExtras[rule] == Extra::MT ? Extra::None : kCaseExtras[rule];
            }
        }
    }
    return all;
}();

// Each state's last case (the one of its other lengths, or its only one), by ufIndex; a state
// without cases takes the rule that refuses every length.
constexpr auto kUfLaneRules = [] {
    std::array<LaneRule, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf) {
        const CaseRange &range = kCaseRanges[uf];
        all[uf] = kLaneRules[range.count == 0 ? kNoCase : range.first + range.count - 1];
    }
    return all;
}();

// A number at its state's last case's length with no P is checked by that case, as the
// choice by count and P says.
constexpr bool lastCaseTakesItsLength()
{
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf) {
        const LaneRule &rule = kUfLaneRules[uf];
        if (rule.length == 0)
            continue;
        const CaseChoice &choice = kCaseChoices[uf][0][rule.length];
        if (!choice.lengthFits || choice.rule != rule.caseIndex || choice.varies != rule.varies)
            return false;
    }
    return true;
}
static_assert(lastCaseTakesItsLength());

// A state's last case on its number punctuated as the registers show it, right-aligned: each
// lane of a figure takes what the figure's lane takes in the bare number, a mark weighs
// nothing (inPlaceOf has it take only itself). Read only once squeezed where the mask has no
// marks or does not fit the lanes or the case.
constexpr LaneRule maskedOf(const LaneRule &bare, std::string_view mask)
{
    LaneRule masked = bare;
    masked.textLength = 0;
    std::size_t places = 0;
    for (const char c : mask)
        places += c == '*';
    if (mask.size() > kLanes || places == mask.size() || places != bare.length)
        return masked;
    const std::size_t firstLane = kLanes - mask.size();
    std::size_t figure = kLanes - bare.length;
    for (std::size_t k = firstLane; k < kLanes; ++k) {
        if (mask[k - firstLane] == '*') {
            const std::size_t from = figure++;
            masked.first[k] = bare.first[from];
            masked.second[k] = bare.second[from];
            masked.low[k] = bare.low[from];
            masked.span[k] = bare.span[from];
            masked.otherLow[k] = bare.otherLow[from];
            masked.otherSpan[k] = bare.otherSpan[from];
            masked.twos[k] = bare.twos[from];
            if (from == bare.x)
                masked.x = static_cast<std::uint8_t>(k);
            if (from == bare.y)
                masked.y = static_cast<std::uint8_t>(k);
            for (std::size_t at = 0; at < bare.nineLanes.size(); ++at) {
                if (bare.nineLanes[at] == from)
                    masked.nineLanes[at] = static_cast<std::uint8_t>(k);
            }
        } else {
            masked.first[k] = masked.second[k] = 0;
            masked.low[k] = masked.otherLow[k] = masked.twos[k] = 0;
            masked.span[k] = masked.otherSpan[k] = 0xFF;
        }
    }
    masked.textLength = static_cast<std::uint8_t>(mask.size());
    return masked;
}

constexpr auto kUfMaskedRules = [] {
    std::array<LaneRule, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf) {
        const LaneRule &bare = kUfLaneRules[uf];
        all[uf] = maskedOf(bare, ieMask(kUfs[uf], bare.length, false));
    }
    return all;
}();

// The rules a check reads a text of 8 to 16 characters by where it stands, with no shift:
// lanes 0 to 7 hold its first eight characters and lanes 8 to 15 its last eight, those in
// the middle of a shorter text twice (weighed only in the second half). A mark of the mask
// takes only itself, and no lane takes a P, so that one test of the lanes answers whether
// the text is the number of the rule as typed or punctuated.
constexpr LaneRule inPlaceOf(const LaneRule &aligned, std::string_view mask)
{
    LaneRule rule = aligned;
    const std::size_t n = aligned.textLength;
    if (n < 8 || n > kLanes || (!mask.empty() && mask.size() != n)) {
        rule.textLength = 0;
        return rule;
    }
    const std::size_t start = kLanes - n;
    const auto laneOf = [n](std::size_t at) { return at >= n - 8 ? at + 16 - n : at; };
    for (std::size_t k = 0; k < kLanes; ++k) {
        const std::size_t at = k < 8 ? k : k + n - 16; // the character the lane holds
        const std::size_t from = start + at;
        const bool twice = k < 8 && at >= n - 8;
        rule.first[k] = twice ? 0 : aligned.first[from];
        rule.second[k] = twice ? 0 : aligned.second[from];
        rule.twos[k] = twice ? 0 : aligned.twos[from];
        rule.low[k] = aligned.low[from];
        rule.span[k] = aligned.span[from];
        rule.otherLow[k] = aligned.otherLow[from];
        rule.otherSpan[k] = aligned.otherSpan[from];
        if (!mask.empty() && mask[at] != '*') {
            rule.low[k] = rule.otherLow[k] = static_cast<std::uint8_t>(mask[at] - '0');
            rule.span[k] = rule.otherSpan[k] = 0;
        }
    }
    rule.x = static_cast<std::uint8_t>(laneOf(aligned.x - start));
    rule.y = static_cast<std::uint8_t>(laneOf(aligned.y - start));
    for (std::uint8_t &lane : rule.nineLanes)
        lane = static_cast<std::uint8_t>(lane >= start ? laneOf(lane - start) : 0);
    return rule;
}

constexpr auto kUfBareInPlace = [] {
    std::array<LaneRule, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf)
        all[uf] = inPlaceOf(kUfLaneRules[uf], {});
    return all;
}();

constexpr auto kUfMaskedInPlace = [] {
    std::array<LaneRule, kUfs.size()> all{};
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf)
        all[uf] = inPlaceOf(kUfMaskedRules[uf], ieMask(kUfs[uf], kUfLaneRules[uf].length, false));
    return all;
}();

// A run of figures takes the letter P when it reaches 'P' - '0'.
constexpr bool takesP(std::uint8_t low, std::uint8_t span)
{
    return static_cast<std::uint8_t>(kLetterP - low) <= span;
}

// No lane read in place takes a P: a P first is a case of its own, chosen once squeezed.
constexpr bool inPlaceTakesNoP()
{
    for (const auto *rules : {&kUfBareInPlace, &kUfMaskedInPlace}) {
        for (const LaneRule &rule : *rules) {
            for (std::size_t k = 0; rule.textLength != 0 && k < kLanes; ++k) {
                if (takesP(rule.low[k], rule.span[k])
                    || takesP(rule.otherLow[k], rule.otherSpan[k]))
                    return false;
            }
        }
    }
    return true;
}
static_assert(inPlaceTakesNoP());

// The punctuated form is longer than the bare one, so that the length alone tells which of
// the two a text may be.
constexpr bool maskedFormsAreLonger()
{
    for (std::size_t uf = 0; uf < kUfs.size(); ++uf) {
        if (kUfMaskedRules[uf].textLength != 0
            && kUfMaskedRules[uf].textLength <= kUfLaneRules[uf].textLength)
            return false;
    }
    return true;
}
static_assert(maskedFormsAreLonger());

// The figures for which BA takes modulus 10 in second place.
constexpr auto kTenths = [] {
    std::array<bool, 256> all{};
    for (const unsigned figure : {0, 1, 2, 3, 4, 5, 8})
        all[figure] = true;
    return all;
}();

// The remainder of a total by a modulus from the low half of total times 2^32 / modulus
// (rounded up) taken modulus times, which is exact for every total the sums reach.
constexpr std::uint32_t remainderOf(std::uint32_t total, const LaneDigit &digit)
{
    const auto inverse = static_cast<std::uint32_t>(digit.inverse);
    const auto fraction = static_cast<std::uint32_t>(total * inverse);
    return static_cast<std::uint32_t>((std::uint64_t{fraction} * digit.modulus) >> 32);
}

constexpr bool remaindersHold()
{
    // Above the largest total: fourteen figures of 9 weighing 11 with their tens, ten times,
    // and 5 + 4p.
    for (const std::uint32_t m : {9, 10, 11}) {
        LaneDigit digit;
        digit.modulus = m;
        digit.inverse = ((std::uint64_t{1} << 32) + m - 1) / m;
        for (std::uint32_t total = 0; total < 16'000; ++total) {
            if (remainderOf(total, digit) != total % m)
                return false;
        }
    }
    return true;
}
static_assert(remaindersHold());

// The variant of a case with an extra rule (AP, GO, BA), chosen on its nine figures where
// the rule reads them: the rule whose check digits the number takes.
const LaneRule &variantOf(const LaneRule &rule, __m128i figures)
{
    alignas(16) std::uint8_t lanes[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), figures);
    if (rule.varies == Extra::BA)
        return kTenths[lanes[rule.nineLanes[1]]] ? kLaneRules[kBaModulus10] : rule;
    // Nine digits compared as their number.
    std::uint32_t typed = 0;
    for (const std::uint8_t lane : rule.nineLanes)
        typed = typed * 10 + lanes[lane];
    if (rule.varies == Extra::AP) {
        if (typed >= 30170010 && typed <= 30190229)
            return kLaneRules[kApPOne];
        return typed >= 30190230 ? kLaneRules[kApNoC] : rule;
    }
    return typed >= 101031050 && typed <= 101199979 ? kLaneRules[kGoQOne] : rule;
}

// A refusal's pieces, as Refusal takes them.
struct Pieces
{
    std::string_view head;
    std::int32_t number = Refusal::kNoNumber;
    std::string_view tail;
};

// ufIndex with one branch on the letters, for the check that runs on every number typed: by
// the letters less 'A', the second in the high byte (only the lines of the states are read).
constexpr auto kUfOfLetterPlaces = [] {
    std::array<signed char, 32 * 256> places{};
    for (signed char &place : places)
        place = -1;
    for (std::size_t i = 0; i < kUfs.size(); ++i)
        places[static_cast<std::size_t>((kUfs[i][1] - 'A') * 256 + (kUfs[i][0] - 'A'))]
            = static_cast<signed char>(i);
    return places;
}();

[[gnu::always_inline]] inline int ufIndexAtOnce(std::string_view uf)
{
    if (uf.size() != 2)
        return -1;
    // Both letters less 'A' at once, the second in the high byte: each is a letter (or one of
    // the six characters after Z, which place nothing) when it is under 32 and borrowed nothing.
    std::uint16_t letters = 0;
    std::memcpy(&letters, uf.data(), 2);
    const std::uint32_t places = std::uint32_t{letters} - 0x4141u;
    if ((places & 0xFFFFE0E0u) != 0)
        return -1;
    return kUfOfLetterPlaces[places];
}

// The lanes whose figure the rule does not take, a bit each.
[[gnu::always_inline]] inline unsigned misfitsOf(__m128i figures, const LaneRule &rule)
{
    const auto load = [](const auto &row) {
        return _mm_load_si128(reinterpret_cast<const __m128i *>(row.data()));
    };
    // How far beyond each run a figure lies: 0 within it.
    const auto beyond = [&figures](__m128i low, __m128i span) {
        return _mm_subs_epu8(_mm_sub_epi8(figures, low), span);
    };
    return static_cast<unsigned>(_mm_movemask_epi8(
               _mm_cmpeq_epi8(_mm_min_epu8(beyond(load(rule.low), load(rule.span)),
                                           beyond(load(rule.otherLow), load(rule.otherSpan))),
                              _mm_setzero_si128())))
           ^ 0xFFFFu;
}

// The figures taken by their case's rule, answered by their check digits as the rule of its
// variant computes them (a variant weighs the figures alike: variantsShareTheirRows).
[[gnu::always_inline]] inline Pieces answerByDigits(__m128i figures, const LaneRule &rule,
                                                    std::size_t ufId)
{
    const LaneRule &digits = rule.varies == Extra::None ? rule : variantOf(rule, figures);
    const auto load = [](const auto &row, std::size_t at = 0) {
        return _mm_load_si128(reinterpret_cast<const __m128i *>(row.data() + at));
    };
    const __m128i zero = _mm_setzero_si128();
    const __m128i left = _mm_unpacklo_epi8(figures, zero);
    const __m128i right = _mm_unpackhi_epi8(figures, zero);
    // Rule A: a product has a ten where 2 weighs a figure of 5 or more (tensOnSmallWeights),
    // counted in the first sum's lanes 0 and 2.
    const __m128i tens = _mm_sad_epu8(
        _mm_and_si128(_mm_cmpgt_epi8(figures, _mm_set1_epi8(4)), load(rule.twos)), zero);
    const __m128i a = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(left, load(rule.first)), tens),
                                    _mm_madd_epi16(right, load(rule.first, 8)));
    const __m128i b = _mm_add_epi32(_mm_madd_epi16(left, load(rule.second)),
                                    _mm_madd_epi16(right, load(rule.second, 8)));
    __m128i both = _mm_add_epi32(_mm_unpacklo_epi64(a, b), _mm_unpackhi_epi64(a, b));
    both = _mm_add_epi32(both, _mm_shuffle_epi32(both, _MM_SHUFFLE(2, 3, 0, 1)));
    // Both remainders at once, as remainderOf takes each (remaindersHold), on lanes 0 and 2.
    const __m128i fractions = _mm_mul_epu32(both, load(digits.inverses));
    const __m128i remainders = _mm_srli_epi64(_mm_mul_epu32(fractions, load(digits.moduli)), 32);
    const auto firstRemainder = static_cast<unsigned>(_mm_cvtsi128_si32(remainders));
    const auto secondRemainder = static_cast<unsigned>(_mm_extract_epi16(remainders, 4));

    alignas(16) std::uint8_t lanes[kLanes];
    _mm_store_si128(reinterpret_cast<__m128i *>(lanes), figures);
    const bool fits = (digits.firstDigit.remainders[lanes[rule.x]] >> firstRemainder)
                      & (digits.secondDigit.remainders[lanes[rule.y]] >> secondRemainder) & 1;
    // Chosen without a branch: valid and refused are alike common.
    const std::string_view digitRefusal = kDigitRefusalViews[ufId];
    const std::size_t refused = static_cast<std::size_t>(fits) - 1;
    return {std::string_view(digitRefusal.data(), digitRefusal.size() & refused),
            Refusal::kNoNumber,
            {}};
}

// The figures of a number laid right-aligned on the 16 lanes (0 before them, the letter P
// as 'P' - '0'), size of them of which a P may be the first, answered by the case their
// count and P choose.
[[gnu::always_inline]] inline Pieces answerLaid(__m128i figures, std::size_t size, bool letterP,
                                                std::size_t ufId)
{
    const CaseChoice choice = kCaseChoices[ufId][letterP][size];
    if (!choice.lengthFits) [[unlikely]] {
        return {choice.rule == kNoCase ? kCaselessLengthHeads[ufId].view()
                                       : kLengthHeads[choice.rule].view(),
                static_cast<std::int32_t>(choice.size), kLengthTail};
    }
    const LaneRule &rule = kLaneRules[choice.rule];
    if (const unsigned misfits = misfitsOf(figures, rule); misfits != 0) [[unlikely]] {
        const auto at = static_cast<std::size_t>(std::countr_zero(misfits))
                        - (kLanes - rule.length);
        return {kPositionRefusals[choice.rule][at].view(), Refusal::kNoNumber, {}};
    }
    return answerByDigits(figures, rule, ufId);
}

// The lanes a text of 8 to 16 characters leaves free, by its length: half the bits its first
// eight move up, the '0' they take, and the bit of its first lane.
struct Margin
{
    std::uint64_t zeros = 0;
    std::uint32_t firstLane = 0;
    std::uint32_t half = 0;
};

constexpr auto kMargins = [] {
    std::array<Margin, kLanes + 1> all{};
    for (std::size_t n = 8; n <= kLanes; ++n) {
        all[n].half = static_cast<std::uint32_t>(4 * (kLanes - n));
        const std::uint64_t free = ~(~std::uint64_t{0} << all[n].half << all[n].half);
        all[n].zeros = free & 0x3030303030303030;
        all[n].firstLane = 1u << (kLanes - n);
    }
    return all;
}();

// How eight lanes with marks among them move their other lanes to their end: by the marks
// after each, in moves of 1, 2 and 4 lanes (the bytes of each move's word), no two ever
// meeting.
struct HalfSqueeze
{
    std::array<std::uint64_t, 3> moves{};
    std::uint32_t marks = 0;
};

constexpr auto kHalfSqueezes = [] {
    std::array<HalfSqueeze, 256> all{};
    for (unsigned pattern = 0; pattern < all.size(); ++pattern) {
        HalfSqueeze &squeeze = all[pattern];
        unsigned at[8] = {};
        unsigned after[8] = {};
        for (unsigned lane = 0; lane < 8; ++lane) {
            at[lane] = lane;
            for (unsigned later = lane + 1; later < 8; ++later)
                after[lane] += pattern >> later & 1;
            squeeze.marks += pattern >> lane & 1;
        }
        for (unsigned k = 0; k < 3; ++k) {
            const unsigned by = 1u << k;
            for (unsigned lane = 0; lane < 8; ++lane) {
                if (!(pattern >> lane & 1) && (after[lane] & by)) {
                    squeeze.moves[k] |= std::uint64_t{0xFF} << (8 * at[lane]);
                    at[lane] += by;
                }
            }
        }
    }
    return all;
}();

// Every half squeezes as its moves say: its other lanes in their order at its end, the rest 0.
constexpr bool halvesSqueeze()
{
    for (unsigned pattern = 0; pattern < kHalfSqueezes.size(); ++pattern) {
        std::uint64_t lanes = 0;
        std::uint64_t squeezed = 0;
        unsigned kept = 0;
        for (unsigned lane = 0; lane < 8; ++lane) {
            if (!(pattern >> lane & 1)) {
                lanes |= std::uint64_t{lane + 1} << (8 * lane);
                squeezed = squeezed >> 8 | std::uint64_t{lane + 1} << 56;
                ++kept;
            }
        }
        if (kept == 0)
            squeezed = 0;
        for (unsigned k = 0; k < 3; ++k) {
            const std::uint64_t moves = kHalfSqueezes[pattern].moves[k];
            const std::uint64_t moving = lanes & moves;
            if (((lanes & ~moves) & (moving << (8 << k))) != 0)
                return false;
            lanes = (lanes & ~moves) | moving << (8 << k);
        }
        if (lanes != squeezed)
            return false;
    }
    return true;
}
static_assert(halvesSqueeze());

// 8 to 16 characters, bare or with marks, as nearly all are typed, read at once: their
// figures right-aligned on 16 lanes ('0' before them, a mark as its distance from '0'), the
// lanes of their marks "./-", and whether a P is first. False when the text is not plainly a
// number (a P only first).
struct Read
{
    __m128i figures;
    __m128i markLanes; // 0xFF on a mark
    unsigned marks = 0;
    bool letterP = false;
};

[[gnu::always_inline]] inline bool readAtOnce(std::string_view typed, Read &read)
{
    const std::size_t n = typed.size();
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, typed.data(), 8);
    std::memcpy(&tail, typed.data() + n - 8, 8);
    // The first eight characters move up by the lanes left free, which take '0'; in two
    // halves, as one shift by 64 would not empty the word.
    const Margin &margin = kMargins[n];
    const std::uint64_t low = (head << margin.half << margin.half) | margin.zeros;
    const __m128i text = _mm_set_epi64x(static_cast<long long>(tail), static_cast<long long>(low));
    const __m128i figures = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(figures, _mm_set1_epi8(9)), figures);
    const __m128i fromMark = _mm_sub_epi8(text, _mm_set1_epi8('-')); // '-', '.', '/': 0 to 2
    const __m128i mark = _mm_cmpeq_epi8(_mm_min_epu8(fromMark, _mm_set1_epi8(2)), fromMark);
    const __m128i letter = _mm_cmpeq_epi8(text, _mm_set1_epi8('P'));
    const auto digits = static_cast<unsigned>(_mm_movemask_epi8(digit));
    const auto marks = static_cast<unsigned>(_mm_movemask_epi8(mark));
    const auto letters = static_cast<unsigned>(_mm_movemask_epi8(letter));
    // A P only first; the free lanes hold '0'.
    if ((digits | marks | (letters & margin.firstLane)) != 0xFFFFu)
        return false;
    read.figures = figures;
    read.markLanes = mark;
    read.marks = marks;
    // As checked above, the first character tells, and sooner than the lanes.
    read.letterP = typed.front() == 'P';
    return true;
}

// The figures of a text read at once laid right-aligned, 0 before them, the marks squeezed out
// by moves looked up for each half of the lanes, so that neither where the marks stand nor
// the length costs a branch; size is their count. False when they are too many, or the
// marks more than seven (for the whole check).
[[gnu::always_inline]] inline bool squeezed(const Read &read, std::size_t n, __m128i &laid,
                                            std::size_t &size)
{
    const unsigned marks = read.marks;
    const __m128i figures = read.figures;
    if (marks == 0) {
        laid = figures;
        size = n;
        return n <= kPlaces;
    }
    // Each half of eight lanes is squeezed alone by the moves its marks call for, then the
    // first half's figures move on into the lanes the second half's marks freed.
    const HalfSqueeze &first = kHalfSqueezes[marks & 0xFFu];
    const HalfSqueeze &second = kHalfSqueezes[marks >> 8];
    const std::size_t markCount = first.marks + second.marks;
    size = n - markCount;
    // More than seven marks are for the whole check.
    if (size == 0 || size > kPlaces || markCount > 7)
        return false;
    __m128i lanes = _mm_andnot_si128(read.markLanes, figures);
    const auto step = [&lanes, &first, &second](std::size_t k, auto moved) {
        const __m128i moves = _mm_set_epi64x(static_cast<long long>(second.moves[k]),
                                             static_cast<long long>(first.moves[k]));
        lanes = _mm_or_si128(_mm_andnot_si128(moves, lanes), moved(_mm_and_si128(moves, lanes)));
    };
    step(0, [](__m128i v) { return _mm_slli_epi64(v, 8); });
    step(1, [](__m128i v) { return _mm_slli_epi64(v, 16); });
    step(2, [](__m128i v) { return _mm_slli_epi64(v, 32); });
    // A shift by 64 bits empties a word: the first half then carries nothing over.
    const __m128i firstHalf = _mm_move_epi64(lanes);
    const __m128i kept = _mm_sll_epi64(firstHalf,
                                       _mm_cvtsi32_si128(static_cast<int>(8 * second.marks)));
    const __m128i carried = _mm_slli_si128(
        _mm_srl_epi64(firstHalf, _mm_cvtsi32_si128(static_cast<int>(64 - 8 * second.marks))), 8);
    lanes = _mm_or_si128(_mm_unpackhi_epi64(_mm_setzero_si128(), lanes),
                         _mm_or_si128(kept, carried));
    laid = lanes;
    return true;
}

// Fewer than 8 characters or more than 16, as few are typed: character by character. False
// when the text is not plainly a number.
bool stateRegistrationOneByOne(std::string_view typed, std::size_t ufId, Pieces &pieces)
{
    if (typed.empty() || typed.size() > 2 * kPlaces)
        return false;
    char laid[kLanes + 2 * kPlaces + 1];
    char *number = laid + kLanes;
    std::memset(laid, '0', kLanes);
    const bool letterP = typed.front() == 'P';
    number[0] = 'P';
    std::size_t size = letterP;
    bool ok = true;
    // No branch per character: each is written at the place of the next digit, which
    // only a digit moves on.
    for (std::size_t i = size; i < typed.size(); ++i) {
        const char c = typed[i];
        const bool digit = isDigit(c);
        ok &= digit | (c == '.') | (c == '/') | (c == '-');
        number[size] = c;
        size += digit;
    }
    if (!ok || size == 0 || size > kPlaces)
        return false;
    const __m128i text = _mm_loadu_si128(
        reinterpret_cast<const __m128i *>(number + size - kLanes));
    pieces = answerLaid(_mm_sub_epi8(text, _mm_set1_epi8('0')), size, letterP, ufId);
    return true;
}

// What is not typed as nearly all numbers are (ISENTO, no known state, fewer than 8 characters
// or more than 16, or not plainly a number), kept out of the way of the one-pass check.
[[gnu::noinline]] Refusal stateRegistrationAsTyped(const std::string &documento,
                                                   const std::string &uf)
{
    const std::string_view typed = documento;
    // Exempt whatever the state, as the whole check says.
    if (typed == "ISENTO")
        return Refusal();
    const int ufId = ufIndexAtOnce(uf);
    Pieces pieces;
    if (ufId >= 0 && (typed.size() < 8 || typed.size() > kLanes)
        && stateRegistrationOneByOne(typed, static_cast<std::size_t>(ufId), pieces))
        return Refusal(pieces.head, pieces.number, pieces.tail);
    return Refusal(wholeStateRegistration(documento, uf));
}

} // namespace

} // namespace kd::validators::detail

namespace kd::validators {

Refusal ValidarIE(const std::string &documento, const std::string &uf)
{
    // The one-pass check of 8 to 16 characters of a known state, made here beside its tables
    // so that it costs no call of its own; its refusal is built once, where the caller takes it.
    using namespace detail;
    const int ufId = ufIndexAtOnce(uf);
    const std::size_t size = documento.size();
    if (ufId < 0 || size < 8 || size > kLanes) [[unlikely]]
        return stateRegistrationAsTyped(documento, uf);
    const auto state = static_cast<std::size_t>(ufId);
    // Nearly every number is of its state's last case, typed bare or as the registers show it:
    // its rule is found from the state and the length alone, so that it is read while the
    // number still is, and the characters are taken where they stand.
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    std::memcpy(&head, documento.data(), 8);
    std::memcpy(&tail, documento.data() + size - 8, 8);
    const __m128i text = _mm_set_epi64x(static_cast<long long>(tail),
                                        static_cast<long long>(head));
    const __m128i asTyped = _mm_sub_epi8(text, _mm_set1_epi8('0'));
    const LaneRule &inPlace = size == kUfBareInPlace[state].textLength ? kUfBareInPlace[state]
                                                                       : kUfMaskedInPlace[state];
    if (inPlace.textLength == size && misfitsOf(asTyped, inPlace) == 0) [[likely]] {
        const Pieces pieces = answerByDigits(asTyped, inPlace, state);
        return Refusal(pieces.head, pieces.number, pieces.tail);
    }
    Read read;
    if (!readAtOnce(documento, read)) [[unlikely]]
        return Refusal(wholeStateRegistration(documento, uf));
    __m128i figures;
    std::size_t count = 0;
    if (!squeezed(read, size, figures, count)) [[unlikely]]
        return Refusal(wholeStateRegistration(documento, uf));
    const Pieces pieces = answerLaid(figures, count, read.letterP, state);
    return Refusal(pieces.head, pieces.number, pieces.tail);
}

} // namespace kd::validators
