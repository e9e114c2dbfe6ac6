/*
 * Joins a refusal's pieces into text, or compares them with a text, only when asked. A non-empty
 * head marks the form in pieces; otherwise the whole string is the answer, and having neither
 * reads as empty text, meaning valid.
 */
#include "validators/refusal.h"

#include <charconv>
#include <ostream>
#include <utility>

namespace kd::validators {

namespace {

// The number as text; its characters live in digits.
std::string_view numberText(std::int32_t number, char (&digits)[16])
{
    if (number == Refusal::kNoNumber)
        return {};
    // Sixteen characters hold the longest value, the 11 of -2147483648, so the conversion cannot
    // run out of room.
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    return {digits, static_cast<std::size_t>(end - digits)};
}

} // namespace

std::string Refusal::text() const &
{
    if (m_head.empty())
        return m_text.value_or(std::string());
    char digits[16];
    const std::string_view number = numberText(m_number, digits);
    std::string text;
    text.reserve(m_head.size() + number.size() + m_tail.size());
    text.append(m_head).append(number).append(m_tail);
    return text;
}

std::string Refusal::text() &&
{
    if (m_head.empty()) {
        std::string text = m_text ? std::move(*m_text) : std::string();
        // A moved-from optional still holds a value, so without the reset empty() would keep
        // reporting a refusal.
        m_text.reset();
        return text;
    }
    return std::as_const(*this).text();
}

bool operator==(const Refusal &refusal, std::string_view text)
{
    if (refusal.m_head.empty())
        return refusal.m_text ? *refusal.m_text == text : text.empty();
    char digits[16];
    const std::string_view number = numberText(refusal.m_number, digits);
    const std::string_view head = refusal.m_head;
    // The sizes are compared first: once they agree, no substr below can start past the end and
    // throw. With a head of 10, number 12 and a tail of 5, only texts of 17 go on.
    return text.size() == head.size() + number.size() + refusal.m_tail.size()
           && text.substr(0, head.size()) == head
           && text.substr(head.size(), number.size()) == number
           && text.substr(head.size() + number.size()) == refusal.m_tail;
}

std::ostream &operator<<(std::ostream &out, const Refusal &refusal)
{
    return out << refusal.text();
}

} // namespace kd::validators
