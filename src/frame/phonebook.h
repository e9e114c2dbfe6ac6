#pragma once

#include <QString>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {

class Codifica;

// The phone book c000034: a contact added when a customer, supplier, employee or carrier
// is included. Rows are written through the second connection and committed there at once;
// the code comes from counter "000034". Database errors throw kd::db::Error; a kind that is
// not a whole number throws std::invalid_argument before anything is written.
class PhoneBook
{
public:
    PhoneBook(db::Connection &connection, Codifica &codes);

    // Adds the contact only when vsituacao is "1" (after an inclusion; "2" follows a
    // change and writes nothing). Answers the code written, empty when nothing was.
    QString agenda(const QString &vsituacao, const QString &vtipo, const QString &vtipoi,
                   const QString &vhomepage, const QString &vfax, const QString &vemail,
                   const QString &vcelular, const QString &vtelefone3, const QString &vtelefone2,
                   const QString &vtelefone1, const QString &vnome);

private:
    db::Connection &m_connection;
    Codifica &m_codes;
};

} // namespace kd::frame
