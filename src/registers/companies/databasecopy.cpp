#include "registers/companies/databasecopy.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/firebirdstatus.h"

#include <ibase.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace kd::companies {

namespace {

void appendShortString(QByteArray &buffer, char tag, const QByteArray &value)
{
    buffer.append(tag);
    buffer.append(char(qMin<qsizetype>(value.size(), 255)));
    buffer.append(value.left(255));
}

void appendLongString(QByteArray &buffer, char tag, const QByteArray &value)
{
    const quint16 size = quint16(qMin<qsizetype>(value.size(), 65535));
    buffer.append(tag);
    buffer.append(char(size & 0xff));
    buffer.append(char(size >> 8));
    buffer.append(value.left(size));
}

void appendNumber(QByteArray &buffer, char tag, quint32 value)
{
    buffer.append(tag);
    for (int i = 0; i < 4; ++i)
        buffer.append(char((value >> (8 * i)) & 0xff));
}

// One service session: attached, started with a request, drained to its end.
class Service
{
public:
    explicit Service(const db::ConnectionParams &params)
    {
        QByteArray spb;
        spb.append(char(isc_spb_version));
        spb.append(char(isc_spb_current_version));
        if (!params.user.isEmpty())
            appendShortString(spb, char(isc_spb_user_name), params.user.toUtf8());
        if (!params.password.isEmpty())
            appendShortString(spb, char(isc_spb_password), params.password.toUtf8());
        QString name = QStringLiteral("service_mgr");
        if (!params.host.trimmed().isEmpty()) {
            QString host = params.host.trimmed();
            if (params.port > 0)
                host += QLatin1Char('/') + QString::number(params.port);
            name = host + QLatin1Char(':') + name;
        }
        const QByteArray target = name.toUtf8();
        ISC_STATUS_ARRAY status = {};
        isc_service_attach(status, 0, target.constData(), &m_handle, short(spb.size()),
                           spb.constData());
        if (db::firebirdFailed(status))
            throw db::Error(db::firebirdStatusText(status));
    }

    ~Service()
    {
        if (m_handle) {
            ISC_STATUS_ARRAY status = {};
            isc_service_detach(status, &m_handle);
        }
    }

    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Starts the request and reads its output to the end; the engine's error, if any,
    // comes back in the status of a query.
    void run(const QByteArray &request)
    {
        ISC_STATUS_ARRAY status = {};
        isc_service_start(status, &m_handle, nullptr, ushort(request.size()), request.constData());
        if (db::firebirdFailed(status))
            throw db::Error(db::firebirdStatusText(status));
        const char items[] = {char(isc_info_svc_line)};
        char answer[4096];
        for (;;) {
            isc_service_query(status, &m_handle, nullptr, 0, nullptr, sizeof items, items,
                              sizeof answer, answer);
            if (db::firebirdFailed(status))
                throw db::Error(db::firebirdStatusText(status));
            const char *p = answer;
            if (*p != char(isc_info_svc_line))
                break;
            ++p;
            const int length = isc_vax_integer(p, 2);
            if (length == 0)
                break;
        }
    }

private:
    isc_svc_handle m_handle = 0;
};

} // namespace

void DatabaseCopy::backup(const db::ConnectionParams &source, const QString &backupFile)
{
    QByteArray request;
    request.append(char(isc_action_svc_backup));
    appendLongString(request, char(isc_spb_dbname), source.database.toUtf8());
    appendLongString(request, char(isc_spb_bkp_file), backupFile.toUtf8());
    request.append(char(isc_spb_verbose));
    Service(source).run(request);
}

void DatabaseCopy::restore(const db::ConnectionParams &access, const QString &backupFile,
                           const QString &target)
{
    QByteArray request;
    request.append(char(isc_action_svc_restore));
    appendLongString(request, char(isc_spb_bkp_file), backupFile.toUtf8());
    appendLongString(request, char(isc_spb_dbname), target.toUtf8());
    // Create only: an existing file is an error, never overwritten.
    appendNumber(request, char(isc_spb_options), isc_spb_res_create);
    request.append(char(isc_spb_verbose));
    Service(access).run(request);
}

void DatabaseCopy::copy(const db::ConnectionParams &source, const QString &target)
{
    const bool local = source.host.trimmed().isEmpty();
    if (local && QFileInfo::exists(target))
        throw db::Error(QStringLiteral("O arquivo já existe: ") + target);
    const QString backupFile = target + QStringLiteral(".fbk");
    if (local)
        QFile::remove(backupFile);
    try {
        backup(source, backupFile);
        restore(source, backupFile, target);
    } catch (...) {
        // Nothing half-restored stays behind under the branch's name.
        if (local) {
            QFile::remove(backupFile);
            QFile::remove(target);
        }
        throw;
    }
    if (local)
        QFile::remove(backupFile);
}

} // namespace kd::companies
