#pragma once

#include <QString>

// The Windows port names a shop already has, on this system's device nodes.
namespace kd::devices {

inline constexpr auto kPortTableKey = "\\Software\\Varentis\\Kardomir\\Portas";

// "LPTn", "COMn" or "\\.\COMn" through the user's port table, defaulting to
// /dev/usb/lp(n-1) (else /dev/lp(n-1)) and /dev/ttyS(n-1); any other name unchanged.
QString devicePathForPort(const QString &port);

// Linux spellings: serial lines and parallel ports.
bool isLinuxSerialPath(const QString &path);
bool isLinuxParallelPath(const QString &path);

} // namespace kd::devices
