#pragma once

// The records of the checkouts' load files. Each record is a table of fixed-width fields
// (data, below in the .cpp): a value has its accented letters replaced by plain ones, is
// filled to its width on the field's side and cut to its first characters when longer.
// Numbers are formatted before: "#########0.0000" and "00.00" with the Brazilian comma,
// dates dd/mm/yyyy or ten blanks when empty, whatever the workstation's locale.

#include <QDate>
#include <QDateTime>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace kd::exchange::terminals {

// "12,5000": four decimals, halves away from zero, at least one integer digit.
QString loadAmount(double value);
// "07,00": two decimals, at least two integer digits.
QString loadRate(double value);
// "05/03/2024", or ten blanks for an empty date.
QString loadDate(const QDate &date);

// "CG{yyyy}{m}{d}_{h}{n}{s}", each number without leading zeros, without the extension.
QString loadFileName(const QDateTime &moment);

// "PRODUTOS  " (147 characters) of a c000025 row. With `fullLoadDay` valid (the full load),
// positions 83-94 carry the promotional price while a promotion is in force that day.
QString productRecord(const QSqlRecord &product, int movement, const QDate &fullLoadDay = {});
// The 17-character "PRODUTOS  " of a product no longer in the main database.
QString deletedProductRecord(const QString &code, int movement);
// "CLIENTES  " (275 characters) of a c000007 row; the credit left is LIMITE - `openAmount`.
QString customerRecord(const QSqlRecord &customer, int movement, double openAmount);
// "OPERADOR  " (58 characters) of a c000003 row; the password as stored (scrambled).
QString operatorRecord(const QSqlRecord &user);
// The columns of the operator's scrambled password.
inline constexpr int kOperatorPasswordWidth = 20;
// The same record of one operator's values; an empty level leaves its place blank.
QString operatorRecord(const QString &codigo, const QString &usuario, const QString &senha,
                       const QVariant &nivel, const QString &codvendedor);

} // namespace kd::exchange::terminals
