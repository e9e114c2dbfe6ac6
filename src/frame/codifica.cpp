#include "frame/codifica.h"

#include "platform/db/dialect.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <QSqlQuery>
#include <QThread>

namespace kd::frame {

namespace {

const QString kCreatedText = QStringLiteral("Criado Automaticamente");

// SEQUENCIA of 0, empty or negative hands out 1 and leaves 2; count codes at once leave the
// number after the last. The count is a number of ours, written into the statement.
QString nextExpression(int count)
{
    return QStringLiteral("case when sequencia is null or sequencia < 1 then %1 else sequencia "
                          "+ %2 end")
        .arg(qint64{1} + count)
        .arg(count);
}

// Lets the other writer finish before the next attempt; grows a little with each attempt so
// that several workstations on one counter spread out.
void pause(int attempt)
{
    if (attempt > 2)
        QThread::usleep(static_cast<unsigned long>(std::min(attempt, 50)) * 200);
}

} // namespace

QString codeText(qint64 n)
{
    return QString::number(n).rightJustified(6, QLatin1Char('0'));
}

void passCounterOverCodes(db::Connection &connection, const QString &tabela, const QString &table)
{
    // Longest first, then the highest text: the first all-digit code is the highest number.
    QSqlQuery codes = db::exec(connection,
                               QStringLiteral("select trim(CODIGO) from %1 order by "
                                              "char_length(trim(CODIGO)) desc, trim(CODIGO) "
                                              "desc")
                                   .arg(table));
    qint64 highest = 0;
    while (codes.next()) {
        bool number = false;
        const QString code = codes.value(0).toString();
        const qint64 n = code.toLongLong(&number);
        if (number && !code.startsWith(QLatin1Char('-')) && !code.startsWith(QLatin1Char('+'))) {
            highest = n;
            break;
        }
    }
    if (highest < 1)
        return;
    const qint64 past = highest + 1;
    const int moved = db::exec(connection,
                               QStringLiteral("update C000000 set sequencia = ? where codigo = ? "
                                              "and (sequencia is null or sequencia < ?)"),
                               {past, tabela, past})
                          .numRowsAffected();
    if (moved > 0)
        return;
    if (db::scalar(connection, QStringLiteral("select count(*) from C000000 where codigo = ?"),
                   {tabela})
            .toInt()
        == 0)
        db::exec(connection,
                 QStringLiteral("insert into C000000 (codigo, tabela, sequencia) values (?, ?, "
                                "?)"),
                 {tabela, kCreatedText, past});
}

Codifica::Codifica(const db::ConnectionParams &params)
    : m_connection(std::make_unique<db::Connection>(QStringLiteral("codifica"), params))
{
    m_connection->open();
}

Codifica::~Codifica() = default;

void Codifica::repoint(const QString &host, const QString &database)
{
    m_connection->repoint(host, database);
}

QString Codifica::codifica(const QString &tabela)
{
    return codeText(takeNext(tabela, 1));
}

QStringList Codifica::codificaVarios(const QString &tabela, int count)
{
    QStringList codes;
    if (count < 1)
        return codes;
    const qint64 first = takeNext(tabela, count);
    codes.reserve(count);
    for (int i = 0; i < count; ++i)
        codes << codeText(first + i);
    return codes;
}

// The counter table is spelt as the catalogue creates it: MariaDB on Linux tells table names
// apart by case.
qint64 Codifica::takeNext(const QString &tabela, int count)
{
    db::Connection &connection = *m_connection;
    bool insertFailed = false;
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction transaction(connection);
            const QVariant next = db::updateReturning(
                connection, QStringLiteral("C000000"), QStringLiteral("sequencia"),
                nextExpression(count), QStringLiteral("codigo = ?"), {tabela});
            if (next.isValid()) {
                transaction.commit();
                return next.toLongLong() - count;
            }
            try {
                db::exec(connection,
                         QStringLiteral("insert into C000000 (codigo, tabela, sequencia) "
                                        "values (?, ?, ?)"),
                         {tabela, kCreatedText, qint64{1} + count});
            } catch (const db::Error &error) {
                // Another workstation created the row first: take the number from it.
                if (insertFailed || error.isUpdateConflict())
                    throw;
                insertFailed = true;
                transaction.rollback();
                continue;
            }
            transaction.commit();
            return 1;
        } catch (const db::Error &error) {
            if (!error.isUpdateConflict() || attempt >= kMaxAttempts)
                throw;
            pause(attempt);
        }
    }
}

bool Codifica::devolve(const QString &tabela, const QString &codigo)
{
    bool ok = false;
    const qint64 number = codigo.trimmed().toLongLong(&ok);
    if (!ok || number < 1)
        return false;
    for (int attempt = 1;; ++attempt) {
        try {
            db::Transaction transaction(*m_connection);
            // Only while nobody took a code after this one.
            QSqlQuery update = db::exec(*m_connection,
                                        QStringLiteral("update C000000 set sequencia = ? "
                                                       "where codigo = ? and sequencia = ?"),
                                        {number, tabela, number + 1});
            const bool moved = update.numRowsAffected() == 1;
            transaction.commit();
            return moved;
        } catch (const db::Error &error) {
            if (!error.isUpdateConflict() || attempt >= kMaxAttempts)
                throw;
            pause(attempt);
        }
    }
}

} // namespace kd::frame
