#pragma once

// The tax look-ups of a product being edited, apart from its window: whether a CST, NCM or
// CSOSN code is registered, the tax profile (c000143) of the standard taxation or of a group
// or subgroup as the product columns it fills, and the CSOSN a new product starts with. Reads
// only, each a statement of its own (no unit of work is held while the product is edited);
// database failures throw kd::db::Error.

#include "catalogue/product/productrules.h"

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::catalogue {

class TaxCodes
{
public:
    explicit TaxCodes(db::Connection &connection);

    bool cstExists(const QString &code) const;
    bool ncmExists(const QString &code) const;
    bool csosnExists(const QString &code) const;

    // The standard taxation (profile "0"); empty when there is none.
    ColumnValues standardProfile() const;
    // Whether the group (group true) or subgroup of that code names a taxation (COD_TRIB).
    bool namesProfile(bool group, const QString &code) const;
    // The taxation of the group or subgroup; empty when there is none.
    ColumnValues groupProfile(bool group, const QString &code) const;
    // "101" when the company may pass on ICMS credit (C000004.PERMITE_CREDITO = 1), else
    // "102"; "102" as well when the row cannot be read.
    QString newProductCsosn() const;

private:
    ColumnValues profile(const QString &sql, const QString &value) const;
    bool exists(const QString &sql, const QString &value) const;

    db::Connection &m_connection;
};

} // namespace kd::catalogue
