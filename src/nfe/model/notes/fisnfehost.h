#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// What the note collection and the DANFE printer reach of the NF-e component, which lives
// above them (src/nfe/services implements it): they include this header, never the
// component's. Failures raise kd::nfe::EFisDFeException through the component's error rule.
namespace kd::nfe::notes {

class TFisDFeDANFeReport;

class FisNFeHost
{
public:
    virtual ~FisNFeHost() = default;

    // "NFe" or "NFCe", by the settings' model.
    virtual QString GetNomeModeloDFe() const = 0;
    // The component's file writer (UTF-8, complete or not at all); false when handled.
    virtual bool Gravar(const QString &nomeArquivo, const QByteArray &conteudoXML,
                        const QString &aPath = {}, bool conteudoEhUTF8 = true) = 0;
    // The NF-e folder of the settings for a note (created), without a final "/".
    virtual QString GetPathNFe(const QDateTime &data, const QString &cnpj, const QString &ie,
                               int modelo) = 0;

    virtual TFisDFeDANFeReport *DANFE() const = 0;
    virtual void setDANFE(TFisDFeDANFeReport *printer) = 0;
};

} // namespace kd::nfe::notes
