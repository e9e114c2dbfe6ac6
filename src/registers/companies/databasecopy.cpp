/*
 * Drives the Firebird services API to back a database up into a file and to restore that file as a
 * new database. copy() chains backup() and restore(). Each of these builds a request buffer with
 * the append helpers and hands it to a Service of its own, which attaches, starts the request,
 * reads the output until the service ends and detaches when destroyed. An engine failure in
 * attaching, starting or querying leaves as a db::Error built from the status array.
 */
#include "registers/companies/databasecopy.h"

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/firebirdstatus.h"
#include "registers/companies/servicewait.h"

#include <ibase.h>

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

namespace kd::companies {

namespace {

// Tag, one length byte, then the text: the form the user name and password take when attaching.
// The length byte and the bytes appended are both held to 255, so they agree even for a longer
// value.
void appendShortString(QByteArray &buffer, char tag, const QByteArray &value)
{
    buffer.append(tag);
    buffer.append(char(qMin<qsizetype>(value.size(), 255)));
    buffer.append(value.left(255));
}

// The same with a two-byte length, low byte first, used for the file paths of a request. A path of
// 300 bytes gives the length bytes 0x2C 0x01 (44 + 1 * 256).
void appendLongString(QByteArray &buffer, char tag, const QByteArray &value)
{
    const quint16 size = quint16(qMin<qsizetype>(value.size(), 65535));
    buffer.append(tag);
    buffer.append(char(size & 0xff));
    buffer.append(char(size >> 8));
    buffer.append(value.left(size));
}

// Four bytes, lowest first, whatever the byte order of the machine: 1 becomes 01 00 00 00.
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
        // Host and port go before the service name: host "srv" with port 3050 gives
        // "srv/3050:service_mgr", and without a port "srv:service_mgr". With no host the bare name
        // is used.
        QString name = QStringLiteral("service_mgr");
        if (!params.host.trimmed().isEmpty()) {
            QString host = params.host.trimmed();
            if (params.port > 0)
                host += QLatin1Char('/') + QString::number(params.port);
            name = host + QLatin1Char(':') + name;
        }
        const QByteArray target = name.toUtf8();
        ISC_STATUS_ARRAY status = {};
        // A name length of 0 tells the client library that the text ends with a null byte, which
        // constData() provides.
        isc_service_attach(status, 0, target.constData(), &m_handle, short(spb.size()),
                           spb.constData());
        if (db::firebirdFailed(status))
            throw db::Error(db::firebirdStatusText(status));
    }

    ~Service()
    {
        // The status of the detach is dropped, since a destructor must not throw.
        if (m_handle) {
            ISC_STATUS_ARRAY status = {};
            isc_service_detach(status, &m_handle);
        }
    }

    Service(const Service &) = delete;
    Service &operator=(const Service &) = delete;

    // Starts the request and returns once the service has finished; the engine's error, if
    // any, comes back in the status of a query.
    void run(const QByteArray &request)
    {
        ISC_STATUS_ARRAY status = {};
        // The start returns while the service is still working; the wait below is what lets
        // restore() count on a finished backup file.
        isc_service_start(status, &m_handle, nullptr, ushort(request.size()), request.constData());
        if (db::firebirdFailed(status))
            throw db::Error(db::firebirdStatusText(status));
        // A table of a large database can take long without a line of output.
        detail::waitForServiceEnd({[this] { return readLine(); }, [this] { return running(); }},
                                  std::chrono::minutes(10));
    }

private:
    // Waits at most a second for a line, so that a service gone quiet is noticed.
    QByteArray readLine()
    {
        QByteArray send;
        appendNumber(send, char(isc_info_svc_timeout), 1);
        const char items[] = {char(isc_info_svc_line)};
        char answer[4096] = {};
        query(send, items, sizeof items, answer, sizeof answer);
        if (answer[0] != char(isc_info_svc_line))
            return {};
        // The answer is the item byte, a two-byte length, then the text from offset 3. The length
        // is clamped to the 4093 bytes left, so the copy stays inside the buffer.
        const int length = int(isc_vax_integer(answer + 1, 2));
        return QByteArray(answer + 3, qBound(0, length, int(sizeof answer) - 3));
    }

    bool running()
    {
        const char items[] = {char(isc_info_svc_running)};
        char answer[16] = {};
        query({}, items, sizeof items, answer, sizeof answer);
        // An answer of another kind must not be read as a state: its bytes could pass for
        // "finished" and end the wait early.
        if (answer[0] != char(isc_info_svc_running))
            throw db::Error(QStringLiteral("O serviço do Firebird não informou o seu estado."));
        return isc_vax_integer(answer + 1, 4) != 0;
    }

    void query(const QByteArray &send, const char *items, int itemCount, char *answer,
               int answerSize)
    {
        ISC_STATUS_ARRAY status = {};
        isc_service_query(status, &m_handle, nullptr, ushort(send.size()), send.constData(),
                          ushort(itemCount), items, ushort(answerSize), answer);
        if (db::firebirdFailed(status))
            throw db::Error(db::firebirdStatusText(status));
    }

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
    // Checked before any work, because the cleanup below removes the target and would otherwise
    // delete a database that was already there. QFile sees only this machine's paths, hence the
    // test for a local source.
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
