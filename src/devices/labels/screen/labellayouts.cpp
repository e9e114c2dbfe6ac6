/*
 * Turns a queue of products into the text sent to label printers. workRows expands the queue into
 * one row for each label, and threeAcross, twoAcross and continuousForm lay those rows side by
 * side; oneAcross reads the queue itself and writes the quantity as a command. The across layouts
 * pick a table of records by type, then openingCommands starts the document and writeGroups
 * repeats the table for each column, moved by a pitch. twoAcross and continuousForm run checkRows
 * before writing, so a refused row raises an error before a document is begun.
 */
#include "devices/labels/screen/labellayouts.h"

#include "frame/codehelpers.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <array>
#include <functional>
#include <optional>

namespace kd::devices::labels {

namespace {

using textprint::TextDocument;

// Maps a list position to a layout type. The numbers skip 13 to 15, so index 11 gives 12 and index
// 12 gives 16; reordering the entries changes what an index selects.
constexpr std::array<int, 25> kTypes = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 16,
                                        17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};

const QByteArray kStx("\x02", 1);
const QByteArray kSoh("\x01", 1);

// A field record: its fifteen characters (and caption), and what follows them.
struct LabelRecord
{
    // Characters 11 to 14, counted from 0, are the horizontal position that shifted rewrites; a
    // caption starts at 15.
    QByteArray literal;
    // Left empty when the record prints its literal alone.
    std::function<QString(const LabelWorkRow &)> data;
};

QString fitColumn(const QString &text, int size)
{
    return text.left(size);
}

QString quantityText(int qtde)
{
    return QString::number(qtde);
}

// The opening commands are written once for the document in the across layouts, so when rows
// remain this repeats their STX L line to start the next group.
void writeGroupEnd(TextDocument &doc, const QString &count, bool more)
{
    doc.line("^", count);
    doc.line("Q0001", {});
    doc.line("E", {});
    if (more)
        doc.line(kStx + "L", {});
}

void writeColumn(TextDocument &doc, const QList<LabelRecord> &records, const LabelWorkRow &row,
                 int offset)
{
    // The test is needed because calling an empty std::function throws.
    for (const LabelRecord &r : records)
        doc.line(shifted(r.literal, offset), r.data ? r.data(row) : QString());
}

// Walks the rows `across` at a time, as the multi-across layouts do: a column after the first
// is printed only when its description is not empty.
void writeGroups(TextDocument &doc, const QList<LabelWorkRow> &rows, int across, int pitch,
                 const QList<LabelRecord> &records,
                 const std::function<QString(const LabelWorkRow &)> &description)
{
    // Counts all rows, not those of one group, so each group ends with the same number.
    const QString count = frame::zerarcodigo(QString::number(rows.size()), 2);
    qsizetype i = 0;
    while (i < rows.size()) {
        doc.line("A2", {});
        doc.line("D11", {});
        // The last group may be short: 7 rows at 3 across give groups of 3, 3 and 1.
        for (int column = 0; column < across && i < rows.size(); ++column, ++i) {
            const LabelWorkRow &row = rows[i];
            // A row left out still uses up its column, so the labels after it keep their places.
            if (column == 0 || !description(row).isEmpty())
                writeColumn(doc, records, row, pitch * column);
        }
        // i already points past the group, so the test tells whether another one follows.
        writeGroupEnd(doc, count, i < rows.size());
    }
}

QString desc25(const LabelWorkRow &r)
{
    return r.produto.left(25);
}

QString codeOf(const LabelWorkRow &r)
{
    return code6(r.codigo);
}

QString priceOf(const LabelWorkRow &r)
{
    return priceText(r.preco);
}

// Type 6 reads a whole number, type 7 a decimal one; empty is no count. Nothing when the
// text is neither; a count of 0 or less is refused as well, since it divides the price.
std::optional<double> instalmentCount(int type, const QString &complemento)
{
    const QString t = complemento.trimmed();
    // The 0 is a held value, distinct from the empty optional that means refusal.
    if (t.isEmpty())
        return 0.0;
    double n = 0;
    if (type == 6) {
        bool ok = false;
        n = t.toInt(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        const auto v = text::parseFloat(t);
        if (!v)
            return std::nullopt;
        n = *v;
    }
    if (n <= 0)
        return std::nullopt;
    return n;
}

// Type 6 takes a fixed tenth off and ignores desconto, in line with the 10% caption in its layout;
// other types read desconto as a percentage. A price of 200 gives 180 for type 6, and 170 for type
// 7 with a desconto of 15.
double cashValue(int type, double preco, double desconto)
{
    return type == 6 ? preco - preco / 10 : preco - preco * (desconto / 100);
}

// Shows the complemento as it was entered and uses count only to divide: a price of 90 with
// complemento 3 gives an amount of 30. An empty complemento leaves the field blank.
QString instalmentText(const LabelWorkRow &r, double count)
{
    if (r.complemento.isEmpty())
        return {};
    return QStringLiteral("(") + r.complemento + QStringLiteral(" x R$")
           + priceNumber(r.preco / count) + QStringLiteral(")");
}

// Drops the R$ when the full text passes ten characters, the width of the price cell in
// continuousForm. 999.99 takes 9 with the prefix and keeps it; 1,234.56 would take 11, so it goes
// alone in 8.
QString escpPrice(const LabelWorkRow &r)
{
    const QString full = priceText(r.preco);
    return full.size() <= 10 ? full : priceNumber(r.preco);
}

QString fitEscp(const QString &t, int width, const char *mode)
{
    // Accents are removed first, so the width applies to the text as it will print.
    return text::texto_justifica(text::RemoveAcentos(t), width, QString::fromLatin1(mode),
                                 QLatin1Char(' '));
}

} // namespace

// 0 is not in kTypes, so it can stand for no layout; an index of -1 gives it too.
int typeOfIndex(int index)
{
    return index >= 0 && index < int(kTypes.size()) ? kTypes[index] : 0;
}

// Lists the types that threeAcross, twoAcross and continuousForm lay out from work rows, along
// with 3 and 27, which workRows also fills. Type 1, written straight from the queue, is not among
// them.
bool rebuildsWorkTable(int type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 11:
    case 12:
    case 17:
    case 19:
    case 27:
        return true;
    default:
        return false;
    }
}

// The pattern groups thousands and keeps two decimals and at least one whole digit.
QString priceNumber(double value)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), value);
}

QString priceText(double value)
{
    return QStringLiteral("R$ ") + priceNumber(value);
}

QString code6(const QString &code)
{
    return frame::zerarcodigo(code, 6);
}

// An invalid date gives empty text, so its record prints without a value.
QString dateCode(const QDateTime &date)
{
    return date.isValid() ? date.date().toString(QStringLiteral("yyyyMMdd")) : QString();
}

// Moves a record sideways by adding offset to its four-digit horizontal position. With an offset
// of 142, 121100000030065 has 65 there, which becomes 0207 and gives 121100000030207; a caption
// after it is kept.
QByteArray shifted(const QByteArray &record, int offset)
{
    if (offset == 0 || record.size() < 15)
        return record;
    const int column = record.mid(11, 4).toInt() + offset;
    return record.left(11) + QByteArray::number(column).rightJustified(4, '0') + record.mid(15);
}

// Each queue row becomes qtde equal work rows, one after the other, so copies of a product fill
// neighbouring labels. A quantity of 0 or less adds none.
QList<LabelWorkRow> workRows(int type, const QList<LabelQueueRow> &queue, const QDateTime &now)
{
    QList<LabelWorkRow> rows;
    for (const LabelQueueRow &q : queue) {
        if (q.qtde <= 0)
            continue;
        LabelWorkRow w;
        w.codigo = fitColumn(q.codproduto, 10);
        w.produto = fitColumn(q.produto, 150);
        // The type 19 layout has no price record, so its rows get no price.
        if (type != 19) {
            w.preco = q.valor;
            w.temPreco = true;
        }
        switch (type) {
        case 2:
        case 9:
        case 11:
        case 12:
        case 17:
        case 19:
        case 27:
        case 3:
        case 6:
        case 7:
        case 8:
            w.codbarra = fitColumn(q.codbarra, 13);
            break;
        case 5:
            // The location travels in the bar-code column, cut to its size.
            w.codbarra = fitColumn(q.localizacao, 13);
            break;
        default:
            break;
        }
        if (type == 3) {
            w.aplicacao = fitColumn(q.autoAplicacao, 50);
            w.fornecedor = fitColumn(q.fornecedor, 50);
            w.complemento = fitColumn(q.complemento, 50);
        }
        // This column holds the application for type 3 and the size for these types; the TAM
        // values of types 6, 7 and 19 are read from it.
        if (type == 6 || type == 7 || type == 8 || type == 19)
            w.aplicacao = fitColumn(q.tamanho, 50);
        // For types 6 and 7 this text is the instalment count that checkRows parses later.
        if (type == 6 || type == 7 || type == 8 || type == 17)
            w.complemento = fitColumn(q.texto, 50);
        if (type == 3 || type == 6 || type == 7 || type == 8 || type == 17)
            w.marca = fitColumn(q.marca, 50);
        if (type == 3 || type == 7 || type == 9 || type == 11 || type == 12 || type == 27)
            w.localizacao = fitColumn(q.localizacao, 50);
        // The date becomes the start of its day; an invalid one stays invalid and dateCode turns
        // it into nothing.
        if (type == 11 || type == 12 || type == 27)
            w.ultimaCompra = q.ultimaCompra.isValid() ? q.ultimaCompra.startOfDay() : QDateTime();
        if (type == 27 && !q.validade.trimmed().isEmpty()) {
            bool ok = false;
            // A blank validade was passed over above. Text that is not a whole number stops the
            // whole run, not just this product.
            const int days = q.validade.trimmed().toInt(&ok);
            if (!ok)
                throw LabelRunError(QStringLiteral(u"Validade inválida para o produto ")
                                    + code6(q.codproduto));
            // The cast comes before the multiplication because an int would overflow beyond 24855
            // days. 30 days add 2592000 seconds.
            w.validade = now.addSecs(qint64(days) * 24 * 3600);
        }
        for (int c = 0; c < q.qtde; ++c)
            rows.append(w);
    }
    return rows;
}

void openingCommands(TextDocument &doc, int type)
{
    // Only the KW line depends on the type: 1, 6, 7 and 12 replace this value, the rest share it.
    QByteArray kw = "KW0425";
    if (type == 1)
        kw = "KW0437";
    else if (type == 6 || type == 7)
        kw = "KW0394";
    else if (type == 12)
        kw = "KW0343";
    doc.line(kStx + "c0000", {});
    doc.line(kStx + "KI503", {});
    doc.line(kStx + "O0220", {});
    doc.line(kStx + "f220", {});
    doc.line(kStx + kw, {});
    doc.line(kStx + "KI7" + kSoh, {});
    doc.line(kStx + "V0", {});
    doc.line(kStx + "L", {});
    doc.line("H13", {});
    doc.line("PC", {});
}

// Each queue row gets its own opening commands and a single set of records; the quantity lines at
// the end carry the number of copies. Any type but 1 takes the second set.
TextDocument oneAcross(int type, const QList<LabelQueueRow> &queue, const LabelTexts &texts)
{
    TextDocument doc;
    for (const LabelQueueRow &q : queue) {
        openingCommands(doc, type);
        doc.line("A2", {});
        doc.line("D11", {});
        const QString price = priceNumber(q.valor);
        if (type == 1) {
            doc.line("123200000960022", q.produto.left(26));
            doc.line("103200000120028       ",
                     texts.fantasia.trimmed() + QStringLiteral("      "));
            // The R$ is part of the literal, hence priceNumber; priceText would print it twice.
            doc.line("125400000390076R$ ", price);
        } else {
            doc.line("191100600730015", q.produto.left(26));
            doc.line("192200500240116R$ ", price);
            doc.line("191100300310018", q.codproduto);
            doc.line("191100200640017", texts.fantasia);
            doc.line("191100400040018", q.marca);
        }
        doc.line("^", quantityText(q.qtde));
        doc.line("Q", frame::zerarcodigo(quantityText(q.qtde), 4));
        doc.line("E", {});
    }
    return doc;
}

// Selects records, pitch and description by type and leaves the walk over the rows to writeGroups.
// With the default pitch of 142 the columns are moved by 0, 142 and 284. A type with no case
// returns an empty document, without opening commands.
TextDocument threeAcross(int type, const QList<LabelWorkRow> &rows, const LabelTexts &texts)
{
    const QString fantasia = texts.fantasia;
    const auto fant = [fantasia](const LabelWorkRow &) { return fantasia; };
    const auto bar = [](const LabelWorkRow &r) { return r.codbarra; };
    QList<LabelRecord> records;
    int pitch = 142;
    // Serves only to test whether a later column prints; the records fetch their own text.
    std::function<QString(const LabelWorkRow &)> description = desc25;
    switch (type) {
    case 2:
        // The description runs over two records: its first 25 characters, then up to 26 more from
        // position 25.
        records = {
            {"1A4202100150010", codeOf},
            {"111200000610010", desc25},
            {"111200000480010", [](const LabelWorkRow &r) { return r.produto.mid(25, 26); }},
            {"121100000030065", priceOf},
            {"121100000030009", bar}};
        break;
    case 5:
        // The bar field holds the location here, put there by workRows.
        records = {{"1A4202100150010", codeOf},
                   {"111200000610010", desc25},
                   {"111200000480010", bar},
                   {"121100000030065", priceOf},
                   {"121100000030009", nullptr}};
        break;
    case 8:
        records = {{"1a4202000120016", codeOf},
                   {"191100200640010Cod: ", bar},
                   {"191100400330012", priceOf},
                   {"121100000010026", fant},
                   {"191100100650085Tam: ", [](const LabelWorkRow &r) { return r.complemento; }},
                   {"191100100530010", desc25},
                   {"191100100370095A Vista", nullptr}};
        break;
    case 9:
        records = {
            {"1A4201100250010", codeOf},
            {"111200000610010", desc25},
            {"111200000480010", [](const LabelWorkRow &r) { return r.localizacao.left(25); }},
            {"191200200010066", priceOf},
            {"121100000070009", nullptr}};
        break;
    case 11:
        pitch = 139;
        records = {
            {"1A4202000180033", codeOf},
            {"191100100650023", desc25},
            {"191100200010089", priceOf},
            {"111100000030024", bar},
            {"191100100540023", [](const LabelWorkRow &r) { return r.localizacao; }},
            {"191100100540102", [](const LabelWorkRow &r) { return dateCode(r.ultimaCompra); }}};
        break;
    case 17:
        records = {{"1a4202000120016", codeOf},
                   {"191100200640010Cod: ", bar},
                   {"191100400330016", priceOf},
                   {"121100000010026", fant},
                   {"191100100650085", [](const LabelWorkRow &r) { return r.restrito; }},
                   {"191100100530010", desc25}};
        break;
    case 19:
        pitch = 141;
        // No record prints the description in this layout, yet it still decides whether the second
        // and third columns appear.
        description = [](const LabelWorkRow &r) { return r.produto; };
        // REF and TAM are captions without data; their values come from the last two records,
        // which have positions of their own.
        records = {{"1A4202000000018", codeOf},
                   {"121100000560018REF:", nullptr},
                   {"121100000370017TAM:", nullptr},
                   {"141100000520043", bar},
                   {"191100400310042", [](const LabelWorkRow &r) { return r.aplicacao; }}};
        break;
    default:
        return {};
    }
    TextDocument doc;
    openingCommands(doc, type);
    writeGroups(doc, rows, 3, pitch, records, description);
    return doc;
}

TextDocument twoAcross(int type, const QList<LabelWorkRow> &rows, const LabelTexts &texts)
{
    // Has to come first: the interest below divides by the cash price, and this check refuses a
    // type 7 row where that price rounds to zero.
    checkRows(type, rows, texts);
    const QString fantasia = texts.fantasia;
    const QString homepage = texts.homepage;
    const double desconto = texts.desconto;
    const auto fant = [fantasia](const LabelWorkRow &) { return fantasia; };
    const auto home = [homepage](const LabelWorkRow &) { return homepage; };
    const auto bar = [](const LabelWorkRow &r) { return r.codbarra; };
    const auto size = [](const LabelWorkRow &r) { return r.aplicacao; };
    const auto brand = [](const LabelWorkRow &r) { return r.marca.left(25); };
    const auto cash = [type, desconto](const LabelWorkRow &r) {
        return priceText(cashValue(type, r.preco, desconto));
    };
    const auto instalment = [type](const LabelWorkRow &r) {
        return instalmentText(r, instalmentCount(type, r.complemento).value_or(1));
    };
    const auto interest = [desconto](const LabelWorkRow &r) {
        double count = instalmentCount(7, r.complemento).value_or(0);
        // An empty complemento counts as one instalment, which avoids a division by zero.
        if (count == 0)
            count = 1;
        const double avista = cashValue(7, r.preco, desconto);
        // The extra over the cash price, split evenly over the instalments and not compounded. A
        // price of 100 with a desconto of 20 has a cash price of 80, so 25% extra, and over 5
        // instalments 5% a month.
        return priceNumber((r.preco / avista - 1) * 100 / count) + QStringLiteral("% a.m.");
    };
    QList<LabelRecord> records;
    int pitch = 197;
    std::function<QString(const LabelWorkRow &)> description = desc25;
    if (type == 6) {
        records = {{"322100000390165", fant},
                   {"311200000550176", home},
                   {"321100001140191REF: ", bar},
                   {"321100000680192CODIGO:", codeOf},
                   {"321100001140078TAM:", size},
                   {"3A6302501630178", codeOf},
                   {"321100002600189A PRAZO:", nullptr},
                   {"321100002210190REF:",
                    [](const LabelWorkRow &r) {
                        return r.codbarra + QLatin1Char(' ') + r.produto.left(17);
                    }},
                   {"321100002050190CODIGO:", codeOf},
                   {"321100002050081TAM:", size},
                   {"321100000840191", desc25},
                   {"321100000990191", brand},
                   {"321100002410190A VISTA:", nullptr},
                   {"321100002400139", cash},
                   {"311100002380085(10% DESC.)", nullptr},
                   {"321100002600139", priceOf},
                   {"311100002580084", instalment}};
    } else if (type == 7 && texts.etiqueta07_2 == 0) {
        // Type 7 has two layouts: etiqueta07_2 at 0 selects this one, any other value the one with
        // the smaller pitch below. The option read here fills the last record: 1 prints the code,
        // 2 the location, other values nothing.
        const int extra = texts.etiqueta07;
        // Both choices print at the same position; only caption and value differ.
        LabelRecord third = texts.etiqueta07_1 != 0
                                ? LabelRecord{"121100002080019REF : ", bar}
                                : LabelRecord{"121100002080019CODIGO:", codeOf};
        records = {{"122200002400023", fant},
                   {"111200002220027", home},
                   third,
                   {"121100002080130TAM:", size},
                   {"1A6302501330030", codeOf},
                   {"121100000480021A PRAZO:", nullptr},
                   {"121100001100021CODIGO:", codeOf},
                   {"121100001110130TAM:", size},
                   {"121100001920020", desc25},
                   {"121100001770020", brand},
                   {"121100000830021A VISTA:", nullptr},
                   {"141100000600020", cash},
                   {"141100000230020", priceOf},
                   {"121100000270115", instalment},
                   {"121100000970021", desc25},
                   {"121100000100026Taxa de Juros ", interest},
                   {"111100000730117", [extra](const LabelWorkRow &r) {
                        return extra == 1 ? r.codigo : extra == 2 ? r.localizacao : QString();
                    }}};
    } else if (type == 7) {
        // This layout has no size record and ignores etiqueta07 and etiqueta07_1.
        pitch = 157;
        records = {{"122200001860006", fant},
                   {"111200001670006", home},
                   {"121100001540004CODIGO:", codeOf},
                   {"1A6302500810006", codeOf},
                   {"121100000220006A PRAZO:", nullptr},
                   {"121100001400004", desc25},
                   {"121100001250004", brand},
                   {"121100000500006A VISTA:", nullptr},
                   {"131100000330005", cash},
                   {"131100000040005", priceOf},
                   {"121100000060078", instalment},
                   {"121100000690003Taxa de Juros ", interest}};
    } else if (type == 12) {
        pitch = 165;
        // The description is split at 24: this part first, then up to 26 more characters through
        // mid(24, 26) below.
        const auto line1 = [](const LabelWorkRow &r) { return r.produto.left(24); };
        description = line1;
        records = {
            {"131100001860061", fant},
            {"121100001700012", line1},
            {"191100001360011", [](const LabelWorkRow &r) { return r.localizacao; }},
            {"1A4203400850028", codeOf},
            {"111200000290015CODIGO:", codeOf},
            {"121200000050098", priceOf},
            {"121100001580012", [](const LabelWorkRow &r) { return r.produto.mid(24, 26); }},
            {"191100001360111", [](const LabelWorkRow &r) { return dateCode(r.ultimaCompra); }},
            {"192100000680084", priceOf}};
    } else {
        return {};
    }
    TextDocument doc;
    openingCommands(doc, type);
    writeGroups(doc, rows, 2, pitch, records, description);
    return doc;
}

// Prints strips of five labels, each strip being three lines of text and a bare line. 7 rows give
// two strips, the second with two labels and three blank cells.
TextDocument continuousForm(const QList<LabelWorkRow> &rows, const QString &fantasia)
{
    // The type 4 rule looks at the price alone, so empty texts are enough.
    checkRows(4, rows, {});
    // Goes in front of each cell on each line as raw bytes, without passing through printerBytes.
    const QByteArray prefix("\x1b\x4d\x0f\x1b\x48\x14", 6);
    TextDocument doc;
    // The literal is split because a hex escape takes in every hex digit that follows, so an
    // unbroken one would swallow the 3.
    doc.rawLine("\x1b"
                "3");
    doc.bare();
    doc.bare();
    doc.bare();
    doc.rawLine("\x1b"
                "2");
    for (qsizetype i = 0; i < rows.size(); i += 5) {
        QByteArray company, name, codePrice;
        for (int c = 0; c < 5; ++c) {
            const bool has = i + c < rows.size();
            // Past the last row an empty one fills the cell, which keeps five columns on the line.
            // The has tests below keep company and price blank there.
            const LabelWorkRow row = has ? rows[i + c] : LabelWorkRow{};
            const bool last = c == 4;
            // A cell takes 24 characters, 18 of text and a gap of 6; the last one needs no gap.
            company += prefix
                       + textprint::printerBytes(fitEscp(has ? fantasia : QString(), 18, "D")
                                                 + (last ? QString() : QStringLiteral("      ")));
            name += prefix
                    + textprint::printerBytes(fitEscp(row.produto, 18, "D")
                                              + (last ? QString() : QStringLiteral("      ")));
            // 6 for the code, 1 blank, 10 for the price and a gap of 7 make 24 again, so this line
            // stays aligned with the two above.
            codePrice += prefix
                         + textprint::printerBytes(
                             fitEscp(row.codigo, 6, "E") + QLatin1Char(' ')
                             + fitEscp(has ? escpPrice(row) : QString(), 10, "E")
                             + (last ? QString() : QStringLiteral("       ")));
        }
        doc.rawLine(company);
        doc.rawLine(name);
        doc.rawLine(codePrice);
        doc.bare();
    }
    return doc;
}

// Throws at the first row that cannot be printed. Types other than 4, 6 and 7 have no rule here
// and pass.
void checkRows(int type, const QList<LabelWorkRow> &rows, const LabelTexts &texts)
{
    for (const LabelWorkRow &r : rows) {
        if (type == 6 || type == 7) {
            // Tests whether a count was returned, not whether it is nonzero, so an empty
            // complemento is accepted.
            if (!instalmentCount(type, r.complemento))
                throw LabelRunError(
                    QStringLiteral(u"Quantidade de parcelas inválida para o produto ")
                    + code6(r.codigo));
        }
        // Tested after rounding, so a tiny cash price is refused as well as an exact zero, such as
        // the one a desconto of 100 gives.
        if (type == 7 && text::Arredondar(2, cashValue(7, r.preco, texts.desconto)) == 0)
            throw LabelRunError(QStringLiteral(u"Preço à vista zerado para o produto ")
                                + code6(r.codigo));
        // escpPrice has already dropped the R$ from a long price, so the number alone is measured:
        // 999,999.99 takes 10 characters and fits, 1,000,000.00 takes 12 and is refused.
        if (type == 4 && escpPrice(r).size() > 10)
            throw LabelRunError(QStringLiteral(u"O preço ") + priceNumber(r.preco)
                                + QStringLiteral(u" não cabe na etiqueta do produto ") + r.codigo);
    }
}

} // namespace kd::devices::labels
