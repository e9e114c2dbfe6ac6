#include <benchmark/benchmark.h>

#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "platform/text/text.h"
#include "validators/cnpjreading.h"
#include "validators/formatting.h"
#include "validators/readablechecks.h"
#include "validators/tfiscalcdigito.h"
#include "validators/tfisvalidador.h"

using namespace kd::validators;

namespace {

constexpr std::size_t kCount = 1'000'000;

std::string randomDigits(std::mt19937 &rng, std::size_t n)
{
    std::uniform_int_distribution<int> digit(0, 9);
    std::string text(n, '0');
    for (char &c : text)
        c = static_cast<char>('0' + digit(rng));
    return text;
}

// Half valid (check digits completed), half random, as typed with punctuation.
std::vector<std::string> cpfs()
{
    std::mt19937 rng(11);
    std::vector<std::string> all;
    all.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        std::string d = randomDigits(rng, 9);
        if (i % 2 == 0) {
            d += Modulo11(d, 2, 11);
            d += Modulo11(d, 2, 11);
        } else {
            d += randomDigits(rng, 2);
        }
        all.push_back(FormatarCPF(d));
    }
    return all;
}

std::vector<std::string> cnpjs()
{
    std::mt19937 rng(14);
    std::vector<std::string> all;
    all.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        std::string d = randomDigits(rng, 8) + "0001";
        if (i % 2 == 0) {
            d += Modulo11(d, 2, 9);
            d += Modulo11(d, 2, 9);
        } else {
            d += randomDigits(rng, 2);
        }
        all.push_back(FormatarCNPJ(d));
    }
    return all;
}

struct Registration
{
    std::string numero;
    std::string uf;
};

// Random numbers of each state's length, spread over all states, mostly refused by
// their check digits: the whole engine runs for each.
std::vector<Registration> registrations()
{
    static const std::pair<const char *, std::size_t> kStates[] = {
        {"AC", 13}, {"AL", 9},  {"AP", 9}, {"AM", 9},  {"BA", 9}, {"CE", 9},  {"DF", 13},
        {"ES", 9},  {"GO", 9},  {"MA", 9}, {"MT", 11}, {"MS", 9}, {"MG", 13}, {"PA", 9},
        {"PB", 9},  {"PR", 10}, {"PE", 9}, {"PI", 9},  {"RJ", 8}, {"RN", 9},  {"RS", 10},
        {"RO", 14}, {"RR", 9},  {"SC", 9}, {"SP", 12}, {"SE", 9}, {"TO", 11}};
    std::mt19937 rng(27);
    std::vector<Registration> all;
    all.reserve(kCount);
    for (std::size_t i = 0; i < kCount; ++i) {
        const auto &[uf, length] = kStates[i % std::size(kStates)];
        all.push_back({randomDigits(rng, length), uf});
    }
    all[0] = {"110.042.490.114", "SP"};
    return all;
}

// A state's number laid out as in the registration rules: 'd' any digit, 'X' and 'Y' the
// check digits, anything else itself. States appear about as often as shops are found there.
struct IeTemplate
{
    const char *uf;
    const char *layout;
    int weight;
};

constexpr IeTemplate kIeTemplates[] = {
    {"AC", "01dddddddddXY", 1},  {"AL", "24ddddddX", 1},      {"AP", "03ddddddX", 1},
    {"AM", "ddddddddX", 1},      {"BA", "dddddddYX", 4},      {"CE", "0dddddddX", 2},
    {"DF", "07dddddddddXY", 1},  {"ES", "ddddddddX", 1},      {"GO", "10ddddddX", 1},
    {"GO", "15ddddddX", 1},      {"MA", "12ddddddX", 1},      {"MT", "ddddddddddX", 1},
    {"MS", "28ddddddX", 1},      {"MG", "dddddddddddXY", 8},  {"PA", "15ddddddX", 1},
    {"PB", "16ddddddX", 1},      {"PR", "ddddddddXY", 5},     {"PE", "dddddddXY", 2},
    {"PE", "181ddddddddddX", 1}, {"PI", "19ddddddX", 1},      {"RJ", "8ddddddX", 6},
    {"RN", "20ddddddX", 1},      {"RN", "20dddddddX", 1},     {"RS", "dddddddddX", 5},
    {"RO", "3dddddddX", 1},      {"RO", "dddddddddddddX", 1}, {"RR", "24ddddddX", 1},
    {"SC", "ddddddddX", 4},      {"SE", "ddddddddX", 1},      {"SP", "ddddddddXddY", 20},
    {"SP", "PddddddddXddd", 1},  {"TO", "2901ddddddX", 1},    {"TO", "ddddddddX", 1},
};

// The check digits of a laid-out number, as the validator computes them: X first, then Y.
bool completeCheckDigits(std::string &number, const std::string &uf)
{
    std::size_t places[2];
    int count = 0;
    for (char letter : {'X', 'Y'}) {
        const std::size_t at = number.find(letter);
        if (at != std::string::npos) {
            places[count++] = at;
            number[at] = '0';
        }
    }
    for (int k = 0; k < count; ++k) {
        TFisValidador validador;
        validador.setTipoDocto(TFisValTipoDocto::docInscEst);
        validador.setComplemento(uf);
        validador.setDocumento(number);
        if (validador.Validar())
            return true;
        if (validador.DigitoCalculado().empty())
            return false;
        number[places[k]] = validador.DigitoCalculado()[0];
    }
    return ValidarIE(number, uf).empty();
}

// What a shop's registers see: mostly valid numbers, typed bare or punctuated, some with a
// mistyped digit or one left out, a few exempt.
std::vector<Registration> typedRegistrations()
{
    std::vector<const IeTemplate *> weighted;
    for (const IeTemplate &t : kIeTemplates)
        weighted.insert(weighted.end(), static_cast<std::size_t>(t.weight), &t);
    std::mt19937 rng(36);
    std::uniform_int_distribution<std::size_t> pick(0, weighted.size() - 1);
    std::uniform_int_distribution<int> digit(0, 9);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<Registration> all;
    constexpr std::size_t kTyped = 200'000;
    all.reserve(kTyped);
    while (all.size() < kTyped) {
        const IeTemplate &t = *weighted[pick(rng)];
        std::string number = t.layout;
        for (char &c : number) {
            if (c == 'd')
                c = static_cast<char>('0' + digit(rng));
        }
        if (!completeCheckDigits(number, t.uf))
            continue;
        // 35% punctuated, 35% bare, 20% a digit mistyped, 5% a digit left out, 5% exempt.
        const int kind = percent(rng);
        if (kind < 35) {
            number = FormatarIE(number, t.uf);
        } else if (kind >= 95) {
            number = "ISENTO";
        } else if (kind >= 90) {
            number.erase(number.size() / 2, 1);
        } else if (kind >= 70) {
            char &c = number[number.size() - 1 - static_cast<std::size_t>(digit(rng) % 3)];
            c = c == '9' ? '0' : static_cast<char>(c + 1);
        }
        all.push_back({number, t.uf});
    }
    return all;
}

// The thread's own processor time: a busy machine slows both routines alike.
double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

void BM_ValidarCPF(benchmark::State &state)
{
    const std::vector<std::string> numbers = cpfs();
    for (auto _ : state) {
        std::size_t valid = 0;
        for (const std::string &n : numbers)
            valid += ValidarCPF(n).empty();
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers.size()));
}

// BM_TestaCnpj is held to this one's time: both are timed by the thread's own processor time,
// so that the bench being put aside on a busy machine weighs on neither.
void BM_ValidarCNPJ(benchmark::State &state)
{
    const std::vector<std::string> numbers = cnpjs();
    for (auto _ : state) {
        const double start = threadSeconds();
        std::size_t valid = 0;
        for (const std::string &n : numbers)
            valid += ValidarCNPJ(n).empty();
        benchmark::DoNotOptimize(valid);
        state.SetIterationTime(threadSeconds() - start);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers.size()));
}

void BM_ValidarIE(benchmark::State &state)
{
    const std::vector<Registration> numbers = registrations();
    for (auto _ : state) {
        std::size_t valid = 0;
        for (const Registration &r : numbers)
            valid += ValidarIE(r.numero, r.uf).empty();
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers.size()));
}

void BM_ValidarIETyped(benchmark::State &state)
{
    const std::vector<Registration> numbers = typedRegistrations();
    std::size_t valid = 0;
    for (auto _ : state) {
        valid = 0;
        for (const Registration &r : numbers)
            valid += ValidarIE(r.numero, r.uf).empty();
        benchmark::DoNotOptimize(valid);
    }
    state.counters["valid"] = static_cast<double>(valid) / static_cast<double>(numbers.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers.size()));
}

// Two checks timed in turns on their numbers, each over them rounds times, so that the
// machine's load weighs on both alike; false when they disagree on how many are valid.
template<class FirstNumbers, class FirstValid, class SecondNumbers, class SecondValid>
bool inTurns(benchmark::State &state, const FirstNumbers &firstNumbers, FirstValid firstValid,
             const SecondNumbers &secondNumbers, SecondValid secondValid, int rounds,
             double &firstSeconds, double &secondSeconds)
{
    benchmark::IterationCount agreed = 0;
    for (auto _ : state) {
        std::size_t firstCount = 0;
        std::size_t secondCount = 0;
        const double t0 = threadSeconds();
        for (int round = 0; round < rounds; ++round) {
            for (const auto &n : firstNumbers)
                firstCount += firstValid(n);
        }
        const double t1 = threadSeconds();
        for (int round = 0; round < rounds; ++round) {
            for (const auto &n : secondNumbers)
                secondCount += secondValid(n);
        }
        const double t2 = threadSeconds();
        firstSeconds += t1 - t0;
        secondSeconds += t2 - t1;
        agreed += firstCount == secondCount;
        benchmark::DoNotOptimize(secondCount);
    }
    return agreed == state.iterations();
}

// Today's routine against its frozen copy of before on the same numbers, in turns: the counter
// is how many times faster today's is. A register checks a number it has just read: the first
// 4,096 numbers, which stay in the cache, are checked again and again, where a million
// scattered ones would time the memory.
template<class Numbers, class Today, class Before>
void againstBefore(benchmark::State &state, const Numbers &all, Today today, Before before)
{
    const Numbers numbers(all.begin(), all.begin() + 4096);
    constexpr int kRounds = 64;
    double todays = 0;
    double befores = 0;
    const bool agreed = inTurns(
        state, numbers, [&before](const auto &n) { return before(n).empty(); }, numbers,
        [&today](const auto &n) { return today(n).empty(); }, kRounds, befores, todays);
    const double calls = double(state.iterations()) * kRounds * double(numbers.size());
    state.counters["speedup"] = befores / todays;
    state.counters["today_ns"] = todays * 1e9 / calls;
    state.counters["before_ns"] = befores * 1e9 / calls;
    if (!agreed)
        state.SkipWithError("today's routine and the one of before disagree");
}

void BM_ValidarCNPJAgainstToday(benchmark::State &state)
{
    againstBefore(
        state, cnpjs(), [](const std::string &n) { return ValidarCNPJ(n); },
        [](const std::string &n) { return kd::validators::readable::ValidarCNPJ(n); });
}

void BM_ValidarIEAgainstToday(benchmark::State &state)
{
    againstBefore(
        state, registrations(), [](const Registration &r) { return ValidarIE(r.numero, r.uf); },
        [](const Registration &r) { return kd::validators::readable::ValidarIE(r.numero, r.uf); });
}

void BM_ValidarIETypedAgainstToday(benchmark::State &state)
{
    againstBefore(
        state, typedRegistrations(),
        [](const Registration &r) { return ValidarIE(r.numero, r.uf); },
        [](const Registration &r) { return kd::validators::readable::ValidarIE(r.numero, r.uf); });
}

// The CNPJs as the registers (companies, suppliers, brands) hold them, QStrings over one
// buffer: their characters lie side by side, as BM_ValidarCNPJ's strings nearly do; a QString
// of its own per number would make the check time the memory, twice as much of it as the
// other reads.
struct RegisterCnpjs
{
    std::u16string characters;
    QStringList numbers;
};

void fill(RegisterCnpjs &cnpjs, const std::vector<std::string> &all)
{
    for (const std::string &n : all)
        cnpjs.characters += QString::fromStdString(n).toStdU16String();
    cnpjs.numbers.reserve(static_cast<qsizetype>(all.size()));
    std::size_t at = 0;
    for (const std::string &n : all) {
        cnpjs.numbers << QString::fromRawData(
            reinterpret_cast<const QChar *>(cnpjs.characters.data() + at),
            static_cast<qsizetype>(n.size()));
        at += n.size();
    }
}

// The registers' CNPJ check on the same numbers as BM_ValidarCNPJ.
void BM_TestaCnpj(benchmark::State &state)
{
    RegisterCnpjs registerCnpjs;
    fill(registerCnpjs, cnpjs());
    const QStringList &numbers = registerCnpjs.numbers;
    for (auto _ : state) {
        const double start = threadSeconds();
        std::size_t valid = 0;
        for (const QString &n : numbers)
            valid += kd::validators::TestaCnpj(n);
        benchmark::DoNotOptimize(valid);
        state.SetIterationTime(threadSeconds() - start);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers.size()));
}

// The registers' CNPJ check and ValidarCNPJ on the same numbers, in turns: the counter is
// the registers' time over the validator's.
void BM_TestaCnpjAgainstValidarCNPJ(benchmark::State &state)
{
    const std::vector<std::string> all = cnpjs();
    RegisterCnpjs registerCnpjs;
    fill(registerCnpjs, all);
    double validator = 0;
    double registers = 0;
    const bool agreed = inTurns(
        state, all, [](const std::string &n) { return ValidarCNPJ(n).empty(); },
        registerCnpjs.numbers, [](const QString &n) { return kd::validators::TestaCnpj(n); }, 1,
        validator, registers);
    state.counters["time_ratio"] = registers / validator;
    if (!agreed)
        state.SkipWithError("the registers' check and the validator disagree");
}

// The customer and supplier registers' check of a typed CPF: the answer alone, no message.
void BM_RegisterCPF(benchmark::State &state)
{
    const std::vector<std::string> numbers = cpfs();
    for (auto _ : state) {
        std::size_t valid = 0;
        for (const std::string &n : numbers)
            valid += CPFValido(n);
        benchmark::DoNotOptimize(valid);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers.size()));
}

void BM_Formatar(benchmark::State &state)
{
    const std::vector<std::string> numbers = cnpjs();
    for (auto _ : state) {
        std::size_t length = 0;
        for (const std::string &n : numbers) {
            length += FormatarCNPJouCPF(n).size();
            length += FormatarFone(n.substr(0, 11), "11").size();
            length += FormatarIE(n.substr(0, 12), "SP").size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * numbers.size() * 3));
}

} // namespace

BENCHMARK(BM_ValidarCPF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidarCNPJ)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ValidarIE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidarIETyped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterCPF)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidarCNPJAgainstToday)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidarIEAgainstToday)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidarIETypedAgainstToday)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TestaCnpj)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TestaCnpjAgainstValidarCNPJ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formatar)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
