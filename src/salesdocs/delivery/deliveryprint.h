#pragma once

// Printing a delivery note or a delivery report: the note of a sale read after the closing's
// commit, the text layouts sent to the sale printer, and the templates of rel/ shown in the
// preview. Every failure throws a kd::Error (textprint::PrintError for the printer) whose
// text the caller shows; nothing here writes to the database.

#include "salesdocs/delivery/deliverynote.h"

#include <QList>
#include <QPair>

#include <functional>
#include <memory>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::report {
class RowSource;
} // namespace kd::report

namespace kd::textprint {
class PrintSink;
} // namespace kd::textprint

namespace kd::salesdocs {

// The customer record of c000007 as the notes print it; empty when there is none.
DeliveryNoteCustomer readNoteCustomer(db::Connection &connection, const QString &codigo);

// The note of a committed sale: the sale (c000048), its customer (c000007) and seller
// (c000008), left joined, so a sale without a seller or customer row still prints; the
// issuer, quantity mask and roll feed from the data module and c000001.
DeliveryNoteContext saleDeliveryNote(frame::Tfrmmodulo &modulo, const DeliveryContext &sale,
                                     const QList<DeliveryLine> &lines, int copies);

// The sales a later delivery hands goods of (codes in the order given, repeats once): their
// codes, cash registers and sellers, each joined by "/" when there are several. None known
// leaves the note as it was.
void fillLaterDeliverySales(db::Connection &connection, DeliveryNoteContext &note,
                            const QStringList &saleCodes);

// The issuer block, quantity mask and roll feed of any note.
void fillNoteSettings(frame::Tfrmmodulo &modulo, DeliveryNoteContext &note);

class DeliveryPrinter
{
public:
    using SinkFactory = std::function<std::unique_ptr<textprint::PrintSink>(const QString &path)>;
    using PreviewRunner = std::function<void(report::Report &)>;
    using Datasets = QList<QPair<QString, report::RowSource *>>;

    explicit DeliveryPrinter(frame::Tfrmmodulo &modulo);

    // Where the text layouts go (default: the sink of c000001.VENDA_PORTA_IMPRESSORA).
    void setSinkFactory(SinkFactory factory) { m_sinkFactory = std::move(factory); }
    // How a prepared template is shown (default: the modal preview).
    void setPreviewRunner(PreviewRunner runner) { m_previewRunner = std::move(runner); }
    // With a trailing "/"; default the program's folder.
    void setProgramFolder(const QString &folder) { m_programFolder = folder; }

    // The note in the layout of a position; copies 0 opens and closes the printer only.
    void printNote(const DeliveryNoteContext &note, int layout);
    // A template of rel/ over the issuer ("fxemitente"), the header row ("fxrelatorio")
    // and the datasets given.
    void showTemplate(const QString &templateName, lookups::ReportHeader &header,
                      const Datasets &datasets);

private:
    frame::Tfrmmodulo &m_modulo;
    SinkFactory m_sinkFactory;
    PreviewRunner m_previewRunner;
    QString m_programFolder;
};

} // namespace kd::salesdocs
