/*
 * Rewrites the schema validator's English messages as Portuguese sentences about the field
 * concerned. A whole report is split into lines, and those that mention an element go one by one
 * through schemaRefusalInPortuguese. That function picks the sentence by trying patterns in a
 * fixed order: missing child, too short, too long, then a general refusal. The patterns and the
 * table of names are built once and only read afterwards.
 */
#include "nfe/services/schemarefusal.h"

#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace kd::nfe::services {

QString schemaRefusalInPortuguese(const QString &mensagem)
{
    // Tags are compared exactly, upper and lower case included. The texts are decoded with
    // fromUtf8, so their accents depend on this source being compiled as UTF-8.
    static const std::pair<const char *, const char *> nomes[] = {
        {"xJust", "justificativa"},
        {"xCorrecao", "texto da correção"},
        {"xCondUso", "condição de uso"},
        {"nProt", "protocolo"},
        {"chNFe", "chave de acesso"},
        {"CNPJ", "CNPJ"},
        {"CPF", "CPF"},
        {"dhEvento", "data e hora do evento"},
        {"nSeqEvento", "número de sequência do evento"},
        {"cOrgao", "órgão"},
        {"tpEvento", "tipo do evento"},
        {"tpAmb", "ambiente"},
        {"verEvento", "versão do evento"},
        {"descEvento", "descrição do evento"},
        {"idLote", "lote"},
        {"xNome", "nome"},
        {"xFant", "nome fantasia"},
        {"xLgr", "logradouro"},
        {"nro", "número do endereço"},
        {"xBairro", "bairro"},
        {"xMun", "município"},
        {"cMun", "código do município"},
        {"CEP", "CEP"},
        {"IE", "inscrição estadual"},
        {"fone", "telefone"},
        {"email", "e-mail"},
        {"xProd", "descrição do produto"},
        {"cEAN", "código de barras (GTIN)"},
        {"NCM", "NCM"},
        {"CFOP", "CFOP"},
        {"uCom", "unidade"},
        {"natOp", "natureza da operação"},
        {"infCpl", "informações complementares"},
    };
    // The optional group skips a namespace in braces, so both '{…}xJust' and 'xJust' capture
    // xJust.
    static const QRegularExpression elemento(
        QStringLiteral("Element '(?:\\{[^}]*\\})?([A-Za-z0-9_]+)'"));
    // The first capture is the actual length and the second the limit; the pattern for long values
    // keeps the same order, and the sentences below rely on it.
    static const QRegularExpression curto(QStringLiteral(
        "length of '(\\d+)'; this underruns the allowed minimum length of '(\\d+)'"));
    static const QRegularExpression longo(
        QStringLiteral("length of '(\\d+)'; this exceeds the allowed maximum length of '(\\d+)'"));
    static const QRegularExpression falta(QStringLiteral(
        "Missing child element\\(s\\)\\. Expected is \\( (?:\\{[^}]*\\})?([A-Za-z0-9_]+)"));
    // A tag in the table gives its name and the tag, "o campo justificativa (xJust)"; one that is
    // not there, such as vProd, gives "o campo vProd".
    const auto campo = [](const QString &nome) {
        for (const auto &[tag, texto] : nomes) {
            if (nome == QLatin1String(tag))
                return QStringLiteral("o campo %1 (%2)").arg(QString::fromUtf8(texto), nome);
        }
        return QStringLiteral("o campo %1").arg(nome);
    };
    QString frase;
    // The missing child is tested first because such a message also names the parent: "Element
    // '{…}infEvento': Missing child element(s). Expected is ( {…}xJust )." must speak of xJust,
    // and the later branches would name infEvento. A match declared in one condition stays in
    // scope in the following else branches, which is how they use e.
    if (const auto f = falta.match(mensagem); f.hasMatch())
        frase = campo(f.captured(1)) + QStringLiteral(" não foi informado.");
    else if (const auto e = elemento.match(mensagem); !e.hasMatch())
        return mensagem; // the validator's own words (a schema file not found)
    else if (const auto c = curto.match(mensagem); c.hasMatch())
        frase = campo(e.captured(1))
                + QStringLiteral(" tem %1 caracteres, e o mínimo é %2.")
                      .arg(c.captured(1), c.captured(2));
    else if (const auto l = longo.match(mensagem); l.hasMatch())
        frase = campo(e.captured(1))
                + QStringLiteral(" tem %1 caracteres, e o máximo é %2.")
                      .arg(l.captured(1), l.captured(2));
    else
        frase = campo(e.captured(1))
                + QStringLiteral(" não está no formato que a SEFAZ aceita (caracteres ou "
                                 "valor não permitidos).");
    return frase;
}

QString schemaRefusalsInPortuguese(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        // A rewritten line keeps nothing of the original, so the carriage return is set aside and
        // put back afterwards. Reports with either kind of line ending come out with the same
        // ending.
        const bool cr = line.endsWith(QLatin1Char('\r'));
        if (cr)
            line.chop(1);
        if (line.contains(QLatin1String("Element '")))
            line = schemaRefusalInPortuguese(line);
        if (cr)
            line += QLatin1Char('\r');
    }
    // Lines are replaced but not added or removed, so the report keeps its line count, and an
    // empty text stays empty.
    return lines.join(QLatin1Char('\n'));
}

} // namespace kd::nfe::services
