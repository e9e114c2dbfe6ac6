#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Goldens: what a test produces compared with a file under tests/fixtures. With
// KARDOMIR_UPDATE_GOLDEN=1 in the environment every golden compared is rewritten from the run
// instead (and the comparison passes); look at the diff before committing it.
namespace kd::testing {

bool updatingGoldens();

// Compares with the golden file and leaves `actual` in artifactFolder (created, when given)
// under the golden file's name. Empty when equal, else the reason: the first differing line of
// each side, readable.
QString compareWithGolden(const QString &goldenPath, const QByteArray &actual,
                          const QString &artifactFolder = QString());

// A workbook as an independent reader (openpyxl) sees it: one line per row, its cells joined by
// " | " as A=S:text, B=N:1234.5 #,##0.00 (a number and its format), C=D:2026-03-31 dd/mm/yyyy
// (a date cell); the format is left out where the cell has the general one. Fails the test
// when the reader cannot run.
QString readWorkbook(const QString &path);
// The number of a column ("N") in a row of readWorkbook; nullopt when the cell holds none.
std::optional<double> workbookNumber(const QString &row, const QString &column);

} // namespace kd::testing
