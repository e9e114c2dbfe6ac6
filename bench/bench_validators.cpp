#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "validators/formatting.h"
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
        {"AC", 13}, {"AL", 9},  {"AP", 9}, {"AM", 9},  {"BA", 9},  {"CE", 9},  {"DF", 13},
        {"ES", 9},  {"GO", 9},  {"MA", 9}, {"MT", 11}, {"MS", 9},  {"MG", 13}, {"PA", 9},
        {"PB", 9},  {"PR", 10}, {"PE", 9}, {"PI", 9},  {"RJ", 8},  {"RN", 9},  {"RS", 10},
        {"RO", 14}, {"RR", 9},  {"SC", 9}, {"SP", 12}, {"SE", 9},  {"TO", 11}};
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

void BM_ValidarCNPJ(benchmark::State &state)
{
    const std::vector<std::string> numbers = cnpjs();
    for (auto _ : state) {
        std::size_t valid = 0;
        for (const std::string &n : numbers)
            valid += ValidarCNPJ(n).empty();
        benchmark::DoNotOptimize(valid);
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
BENCHMARK(BM_ValidarCNPJ)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValidarIE)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Formatar)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
