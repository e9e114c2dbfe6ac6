#pragma once

#include <QString>

namespace kd::report {

// Finds a template by the name the callers use, in the folder or its "rel"
// folder, without regard to case and ignoring the ".fr3" or ".xml" ending:
// "f000001.fr3" and "REL\\F000001.fr3" both find "rel/F000001.xml". Returns the
// path, or an empty text when there is none.
QString findTemplate(const QString &folder, const QString &name);

// The message shown when a template is missing.
QString missingTemplateMessage(const QString &name);

} // namespace kd::report
