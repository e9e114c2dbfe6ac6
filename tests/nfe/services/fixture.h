/*
 * Gives the service tests their file handling: paths of recorded fixtures, temporary folders and
 * whole-file reads.
 */
#pragma once

#include "nfe/services/tfisnfe.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

namespace kd::nfe::services::test {

inline QString fixture(const QString &name)
{
    return QStringLiteral(KARDOMIR_FIXTURES "/nfe/services/") + name;
}

// A scratch folder of its own under the tests' temporary folder.
inline std::unique_ptr<QTemporaryDir> scratch()
{
    const char *tmp = std::getenv("KARDOMIR_TEST_TMP");
    const QString base = QString::fromLocal8Bit(tmp ? tmp : "/tmp");
    QDir().mkpath(base);
    // QTemporaryDir replaces the XXXXXX with characters of its own, so runs don't collide. The
    // folder goes when the returned pointer is destroyed, so the caller keeps it for the whole
    // test.
    auto dir = std::make_unique<QTemporaryDir>(base + QStringLiteral("/nfe_services_XXXXXX"));
    dir->setAutoRemove(true);
    return dir;
}

// A schema folder holding empty files of these names.
inline QString schemaFolder(const QTemporaryDir &dir, const QString &name,
                            const QStringList &files)
{
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    for (const QString &file : files) {
        QFile f(folder + QLatin1Char('/') + file);
        // Opening for writing creates the file, and the destructor closes it at zero bytes.
        f.open(QIODevice::WriteOnly);
    }
    return folder;
}

inline QByteArray readFile(const QString &path)
{
    // A missing file also reads as empty.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace kd::nfe::services::test
