#pragma once

// Keys and indexes the schema update adds beyond what the table listing gives: the tables
// whose listed key their own writers repeat (those get a plain index instead of a primary
// key) and the indexes of the look-ups that run all day.

#include <span>
#include <string_view>

namespace kd::schema {

// A table whose listed key column holds repeated values in practice.
struct KeyWaiver
{
    std::string_view table;
    std::string_view reason;
};

// A plain (non-unique) index; columns separated by commas.
struct LookupIndex
{
    std::string_view table;
    std::string_view columns;
};

std::span<const KeyWaiver> keyWaivers();
// The waiver of a table, or nullptr when its listed key is created as the primary key.
const KeyWaiver *findKeyWaiver(std::string_view table);
// Every plain index of the catalogue: the waived keys first, then the look-ups.
std::span<const LookupIndex> lookupIndexes();

// An index on UPPER(column), Firebird only: the look-ups search names with
// `upper(COL) starting with ...`, which Firebird serves from nothing else. MariaDB's
// collation already ignores case, so its plain index serves the same search.
struct UpperIndex
{
    std::string_view table;
    std::string_view column;
};

std::span<const UpperIndex> upperIndexes();

} // namespace kd::schema
