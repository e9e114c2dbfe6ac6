/*
 * Builds the fixed-width text records of the Filizola and Toledo scales, one line per product,
 * with the price and unit rules they rest on. Each value is flattened first, then padded:
 * blank-filled product and recipe texts are cut to their width, while zero-filled ones are not.
 * The fit predicates therefore belong before the line builders, which check no widths themselves.
 */
#include "devices/scale/scalelines.h"

#include "platform/text/numberformat.h"

namespace kd::devices {

namespace {

// A CR, LF or TAB inside a value would break the record into two lines.
QString scaleFlat(QString text)
{
    for (QChar &c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t'))
            c = QLatin1Char(' ');
    return text;
}

// Blank-filled to `width` and cut.
QString scaleBlankCut(const QString &text, int width)
{
    return scaleFlat(text).left(width).leftJustified(width, QLatin1Char(' '));
}

// Fills but does not cut: "123" at width 6 becomes "000123", while a longer text keeps its length
// and moves the fields after it.
QString scaleZeros(const QString &text, int width)
{
    return completa_esquerda(scaleFlat(text), width, QStringLiteral("0"));
}

const QString kSetorGeral = QStringLiteral("GERAL       ");

} // namespace

QString completa_direita(const QString &text, int width, const QString &fill)
{
    QString out = text;
    // An empty fill would never lengthen the text, so the loop below would not end.
    if (fill.isEmpty())
        return out;
    while (out.size() < width)
        out += fill;
    return out;
}

QString completa_esquerda(const QString &text, int width, const QString &fill)
{
    QString out = text;
    if (fill.isEmpty())
        return out;
    while (out.size() < width)
        out.prepend(fill);
    return out;
}

double precoDoDia(double precovenda, double precoPromocao, const QDateTime &dataPromocao,
                  const QDateTime &fimPromocao, const QDate &today)
{
    // Both ends count at midnight: a promotion starting today at 10:00 applies from tomorrow, one
    // ending today at 00:00 still applies today.
    const QDateTime hoje(today, QTime(0, 0));
    if (precoPromocao != 0 && dataPromocao.isValid() && fimPromocao.isValid()
        && dataPromocao <= hoje && fimPromocao >= hoje)
        return precoPromocao;
    return precovenda;
}

QString precoEmCentavos(double preco)
{
    // 12.5 becomes "12,50" and then "1250"; five cents become "005".
    return text::formatFloat(QStringLiteral("0.00"), preco).remove(QLatin1Char(','));
}

QString decimalEmDecimos(double value)
{
    return text::formatFloat(QStringLiteral("###0.0"), value).remove(QLatin1Char(','));
}

bool pesado(const QString &unidade, bool distinguir)
{
    if (!distinguir)
        return true;
    return unidade != QLatin1String("UN") && unidade != QLatin1String("Un")
           && unidade != QLatin1String("un");
}

QString filizolaProductLine(const ScaleProduct &p, bool distinguir)
{
    return scaleZeros(p.codbarra, 6)
           + (pesado(p.unidade, distinguir) ? QLatin1Char('P') : QLatin1Char('U'))
           + scaleBlankCut(p.produto, 22) + scaleZeros(precoEmCentavos(p.preco), 7)
           + scaleZeros(p.validade, 3);
}

QString filizolaSectorLine(const ScaleProduct &p)
{
    return kSetorGeral + scaleZeros(p.codbarra, 6) + QStringLiteral("0000000");
}

QString filizolaRecipeLine(const ScaleProduct &p)
{
    return kSetorGeral + scaleZeros(p.codbarra, 6) + scaleZeros(p.codreceita, 6)
           + scaleBlankCut(p.receita, 200) + QLatin1Char('@');
}

QString filizolaNutritionLine(const ScaleProduct &p)
{
    if (!p.nutricao)
        return {};
    const ScaleNutrition &n = *p.nutricao;
    QString line = scaleZeros(p.codbarra, 6)
                   + completa_direita(scaleFlat(n.porcao), 35, QStringLiteral(" "));
    // The values alternate amount and daily percentage, 5 and 4 digits wide, so the ten pairs take
    // 90 characters.
    for (std::size_t i = 0; i < n.valores.size(); ++i)
        line += scaleZeros(n.valores[i], i % 2 == 0 ? 5 : 4);
    return line;
}

QString toledoItemLine(const ScaleProduct &p, bool distinguir, bool mgv5)
{
    // The fields before the recipe take 4+1+6+6+3+50 = 70 characters; 250 more give the 320 of
    // MGV5, 174 more the 244 of MGV6+.
    return QStringLiteral("0100")
           + (pesado(p.unidade, distinguir) ? QLatin1Char('0') : QLatin1Char('1'))
           + scaleZeros(p.codbarra, 6) + scaleZeros(precoEmCentavos(p.preco), 6)
           + scaleZeros(p.validade, 3) + scaleBlankCut(p.produto, 50)
           + scaleBlankCut(p.codreceita.isEmpty() ? QString() : p.receita, mgv5 ? 250 : 174);
}

bool filizolaTakes(const ScaleProduct &p)
{
    return !p.codbarra.isEmpty() && p.codbarra.size() <= 5;
}

bool filizolaFits(const ScaleProduct &p)
{
    return p.codbarra.size() <= 6 && precoEmCentavos(p.preco).size() <= 7;
}

bool toledoFits(const ScaleProduct &p)
{
    // One digit less than Filizola: 9999,99 gives "999999" and fits, 10000,00 gives seven digits
    // and does not.
    return p.codbarra.size() <= 6 && precoEmCentavos(p.preco).size() <= 6;
}

} // namespace kd::devices
