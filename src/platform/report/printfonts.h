#pragma once

#include <QFont>
#include <QString>

namespace kd::report {

// The font a printout draws a template's font with. Printouts never go through the machine's
// font substitution: what an office suite or an image viewer installs would change widths
// and move line breaks. The families the templates name resolve to the metric-compatible
// Liberation files (Debian's fonts-liberation), which the program loads itself: "Arial",
// "Helvetica" and any family not known to Sans, "Arial Narrow" to Sans Narrow,
// "Times New Roman" and "Times" to Serif, "Courier New" and "Courier" to Mono. Size, weight,
// slant and underline are kept. Needs the application's QGuiApplication.
QFont printFont(const QFont &asked);

// The family a template's family resolves to ("Liberation Sans").
QString printFamily(const QString &asked);

// Empty when the Liberation files were loaded; else what is missing, for a warning.
QString printFontsProblem();

} // namespace kd::report
