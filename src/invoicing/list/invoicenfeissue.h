#pragma once

// The NF-e road of one invoice: "Enviar" builds, signs and validates it, commits state 4,
// sends it and commits 6 with NFE_XML naming the saved nfeProc (7 and the nfeProc kept for a
// denial), and only then prints the DANFE and its PDF; "Consultar" commits 6 on status 100
// and records a cancellation the authority holds.
// Every component call runs through WorkerRunner with no transaction open, and each state
// change is its own short transaction. Messages go through kd::dialogs.

#include "nfe/model/codes/nfecodes.h"

#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::invoicing {

class InvoiceNFeBuilder;

// The NF-e buttons an invoice's state enables.
struct NFeButtons
{
    bool enviar = false, transmitir = false, danfe = false, consultar = false, cancelar = false,
         email = false, cce = false, imprimirCce = false;
};
// False for a state the rule does not know (0, null): the buttons stay as they are.
bool nfeButtonsFor(int nfeState, NFeButtons &buttons);
// What the status window shows while the component is in that state; empty for the others.
QString nfeStatusText(nfe::codes::TStatusFisNFe status);

class InvoiceNFeIssue
{
public:
    InvoiceNFeIssue(db::Connection &connection, nfe::services::TFisNFe &fisNFe,
                    InvoiceNFeBuilder &builder);

    // "Enviar" on the invoice of that CODIGO; true when it ended authorised.
    bool enviar(const QString &codigo);
    // "Consultar"; true when the authority answered 100 for a note it does not hold cancelled.
    bool consultar(const QString &codigo);

    static const QString kFalha;      // "Erro ao criar/imprimir NFe!\rMensagem: "
    static const QString kFalhaEnvio; // the transmission failed: "…Causa: " and why
    static QString causaEmPortugues(const QString &cause);
    // Said when no certificate is set: what is missing and where to set it.
    static QString semCertificadoText();

private:
    void setState(const QString &codigo, int state, const QString &xml);
    bool transmitir(const QString &codigo, const QString &xml);

    db::Connection &m_connection;
    nfe::services::TFisNFe &m_fisNFe;
    InvoiceNFeBuilder &m_builder;
};

} // namespace kd::invoicing
