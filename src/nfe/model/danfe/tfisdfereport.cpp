/*
 * Keeps the PDF folder and file name consistent and formats numbers for the product lines. Both
 * setters split what they get into folder and name, so either may change the other's field;
 * PathPDF then works out the effective folder at each call without storing it. The quantity and
 * unit value methods follow CasasDecimais, which holds either a mask or a clamped count of
 * decimals.
 */
#include "nfe/model/danfe/tfisdfereport.h"

#include "platform/text/numberformat.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

namespace kd::nfe::danfe {

namespace {

// An empty folder would become "/", the root, which is why the setters test for empty before they
// call this.
QString comBarraFinal(const QString &pasta)
{
    return pasta.endsWith(QLatin1Char('/')) ? pasta : pasta + QLatin1Char('/');
}

// "a/b/nota.pdf" gives "a/b/" and "nota.pdf"; a name without folder an empty folder.
void separarPasta(const QString &caminho, QString &pasta, QString &arquivo)
{
    const qsizetype barra = caminho.lastIndexOf(QLatin1Char('/'));
    pasta = barra < 0 ? QString() : caminho.left(barra + 1);
    arquivo = caminho.mid(barra + 1);
}

bool temExtensao(const QString &arquivo)
{
    // The dot must have text on both sides: ".pdf" and "nota." count as having no extension.
    const qsizetype ponto = arquivo.lastIndexOf(QLatin1Char('.'));
    return ponto > 0 && ponto < arquivo.size() - 1;
}

} // namespace

void TCasasDecimais::setqCom(int value)
{
    m_qCom = std::clamp(value, 0, 4);
}

void TCasasDecimais::setvUnCom(int value)
{
    m_vUnCom = std::clamp(value, 0, 10);
}

std::string Aparar(std::string_view texto)
{
    // The cast matters for UTF-8: where char is signed, the bytes of accented letters are negative
    // and would be trimmed as blanks.
    auto branco = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!texto.empty() && branco(texto.front()))
        texto.remove_prefix(1);
    while (!texto.empty() && branco(texto.back()))
        texto.remove_suffix(1);
    return std::string(texto);
}

QString MascaraDecimais(int decimais)
{
    if (decimais <= 0)
        return QStringLiteral("0");
    return QStringLiteral(",0.") + QString(decimais, QLatin1Char('0'));
}

std::string FormatarDecimais(double valor, int decimais)
{
    return kd::text::formatFloat(MascaraDecimais(decimais), valor).toStdString();
}

TFisDFeReport::TFisDFeReport() = default;
TFisDFeReport::~TFisDFeReport() = default;

void TFisDFeReport::setNomeDocumento(const QString &value)
{
    if (value == m_nomeDocumento)
        return;
    QString pasta;
    QString arquivo;
    separarPasta(value.trimmed(), pasta, arquivo);
    // The folder is stored before the name is checked, so "saida/" changes only the folder, while
    // "saida/nota" gives the folder "saida/" and the name "nota.pdf".
    if (!pasta.isEmpty())
        m_pathPDF = comBarraFinal(pasta);
    if (arquivo.isEmpty())
        return;
    if (!temExtensao(arquivo))
        arquivo += QStringLiteral(".pdf");
    m_nomeDocumento = arquivo;
}

void TFisDFeReport::setNumCopias(int value)
{
    if (value >= 0)
        m_numCopias = value;
}

QString TFisDFeReport::PathPDF()
{
    QString pasta = m_pathPDF.trimmed();
    if (pasta.isEmpty())
        pasta = comBarraFinal(QCoreApplication::applicationDirPath()) + QStringLiteral("pdf/");
    // The virtual rule may return a path without the final slash, so it is added again.
    if (UsaSeparadorPathPDF)
        pasta = comBarraFinal(AplicarSeparadorPathPDF(pasta));
    return pasta;
}

void TFisDFeReport::setPathPDF(const QString &value)
{
    if (value == m_pathPDF)
        return;
    const QString caminho = value.trimmed();
    QString pasta;
    QString arquivo;
    separarPasta(caminho, pasta, arquivo);
    // A last part with an extension is taken for a file name. A folder with a dot in its name
    // therefore needs a final "/", which leaves the file part empty.
    if (temExtensao(arquivo))
        setNomeDocumento(arquivo);
    else
        pasta = caminho;
    if (!pasta.isEmpty())
        m_pathPDF = comBarraFinal(pasta);
}

QString TFisDFeReport::AplicarSeparadorPathPDF(const QString &aPath)
{
    return aPath;
}

std::string TFisDFeReport::FormatarQuantidade(double dValor, bool dForcarDecimais)
{
    double inteira = 0;
    const double fracao = std::modf(dValor, &inteira);
    if (!(fracao > 0) && !dForcarDecimais)
        return kd::text::formatFloat(QString(), dValor).toStdString();
    if (CasasDecimais.Formato == codes::TDetFormato::tdetMascara)
        return kd::text::formatFloat(CasasDecimais.MaskqCom, dValor).toStdString();
    // A quantity keeps the decimals it has (the layout allows four): 1,234 kg never prints
    // as 1,23.
    auto decimos = static_cast<long long>(std::llround(std::fabs(dValor) * 10000.0));
    // 1.5 becomes 15000 and loses three zeros, leaving one decimal of its own, so a setting of 2
    // prints "1,50"; 1.234 keeps three. The test on proprias also ends the loop for a quantity of
    // zero.
    int proprias = 4;
    while (proprias > 0 && decimos % 10 == 0) {
        decimos /= 10;
        --proprias;
    }
    return FormatarDecimais(dValor, std::max(CasasDecimais.qCom(), proprias));
}

std::string TFisDFeReport::FormatarValorUnitario(double dValor)
{
    if (CasasDecimais.Formato == codes::TDetFormato::tdetMascara)
        return kd::text::formatFloat(CasasDecimais.MaskvUnCom, dValor).toStdString();
    // Unlike a quantity, a unit value is not widened: 0.126 with two decimals prints "0,13".
    return FormatarDecimais(dValor, CasasDecimais.vUnCom());
}

} // namespace kd::nfe::danfe
