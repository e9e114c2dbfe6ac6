#pragma once

#include "fiscalfiles/sintegra/sintegrarun.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <vector>

namespace kd::fiscalfiles::sintegra::records {

// How an amount loses its digits on the way to the library: first held at four decimals,
// then written with two.
enum class Staging {
    EvenThenAway, // halves to even at four decimals, then away from zero at two
    EvenTwice,    // halves to even at both stages
};

// The amount as "0.00" with a comma; a null counts as 0.
QString amountText(const QVariant &value, Staging staging);
// The last seven characters of the stored number, without blanks.
QString noteNumber(const QVariant &value);
// dd/mm/yyyy, whatever the locale.
QString dateText(const QVariant &value);
// The value's own text (the error blocks show the columns as stored).
QString rawText(const QVariant &value);
// `title` filled with hyphens to 78 characters.
QString hyphenHeader(const QString &title);
QString hyphenLine();
// A carriage return before every line of the block.
QString errorBlock(const QStringList &lines);

// What a builder keeps while it hands its lines: the counters and the result.
class LineSink
{
public:
    LineSink(SintegraRun &run, QString &errMsg, int &ok, int &erro)
        : m_run(run)
        , m_errMsg(errMsg)
        , m_ok(ok)
        , m_erro(erro)
    {
    }

    // Builds the line with `make` and hands it to the run; a refused line or an error while
    // building it counts as rejected and appends `block()` to Err_Msg.
    bool hand(const std::function<QString()> &make, const std::function<QString()> &block);
    bool result() const { return m_result; }
    bool aborted() const { return m_run.abortRequested(); }
    SintegraRun &run() { return m_run; }

private:
    SintegraRun &m_run;
    QString &m_errMsg;
    int &m_ok;
    int &m_erro;
    bool m_result = true;
};

// The rows of a private statement, by upper-case column name.
using RecordRow = QHash<QString, QVariant>;
QList<RecordRow> selectRows(db::Connection &connection, const QString &sql,
                            const QVariantList &params);
// The same on a statement prepared once for many runs.
QList<RecordRow> selectRows(QSqlQuery &prepared, const QVariantList &params);

// Texts of the work rows compared as the database compares its text columns: trailing blanks
// do not count, and a null comes before every text.
bool sameText(const QVariant &value, const QString &text);
bool textBefore(const QVariant &a, const QVariant &b);
// A value of the work rows against a list of texts (a statement's IN).
bool textIn(const QVariant &value, std::initializer_list<const char *> texts);
bool textIn(const QVariant &value, const std::vector<const char *> &texts);

// The document rows of the run's fill as a statement over a document table gave them: those of
// the kind `tipo` dated in the run's period with a model of `models`, by the `columns` asked
// (by their names), ordered by `order`; with `distinct`, rows equal in every column once.
struct DocumentSelection
{
    bool entryTable = false; // SINTEGRA_ENTRADA, else SINTEGRA_SAIDA
    QString tipo;
    std::vector<const char *> models;
    std::vector<DocumentColumn> columns;
    std::vector<DocumentColumn> order;
    bool distinct = false;
};
QList<RecordRow> selectDocuments(const SintegraRun &run, const DocumentSelection &selection);

// The day after the last day of the run: rows are taken with DATA below it, so a stored time
// on the last day still counts.
QDate dayAfter(const QDate &date);

} // namespace kd::fiscalfiles::sintegra::records
