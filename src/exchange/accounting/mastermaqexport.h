#pragma once

#include "fiscalfiles/sintegra/sintegracompany.h"

#include <QColor>
#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::exchange::accounting {

// The Mastermaq file of one company and period: the company line (283), every supplier (267),
// every customer (239) and one line (810) per entry document of the workstation's entry work
// table, which the caller fills for this company and period first. The file is written whole,
// so a second pass replaces the first. A negative amount is written as its absolute value, so
// the line keeps its width, and is told through `log` in red. Database and file errors throw.
class MastermaqExport
{
public:
    struct Services
    {
        std::function<void(const QString &, const QColor &)> log;
        std::function<void(int, int)> progress;
        std::function<void(const QString &)> line; // a copy of each line written
    };

    MastermaqExport(db::Connection &connection, fiscalfiles::sintegra::SintegraCompany company,
                    QDate first, QDate last, QString terminal, Services services);

    void write(const QString &path);

    QString companyLine() const;

private:
    QString noteLine(const QSqlRecord &note);
    QString amount(const QSqlRecord &note, const char *column, int padded = 14);
    void log(const QString &text, const QColor &colour);

    db::Connection &m_connection;
    fiscalfiles::sintegra::SintegraCompany m_company;
    QDate m_first;
    QDate m_last;
    QString m_terminal;
    Services m_services;
    QString m_note;
    std::unique_ptr<QSqlQuery> m_supplier;
};

} // namespace kd::exchange::accounting
