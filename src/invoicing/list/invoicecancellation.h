#pragma once

// The cancellation of an invoice. The local one (an invoice never authorised) reverses its
// receivables, duplicates, movements, grid cells and serials, keeps its items and marks it
// cancelled (SITUACAO 2, "C", MOTIVO, NFE_SITUACAO 8) in one unit of work. An accepted
// cancellation event does the same in its own, once its procEventoNFe is kept on disk; a
// write that fails twice raises kd::Error saying so, and "Consultar" records it later from
// the authority's answer. The sale the invoice came from is
// cancelled afterwards as a unit of work of its own, and its failure never undoes the
// invoice's cancellation. The local one ends with the voiding of the invoice's number, with
// the CNPJ and series of the invoice's own branch.

#include <QString>

#include <cstdint>
#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::nfe::services {
class TFisNFe;
class TNFeConsulta;
} // namespace kd::nfe::services

namespace kd::sales {
struct CancellationServices;
} // namespace kd::sales

namespace kd::invoicing {

enum class LocalCancellation { Missing, NotLocal, AlreadyCancelled, PaidInstalment, Cancelled };

class InvoiceCancellation
{
public:
    using StepHook = std::function<void(const QString &step)>;

    explicit InvoiceCancellation(db::Connection &connection, StepHook hook = {});

    // Before the prompts: whether the invoice may be cancelled locally.
    LocalCancellation checkLocal(const QString &codigo) const;
    // The reversal and the marks; commits once. Database errors throw (all rolled back).
    LocalCancellation cancelLocally(const QString &codigo, const QString &motivo);
    // Checked before a cancellation event is sent: a paid instalment refuses it.
    bool hasPaidInstalment(const QString &codigo) const;
    // What the event's schema takes: 15 to 255 characters, blanks at the ends not counted.
    static bool justificationFits(const QString &justificativa);
    // After the authority accepted the cancellation event: the reversal and the marks, once.
    void markCancelled(const QString &codigo, const QString &motivo);
    // A consult that finds the note cancelled records it (MOTIVO from the registered event);
    // false when the authority does not hold it cancelled.
    bool completeFromConsult(const QString &codigo, const nfe::services::TNFeConsulta &reply);
    // Cancels the sale whose NUMERO_CUPOM_FISCAL is the invoice's NUMERO, with
    // the data module's cancelou_venda_nf set while it runs. False when there is none or it failed (shown).
    bool cancelLinkedSale(const QString &codigo, const sales::CancellationServices &services);
    // The cancellation event of an authorised note (loaded from its NFE_XML) under that lot;
    // on 135 or 155 the event is kept and the invoice cancelled. The first result's status
    // and reason; the component's error is raised, and kd::Error when the accepted event could
    // not be recorded.
    int sendCancellationEvent(nfe::services::TFisNFe &fisNFe, const QString &codigo,
                              std::int64_t lot, const QString &justificativa, QString &reason);
    // One inutNFe of the invoice's number; the component's error is raised.
    static void voidNumber(db::Connection &connection, nfe::services::TFisNFe &fisNFe,
                           const QString &codigo);

    static const QString kVoidingReason;     // "Inutilizacao por conta de cancelamento"
    static const QString kJustificativaFora; // "A justificativa deve ter de 15 a 255 caracteres."
    static const QString kPrestacaoPaga;     // a paid instalment: "Esta nota fiscal possue…"

private:
    void step(const char *name) const;
    // The accepted event's procEventoNFe on disk (the component's file when it saved one);
    // empty when it could not be written.
    static QString keepEvent(nfe::services::TFisNFe &fisNFe);
    void recordAccepted(nfe::services::TFisNFe &fisNFe, const QString &codigo,
                        const QString &justificativa);

    db::Connection &m_connection;
    StepHook m_hook;
};

} // namespace kd::invoicing
