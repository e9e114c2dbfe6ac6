#pragma once

#include <QDateTime>
#include <QString>

// File versions of executables and file times. A program of ours carries its version as
// the text "KARDOMIR-FILE-VERSION:a.b.c.d" compiled into it; VersaoExe finds that text by
// scanning the file, so the version of a copy is read without running it.
namespace kd::os {

// The version of the running program ("1.0.0.1"), from the marker compiled into it.
QString programVersion();

// "%d.%d.%d.%d" from the marker in `Filename`; empty when the file has none or is missing.
QString VersaoExe(const QString &Filename);

// Compares two versions number by number ("1.2.10.0" > "1.2.9.0"); a missing number
// counts as 0. Negative, zero or positive.
int compareVersions(const QString &a, const QString &b);

// The last-write time in local time at two-second resolution; an invalid date-time when
// the file does not exist.
QDateTime DataDeCriacao(const QString &Arq);

} // namespace kd::os
