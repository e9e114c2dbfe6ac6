#pragma once

// The quote's band reports: the A4 quote (rel/f000069, also the e-mailed PDF) and the
// check-in and check-out sheets (rel/f000219). The header row "fxrelatorio" is the caller's
// ReportHeader, never a row of L000003; the texts typed by the user reach the templates as
// variable values, never as expressions.

#include "platform/report/report.h"
#include "platform/report/rowset.h"

#include <QStringList>

#include <memory>

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::lookups {
class ReportHeader;
} // namespace kd::lookups

namespace kd::quotes::printing {

inline const QString kQuoteTemplate = QStringLiteral("rel\\f000069.fr3");
inline const QString kCheckTemplate = QStringLiteral("rel\\f000219.fr3");

// The datasets of the A4 quote; they must live until the report is prepared.
struct QuoteReportSources
{
    report::RowSet quote, items, instalments, customer, issuer;
};

// "1" below 29 items, else "2".
QString itemsLine(int itemCount);

// The quote's rows of the datasets above.
void loadQuoteReportSources(frame::Tfrmmodulo &modulo, const QString &quote,
                            QuoteReportSources &sources);
// Loads the template from the program folder and prepares the A4 quote of those rows (with
// LINHA8 by their item count); false with the report's error text when it cannot.
bool prepareQuoteReport(const QString &programFolder, QuoteReportSources &sources,
                        lookups::ReportHeader &header, report::Report &report);
// Both of the above.
bool prepareQuoteReport(frame::Tfrmmodulo &modulo, const QString &programFolder,
                        const QString &quote, QuoteReportSources &sources,
                        lookups::ReportHeader &header, report::Report &report);

// The A4 quote of that code as a PDF at path; false with the reason.
bool exportQuotePdf(frame::Tfrmmodulo &modulo, const QString &programFolder, const QString &quote,
                    const QString &path, QString *error);

// The check list as the sheet prints it: each item and whether it is OK or defective.
QString checkListText(const QStringList &items, const QList<bool> &ticked);
// OBS1 to OBS4 and the free remarks joined by ". ".
QString remarksText(const QStringList &remarks);

enum class CheckSheet { In, Out };

struct CheckSheetInput
{
    CheckSheet sheet = CheckSheet::In;
    QString customerName, customerDocument;
    QString checklist, observacoes;
};

bool prepareCheckSheet(const QString &programFolder, const CheckSheetInput &input,
                       lookups::ReportHeader &header, report::Report &report);

} // namespace kd::quotes::printing
