/*
 * Writes products, barcodes, customers and the date of the last load into a checkout's own
 * database. The caller connects, then passes its work to attempt(), which runs it in one
 * transaction under a time limit and answers Done, Refused or Failed. The write functions use the
 * connection they are given and never commit, so several of them in one piece of work stand or
 * fall together.
 */
#include "exchange/terminals/terminaldatabase.h"

#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <ibase.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kd::exchange::terminals {

namespace {

// Cancels the attachment's running statement when it outlives its time: a statement waiting
// on a record lock would otherwise wait for as long as the checkout holds it.
class StatementDeadline
{
public:
    // Without a positive limit or a usable driver handle no thread starts; the statement then runs
    // without a deadline and fired() stays false.
    StatementDeadline(const QSqlDatabase &db, int milliseconds)
    {
        const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
        if (milliseconds <= 0 || !handle.isValid() || !handle.data())
            return;
        // The handle is copied out, as the QVariant holding it is gone once the constructor ends.
        const isc_db_handle attachment = *static_cast<const isc_db_handle *>(handle.constData());
        m_thread = std::thread([this, attachment, milliseconds] {
            std::unique_lock lock(m_mutex);
            // True means the work ended in time and nothing is cancelled; false means the time ran
            // out. The mutex is held again from here to the end of the thread, so fired() cannot
            // read the flag halfway through a cancellation.
            if (m_wake.wait_for(lock, std::chrono::milliseconds(milliseconds),
                                [this] { return m_done; }))
                return;
            ISC_STATUS_ARRAY status = {};
            isc_db_handle target = attachment;
            // The cancelled statement ends with an error in the thread that runs it, and that
            // error reaches attempt() as an exception.
            fb_cancel_operation(status, &target, fb_cancel_raise);
            m_fired = true;
        });
    }
    ~StatementDeadline()
    {
        if (!m_thread.joinable())
            return;
        {
            // The flag is set under the mutex so that the waiting thread cannot miss it between
            // its test and its sleep.
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_wake.notify_all();
        // A std::thread destroyed while still joinable ends the program. Joining also makes sure
        // no cancellation is sent once the deadline is gone.
        m_thread.join();
    }
    bool fired()
    {
        std::lock_guard lock(m_mutex);
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    bool m_fired = false;
    std::thread m_thread;
};

bool exists(db::Connection &terminal, const char *table, const QString &code)
{
    return db::scalar(
               terminal,
               QStringLiteral("select codigo from %1 where codigo = ?").arg(QLatin1String(table)),
               {code})
        .isValid();
}

QVariant valueOf(const QSqlRecord &r, const char *column)
{
    return r.value(QString::fromLatin1(column));
}

// A null keeps the date type, so the parameter is bound as an empty date and not as an untyped
// null.
QVariant dateValue(const QSqlRecord &r, const char *column)
{
    const QVariant v = valueOf(r, column);
    if (v.isNull())
        return QVariant(QMetaType(QMetaType::QDate));
    return v.toDate();
}

// Inserts or overwrites the row of `code`; the columns come from a fixed list.
bool upsert(db::Connection &terminal, const char *table, const QStringList &columns,
            const QVariantList &values, const QString &code)
{
    // The answer also becomes the result: true when a row was overwritten, false when one was
    // inserted.
    const bool there = exists(terminal, table, code);
    if (there) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + QStringLiteral(" = ?");
        // The code goes last because its mark stands in the where clause, after those of the
        // columns.
        db::exec(terminal,
                 QStringLiteral("update %1 set %2 where codigo = ?")
                     .arg(QLatin1String(table), sets.join(QStringLiteral(", "))),
                 QVariantList(values) << code);
    } else {
        QStringList marks;
        // One mark more than there are columns, for codigo: two columns need "?, ?, ?".
        for (qsizetype i = 0; i <= columns.size(); ++i)
            marks << QStringLiteral("?");
        db::exec(terminal,
                 QStringLiteral("insert into %1 (codigo, %2) values (%3)")
                     .arg(QLatin1String(table), columns.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", "))),
                 QVariantList{code} << values);
    }
    return there;
}

} // namespace

TerminalDatabase::TerminalDatabase(const TerminalSettings &settings, const QString &label)
    : m_settings(settings)
    , m_connection(std::make_unique<db::Connection>(label))
{
}

TerminalDatabase::~TerminalDatabase() = default;

// Closing first lets one object serve one checkout after another.
void TerminalDatabase::connect(const QString &host, const QString &database)
{
    m_connection->close();
    m_connection->open(m_settings.connectionParams(host, database));
}

void TerminalDatabase::disconnect()
{
    m_connection->close();
}

bool TerminalDatabase::isConnected() const
{
    return m_connection->isOpen();
}

// Refused covers a lock that outlasted lockWaitMs and an update conflict, Failed any other
// database error. Exceptions of other types pass through to the caller, with nothing committed.
TerminalDatabase::Outcome TerminalDatabase::attempt(
    const std::function<void(db::Connection &)> &work, QString *error)
{
    // Declared outside the try block because the handler at the end needs it to tell a cancelled
    // statement from a real failure.
    bool cancelled = false;
    try {
        db::Transaction transaction(*m_connection);
        {
            // This inner block ends the deadline before the commit, so the timer cannot cancel the
            // commit itself.
            StatementDeadline deadline(m_connection->sql(), m_settings.lockWaitMs);
            try {
                work(*m_connection);
            } catch (...) {
                // Read here because unwinding destroys the deadline before the outer handler runs.
                cancelled = deadline.fired();
                throw;
            }
            cancelled = deadline.fired();
        }
        // The work can return normally although the cancellation was sent. In that case `error` is
        // left untouched.
        if (cancelled)
            return Outcome::Refused; // rolled back: the write may have been cut off
        transaction.commit();
        return Outcome::Done;
    } catch (const db::Error &e) {
        if (error)
            *error = e.engineText();
        return cancelled || e.isUpdateConflict() ? Outcome::Refused : Outcome::Failed;
    }
}

// Writes six common columns plus one of two groups: the promotion fields, or codmarca, estoque and
// codaliquota. Names and values are matched by position, so each group must be added to both lists
// in the same order. True means the product was already there.
bool TerminalDatabase::writeProduct(db::Connection &terminal, const QSqlRecord &p, bool promotions)
{
    const QString code = valueOf(p, "CODIGO").toString().trimmed();
    QStringList columns{QStringLiteral("produto"),    QStringLiteral("unidade"),
                        QStringLiteral("precovenda"), QStringLiteral("cst"),
                        QStringLiteral("aliquota"),   QStringLiteral("codbarra")};
    QVariantList values{valueOf(p, "PRODUTO"), valueOf(p, "UNIDADE"),  valueOf(p, "PRECOVENDA"),
                        valueOf(p, "CST"),     valueOf(p, "ALIQUOTA"), valueOf(p, "CODBARRA")};
    if (promotions) {
        columns << QStringLiteral("PRECO_PROMOCAO") << QStringLiteral("DATA_PROMOCAO")
                << QStringLiteral("FIM_PROMOCAO");
        values << valueOf(p, "PRECO_PROMOCAO") << dateValue(p, "DATA_PROMOCAO")
               << dateValue(p, "FIM_PROMOCAO");
    } else {
        columns << QStringLiteral("codmarca") << QStringLiteral("estoque")
                << QStringLiteral("codaliquota");
        values << valueOf(p, "CODMARCA") << valueOf(p, "ESTOQUE") << valueOf(p, "CODALIQUOTA");
    }
    return upsert(terminal, "c000025", columns, values, code);
}

// A code the checkout does not have deletes nothing and is no error.
void TerminalDatabase::deleteProduct(db::Connection &terminal, const QString &code)
{
    db::exec(terminal, QStringLiteral("delete from c000025 where codigo = ?"), {code});
}

// The row is found by the barcode's own CODIGO, not by its product, so a product can have several.
bool TerminalDatabase::writeBarcode(db::Connection &terminal, const QSqlRecord &b)
{
    return upsert(terminal, "c000055", {QStringLiteral("codproduto"), QStringLiteral("codbarra")},
                  {valueOf(b, "CODPRODUTO"), valueOf(b, "CODBARRA")},
                  valueOf(b, "CODIGO").toString().trimmed());
}

void TerminalDatabase::deleteBarcode(db::Connection &terminal, const QString &code)
{
    db::exec(terminal, QStringLiteral("delete from c000055 where codigo = ?"), {code});
}

bool TerminalDatabase::writeCustomer(db::Connection &terminal, const QSqlRecord &c)
{
    const QStringList columns{QStringLiteral("nome"),   QStringLiteral("situacao"),
                              QStringLiteral("limite"), QStringLiteral("cpf"),
                              QStringLiteral("rg"),     QStringLiteral("endereco"),
                              QStringLiteral("bairro"), QStringLiteral("cidade"),
                              QStringLiteral("uf"),     QStringLiteral("codconvenio")};
    QVariantList values;
    // The values follow from the column list, so a column added there is both read from the source
    // row and written.
    for (const QString &column : columns)
        values << c.value(column.toUpper());
    return upsert(terminal, "c000007", columns, values, valueOf(c, "CODIGO").toString().trimmed());
}

void TerminalDatabase::deleteCustomer(db::Connection &terminal, const QString &code)
{
    db::exec(terminal, QStringLiteral("delete from c000007 where codigo = ?"), {code});
}

void TerminalDatabase::stampLastLoad(db::Connection &terminal, const QDate &day)
{
    // There is no where clause, so the date goes into every row of SC00000; a row is inserted only
    // when the table is empty.
    QSqlQuery q = db::exec(terminal, QStringLiteral("update SC00000 set ULTIMA_CARGA = ?"), {day});
    if (q.numRowsAffected() == 0)
        db::exec(terminal, QStringLiteral("insert into SC00000 (ULTIMA_CARGA) values (?)"), {day});
}

} // namespace kd::exchange::terminals
