#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>

#include "validators/documentrules.h"
#include "validators/textrules.h"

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

// What the engine finds in a number whose characters passed (a digit or P first, digits after)
// of a known state: the first refusal, or none.
struct Finding
{
    enum class Kind { Valid, Length, Position, Digit };
    Kind kind = Kind::Valid;
    const Layout *layout = nullptr;
    std::size_t size = 0;     // the number's length once padded
    std::size_t position = 0; // the misfit position (Position), from the left
    char figure = '0';        // the digit shown: the first refused, else the last computed
};

// The number typed (size characters at data, with at least kLanes zeros before them) checked
// by the rules of the state ufId. Where a state's short form or AjustarTamanho bring it to the
// full length, the zeros before it join it: Finding::size says how many.
Finding examine(int ufId, const char *data, std::size_t typedSize, bool ajustarTamanho)
{
    Finding found;
    const std::string_view typed(data, typedSize);
    // The case is chosen on the number as typed; these states' short forms are then
    // brought to the full length whatever AjustarTamanho says.
    const Layout *layout = findLayout(ufId, typed);
    found.layout = layout;
    const bool letterP = typed.front() == 'P';
    std::size_t size = typedSize;
    if (ufId == kBA && size < 9)
        size = 9;
    else if (ufId == kMT && size == 9)
        size = 11;

    const std::size_t length = layout ? layout->length : 0;
    DigitRule first = layout ? layout->first : DigitRule{};
    DigitRule second = layout ? layout->second : DigitRule{};
    int p = layout ? layout->p : 0;
    int q = layout ? layout->q : 0;
    const char *const end = data + typedSize;
    const std::string_view padded(end - size, size);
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

    if (ajustarTamanho && length > size)
        size = length;
    found.size = size;
    const char *const number = end - size;
    if (length == 0 || length != size) {
        found.kind = Finding::Kind::Length;
        return found;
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
        found.kind = Finding::Kind::Position;
        found.position = static_cast<std::size_t>(std::countr_zero(misfits));
        return found;
    }

    // The zeros before the number fill the lanes before it.
    const char *const lanes = end - kLanes;
    Lanes values;
    for (std::size_t k = 0; k < kLanes; ++k) {
        const auto value = static_cast<std::uint8_t>(lanes[k] - '0');
        values[k] = static_cast<std::int16_t>(value < 10 ? value : 0);
    }
    // Both digits are always computed: the states with one are then refused or not on it.
    const auto [firstDigit, secondDigit] = computeDigits(values, first, second, p, q);
    const bool hasSecond = second.row != 0;
    const auto x = static_cast<std::size_t>(layout->xPosition);
    const auto y = hasSecond ? static_cast<std::size_t>(layout->yPosition) : x;
    const bool firstFits = number[x] - '0' == firstDigit;
    const bool secondFits = !hasSecond || number[y] - '0' == secondDigit;
    // A single figure, as results of 10 and 11 became q and p.
    found.figure = static_cast<char>('0' + (firstFits && hasSecond ? secondDigit : firstDigit));
    if (!(firstFits && secondFits))
        found.kind = Finding::Kind::Digit;
    return found;
}

constexpr std::string_view kRefused = "Insc.Estadual inválida para ";
constexpr std::string_view kWrongDigit = "Dígito verificador inválido.";

void addLengthMessage(Message &message, std::string_view uf, const Finding &found)
{
    message.add(kRefused);
    message.add(uf);
    message.add(" ");
    message.add("Tamanho inválido: Esperado ");
    message.addNumber(found.layout ? found.layout->length : 0);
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
    message.addNumber(found.position + 1);
    message.add(" deveria ser ");
    message.add(found.layout->positions[found.position].pattern);
    message.add(" ");
}

// A message laid out at compile time.
struct FixedMessage
{
    std::array<char, 96> chars{};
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
    check.digitoCalculado.assign(std::string_view(&found.figure, 1));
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

bool stateRegistrationAtOnce(std::string_view typed, std::string_view uf, std::string &message)
{
    // The typed characters in one pass: digits kept, "./-" passed over, a P only first.
    // Anything else (blanks, other letters, ISENTO, a longer number) is for the whole check.
    const int ufId = ufIndex(uf);
    if (ufId < 0 || typed.empty() || typed.size() > 2 * kPlaces)
        return false;
    char laid[kLanes + 2 * kPlaces + 1];
    std::memset(laid, '0', kLanes);
    char *const number = laid + kLanes;
    std::size_t size = 0;
    if (typed.size() >= 8 && typed.size() <= kPlaces && eightDigits(typed.data())
        && eightDigits(typed.data() + typed.size() - 8)) {
        // Typed bare, as most are: copied whole.
        std::memcpy(number, typed.data(), typed.size());
        size = typed.size();
    } else {
        const bool letterP = typed.front() == 'P';
        number[0] = 'P';
        size = letterP;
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
    }
    const Finding found = examine(ufId, number, size, false);
    switch (found.kind) {
    case Finding::Kind::Valid:
        message.clear();
        break;
    case Finding::Kind::Digit:
        message = kDigitRefusals[static_cast<std::size_t>(ufId)].view();
        break;
    case Finding::Kind::Position:
        message = kPositionRefusals[static_cast<std::size_t>(found.layout - kLayouts.data())]
                                   [found.position]
                                       .view();
        break;
    case Finding::Kind::Length: {
        Message composed;
        addLengthMessage(composed, uf, found);
        message = composed.text();
        break;
    }
    }
    return true;
}

} // namespace kd::validators::detail
