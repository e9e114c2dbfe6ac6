/*
 * Ties a schema update to the presence of a file. updateSchemaIfMarked wraps SchemaUpdate in a
 * closure and hands it to runMarkedUpdate, which works on the path alone and knows nothing of
 * databases.
 */
#include "frame/schema/updatemarker.h"

#include "frame/schema/schemaupdate.h"

#include <QDir>
#include <QFile>

namespace kd::schema {

QString updateMarkerPath(const QString &baseFolder)
{
    return QDir(baseFolder).filePath(QStringLiteral("SERVER/update_structure.look"));
}

bool runMarkedUpdate(const QString &markerPath, const std::function<void()> &update)
{
    if (!QFile::exists(markerPath))
        return false;
    update();
    QFile::remove(markerPath);
    return true;
}

bool updateSchemaIfMarked(const QString &markerPath, const QSqlDatabase &db, Dialect dialect)
{
    return runMarkedUpdate(markerPath, [&] { SchemaUpdate(db, dialect).run(); });
}

} // namespace kd::schema
