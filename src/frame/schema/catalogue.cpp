/*
 * Finds catalogue tables by name and holds the one foreign key and the one unique key declared
 * beside the column lists, handed out as views of constant arrays that last as long as the
 * program.
 */
#include "frame/schema/catalogue.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace kd::schema {

namespace {

constexpr std::array<ForeignKey, 1> kForeignKeys = {{
    {"PRODUTOS_MARGEM_AGREGADA", "GRUPOMVAID", "PRODUTOS_GRUPO_MARGEM", "GRUPOMVAID"},
}};

constexpr std::array<UniqueKey, 1> kUniqueKeys = {{
    {"NOTAS_MANIFESTACAO", "CHAVE_NOTA"},
}};

// Sizes are compared first because std::equal reads b for the length of a. The casts are needed
// since toupper is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x))
                      == std::toupper(static_cast<unsigned char>(y));
           });
}

} // namespace

const Table *findTable(std::string_view name)
{
    for (const Table &t : catalogue()) {
        if (sameName(t.name, name))
            return &t;
    }
    return nullptr;
}

std::span<const ForeignKey> foreignKeys()
{
    return kForeignKeys;
}

std::span<const UniqueKey> uniqueKeys()
{
    return kUniqueKeys;
}

} // namespace kd::schema
