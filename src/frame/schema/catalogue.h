#pragma once

// The database catalogue: every table the program expects, with its columns in field
// order. It is the one source of truth for the schema update; windows never read it.

#include <span>
#include <string_view>

namespace kd::schema {

enum class ColumnType {
    Text,     // character column of at most `length` characters
    Integer,  // 32-bit integer
    SmallInt, // 16-bit integer
    Float,    // numeric(precision, scale) when precision > 0, else double precision
    DateTime, // timestamp
    Date,
    Time,
    Blob, // raw bytes
    Memo, // text blob
};

// Length given to text columns that the catalogue lists without one.
inline constexpr int kDefaultTextLength = 255;

struct Column
{
    std::string_view name;
    ColumnType type;
    int length;    // text columns
    int precision; // float columns; 0 means a plain floating-point column
    int scale;
    bool key;
    bool required;
};

struct Table
{
    std::string_view name;
    std::span<const Column> columns;
};

// A column of one table that refers to the key of another.
struct ForeignKey
{
    std::string_view table;
    std::string_view column;
    std::string_view referencedTable;
    std::string_view referencedColumn;
};

struct UniqueKey
{
    std::string_view table;
    std::string_view column;
};

std::span<const Table> catalogue();
const Table *findTable(std::string_view name); // case-insensitive
std::span<const ForeignKey> foreignKeys();
std::span<const UniqueKey> uniqueKeys();

} // namespace kd::schema
