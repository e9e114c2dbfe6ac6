#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

#include "validators/documentrules.h"
#include "validators/textrules.h"

// State registration numbers: the rules of every state are data (a length, a class per
// position and one or two weighted check digits); one engine below applies them.
namespace kd::validators::detail {

namespace {

constexpr int kPlaces = 14;

// Weights of the places 1 (rightmost) to 14.
constexpr int kWeightRows[14][kPlaces] = {
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},
    {0, 0, 2, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5},
    {2, 0, 3, 4, 5, 6, 7, 8, 9, 2, 3, 4, 5, 6},
    {0, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 0, 0, 8, 9, 0, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5},
    {0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7, 8},
    {0, 0, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 6, 7},
    {0, 0, 2, 1, 2, 1, 2, 1, 2, 1, 1, 2, 1, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 2, 3, 0},
    {0, 0, 0, 0, 10, 8, 7, 6, 5, 4, 3, 1, 0, 0},
    {0, 2, 3, 4, 5, 6, 7, 8, 9, 10, 2, 3, 0, 0},
    {0, 0, 2, 3, 4, 5, 6, 7, 8, 3, 4, 5, 6, 7},
};

struct Computation
{
    int row = 0;                // 1-based weight row; 0: no computation
    std::string_view letters;   // A, B, C, E (D: the remainder itself)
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
    int p = 0;                  // digit for a result of 11 (and factor of rule C)
    int q = 0;                  // digit for a result of 10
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

// A state's case laid out for the engine: the pattern text of each position.
struct Layout
{
    const StateCase *source = nullptr;
    std::vector<std::string> patterns;  // left to right, as quoted by the position message
    int xPosition = -1;                 // 0-based positions of the check digits
    int yPosition = -1;
};

std::vector<Layout> buildLayouts()
{
    std::vector<Layout> layouts;
    for (const StateCase &state : kStates) {
        Layout layout;
        layout.source = &state;
        std::string_view rest = state.positions;
        while (!rest.empty()) {
            const std::size_t blank = rest.find(' ');
            std::string_view token = rest.substr(0, blank);
            rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
            std::string pattern;
            if (token == "d") {
                pattern = "0-9";
            } else if (token == "X") {
                pattern = "DVX";
                layout.xPosition = static_cast<int>(layout.patterns.size());
            } else if (token == "Y") {
                pattern = "DVY";
                layout.yPosition = static_cast<int>(layout.patterns.size());
            } else if (token.front() == '[') {
                pattern = std::string(token.substr(1, token.size() - 2));
            } else {
                pattern = std::string(token);
            }
            layout.patterns.push_back(std::move(pattern));
        }
        layouts.push_back(std::move(layout));
    }
    return layouts;
}

const std::vector<Layout> &layouts()
{
    static const std::vector<Layout> all = buildLayouts();
    return all;
}

const Layout *findLayout(const std::string &uf, const std::string &number)
{
    for (const Layout &layout : layouts()) {
        const StateCase &state = *layout.source;
        if (state.uf != uf)
            continue;
        const std::string_view sel = state.selector;
        if (sel.empty() || sel == "*")
            return &layout;
        if (sel == "P") {
            if (!number.empty() && number.front() == 'P')
                return &layout;
        } else if (std::to_string(number.size()) == sel) {
            return &layout;
        }
    }
    return nullptr;
}

bool matches(const std::string &pattern, char c)
{
    if (pattern == "0-9" || pattern == "DVX" || pattern == "DVY")
        return isDigit(c);
    if (pattern == "1-9")
        return c >= pattern.front() && c <= pattern.back();
    if (pattern.size() == 1)
        return c == pattern.front();
    return c != ',' && pattern.find(c) != std::string::npos;
}

int computeDigit(const std::string &aligned, const Computation &comp, int p, int q)
{
    const int *weights = kWeightRows[comp.row - 1];
    const auto has = [&](char letter) {
        return comp.letters.find(letter) != std::string_view::npos;
    };
    // Only the first of A, B and C applies.
    const std::size_t rulePos = comp.letters.find_first_of("ABC");
    const char rule = rulePos == std::string_view::npos ? '\0' : comp.letters[rulePos];

    int sum = 0;
    for (int place = 1; place <= kPlaces; ++place) {
        const char c = aligned[kPlaces - place];
        if (!isDigit(c))
            continue;
        const int product = (c - '0') * weights[place - 1];
        sum += product;
        if (rule == 'A')
            sum += product / 10;
    }
    if (rule == 'B')
        sum *= 10;
    else if (rule == 'C')
        sum += 5 + 4 * p;

    const int remainder = sum % comp.modulus;
    int digit = has('E') ? comp.modulus - remainder : remainder;
    if (digit == 10)
        digit = q;
    else if (digit == 11)
        digit = p;
    return digit;
}

std::string lengthMessage(std::size_t expected, std::size_t typed)
{
    char text[128];
    std::snprintf(text, sizeof text,
                  "Tamanho inválido: Esperado %zu caracteres, mas foram digitados somente %zu "
                  "caracteres.",
                  expected, typed);
    return text;
}

} // namespace

void checkStateRegistration(RuleContext &ctx)
{
    std::string number = ctx.docto;
    if (trim(number) == "ISENTO")
        return;
    if (ctx.complemento.empty()) {
        ctx.msgErro = "Informe a UF no campo Complemento";
        return;
    }
    const std::string &uf = ctx.complemento;
    if (!isUf(uf)) {
        ctx.msgErro = "UF inválido: " + uf;
        return;
    }
    if (!(isDigit(number.front()) || number.front() == 'P')
        || !isAllDigits(std::string_view(number).substr(1))) {
        ctx.msgErro = "Caracteres inválidos na Inscrição Estadual";
        return;
    }

    // The case is chosen on the number as typed; these states' short forms are then
    // brought to the full length whatever AjustarTamanho says.
    const Layout *layout = findLayout(uf, number);
    if (uf == "BA" && number.size() < 9)
        number = zeroPad(number, 9);
    else if (uf == "MT" && number.size() == 9)
        number = zeroPad(number, 11);

    const std::size_t length = layout ? layout->patterns.size() : 0;
    Computation first = layout ? layout->source->first : Computation{};
    Computation second = layout ? layout->source->second : Computation{};
    int p = layout ? layout->source->p : 0;
    int q = layout ? layout->source->q : 0;
    if (uf == "AP") {
        if (number >= "030170010" && number <= "030190229")
            p = 1;
        else if (number >= "030190230")
            first.letters = "E";
    } else if (uf == "GO") {
        if (number >= "101031050" && number <= "101199979")
            q = 1;
    } else if (uf == "BA") {
        static constexpr std::string_view kModulus10 = "0123458";
        const bool ten = kModulus10.find(number[1]) != std::string_view::npos;
        first.modulus = second.modulus = ten ? 10 : 11;
    }

    if (ctx.ajustarTamanho && length > 0)
        number = zeroPad(number, length);
    ctx.docto = number;

    std::string message;
    if (length == 0 || length != number.size()) {
        message = lengthMessage(length, number.size());
    } else {
        const std::string aligned = std::string(kPlaces - length, ' ') + number;
        for (std::size_t i = 0; i < length && message.empty(); ++i) {
            const std::string &pattern = layout->patterns[i];
            if (!matches(pattern, number[i]))
                message = "Dígito " + std::to_string(i + 1) + " deveria ser " + pattern + " ";
        }
        const Computation *computations[2] = {&first, &second};
        const int places[2] = {layout->xPosition, layout->yPosition};
        for (int k = 0; k < 2 && message.empty(); ++k) {
            if (computations[k]->row == 0)
                break;
            const int digit = computeDigit(aligned, *computations[k], p, q);
            ctx.digitoCalculado = std::to_string(digit);
            if (number[places[k]] - '0' != digit) {
                message = "Dígito verificador inválido.";
                if (ctx.exibeDigitoCorreto)
                    message += ".. Calculado: " + ctx.digitoCalculado;
            }
        }
    }
    if (!message.empty())
        ctx.msgErro = "Insc.Estadual inválida para " + uf + " " + message;
}

} // namespace kd::validators::detail
