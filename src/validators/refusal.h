#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kd::validators {

// A check's answer: empty when the document is valid, else the refusal's text. The texts a
// check composes again and again are kept as pieces laid out once (a head, a number, a tail)
// and joined only when the text is read, so that answering allocates nothing; any other text
// is held whole, in a string made only then, so that an answer of pieces sets up no string.
class Refusal
{
public:
    static constexpr std::int32_t kNoNumber = -1;

    // Valid.
    Refusal() = default;
    // head, then number unless kNoNumber, then tail; head and tail live as long as the program.
    Refusal(std::string_view head, std::int32_t number = kNoNumber, std::string_view tail = {})
        : m_head(head)
        , m_tail(tail)
        , m_number(number)
    {
    }
    explicit Refusal(std::string text)
    {
        if (!text.empty())
            m_text.emplace(std::move(text));
    }

    // As the constructor of pieces.
    void assign(std::string_view head, std::int32_t number = kNoNumber, std::string_view tail = {})
    {
        m_head = head;
        m_number = number;
        m_tail = tail;
    }

    // Without a branch: a caller tells valid from refused as often one as the other.
    bool empty() const
    {
        return (m_head.size() | static_cast<std::size_t>(m_text.has_value())) == 0;
    }
    std::string text() const &;
    // A text held whole is handed over, not copied.
    std::string text() &&;
    operator std::string() const & { return text(); }
    operator std::string() && { return std::move(*this).text(); }

    friend bool operator==(const Refusal &refusal, std::string_view text);

private:
    std::string_view m_head;
    std::string_view m_tail;
    std::int32_t m_number = kNoNumber;
    std::optional<std::string> m_text; // none when empty
};

std::ostream &operator<<(std::ostream &out, const Refusal &refusal);

} // namespace kd::validators
