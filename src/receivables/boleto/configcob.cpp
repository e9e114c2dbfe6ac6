/*
 * Reads the slip folders from ini/ConfigCob.ini under the program folder, writing a default file
 * first when there is none. The defaults then pass through the same parser as a file edited by
 * hand. If the file cannot be opened, the caller gets a ConfigCob with nothing filled in.
 */
#include "receivables/boleto/configcob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringConverter>
#include <QTextStream>

namespace kd::receivables::boleto {

namespace {

// Brings a folder to forward slashes with one at the end, so names can be appended directly:
// "C:\kd" becomes "C:/kd/".
QString comBarra(QString pasta)
{
    pasta.replace(u'\\', u'/');
    if (!pasta.endsWith(u'/'))
        pasta += u'/';
    return pasta;
}

} // namespace

ConfigCob carregarConfigCob(const QString &programFolder)
{
    const QString base = comBarra(programFolder);
    const QString caminho = base + QStringLiteral("ini/ConfigCob.ini");
    if (!QFileInfo::exists(caminho)) {
        QDir().mkpath(base + QStringLiteral("ini"));
        QFile f(caminho);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            // Declared after f, so it is destroyed first and flushes its text before f closes. The
            // block ends before the file is opened again for reading.
            QTextStream out(&f);
            out.setEncoding(QStringConverter::Utf8);
            out << "[Boleto]\r\n"
                << "Report=" << base << "rel/Boleto de Cobrança.fr3\r\n"
                << "Imagens=" << base << "img/bc\r\n"
                << "Remessa=" << base << "\r\n"
                << "PDF HTML=" << base << "cob/PDF HTML\r\n";
        }
    }
    ConfigCob c;
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        return c;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    bool secao = false;
    while (!in.atEnd()) {
        const QString linha = in.readLine().trimmed();
        if (linha.startsWith(u'[')) {
            // Each section header switches the flag, so keys under other sections, or before the
            // first header, are ignored.
            secao = linha.compare(QLatin1String("[Boleto]"), Qt::CaseInsensitive) == 0;
            continue;
        }
        // Splits at the first "=", so a value may itself contain one. Keys are compared in lower
        // case, and a repeated key keeps its last value.
        const qsizetype igual = linha.indexOf(u'=');
        if (!secao || igual < 0)
            continue;
        const QString chave = linha.left(igual).trimmed().toLower();
        QString valor = linha.mid(igual + 1).trimmed();
        valor.replace(u'\\', u'/');
        if (chave == QLatin1String("report"))
            c.report = valor;
        else if (chave == QLatin1String("imagens"))
            c.imagens = valor;
        else if (chave == QLatin1String("remessa"))
            c.remessa = valor;
        else if (chave == QLatin1String("pdf html"))
            c.pdfHtml = valor;
    }
    return c;
}

} // namespace kd::receivables::boleto
