#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Comparing printer output with a stored file, byte for byte, with a diff a person can read.
namespace kd::textprint {

// Control bytes by name (<ESC>, <SI>, <CR><LF>...), bytes above 7F as \xNN.
QString readableBytes(QByteArrayView bytes);

// Empty when equal; otherwise the first differing line (lines end at LF) of each side,
// readable, with its number and the column of the first differing byte.
QString byteDiff(const QByteArray &expected, const QByteArray &actual);

// Compares with the golden file and leaves `actual` in artifactFolder (created) under the
// golden file's name. With KARDOMIR_UPDATE_GOLDEN=1 in the environment a missing golden
// file is written from `actual`. Empty when equal, else the reason.
QString compareWithGolden(const QString &goldenPath, const QByteArray &actual,
                          const QString &artifactFolder);

} // namespace kd::textprint
