#pragma once

// The cash conference (c000136): what a supervisor counts of a terminal's shift, confronted
// with the terminal's own closing (c000137, written by the point-of-sale program, or else the
// closing of the register of that number in the cash book), and the
// counted cash put into the safe. One conference and its safe row are one unit of work.

#include "platform/error/error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::cash {

// The counted amounts, in the order of the window and of the confrontation lines.
enum class Counted {
    Dinheiro,
    Credito,
    Debito,
    Outros,
    CredLoja,
    ValeAlimentacao,
    ValeRefeicao,
    Convenio,
    Sangria,
    Suprimento,
    Count
};
constexpr int kCountedKinds = int(Counted::Count);

struct ConferenceInput
{
    QDateTime date;
    QString caixa;                              // the terminal number as typed
    QString employeeCode;                       // c000008.CODIGO
    QString employeeName;                       // as the point-of-sale program knows the operator
    std::array<QString, kCountedKinds> amounts; // as typed, in the locale's format
    QString obs;
};

struct SavedConference
{
    QString code;
    QString obs; // with the confrontation lines
    QString safeOperation;
    // The terminal's closing was there to confer with; else every count stands alone.
    bool closingFound = false;
    // The confrontation's lines below its heading.
    QStringList differences;
};

// A refusal the user reads; nothing was written.
class ConferenceRefusal : public kd::Error
{
public:
    using kd::Error::Error;
};

class CashConference
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    CashConference(db::Connection &connection, CodeSource codes);

    // Checks every amount before anything is written, refuses a second active conference
    // of the employee, terminal and day, writes the conference and its safe row, commits.
    SavedConference save(const ConferenceInput &input);
    // Throws ConferenceRefusal for an unknown code.
    void inactivate(const QString &code, const QString &reason, const QString &authoriser);

    // The confrontation of counted against system amounts, as added to the observations.
    static QStringList confrontation(const std::array<double, kCountedKinds> &counted,
                                     const std::array<double, kCountedKinds> &system);
    // The operator's name as the point-of-sale program stores it.
    static QString operatorName(const QString &employeeName);

private:
    // The register's own closing when no terminal's closing is there: the register of that
    // number closed on that business date, its book's rows of the date summed by form of
    // payment, its supplies and bleeds apart. False when the register was not closed so.
    bool registerClosing(int terminal, const QDate &day,
                         std::array<double, kCountedKinds> *system);

    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::cash
