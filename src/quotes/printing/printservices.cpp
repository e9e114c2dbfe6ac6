/*
 * Sends text printouts to the workstation's sale printer and shows reports in a preview, with the
 * hooks of PrintServices taking over where they are set. printText looks the printer up again for
 * each document, so a changed setting counts from the next printout on.
 */
#include "quotes/printing/printservices.h"

#include "frame/datamodule.h"
#include "frame/workstationsettings.h"
#include "platform/db/dialect.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/report/report.h"
#include "platform/textprint/printjob.h"
#include "salesdocs/printing/saleprintdata.h"

namespace kd::quotes::printing {

QString salePrinter(const PrintServices &s)
{
    const QString configured
        = db::scalar(
              s.billing.modulo->Conexao,
              db::Dialect(s.billing.modulo->Conexao)
                  .firstRows(QStringLiteral("select VENDA_PORTA_IMPRESSORA from c000001"), 1))
              .toString();
    return salesdocs::salePrinterPath(frame::WorkstationSettings::defaultPath(), configured);
}

bool printText(const PrintServices &s, const textprint::TextDocument &document)
{
    try {
        const QString path = salePrinter(s);
        std::unique_ptr<textprint::PrintSink> sink;
        if (s.sinkFor) {
            sink = s.sinkFor(path);
        } else {
            // sinkForPath tells of a failure by a null sink and a text; throwing it as a
            // PrintError lets the one catch below report it like an error during printing.
            QString error;
            sink = textprint::sinkForPath(path.trimmed(), &error);
            if (!sink)
                throw textprint::PrintError(path, error);
        }
        // Ownership of the sink passes to printDocument, so it must not be used after this call.
        textprint::printDocument(std::move(sink), document);
    } catch (const textprint::PrintError &e) {
        dialogs::error(QStringLiteral("Erro!"), e.message());
        return false;
    }
    return true;
}

void showReport(const PrintServices &s, report::Report &report)
{
    if (s.preview)
        s.preview(report);
    else
        report.showPreview();
}

} // namespace kd::quotes::printing
