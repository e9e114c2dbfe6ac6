#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Printer output compared byte for byte, with a diff a person can read (the tests' goldens).
namespace kd::textprint {

// Control bytes by name (<ESC>, <SI>, <CR><LF>...), bytes above 7F as \xNN.
QString readableBytes(QByteArrayView bytes);

// Empty when equal; otherwise the first differing line (lines end at LF) of each side,
// readable, with its number and the column of the first differing byte.
QString byteDiff(const QByteArray &expected, const QByteArray &actual);

} // namespace kd::textprint
