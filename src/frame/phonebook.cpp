/*
 * Writes one contact row to c000034 under a code drawn from a counter, in a transaction of its
 * own. The kind is parsed first, then the code is taken, then the row is inserted and committed; a
 * database error hands the code back and is passed on. The connection and the code source are held
 * by reference, so both must outlive the object.
 */
#include "frame/phonebook.h"

#include "frame/codifica.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"

#include <stdexcept>

namespace kd::frame {

PhoneBook::PhoneBook(db::Connection &connection, Codifica &codes)
    : m_connection(connection)
    , m_codes(codes)
{
}

// From homepage back to name the parameters run opposite to the insert's columns, and all are
// strings: a swapped pair compiles and fills the wrong columns.
QString PhoneBook::agenda(const QString &vsituacao, const QString &vtipo, const QString &vtipoi,
                          const QString &vhomepage, const QString &vfax, const QString &vemail,
                          const QString &vcelular, const QString &vtelefone3,
                          const QString &vtelefone2, const QString &vtelefone1,
                          const QString &vnome)
{
    if (vsituacao != QLatin1String("1"))
        return {};
    bool ok = false;
    // Parsed before a code is taken, so bad input uses up no number: " 3 " gives 3, while "" and
    // "2a" throw.
    const int tipoi = vtipoi.trimmed().toInt(&ok);
    if (!ok) {
        throw std::invalid_argument(
            QStringLiteral("'%1' is not a valid integer value").arg(vtipoi).toStdString());
    }
    const QString codigo = m_codes.codifica(QStringLiteral("000034"));
    try {
        // Local to the try block, so it is already destroyed when the handler gives the code back.
        db::Transaction transaction(m_connection);
        db::execNamed(m_connection,
                      QStringLiteral("insert into c000034 "
                                     "(codigo,tipo,nome,telefone1,telefone2,telefone3,celular,"
                                     "email,fax,homepage,tipoi) values "
                                     "(:codigo,:tipo,:nome,:telefone1,:telefone2,:telefone3,"
                                     ":celular,:email,:fax,:homepage,:tipoi)"),
                      {
                          {QStringLiteral("codigo"), codigo},
                          {QStringLiteral("tipo"), vtipo},
                          {QStringLiteral("nome"), vnome},
                          {QStringLiteral("telefone1"), vtelefone1},
                          {QStringLiteral("telefone2"), vtelefone2},
                          {QStringLiteral("telefone3"), vtelefone3},
                          {QStringLiteral("celular"), vcelular},
                          {QStringLiteral("email"), vemail},
                          {QStringLiteral("fax"), vfax},
                          {QStringLiteral("homepage"), vhomepage},
                          {QStringLiteral("tipoi"), tipoi},
                      });
        transaction.commit();
    } catch (const db::Error &) {
        // The row was not written: its number is free again if nobody took the next one.
        try {
            m_codes.devolve(QStringLiteral("000034"), codigo);
        } catch (const db::Error &) {
            // The insert's error is the one the caller must see.
        }
        // The inner handler has ended by now, so this rethrows the insert's error, not one from
        // devolve.
        throw;
    }
    return codigo;
}

} // namespace kd::frame
