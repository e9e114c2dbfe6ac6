#pragma once

#include <QString>

namespace kd::boleto {

class TFisBoleto;

enum class TFisBoletoFCFiltro { fiNenhum, fiPDF, fiHTML, fiJPG };

// What the component needs of a slip printer: it prints every title of the component's list.
// The link is kept on both sides by TFisBoleto::setFisBoletoFC; destroying either side
// clears the other's link. The base holds the output settings and the checks every printer
// makes first: "Componente não está associado a FisBoleto", "Lista de Boletos está vazia"
// (kd::Error).
class TFisBoletoFCClass
{
public:
    TFisBoletoFCClass() = default;
    virtual ~TFisBoletoFCClass();
    TFisBoletoFCClass(const TFisBoletoFCClass &) = delete;
    TFisBoletoFCClass &operator=(const TFisBoletoFCClass &) = delete;

    TFisBoleto *FisBoleto() const { return m_boleto; }
    void setFisBoleto(TFisBoleto *boleto);

    // Trimmed, without trailing "\" or "/"; empty reads as the program folder + "Logos".
    QString DirLogo() const;
    void setDirLogo(const QString &pasta);
    // The folder of the value (the program folder when it has none) with a "/", then its
    // file name ("boleto" when it has none); resolved once after each assignment.
    QString NomeArquivo() const;
    void setNomeArquivo(const QString &nome);
    // DirLogo, "/", the bank's number in three digits, ".bmp".
    QString ArquivoLogo() const;

    TFisBoletoFCFiltro Filtro = TFisBoletoFCFiltro::fiNenhum;
    bool MostrarPreview = true;
    bool MostrarSetup = true;
    bool MostrarProgresso = true;
    int NumCopias = 1;
    QString SoftwareHouse;
    QString PdfSenha;
    QString TituloPreview;

    // The base only checks; printers override it and call it first.
    virtual void Imprimir();

private:
    friend class TFisBoleto;
    TFisBoleto *m_boleto = nullptr;
    QString m_dirLogo;
    QString m_nomeArquivo;
    mutable QString m_nomeResolvido;
    mutable bool m_resolvido = false;
};

} // namespace kd::boleto
