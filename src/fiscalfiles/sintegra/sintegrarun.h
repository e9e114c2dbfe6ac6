#pragma once

#include "fiscalfiles/sintegra/sintegracompany.h"
#include "fiscalfiles/sintegra/sintegraworktables.h"
#include "platform/text/decimal4.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::fiscalfiles::sintegra {

class SintegraLibrary;
class SintegraRun;

// The builder of one list step's records (50, 51, 53, 54, 55, 60, 60R, 61, 61R, 70, 71, 74,
// 75). It hands each line it gets from the library to run.Trata_SIntegra_Str, raises qnt_ok
// for every accepted line and qnt_erro (with an error block appended to Err_Msg) for every
// rejected one, looks at run.abortRequested() between its rows and returns true when none
// of its lines was rejected.
class SintegraRecordBuilder
{
public:
    virtual ~SintegraRecordBuilder() = default;
    virtual bool build(SintegraRun &run, QString &Err_Msg, int &qnt_ok, int &qnt_erro) = 0;
};

// A coupon item of c000032 in the run's period: a quantity above zero, coupon, item and cash
// desk numbers in their ranges and a printer serial. Record 60's day groups, 60R's months and
// the product descriptions of 75 take their coupon items from these.
struct SintegraCouponItem
{
    QDate day;
    QVariant serial;
    QVariant product;
    QVariant rate;
    QVariant cst;
    QVariant coupon;
    QVariant item;
    QVariant model;
    text::Decimal4 quantity;
    text::Decimal4 total;
    QVariant base;
};

// What the generation window hands to a run.
struct SintegraRunOptions
{
    SintegraCompany company;
    QDate first;
    QDate last;
    int natureza = 2;   // item of "Natureza das Operações", from 0
    int finalidade = 0; // item of "Finalidade do Arquivo", from 0
    // Ticked boxes by record: "50", "54", "60M", "60A", "60D", "60I", "60R", "70", "74",
    // "75", "90".
    QSet<QString> ticked;
    QString outputPath;
    QString terminal;
};

// One generation of the Sintegra file (btgerarClick): the checks and repairs of the
// period's movements and invoice items, the fill of the fiscal-book work tables, then the
// records in the layout's order, each step reported in the log.
//
// The repairs are one unit of work: every one is asked first (default No) and every row it
// changes is logged; they are committed together before the fill, and No at the fiscal
// printer question or an error rolls all of them back. No window opens inside that unit.
// Lines go to "<output>.part", flushed line by line, which becomes the output file only once
// the trailer is written: an abort, a rejected trailer or an error leaves the old output
// file deleted and the partial lines in the ".part" (named in red), never an output file
// without its trailer. Any other error stops the run with its message.
//
// The records read the fill's rows from memory (workRows()). The document tables are written
// before the first line; the item tables beside the records, on a connection of their own,
// and the run ends only once they are written (an error there is the run's error).
class SintegraRun
{
public:
    struct Services
    {
        // Add_Log: a line in a colour; the window paints and takes key presses after it.
        std::function<void(const QString &, const QColor &)> log;
        // Clears the log (start of the generation).
        std::function<void()> clearLog;
        // Lets the window process its messages (between repaired rows).
        std::function<void()> processEvents;
        // Shows the gauge (value, maximum) or hides it (visible false).
        std::function<void(int value, int maximum, bool visible)> gauge;
        // Enables or disables "Gerar", "Abrir" and F2 (disabled for the whole run).
        std::function<void(bool)> enableButtons;
        // The permission check of a function code for the logged-in user.
        std::function<bool(const QString &funcao)> acesso;
        // Opens the company register Tfrmempresa modally.
        std::function<void()> openCompanyRegister;
        // Opens "Tfrmcliente", "Tfrmfornecedor" or "Tfrmnotafiscal" on a record, modally.
        std::function<void(const QString &className, const QString &code)> openRegister;
        // The clock of the log lines.
        std::function<QDateTime()> now;
    };

    SintegraRun(db::Connection &connection, SintegraLibrary &library, Services services);
    ~SintegraRun();

    // The builder of a list step ("50", "51", "53", "54", "55", "60", "60R", "61", "61R",
    // "70", "71", "74", "75"); a step without a builder writes nothing.
    void setBuilder(const QString &step, SintegraRecordBuilder *builder);

    // The whole run; true when the output file was written with its trailer. A second call
    // while a run is going returns false at once.
    bool btgerarClick(const SintegraRunOptions &options);
    bool running() const { return m_running; }

    // Esc: read after records 10 and 11, after every list step and by the builders.
    void requestAbort() { m_abort = true; }
    bool abortRequested() const { return m_abort; }

    // The line handler every builder calls with the library's text: an error text ("-")
    // is logged in red from its 6th character and answers false; a line is appended to the
    // ".part" file and answers true.
    bool Trata_SIntegra_Str(const QString &TempStr);
    bool sRegistro10(QString &Err_Msg);
    bool sRegistro11(QString &Err_Msg);
    bool sRegistro90();

    // For the builders.
    const SintegraRunOptions &options() const { return m_options; }
    db::Connection &connection() { return m_connection; }
    SintegraLibrary &library() { return m_library; }
    void Add_Log(const QString &text, const QColor &colour);
    // The window's gauge (value, maximum), or hidden when `visible` is false.
    void Gauge(int value, int maximum, bool visible);
    // The rows of the run's fill: the records read them from here, not from the work tables
    // (those are written beside the records, on a connection of their own).
    const SintegraWorkRows &workRows() const { return m_workRows; }
    SintegraWorkRows &workRows() { return m_workRows; }
    // The period's coupon items, read once a run.
    const QList<SintegraCouponItem> &couponItems();
    // Waits until the work tables hold the fill's rows (throws what their write threw).
    void waitForWorkTables() { finishTablesWrite(true); }
    // The product codes of the lines written so far (records 54, 60D, 60I, 60R, 61R and 74),
    // trimmed: record 75 describes every one of them.
    const QSet<QString> &productCodes() const { return m_productCodes; }
    // Counts of the nested 60D and 60I lines, left by the builder of step 60.
    int qnt_60D = 0;
    int qnt_60I = 0;

    static QString partPath(const QString &outputPath)
    {
        return outputPath + QStringLiteral(".part");
    }

private:
    enum class Checks { GoOn, Stop };
    Checks checksAndRepairs();
    bool fillWorkTables();
    // Waits for the work tables' write; rethrows its error when `report` is set.
    void finishTablesWrite(bool report);
    void generate();
    bool Sintegra_Process();
    QString stamp() const;
    void keepPartial();
    void noteProductCode(const QString &line);

    db::Connection &m_connection;
    SintegraLibrary &m_library;
    Services m_services;
    QHash<QString, SintegraRecordBuilder *> m_builders;
    SintegraRunOptions m_options;
    bool m_running = false;
    bool m_abort = false;
    bool m_written = false;
    std::unique_ptr<QFile> m_file;
    QSet<QString> m_productCodes;
    SintegraWorkRows m_workRows;
    std::optional<QList<SintegraCouponItem>> m_couponItems;
    std::future<void> m_tablesWrite;
};

} // namespace kd::fiscalfiles::sintegra
