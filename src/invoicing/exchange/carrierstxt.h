#pragma once

// The carriers file of the outside NF-e issuing program: IniciaTransportadoraTXT, one
// AdicionaTransportadoraTXT per carrier, FinalizaTransportadoraTXT. Records gather in memory
// and the file is written whole by the finishing call (Windows-1252, CR LF).
//
// A call in the wrong state answers false and changes nothing. Beyond kCapacity carriers the
// add call answers false. The finishing call throws text::LineFileError when the file
// cannot be written; the pending records stay, so it can be called again.

#include <QString>
#include <QStringList>

namespace kd::invoicing {

class CarriersTxt
{
public:
    static constexpr int kCapacity = 5000;

    bool IniciaTransportadoraTXT(const QString &fileName);
    // kind "CNPJ" or "CPF"; the document and state registration keep only their digits.
    bool AdicionaTransportadoraTXT(const QString &kind, const QString &document,
                                   const QString &name, const QString &stateRegistration,
                                   const QString &address, const QString &city,
                                   const QString &state);
    bool FinalizaTransportadoraTXT();

    int count() const { return static_cast<int>(m_lines.size()); }
    bool pending() const { return m_pending; }

private:
    QString m_fileName;
    QStringList m_lines;
    bool m_pending = false;
};

} // namespace kd::invoicing
