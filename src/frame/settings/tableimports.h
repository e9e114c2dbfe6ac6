#pragma once

// The fiscal code tables loaded from ';'-separated files: the NCM table with the approximate
// tax rates, the CEST per NCM and the CFOP list. Each import is one unit of work on the
// connection: it empties its tables, loads the file and commits; any failure (a file that
// cannot be read, a missing field, a value that does not convert, a database error) rolls
// it all back, so the old contents come back, and throws ImportError with the reason.
// File values reach the database as bound parameters only.

#include "platform/error/error.h"

#include <QString>
#include <QStringList>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {

class ImportError : public kd::Error
{
public:
    using kd::Error::Error;
};

// The lines of a text file (UTF-8 when it is valid UTF-8, else Windows-1252), without line
// ends; a last empty line is dropped. Throws ImportError when the file cannot be read.
QStringList readTextLines(const QString &path);

class TableImports
{
public:
    explicit TableImports(db::Connection &connection);

    // Header line skipped; one `ncm` row per NCM code (the first line of a code wins, since
    // the rate table repeats a code per exception) and one `ibpt_aliquotas` row per line;
    // then the change-log row that tells the terminals to reload the tables. Answers the
    // number of rate rows written.
    int importNcm(const QString &path);
    // Header line skipped; sets CEST (field 4) on the NCM of field 5. Answers the lines read.
    int importCest(const QString &path);
    // Every line a CFOP: code, description, two fields not read, "Entrada" for kind 1 (any
    // other text: kind 2). Answers the CFOPs written.
    int importCfop(const QString &path);

private:
    db::Connection &m_connection;
};

} // namespace kd::frame
