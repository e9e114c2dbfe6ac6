#pragma once

// The product register file (".brovast"): one line per product of c000025 with every column
// in the table's order, as text in the shop's formats, each value followed by ";".
//
// Reading a file into another installation keeps that installation's stock: an existing
// product keeps its ESTOQUE and no balance row or movement is written for it; a product new
// to the installation gets the file's ESTOQUE and, when that is not zero, one adjusting
// movement, so that the balance the database keeps from the movements agrees with it.
// Pictures (blob columns) are not carried: the file cannot hold them.

#include "frame/settings/tfrmconfig.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

struct ProductImportResult
{
    int updated = 0;
    int inserted = 0;
    int failed = 0;
};

class ProductFile
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    explicit ProductFile(db::Connection &connection);

    // The file's name: `chosen` with ".brovast" appended.
    static QString fileNameFor(const QString &chosen);

    // Every product's line, in the order the table returns them. A ";" or a line break
    // inside a value would break the layout, so they are written as "," and a blank.
    QStringList exportLines() const;
    // Throws kd::db::Error when the file cannot be written.
    void writeFile(const QString &path, const QStringList &lines) const;

    // One unit of work: a line that fails (too few fields, an empty code, a value that does
    // not convert, a database error) is counted and its changes undone; the others are
    // committed together. A product is found by its code, without regard to case.
    // `codes` gives the codes of the adjusting movements (counter "000032").
    ProductImportResult importFile(const QString &path, const CodeSource &codes) const;

private:
    db::Connection &m_connection;
};

// The settings window's export and import of the file, over modulo's connection and codes.
frame::ProductFileTools productFileTools(frame::Tfrmmodulo &modulo);

} // namespace kd::catalogue
