#pragma once

#include "nfe/model/codes/documentcodes.h"

#include <QString>

#include <string>
#include <string_view>

// The options every printout of an electronic document shares (printer, preview, copies,
// footer texts, margins, the PDF folder and name) and the number forms of a DANFE's product
// lines. It prints nothing itself.
namespace kd::nfe::danfe {

// Decimals and masks of quantities and unit values.
class TCasasDecimais
{
public:
    codes::TDetFormato Formato = codes::TDetFormato::tdetInteger;
    QString MaskqCom = QStringLiteral(",0.00");
    QString MaskvUnCom = QStringLiteral(",0.00");

    int qCom() const { return m_qCom; }
    void setqCom(int value); // kept within 0..4
    int vUnCom() const { return m_vUnCom; }
    void setvUnCom(int value); // kept within 0..10

private:
    int m_qCom = 2;
    int m_vUnCom = 2;
};

// Frame of an enlarged logo; stored with the report for the templates.
struct TExpandeLogoMarcaConfig
{
    int Altura = 0;
    int Esquerda = 0;
    int Topo = 0;
    int Largura = 0;
    bool Dimensionar = false;
    bool Esticar = true;
};

// Brazilian form whatever the locale: comma decimals, point thousands; n decimals use the
// mask ",0.00…", none (or fewer) the mask "0".
std::string FormatarDecimais(double valor, int decimais);
QString MascaraDecimais(int decimais);
// Without leading and trailing blanks and control characters.
std::string Aparar(std::string_view texto);

class TFisDFeReport
{
public:
    TFisDFeReport();
    virtual ~TFisDFeReport();

    QString Impressora; // empty: the default printer
    QString NomeDocumento() const { return m_nomeDocumento; }
    // A folder in the name moves to PathPDF; ".pdf" is added to a name without extension.
    void setNomeDocumento(const QString &value);
    int NumCopias() const { return m_numCopias; }
    void setNumCopias(int value); // a negative count is ignored
    bool MostraPreview = true;
    bool MostraSetup = false;
    bool MostraStatus = true;
    // The stored folder, or the program's folder + "pdf/"; with UsaSeparadorPathPDF passed
    // through the document's own folder rule. Always ends with "/".
    QString PathPDF();
    // A full file name splits into folder and NomeDocumento; the folder gets a final "/".
    void setPathPDF(const QString &value);
    bool UsaSeparadorPathPDF = false;
    QString Sistema = QStringLiteral("Kardomir");
    QString Usuario;
    QString Fax;
    QString Site;
    QString Email;
    // Page margins in millimetres; 0 or less keeps the template's own.
    double MargemInferior = 8;
    double MargemSuperior = 8;
    double MargemEsquerda = 6;
    double MargemDireita = 5.1;
    bool ExpandeLogoMarca = false;
    TExpandeLogoMarcaConfig ExpandeLogoMarcaConfig;
    TCasasDecimais CasasDecimais;
    bool AlterarEscalaPadrao = false;
    int NovaEscala = 96;
    bool FormularioContinuo = false;

    // The full name of the last PDF written (set by the printer that writes it).
    QString ArquivoPDFGravado() const { return m_arquivoPDF; }

    virtual QString AplicarSeparadorPathPDF(const QString &aPath);
    // A whole quantity without forced decimals prints in its shortest form.
    virtual std::string FormatarQuantidade(double dValor, bool dForcarDecimais = true);
    virtual std::string FormatarValorUnitario(double dValor);

protected:
    void setArquivoPDFGravado(const QString &value) { m_arquivoPDF = value; }

private:
    QString m_nomeDocumento;
    QString m_pathPDF;
    QString m_arquivoPDF;
    int m_numCopias = 1;
};

} // namespace kd::nfe::danfe
