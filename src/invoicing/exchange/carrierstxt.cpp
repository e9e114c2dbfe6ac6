/*
 * Gathers carriers as finished text lines and writes them in one go, because the leading record
 * carries their count. m_pending guards the order of calls: starting sets it, adding and finishing
 * refuse without it, and a successful finish clears it.
 */
#include "invoicing/exchange/carrierstxt.h"

#include "invoicing/exchange/txtvalues.h"

#include "platform/text/linefile.h"

namespace kd::invoicing {

bool CarriersTxt::IniciaTransportadoraTXT(const QString &fileName)
{
    // Starting again drops records still pending from an earlier start.
    m_fileName = fileName;
    m_lines.clear();
    m_pending = true;
    return true;
}

bool CarriersTxt::AdicionaTransportadoraTXT(const QString &kind, const QString &document,
                                            const QString &name, const QString &stateRegistration,
                                            const QString &address, const QString &city,
                                            const QString &state)
{
    if (!m_pending || m_lines.size() >= kCapacity)
        return false;
    m_lines.append(
        txt::line(QStringLiteral("X"), {txt::field(kind), txt::digits(document), txt::text60(name),
                                        txt::digits(stateRegistration), txt::text60(address),
                                        txt::text60(city), txt::field(state), QString()}));
    return true;
}

bool CarriersTxt::FinalizaTransportadoraTXT()
{
    if (!m_pending)
        return false;
    text::LineFileWriter file(m_fileName, text::LineFileWriter::Mode::Whole);
    // Two carriers give the count 2 and then two pairs of lines; none gives the count 0 alone.
    file.writeLine(
        txt::line(QStringLiteral("TRANSPORTADORA"), {QString::number(m_lines.size()), QString()}));
    for (const QString &carrier : std::as_const(m_lines)) {
        file.writeLine(QStringLiteral("A|1.01"));
        file.writeLine(carrier);
    }
    file.commit();
    // Must stay after commit(): a throw above skips the clearing, so a retry still finds its
    // records.
    m_pending = false;
    m_lines.clear();
    return true;
}

} // namespace kd::invoicing
