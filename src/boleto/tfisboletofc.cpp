/*
 * Works out the paths a printing object uses, for the logo folder, the bank's logo and the output
 * file, and checks that there are titles to print. The setters trim what they are given, and the
 * getters fill in defaults under the application folder.
 */
#include "boleto/tfisboletofc.h"

#include "boleto/tfisboleto.h"
#include "platform/error/error.h"
#include "platform/os/paths.h"

namespace kd::boleto {

namespace {

QString semBarrasFinais(QString texto)
{
    while (texto.endsWith(u'\\') || texto.endsWith(u'/'))
        texto.chop(1);
    return texto;
}

QString comBarra(const QString &pasta)
{
    return pasta.endsWith(u'/') ? pasta : pasta + u'/';
}

} // namespace

QString TFisBoletoFCClass::DirLogo() const
{
    if (m_dirLogo.isEmpty())
        return os::sDiretorioAplicacao() + QStringLiteral("Logos");
    return m_dirLogo;
}

void TFisBoletoFCClass::setDirLogo(const QString &pasta)
{
    QString p = pasta.trimmed();
    p.replace(u'\\', u'/');
    m_dirLogo = semBarrasFinais(p);
}

QString TFisBoletoFCClass::NomeArquivo() const
{
    // Resolved on first reading and kept until setNomeArquivo clears the flag. "saida/" gives
    // "saida/boleto", and a bare name goes to the application folder.
    if (!m_resolvido) {
        QString valor = m_nomeArquivo;
        valor.replace(u'\\', u'/');
        const qsizetype barra = valor.lastIndexOf(u'/');
        const QString pasta = barra < 0 ? os::sDiretorioAplicacao() : valor.left(barra + 1);
        QString nome = valor.mid(barra + 1);
        if (nome.isEmpty())
            nome = QStringLiteral("boleto");
        m_nomeResolvido = (comBarra(pasta) + nome).trimmed();
        m_resolvido = true;
    }
    return m_nomeResolvido;
}

void TFisBoletoFCClass::setNomeArquivo(const QString &nome)
{
    m_nomeArquivo = nome.trimmed();
    m_resolvido = false;
}

QString TFisBoletoFCClass::ArquivoLogo() const
{
    // Bank 41 gives "041.bmp"; with no component attached the number is 0 and the name "000.bmp".
    const int numero = m_boleto ? m_boleto->Banco().Numero() : 0;
    return comBarra(DirLogo()) + QStringLiteral("%1.bmp").arg(numero, 3, 10, QLatin1Char('0'));
}

void TFisBoletoFCClass::Imprimir()
{
    if (!m_boleto)
        throw kd::Error(QStringLiteral("Componente não está associado a FisBoleto"));
    if (m_boleto->ListadeBoletos().Count() == 0)
        throw kd::Error(QStringLiteral("Lista de Boletos está vazia"));
}

} // namespace kd::boleto
