#pragma once

#include <string>
#include <string_view>

// Small text helpers shared by the rules and the formatting routines. Texts are UTF-8;
// document numbers themselves are ASCII, so most helpers work on bytes.
namespace kd::validators::detail {

bool isDigit(char c);
bool isAsciiLetter(char c);
bool isAllDigits(std::string_view text);
std::string digitsOnly(std::string_view text);
std::string trim(std::string_view text);
std::string upperAscii(std::string_view text);

// Zeros on the left up to n characters; a longer text is cut to its first n.
std::string zeroFill(std::string_view text, std::size_t n);
// Zeros on the left up to n characters; a longer text is left as it is.
std::string zeroPad(std::string_view text, std::size_t n);

// The UTF-8 text split into its code points (an invalid byte counts as one code point).
std::u32string decodeUtf8(std::string_view text);
// Drops from text every code point that occurs in ignored.
std::string removeCodePoints(std::string_view text, std::string_view ignored);

} // namespace kd::validators::detail
