#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace kd::nfe::document {

// Gives a group of the tree its Assign: a deep copy of every property, owned groups and lists
// included, exactly what copying the value does.
template<typename T>
class Assignable
{
public:
    void Assign(const T &source) { static_cast<T &>(*this) = source; }
    bool operator==(const Assignable &) const = default;
};

// The owning list of a repeating group. Each element lives on its own, so the reference that
// New returns stays valid while further elements are added; copying the list copies every
// element (the copy shares nothing with the source).
template<typename T>
class TFisObjectList
{
    using Storage = std::vector<std::unique_ptr<T>>;

    template<typename Value, typename Base>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value *;
        using reference = Value &;

        Iterator() = default;
        explicit Iterator(Base base)
            : m_base(base)
        {
        }
        reference operator*() const { return **m_base; }
        pointer operator->() const { return m_base->get(); }
        Iterator &operator++()
        {
            ++m_base;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            ++m_base;
            return old;
        }
        bool operator==(const Iterator &) const = default;

    private:
        Base m_base{};
    };

public:
    using iterator = Iterator<T, typename Storage::iterator>;
    using const_iterator = Iterator<const T, typename Storage::const_iterator>;

    TFisObjectList() = default;
    TFisObjectList(const TFisObjectList &other) { appendCopies(other); }
    TFisObjectList(TFisObjectList &&) noexcept = default;
    TFisObjectList &operator=(const TFisObjectList &other)
    {
        if (this != &other) {
            Clear();
            appendCopies(other);
        }
        return *this;
    }
    TFisObjectList &operator=(TFisObjectList &&) noexcept = default;
    ~TFisObjectList() = default;

    // Appends an empty element and returns it. Add is the same operation.
    T &New()
    {
        m_items.push_back(std::make_unique<T>());
        return *m_items.back();
    }
    T &Add() { return New(); }

    std::size_t Count() const { return m_items.size(); }
    bool Empty() const { return m_items.empty(); }
    // Throws std::out_of_range for an index beyond the list.
    T &Items(std::size_t index) { return *m_items.at(index); }
    const T &Items(std::size_t index) const { return *m_items.at(index); }
    T &operator[](std::size_t index) { return Items(index); }
    const T &operator[](std::size_t index) const { return Items(index); }
    // Puts `element` at `index`; the element it replaces is gone.
    void SetItems(std::size_t index, T element) { *m_items.at(index) = std::move(element); }
    void Delete(std::size_t index) { m_items.erase(m_items.begin() + checked(index)); }
    void Clear() { m_items.clear(); }

    void Assign(const TFisObjectList &source) { *this = source; }

    iterator begin() { return iterator(m_items.begin()); }
    iterator end() { return iterator(m_items.end()); }
    const_iterator begin() const { return const_iterator(m_items.begin()); }
    const_iterator end() const { return const_iterator(m_items.end()); }

    bool operator==(const TFisObjectList &other) const
    {
        if (m_items.size() != other.m_items.size())
            return false;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (!(*m_items[i] == *other.m_items[i]))
                return false;
        }
        return true;
    }

private:
    void appendCopies(const TFisObjectList &other)
    {
        m_items.reserve(m_items.size() + other.m_items.size());
        for (const std::unique_ptr<T> &item : other.m_items)
            m_items.push_back(std::make_unique<T>(*item));
    }
    std::ptrdiff_t checked(std::size_t index) const
    {
        static_cast<void>(m_items.at(index));
        return static_cast<std::ptrdiff_t>(index);
    }

    Storage m_items;
};

} // namespace kd::nfe::document
