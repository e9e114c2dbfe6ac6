#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "nfe/model/codes/conversion.h"

// Runs a code table through its conversion functions, row by row. What each row must give is
// worked out from the table by the two order rules (the last matching row wins; an unknown
// code gives the first row), so the loop also holds for tables that list a code or a value
// twice.
namespace kd::nfe::codes::testing {

inline std::string withCase(std::string_view text, bool upper)
{
    std::string result(text);
    for (char &c : result) {
        if (upper && c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (!upper && c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return result;
}

// Every row's code, in its own, lower and upper case, reads as the value of the last row with
// that code, with ok true; a code in no row reads as the first row's value with ok false.
template<typename E, std::size_t N, typename StrTo>
void expectReads(const CodeEntry<E> (&table)[N], StrTo strTo)
{
    for (std::size_t i = 0; i < N; ++i) {
        SCOPED_TRACE("row " + std::to_string(i) + " code \"" + std::string(table[i].code) + "\"");
        E expected = table[i].value;
        for (std::size_t j = i + 1; j < N; ++j) {
            if (sameText(table[j].code, table[i].code))
                expected = table[j].value;
        }
        for (const std::string &code : {std::string(table[i].code), withCase(table[i].code, false),
                                        withCase(table[i].code, true)}) {
            bool ok = false;
            EXPECT_EQ(strTo(ok, code), expected) << code;
            EXPECT_TRUE(ok) << code;
        }
    }
    bool ok = true;
    EXPECT_EQ(strTo(ok, "\x7f-not-a-code"), table[0].value);
    EXPECT_FALSE(ok);
}

// Every row's value writes as the code of the last row holding it.
template<typename E, std::size_t N, typename ToStr>
void expectWrites(const CodeEntry<E> (&table)[N], ToStr toStr)
{
    for (std::size_t i = 0; i < N; ++i) {
        std::string_view expected = table[i].code;
        for (std::size_t j = i + 1; j < N; ++j) {
            if (table[j].value == table[i].value)
                expected = table[j].code;
        }
        EXPECT_EQ(toStr(table[i].value), expected) << "row " << i;
    }
}

template<typename E, std::size_t N, typename ToStr, typename StrTo>
void expectBothWays(const CodeEntry<E> (&table)[N], ToStr toStr, StrTo strTo)
{
    expectWrites(table, toStr);
    expectReads(table, strTo);
}

// A code-to-value conversion's result and its ok flag, for one-line checks.
template<typename StrTo>
auto read(StrTo strTo, std::string_view code)
{
    bool ok = false;
    auto value = strTo(ok, code);
    return std::pair{value, ok};
}

// The value's ordinal, for checking enumerations whose order differs from their table's.
template<typename E>
constexpr int ordinal(E value)
{
    return static_cast<int>(value);
}

} // namespace kd::nfe::codes::testing
