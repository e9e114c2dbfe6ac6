#pragma once

// The municipalities a fresh database starts with: the IBGE list shipped in the program
// folder (dados/municipios-ibge.tsv), loaded into the empty city table c000006 in the form
// the city look-up hands to the registers: CIDADE upper case without accents, UF, IBGE the
// state's two-digit code, MUNICIPIO the seven-digit municipality code.

#include "frame/schema/dialect.h"

#include <QSqlDatabase>
#include <QString>

namespace kd::schema {

// Where an installation keeps the list, under the program folder.
QString defaultCitiesFile();

// Loads the list when c000006 exists and is empty, in one transaction (all rows or none),
// and moves the city counter of c000000 past the codes it gave. Answers the rows written;
// 0 when the table held rows or the file is missing. Throws SchemaError on a database error
// or a file that is not the list.
int seedCities(const QSqlDatabase &db, Dialect dialect, const QString &file);

} // namespace kd::schema
