#pragma once

#include "platform/text/fixedwidth.h"

#include <QColor>
#include <QDate>
#include <QList>
#include <QString>

#include <functional>
#include <initializer_list>

class QSqlRecord;
class QVariant;

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::exchange::accounting {

// One failed check of an exported record, as the inconsistency report lists it; each text is
// cut to its size (6, 50, 250, 40).
struct Inconsistency
{
    QString codigo;
    QString nome;
    QString log;
    QString tabela;

    friend bool operator==(const Inconsistency &, const Inconsistency &) = default;
};

// The Prosoft set of one company and period: participants "EXP_Terceiros.TXT", entry and exit
// notes, payable instalments and Z reductions, each file built whole in memory and put in place
// by one rename. A value the accounting program would miss never stops a pass: it is recorded
// in `rxlog()` and the line is written all the same. Database and file errors throw
// (db::Error, text::LineFileError) and stop the run; files already put in place stay.
class AccountingExport
{
public:
    struct Services
    {
        std::function<void(const QString &, const QColor &)> log;
        std::function<void()> clearLog;
        // value, maximum: the pass's progress; (0, 0) at its end.
        std::function<void(int, int)> progress;
    };

    static const QString kTerceiros;
    static const QString kNotaEntrada;
    static const QString kNotaSaida;
    static const QString kFaturas;
    static const QString kReducaoZ;

    // `company`: the c000004 code whose notes, instalments and Z reductions are exported.
    AccountingExport(db::Connection &connection, QString company, QDate first, QDate last,
                     Services services);

    // The folder of the path box with its separator; a box naming a folder without one still
    // means that folder.
    static QString folderOf(const QString &box);

    // The five passes in the order of the run.
    void prosoftChain(const QString &folder);
    void participants(const QString &folder);
    void entryNotes(const QString &folder);
    void exitNotes(const QString &folder);
    void instalments(const QString &folder);
    void zReductions(const QString &folder);

    QList<Inconsistency> &rxlog() { return m_rxlog; }

    static const text::FixedWidthLayout &customerLayout();
    static const text::FixedWidthLayout &supplierLayout();
    static const text::FixedWidthLayout &entryLayout();
    static const text::FixedWidthLayout &exitLayout();
    static const text::FixedWidthLayout &instalmentLayout();
    static const text::FixedWidthLayout &zReductionLayout();

private:
    void addInconsistency(const QString &logLine, const QString &codigo, const QString &nome,
                          const QString &message, const QString &tabela);
    // A note checked: its number, whose it is ("code-name") and the table's caption; `head`
    // starts each line it logs.
    struct Note
    {
        QString head, numero, nome, tabela;
    };
    // Logged as the note's head, then what was read (`shown`), " - " and the message.
    void noteInconsistency(const Note &note, const QString &shown, const QString &message);
    // "VALOR NEGATIVO" for each of the columns below zero.
    void negativeValues(const Note &note, const QString &shown, const QSqlRecord &r,
                        std::initializer_list<const char *> columns);
    // The company, then the period as [first day, day after the last).
    QList<QVariant> companyPeriod() const;
    void writeFile(const QString &path, const QStringList &lines);
    void log(const QString &text, const QColor &colour);
    void progress(int value, int maximum);

    db::Connection &m_connection;
    QString m_company;
    QDate m_first;
    QDate m_last;
    Services m_services;
    QList<Inconsistency> m_rxlog;
};

} // namespace kd::exchange::accounting
