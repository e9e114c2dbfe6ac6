#pragma once

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

// Short texts kept on the stack, for the checks the registers run on every document and
// that must not allocate.
namespace kd::validators::detail {

// At most N characters; more is a fault of the caller.
template<std::size_t N>
class FixedText
{
public:
    // The characters are left unset: only the first m_size are ever read.
    FixedText() {}

    std::string_view view() const { return {m_chars.data(), m_size}; }
    bool empty() const { return m_size == 0; }
    void clear() { m_size = 0; }
    void assign(std::string_view text)
    {
        m_size = 0;
        append(text);
    }
    void append(std::string_view text)
    {
        assert(m_size + text.size() <= N);
        const std::size_t count = std::min(text.size(), N - m_size);
        std::memcpy(m_chars.data() + m_size, text.data(), count);
        m_size += count;
    }

private:
    std::array<char, N> m_chars;
    std::size_t m_size = 0;
};

// A message written on the stack as its pieces come. Only one longer than any the checks
// compose (a long text given as the state) moves to the heap.
class Message
{
public:
    // The characters are left unset: only the first m_size are ever read.
    Message() {}

    bool empty() const { return m_size == 0; }
    std::string_view view() const
    {
        return m_size <= kCapacity ? std::string_view(m_chars, m_size) : m_heap;
    }

    // A literal: its length is known here, so the copy needs no call.
    template<std::size_t N>
    void add(const char (&literal)[N])
    {
        constexpr std::size_t size = N - 1;
        if (m_size + size <= kCapacity) {
            std::memcpy(m_chars + m_size, literal, size);
            m_size += size;
        } else {
            addOnHeap(std::string_view(literal, size));
        }
    }
    void add(std::string_view text)
    {
        // Once on the heap, m_size stays above kCapacity.
        if (m_size + text.size() <= kCapacity) {
            std::memcpy(m_chars + m_size, text.data(), text.size());
            m_size += text.size();
        } else {
            addOnHeap(text);
        }
    }
    void addNumber(std::size_t value)
    {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        add(std::string_view(digits, static_cast<std::size_t>(end - digits)));
    }

    void appendTo(std::string &out) const { out.append(view()); }
    std::string text() const { return std::string(view()); }

private:
    static constexpr std::size_t kCapacity = 160;

    void addOnHeap(std::string_view text)
    {
        if (m_size <= kCapacity)
            m_heap.assign(m_chars, m_size);
        m_heap.append(text);
        m_size += text.size();
    }

    char m_chars[kCapacity];
    std::size_t m_size = 0;
    std::string m_heap;
};

} // namespace kd::validators::detail
