#pragma once

#include "platform/error/error.h"
#include "platform/text/decimal4.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fiscalfiles::nfse {

// What the RPS window hands to the file: the company, the period and daily time window of
// the coupon sales, the Simples option (0 to 3) and the two service codes.
struct RpsOptions
{
    QString cnpj;
    QString inscMunicipal;
    QDate dtinicio;
    QDate dtfim;
    QTime hrinicio{0, 0, 0};
    QTime hrfim{23, 55, 0};
    int opcaoSimples = -1;
    QString servFed;
    QString servMun;
};

// A file the municipal system would misread: the text names the field.
class RpsRefused : public Error
{
public:
    using Error::Error;
};

// The RPS text file of municipal service invoices built from the valid counter sales: one
// header "10", one detail "30" per note, ECF serial, product rate and day, one trailer "90".
// Sums and the ISS are exact decimals rounded half away from zero once, when formatted.
//
// build() refuses (RpsRefused) rather than write a line the municipal system would read
// shifted: no Simples option, a company CNPJ that is not 14 digits, a value wider than its
// field, a negative amount. Database failures throw db::Error.
class RpsFile
{
public:
    static QStringList build(db::Connection &connection, const RpsOptions &options);

    // Digits of `text` only, left-filled with "0" up to `width` (0: as they are); never cut.
    static QString FormataNumeroRPS(const QString &text, int width);
    // The amount in cents (two decimals, halves away from zero), as FormataNumeroRPS.
    static QString FormataValorRPS(int width, text::Decimal4 amount);
};

} // namespace kd::fiscalfiles::nfse
