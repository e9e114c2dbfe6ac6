#pragma once

#include "exchange/catalogue/runprogress.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::exchange::catalogue {

// The boxes of the import window.
enum class ImportBox {
    Produtos,
    Clientes,
    Seriais,
    Grades,
    CodigoBarras, // the stock-count file
    Grupos,
    Subgrupos, // the size lists and the subgroups
    Marcas,
    Fornecedores,
};

struct ImportServices
{
    db::Connection &connection;
    QString folder;        // where the qv_*.txt files are looked for, with a trailing "/"
    QString programFolder; // its Logs/ folder takes the logs, with a trailing "/"
    std::function<QString(const QString &counter)> codes; // record codes of the ledger
    std::function<QDateTime()> clock;                     // date of the counted movements
};

struct ImportOutcome
{
    bool completed = false;
    int skippedLines = 0;
    QStringList logs; // logs of skipped lines written by the run
};

// Reads the exchange files back: each line inserts the row of its code or changes the row
// found. Every section is one unit of work; its file moves to "processados" only after its commit. A line
// that does not convert (and a customer line without a name) is skipped and listed with its
// number in Logs/ERROIMPORTACAO_<file>.txt. A database error rolls its section back, keeps
// the file, is shown and ends the run; the sections before it stay committed.
//
// The stock-count file adds each known description's count as a movement of the ledger
// (code 10, no document); descriptions without product go to Logs/ERROBARRAS<file name>.
class CatalogueImport
{
public:
    struct Window
    {
        std::function<void(ImportBox)> clearBox;
        std::function<QString()> chooseCountFile;            // empty: cancelled
        std::function<void(const QString &path)> showSource; // "Arquivo de Origem"
    };

    CatalogueImport(ImportServices services, RunProgress progress, Window window);

    ImportOutcome run(const QSet<ImportBox> &ticked);

private:
    struct Section;
    struct Skip
    {
        int line;
        QString reason;
    };
    using LineHandler = std::function<bool(const QString &line, QString *reason)>;

    enum class Result { Done, Missing, Stopped };
    Result fileSection(const Section &section, const LineHandler &handler,
                       const std::function<bool()> &afterLines = {});
    bool readLines(const QString &path, QList<QString> *lines);
    bool lineLoop(const QList<QString> &lines, const QString &label, const LineHandler &handler,
                  QList<Skip> *skips);
    bool stockCount();
    void writeSkips(const QString &file, const QList<Skip> &skips);
    // A file whose rows are committed moves to the "processados" folder beside it, so that
    // the next run does not read it again and the shop keeps what it imported.
    void keepRead(const QString &path);

    ImportServices m_services;
    RunProgress m_progress;
    Window m_window;
    ImportOutcome m_outcome;
};

} // namespace kd::exchange::catalogue
