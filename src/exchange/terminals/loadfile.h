#pragma once

#include "platform/error/error.h"

#include <QString>
#include <QStringList>

namespace kd::exchange::terminals {

// A load file that could not be created or written; text() is the system's own reason.
class LoadFileError : public Error
{
public:
    using Error::Error;
};

// The files a checkout picks up: written whole under ".001" (Windows-1252, CR LF after every
// record) and given ".cga" only when complete, so a checkout never reads half a file.
namespace loadfile {

// Whether a pick-up folder can be opened and listed.
bool folderReachable(const QString &folder);
// Whether `name` (no extension) is taken in the folder, as ".001" or ".cga".
bool nameTaken(const QString &folder, const QString &name);
// Writes `folder`/`name`.001 whole, replacing a file of that name; answers its path.
// Throws LoadFileError.
QString writePart(const QString &folder, const QString &name, const QStringList &records);
// Copies a finished file to `folder`/`name`.001 without replacing one there; answers the
// copy's path, or empty when it could not be copied.
QString copyPart(const QString &source, const QString &folder, const QString &name);
// Renames a ".001" file to ".cga"; false when that fails (a ".cga" of the name exists).
bool finish(const QString &partPath);
// "…/CG202435_973.001" -> "…/CG202435_973.cga".
QString finishedPath(const QString &partPath);

} // namespace loadfile

} // namespace kd::exchange::terminals
