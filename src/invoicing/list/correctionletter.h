#pragma once

// A correction letter (CC-e) of an authorised invoice: its sequence follows the invoice's
// NFE_CCE rows, and a letter the authority registers (135 or 136) becomes one NFE_CCE row
// (codes of "777777") in its own short unit of work. The call runs with no transaction open.

#include <QString>

#include <functional>

namespace kd::db {
class Connection;
} // namespace kd::db

namespace kd::nfe::services {
class TFisNFe;
} // namespace kd::nfe::services

namespace kd::invoicing {

struct CorrectionResult
{
    int cStat = 0;
    QString xMotivo;
    int sequence = 0;
    bool recorded = false;
};

class CorrectionLetter
{
public:
    using CodeSource = std::function<QString(const QString &counter)>;

    CorrectionLetter(db::Connection &connection, CodeSource codes);

    // The next sequence number of the invoice of that NUMERO.
    int nextSequence(const QString &numero) const;
    // Sends the letter of the invoice (NFE_XML loaded) for the issuing branch `branch`
    // (its CNPJ and IDEMITENTE); the component's error is raised.
    CorrectionResult send(nfe::services::TFisNFe &fisNFe, const QString &codigo,
                          const QString &branch, const QString &text);
    // The latest letter's XMLCCE of the invoice; empty when none.
    QString latestXml(const QString &numero) const;

    static const QString kCounter; // "777777"

private:
    db::Connection &m_connection;
    CodeSource m_codes;
};

} // namespace kd::invoicing
