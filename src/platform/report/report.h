#pragma once

#include "platform/report/preparedpage.h"
#include "platform/report/printobject.h"
#include "platform/report/reporttemplate.h"
#include "platform/report/rowsource.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class QPrinter;
class QWidget;

namespace kd::report {

// The document information of the PDF. Qt's writer sets only the title and the creator;
// the rest is written into the information dictionary after the export.
struct PdfOptions
{
    QString title = {};
    QString creator = {};
    QString author = {};
    QString producer = {};
    QString subject = {};
    QString keywords = {};
    int resolution = 1200;
};

// One cell of a report laid out as a spreadsheet: its column (from 1), the text printed, and
// what a spreadsheet holds of it. A text that prints one field or expression gives the number
// or date behind it, with the template's mask; other texts stay texts, save those shaped as
// an amount ("1.234,56"), which a program's own code may print.
struct SpreadsheetCell
{
    enum Kind { Text, Number, Date };
    int column = 1;
    QString text;
    Kind kind = Text;
    double number = 0;
    QDateTime date; // a time of day alone stands on 30/12/1899, the spreadsheets' day 0
    QString format; // the template's mask ("#,##0.00", "dd/mm/yyyy"), empty for none
};
// An empty row stands for a page break.
using SpreadsheetRow = QVector<SpreadsheetCell>;

// The path a user chose for a spreadsheet, ending in ".xlsx" (added when it does not).
QString workbookPath(const QString &chosen);

// A report: a template, the datasets and variables it reads, and the pages it
// prepares. prepare() lays out one document; prepare(true) appends another one
// whose page numbers start again at 1 (several notes in one PDF).
//
// Errors (a missing or malformed template, a PDF that cannot be written, no
// pages to print) make the call return false and leave the text in errorString().
class Report
{
public:
    bool load(const QString &path);
    // A template given as text; pictures are found from baseDir.
    bool loadFromText(const QByteArray &xml, const QString &baseDir = QString());
    // By name in a folder, as the callers write it ("rel\\f000001.fr3").
    bool loadByName(const QString &folder, const QString &name);
    bool isLoaded() const { return !m_template.isEmpty(); }
    QString fileName() const { return m_fileName; }
    // What a saved copy is called ("Contrato_000123"); empty for the template's own name.
    void setDocumentName(const QString &name) { m_documentName = name; }
    QString documentName() const { return m_documentName; }
    QString errorString() const { return m_error; }
    // "Não foi possível gravar "path": reason." with the system's reason in Portuguese for
    // the error number given ("Permissão negada", "Disco cheio"); 0: the reason the folder
    // shows (not writable, no space left), or none when it shows nothing.
    static QString writeFailure(const QString &path, int error = 0);
    QStringList warnings() const { return m_warnings; }

    ReportTemplate &reportTemplate() { return m_template; }
    TemplateObject *findObject(const QString &name) { return m_template.findObject(name); }
    TemplateBand *findBand(const QString &name) { return m_template.findBand(name); }

    // Margins greater than zero replace those of every page of the template; zero
    // or less keeps the template's own (the DANFE's margin settings).
    void overrideMargins(double left, double top, double right, double bottom);

    // The source is not owned and must live until the pages are prepared.
    void setDataset(const QString &name, RowSource *source);
    RowSource *dataset(const QString &name) const;
    void clearDatasets() { m_datasets.clear(); }
    void setVariable(const QString &name, const QVariant &value);
    QVariant variable(const QString &name) const;

    // A hook for the object or band of that name, or for every object.
    void setBeforePrint(const QString &objectName, BeforePrint hook);
    void setBeforePrint(BeforePrint hook) { m_anyHook = std::move(hook); }

    bool prepare(bool append = false);
    void clearPages();
    const QVector<PreparedPage> &pages() const { return m_pages; }
    int pageCount() const { return int(m_pages.size()); }
    int documentCount() const { return m_documents; }

    bool exportPdf(const QString &path, const PdfOptions &options = PdfOptions());
    // The texts of the pages as an Excel workbook (.xlsx, one sheet, whatever the path's
    // ending): one row per line of text, one column per left edge, an empty row between
    // pages; numbers and dates as typed cells with the template's masks. Written beside and
    // renamed at the end.
    bool exportSpreadsheet(const QString &path);
    // The pages as the spreadsheet exports lay them out.
    QVector<SpreadsheetRow> spreadsheetRows() const;
    bool print(QPrinter &printer, int copies = 1);
    // Modal preview; answers the dialog's result.
    int showPreview(QWidget *parent = nullptr);

private:
    ReportTemplate m_template;
    QString m_fileName;
    QString m_documentName;
    QString m_baseDir;
    QString m_error;
    QStringList m_warnings;
    QHash<QString, RowSource *> m_datasets;
    QHash<QString, QVariant> m_variables;
    QHash<QString, BeforePrint> m_hooks;
    BeforePrint m_anyHook;
    QVector<PreparedPage> m_pages;
    int m_documents = 0;
};

} // namespace kd::report
