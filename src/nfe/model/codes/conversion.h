#pragma once

#include "platform/error/error.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The one mechanism behind every code table of the NF-e: an ordered list of rows, each a code
// (possibly empty) and a value. The order is behaviour: the last matching row wins, and a code
// that matches no row gives the first row's value. Codes are compared whole, without regard to
// ASCII letter case and without trimming (" 1" is not "1", "2b" is "2B").
namespace kd::nfe::codes {

template<typename E>
struct CodeEntry
{
    std::string_view code;
    E value;
};

// A row of a table that maps one value to another (a layout to its schema, a number to its
// caption).
template<typename K, typename V>
struct MapEntry
{
    K key;
    V value;
};

// The only failure a conversion raises: a distributed document's schema name that no value
// holds.
class ConversionError : public kd::Error
{
public:
    using kd::Error::Error;
};

// Whole texts equal when ASCII letter case is ignored; every code of the tables is ASCII.
bool sameText(std::string_view a, std::string_view b);

// ASCII capitals (letters a to z only); other bytes, UTF-8 included, stay as they are.
std::string upperAscii(std::string_view text);

// The text read as a decimal integer (leading blanks and a sign allowed, nothing after the
// digits), or `fallback` when it is no such number or does not fit an int.
int textToInt(std::string_view text, int fallback);

// Code to value: `ok` is true when some row matched.
template<typename E>
E StrToEnumerado(bool &ok, std::string_view code, std::span<const CodeEntry<E>> table)
{
    std::optional<E> result;
    for (const CodeEntry<E> &entry : table) {
        if (sameText(entry.code, code))
            result = entry.value;
    }
    ok = result.has_value();
    if (ok)
        return *result;
    return table.empty() ? E{} : table.front().value;
}

template<typename E, std::size_t N>
E StrToEnumerado(bool &ok, std::string_view code, const CodeEntry<E> (&table)[N])
{
    return StrToEnumerado<E>(ok, code, std::span<const CodeEntry<E>>(table));
}

// Value to code: the last row holding the value, or the empty text.
template<typename E>
std::string EnumeradoToStr(E value, std::span<const CodeEntry<E>> table)
{
    std::string_view result;
    for (const CodeEntry<E> &entry : table) {
        if (entry.value == value)
            result = entry.code;
    }
    return std::string(result);
}

template<typename E, std::size_t N>
std::string EnumeradoToStr(E value, const CodeEntry<E> (&table)[N])
{
    return EnumeradoToStr<E>(value, std::span<const CodeEntry<E>>(table));
}

// One text per value in ordinal order; a value beyond the list gives the empty text.
template<typename E>
std::string EnumeradoIndexadoToStr(E value, std::span<const std::string_view> texts)
{
    const auto index = static_cast<std::size_t>(value);
    return index < texts.size() ? std::string(texts[index]) : std::string();
}

template<typename E, std::size_t N>
std::string EnumeradoIndexadoToStr(E value, const std::string_view (&texts)[N])
{
    return EnumeradoIndexadoToStr<E>(value, std::span<const std::string_view>(texts));
}

// Key to value over a map table: the last row holding the key, or `fallback`.
template<typename K, typename V, std::size_t N>
V MapLookup(K key, const MapEntry<K, V> (&table)[N], V fallback)
{
    V result = fallback;
    for (const MapEntry<K, V> &entry : table) {
        if (entry.key == key)
            result = entry.value;
    }
    return result;
}

} // namespace kd::nfe::codes
