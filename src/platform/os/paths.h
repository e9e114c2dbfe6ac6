#pragma once

#include <QString>

// Where the program finds its files. The program folder is the executable's folder unless
// KARDOMIR_HOME names another; the fixed "C:\Varentis\..." folders live under a base folder
// that is a setting (registry value "PastaBase" of "\Software\Varentis\Kardomir"), by
// default the program folder. Names are matched without regard to case, as on Windows.
namespace kd::os {

// The program folder, always with a trailing "/" so callers append "ini/com.ini".
QString sDiretorioAplicacao();

// The folder that stands for "C:\Varentis\", with a trailing "/".
QString baseFolder();

// A file under the program folder, written with "\" or "/" ("ini\com.ini").
QString programPath(const QString &relative);

// "C:\Varentis\Server\BD\BASE.fdb" to the same file under baseFolder(); other absolute
// Windows paths only get "/" separators and their drive letter dropped.
QString varentisPath(const QString &windowsPath);

// `path` with each component that does not exist as written replaced by an existing
// entry of the same name in another case; components that exist in no case stay as given.
QString resolveNoCase(const QString &path);

} // namespace kd::os
