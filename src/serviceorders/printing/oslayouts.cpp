/*
 * Turns a service order into the text of its printouts, built from printer control bytes and
 * fixed-width fields. builtInLayout picks a layout function by position; that function has
 * copiesOf wrap the data in a Sheet and run a copy routine for each copy, then returns the
 * finished TextDocument, so nothing is sent to a printer here. The vehicle layouts first check
 * ramoLoja and return nothing for other shops. Copy routines append their lines in paper order and
 * share the line helpers. Page ends differ: some routines feed the form themselves, others leave
 * it to the layout function.
 */
#include "serviceorders/printing/oslayouts.h"

#include "platform/text/codepage.h"
#include "platform/text/numberformat.h"
#include "platform/text/text.h"

#include <QHash>

#include <algorithm>
#include <initializer_list>

namespace kd::serviceorders {

using namespace Qt::Literals::StringLiterals;
using textprint::TextDocument;

namespace {

// A part of a printed line: control bytes as they are, text as the printer's bytes.
struct LinePart
{
    // Both constructors are implicit so that a braced list given to put or memoLines can mix codes
    // and text. The argument's type alone decides the treatment, so control bytes must be passed
    // as QByteArray and never as QString, which would be converted.
    LinePart(const QByteArray &code)
        : bytes(code)
    {
    }
    LinePart(const QString &text)
        : bytes(textprint::printerBytes(text))
    {
    }
    QByteArray bytes;
};

void put(TextDocument &d, std::initializer_list<LinePart> parts)
{
    // Allows a change of code in the middle of a line, where doc.line takes a single code before
    // its text. Parts are joined in list order, so a code has to stand before the text it is meant
    // for.
    QByteArray line;
    for (const LinePart &p : parts)
        line += p.bytes;
    d.rawLine(line);
}

// The formats of the layouts: accents through the printer's codes, numbers never cut.
QString L(const QString &x, int n)
{
    return textprint::leftAligned(x, n);
}
QString R(const QString &x, int n)
{
    return textprint::rightAligned(x, n);
}
QString Z(const QString &x, int n)
{
    return textprint::zeroFilled(x, n);
}
QString C(const QString &x, int n)
{
    return textprint::centred(x, n);
}
QString TA(const QString &x)
{
    return text::tiraacento(x);
}
// Keeps two decimals even for zero, so an empty cell is not to be had from here. The boxes of "01"
// test for 0.0 themselves and print spaces instead.
QString V(double x)
{
    return text::formatFloat(u"###,###,##0.00"_s, x);
}
// R(V(x), n): an amount wider than its column fills it with "*".
QString RV(double x, int n)
{
    return textprint::amountField(V(x), n);
}
QString sp(int n)
{
    return QString(n, u' ');
}
QString dash(int n)
{
    return QString(n, u'-');
}
// Gives the byte as a character, not as a raw code, so that frames can be joined with text in one
// QString and counted in columns like letters.
QString box(uchar byte, int n = 1)
{
    return QString(n, text::windows1252Char(byte));
}
const QString kH = box(0xC4);
const QString kV = box(0xB3);

// What the layouts read, by the names the printouts use.
class Sheet
{
public:
    // Keeps references to the data and its order and copies neither, so a Sheet must not outlive
    // the OsPrintData it was made from. copiesOf keeps it local for that reason.
    explicit Sheet(const OsPrintData &data)
        : d(data)
        , o(data.order)
    {
    }

    QString os(const char *column) const { return o.text(QString::fromLatin1(column)); }
    double num(const char *column) const { return o.money(QString::fromLatin1(column)); }
    QString date(const char *column) const
    {
        // An empty or unreadable date gives empty text. Where the column must keep its place,
        // callers wrap the result in L with width 10.
        const QDate day = o.value(QString::fromLatin1(column)).toDate();
        return day.isValid() ? day.toString(u"dd/MM/yyyy"_s) : QString();
    }
    QString look(const char *name) const { return o.lookup(QString::fromLatin1(name)); }
    QString cli(const char *column) const
    {
        // The column name is upper-cased before the lookup, so layouts may write "nome" or "cpf"
        // in lower case, but the keys of the customer record have to be upper case. An absent key
        // prints as empty text without any notice.
        return d.customer.value(QString::fromLatin1(column).toUpper()).toString();
    }
    // Taken from data.agora, not from the order. The head of "01", "03", "08" and "09" prints the
    // order's own HORA column instead.
    QString hora() const { return d.agora.time().toString(u"hh:mm:ss"_s); }
    // A memo's lines as the form shows them; an empty memo is one empty line.
    QStringList memo(const char *column) const
    {
        // With the carriage returns gone, "\n" is the one line break left: "a\r\nb" becomes the
        // two lines "a" and "b", and no stray control byte reaches the paper inside a line.
        QString t = os(column);
        t.remove(u'\r');
        return TA(t).split(u'\n');
    }
    // A memo inside a fixed field: its lines joined, so the field keeps its width.
    QString flat(const char *column) const { return memo(column).join(u' '); }
    // A level that is missing or no number becomes 0 through toInt, so the gauge is drawn for 0 in
    // that case.
    QString gauge() const { return fuelGauge(o.value(u"COMBUSTIVEL_NIVEL"_s).toInt()); }

    const OsPrintData &d;
    const OsWorkingSet &o;
};

// The first line of a memo after its lead, the rest on lines of their own.
void memoLines(TextDocument &doc, std::initializer_list<LinePart> lead, const QStringList &lines)
{
    QByteArray first;
    for (const LinePart &p : lead)
        first += p.bytes;
    // value(0) gives empty text for an empty list, so the lead is printed in any case. For the
    // lines "noise" and "leak" after the lead "Detectado: " the paper gets "Detectado: noise" and
    // then "leak", with neither lead nor code before the second.
    doc.rawLine(first + textprint::printerBytes(lines.value(0)));
    for (qsizetype i = 1; i < lines.size(); ++i)
        doc.line({}, lines.at(i));
}

// Fantasia, phone, order, date and hour, technician: the head of "01", "03", "08", "09".
void razaoHead(TextDocument &doc, const Sheet &s, const QString &technician, int width)
{
    using namespace oscodes;
    // The callers pass the technician label and its width as a pair that adds up to the same 31
    // columns: " Tecnico:" has 9 with a width of 22, " Tecnico: " has 10 with 21. Change one and
    // the other must follow.
    put(doc, {t, L(s.d.emitenteFantasia, 22), c,
              u" Fone: "_s + L(s.d.emitenteTelefone, 14) + u"  O.S.: "_s + Z(s.os("CODIGO"), 6)
                  + u"   Em.: "_s + s.date("DATA") + u"  Hr.: "_s + L(s.os("HORA"), 5) + technician
                  + L(s.look("detectado_tecnico"), width)});
}

// Customer code, name and address, then city to documents, with their leads.
void customerBlock(TextDocument &doc, const Sheet &s, const QString &lead1, const QString &lead2)
{
    using namespace oscodes;
    // Code and name come from the customer record here, while "02", "07" and "10" print CODCLIENTE
    // and the "cliente" lookup of the order. The leads are parameters because the layouts align
    // them differently.
    put(doc,
        {lead1, b, R(s.cli("codigo"), 6) + u' ' + L(s.cli("nome"), 40), c,
         u" Endereco: "_s + L(s.cli("endereco"), 34) + u" Bairro: "_s + L(s.cli("bairro"), 6)});
    doc.line({}, lead2 + L(s.cli("cidade"), 20) + u'/' + L(s.cli("uf"), 2) + u" Cep: "_s
                     + L(s.cli("cep"), 9) + u"  Fone: "_s + L(s.cli("telefone1"), 16)
                     + u" CPF/CNPJ: "_s + L(s.cli("cpf"), 22) + u" RG/IE: "_s
                     + L(s.cli("rg"), 25));
}

// The separators are printed even around empty parts, so a customer without an address still
// leaves " - ", "/" and "CEP" on the paper. The result has no fixed width; callers fit it into 115
// columns.
QString fullAddress(const Sheet &s)
{
    return s.cli("endereco") + u' ' + s.cli("bairro") + u" - "_s + s.cli("cidade") + u'/'
           + s.cli("uf") + u"  CEP "_s + s.cli("cep");
}

// Joined without padding, so the documents move left or right with the length of the phone
// numbers. As with fullAddress, the caller sets the width of the whole.
QString phonesAndDocuments(const Sheet &s)
{
    return s.cli("telefone1") + u" / "_s + s.cli("celular") + u" / "_s + s.cli("telefone2") + sp(8)
           + u"CPF/CNPJ: "_s + s.cli("cpf") + sp(6) + u"RG/IE: "_s + s.cli("rg");
}

// The titles down to kSignature, and kTotalsTitle further below, are each 137 columns wide like
// the dash(137) rules: here 58 + 33 + 46. A changed wording needs its dashes adjusted by the same
// number of columns.
const QString kVehicleTitle = dash(58) + u"DADOS DE IDENTIFICACAO DO VEICULO"_s + dash(46);
const QString kDefectTitle = dash(55) + u"SOLICITACOES / DEFEITOS / RECLAMACOES"_s + dash(45);
const QString kReportTitle = dash(55) + u"PARCECER TECNICO / DEFEITOS DETECTADOS"_s + dash(44);
const QString kServicesHead = u"CODIGO-|-DESCRICAO DO SERVICO"_s + dash(21) + u"|-COMPLEMENTO"_s
                              + dash(30) + u"|---VALOR - R$-|-TECNICO"_s + dash(20);
const QString kToDoTitle = dash(61) + u"SERVICOS EXECUTADOS / A EXECUTAR"_s + dash(44);
// The bars of this head and of kToDoRow stand in the same places: 10 columns, bar, 87 columns (1 +
// 20 + 66), bar, 38 columns (1 + 7 + 30). Both have to be changed together.
const QString kToDoHead = u"  CODIGO  | DESCRICAO DO SERVICO"_s + sp(66) + u"| TECNICO"_s + sp(30);
const QString kToDoRow = dash(10) + u'|' + dash(87) + u'|' + dash(38);
const QString kSignature = dash(94) + u"Assinatura do Cliente"_s + dash(22);

// The vehicle in three lines of "02" and "03".
void vehicleLines(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    put(doc, {c, u"Marca/Mode: "_s, b, L(s.os("MARCA"), 120)});
    // The order has no columns of its own for a vehicle: MODELO carries the year and model and
    // SERIAL the plate, the same columns that "07" prints as model and serial number. The parts
    // are joined first and fitted into 120 columns as a whole, so the plate and chassis shift with
    // the length of the model.
    doc.line(c, u"Ano/Modelo: "_s
                    + L(s.os("MODELO") + sp(11) + u"Placa: "_s + s.os("SERIAL") + sp(7)
                            + u"Chassi: "_s + s.os("CHASSI"),
                        120));
    doc.line(
        c, u"Combustiv.: "_s
               + L(s.os("COMBUSTIVEL") + sp(58) + u"Nivel do Comustivel:   "_s + s.gauge(), 120));
}

// The vehicle on one line of "08" and "09".
void vehicleLine(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    // Labels and fields add up to 136 columns, 12 + 20, 9 + 45 and 10 + 40, one less than the
    // rules. Widening one field means narrowing another.
    put(doc,
        {c, u"Marca/Mode: "_s, b, L(s.os("MARCA"), 20), c,
         u"Ano/Mod: "_s
             + L(s.os("MODELO") + u" Placa: "_s + s.os("SERIAL") + u" Chassi: "_s + s.os("CHASSI"),
                 45),
         c, u"Combust.: "_s + L(s.os("COMBUSTIVEL") + u" Nivel: "_s + s.gauge(), 40)});
}

void diagnosisDate(TextDocument &doc, const Sheet &s)
{
    // For the closed layouts "02" and "09", which print the recorded diagnosis. Without a date the
    // ten columns stay blank, so technician and sector keep their places.
    doc.line(oscodes::c, u"Data......: "_s + L(s.date("DETECTADO_DATA"), 10) + sp(6)
                             + u"Tecnico Responsavel: "_s + L(s.look("detectado_tecnico"), 30)
                             + u"    Setor: "_s + L(s.look("setor"), 20));
}

// A line to fill in by hand: "Data: __/__/____    Assinatura: ____".
QString handDate()
{
    // The result is 75 columns wide: 24 for the date with its label, 16 for the second label with
    // its gap and 35 for the signature. openRazao counts on this to fit it beside a sentence.
    const QString r = box(0xC4, 4);
    return u"Data: "_s + r + u'/' + r + u'/' + box(0xC4, 8) + u"    Assinatura: "_s
           + box(0xC4, 35);
}

void servicesTotals(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    // Fills the 137 columns exactly: 25 + 12 + 16, then 24 + 12 + 14, then 22 + 12. The last
    // amount is a part of its own because the code changes before it.
    put(doc, {c,
              u"SUBTOTAL DOS SERVICOS:   "_s + RV(s.num("SERVICO_SUBTOTAL"), 12) + sp(16)
                  + u"DESCONTO S/ SERVICOS:   "_s + RV(s.num("SERVICO_DESCONTO"), 12) + sp(14)
                  + u"TOTAL DOS SERVICOS:   "_s,
              b, RV(s.num("SERVICO_TOTAL"), 12)});
}

void orderTotals(TextDocument &doc, const Sheet &s, const QString &label, int gap,
                 const QByteArray &totalCode)
{
    using namespace oscodes;
    // Both labels in use are 21 columns wide; the "DA" form has one more space at its end than the
    // "DOS" form, which keeps the amounts under each other. The gap and the code of the total
    // differ between the layouts, so they are passed together.
    put(doc, {c,
              label + RV(s.num("SUBTOTAL"), 12) + sp(6) + u"DESCONTO:   "_s
                  + RV(s.num("DESCONTO"), 12) + u"    ACRESCIMO: "_s + RV(s.num("ACRESCIMO"), 12)
                  + sp(gap) + u"TOTAL DA O.S.:   "_s,
              totalCode, RV(s.num("TOTAL"), 12)});
}

const QString kTotalsTitle = dash(47) + u"TOTALIZACAO DA ORDEM DE SERVICO"_s + dash(59);

bool printsForWorkshop(const OsPrintData &data)
{
    // Decides for "02", "03", "08" and "09" whether they print at all; "01", "07" and "10" never
    // ask.
    return data.ramoLoja == 3;
}

// --- "01" -------------------------------------------------------------------------------

void razaoServicesBox(TextDocument &doc, const OsWorkingSet &o)
{
    // A service without a value leaves its amount blank instead of showing a zero. The row is 136
    // columns wide like the frame around it: 1 + 1 + 111 + 1 + 1, then 3 + 16 + 1 + 1.
    for (const OsService &sv : o.services())
        doc.line({}, kV + u' ' + L(sv.servico + u' ' + sv.complemento, 111) + u' ' + kV + u"   "_s
                         + (sv.valor == 0.0 ? sp(16) : RV(sv.valor, 16)) + u' ' + kV);
    // Blank rows bring the box to 13, so with up to 13 services the lines below stay at the same
    // height on the paper. With 15 services no blank row is added and everything below moves down
    // by two lines.
    for (qsizetype n = o.services().size(); n < 13; ++n)
        doc.line({}, kV + sp(113) + kV + sp(20) + kV);
}

void razaoInstalmentBox(TextDocument &doc, const Sheet &s)
{
    // Sorted on a copy, because the print data is const and is read again for the next copy. The
    // sort is stable, so instalments due on the same day keep their order, and the numbers 01, 02
    // and so on follow the due dates rather than the stored order.
    QList<receivables::Instalment> due = s.d.receivables;
    std::stable_sort(due.begin(), due.end(), [](const auto &a, const auto &b) {
        return a.dataVencimento < b.dataVencimento;
    });
    QStringList rows;
    int n = 0;
    for (const receivables::Instalment &r : due)
        rows << kV + u' ' + Z(QString::number(++n), 2) + u"    "_s
                    + L(r.dataVencimento.toString(u"dd/MM/yyyy"_s), 10) + sp(8)
                    + (r.valorAtual == 0.0 ? sp(9) : RV(r.valorAtual, 9)) + u"  "_s + kV;
    // Besides keeping the height of the box, this guarantees that rows[0] exists below, also for
    // an order without instalments. The kilometres and the vehicle are hung on that first row, to
    // the right of the frame.
    while (rows.size() < 4)
        rows << kV + sp(36) + kV;
    rows[0] += u"    KM INICIAL: "_s + L(s.os("KM_INICIAL"), 10) + sp(5) + u"KM FINAL: "_s
               + L(s.os("KM_FINAL"), 10) + u" Veiculo: "_s + L(s.look("veiculo"), 20);
    for (const QString &row : std::as_const(rows))
        doc.line({}, row);
}

void razaoCopy(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    razaoHead(doc, s, u" Tecnico:"_s, 22);
    doc.line({}, box(0xC4, 136));
    customerBlock(doc, s, u"Cliente..: "_s, u"Cidade: "_s);
    doc.line({}, u"Solicit.: "_s + L(s.os("SOLICITANTE"), 20) + u"  Funcion: "_s
                     + L(s.look("atendente"), 20) + u"  Obs.: "_s + L(s.flat("OBS"), 20));
    // The memos go through flat in this layout, so a complaint of several lines still takes one
    // printed line. The height of a copy then changes only with more than 13 services or more than
    // 4 instalments.
    doc.line({}, u"Aparelho: "_s + L(s.os("MARCA"), 23) + u"  Modelo: "_s + L(s.os("MODELO"), 15)
                     + u" Serial: "_s + L(s.os("SERIAL"), 15) + u"   Motivo: "_s
                     + L(s.flat("DEFEITO"), 40) + u'.');
    doc.line({}, u"Detectado: "_s + L(s.flat("DETECTADO"), 80) + sp(9) + u"Data/Previsao:"_s
                     + L(s.date("DETECTADO_DATA"), 10) + u" hora:"_s
                     + L(s.os("DETECTADO_HORA"), 5));
    doc.line({}, box(0xDA) + box(0xC4, 2) + u" D E S C R I C A O   D O (S)  S E R V I C O (S) "_s
                     + box(0xC4, 70) + u"VALOR-R$"_s + box(0xC4, 6) + box(0xBF));
    razaoServicesBox(doc, s.o);
    const QString bottom = box(0xC0) + box(0xC4, 134) + box(0xD9);
    doc.line({}, bottom);
    // The sub-total is worked out here and not read from the order: services 200.00, travel 30.00
    // and third parties 50.00 less a discount of 20.00 give 260.00. The columns are 8 wide, which
    // 9999.99 fills with its thousands separator; from 10000.00 on the field shows asterisks.
    doc.line(
        {},
        u"TOTAL SERVIC.R$: "_s + RV(s.num("SERVICO_SUBTOTAL"), 8) + u"  TOTAL DESLOC.R$: "_s
            + RV(s.num("DESLOC_TOTAL"), 8) + u"  TOT.DESP.TERC.R$: "_s
            + RV(s.num("TERCEIRO_TOTAL"), 8) + u"   DESC.S/SERV.(-).R$: "_s
            + RV(s.num("SERVICO_DESCONTO"), 8) + u"  SUB-TOTAL.R$: "_s
            + RV(text::Arredondar(2, s.num("SERVICO_SUBTOTAL") + s.num("DESLOC_TOTAL")
                                         + s.num("TERCEIRO_TOTAL") - s.num("SERVICO_DESCONTO")),
                 8));
    doc.line({}, bottom);
    razaoInstalmentBox(doc, s);
    doc.line({}, box(0xC0) + box(0xC4, 36) + box(0xD9) + sp(9) + dash(10)
                     + u"Assinatura do Cliente"_s + dash(9) + u"   "_s + dash(10)
                     + u" Assinatura da Empresa"_s + dash(9));
    doc.line({}, u"Serv.executado em: "_s + L(s.date("CONCLUSAO_DATA"), 10) + sp(14)
                     + u"Obs.: Apos 90 dias  do orcamento, nao havendo procura, o mesmo passara "
                       "a pertencer a loja."_s);
    // Two bare lines part this copy from the next on the same sheet. The form feed comes once,
    // from layoutRazao01.
    doc.bare();
    doc.bare();
}

// --- "07" -------------------------------------------------------------------------------

void equipmentCopy(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    const QString rule = dash(137);
    put(doc, {Pt, L(s.d.emitenteFantasia, 20), c,
              u"  "_s + L(u"Telefone: "_s + s.d.emitenteTelefone, 25) + sp(57) + u"Data..: "_s
                  + s.date("DATA")});
    doc.line(Pc, L(s.d.emitenteEndereco + u" - "_s + s.d.emitenteCidade + u" - CEP "_s
                       + s.d.emitenteCep,
                   105)
                     + sp(14) + u"Hora..:  "_s + s.hora());
    doc.line(Pc, rule);
    put(doc, {Pc, u"O R D E M   D E  S E R V I C O   No. "_s, Pt, L(s.os("CODIGO"), 6), c,
              sp(20) + L(u"Atendente: "_s + s.look("atendente"), 46) + sp(8)
                  + L(u"Tipo..: "_s + s.os("TIPO"), 15)});
    doc.line(Pc, rule);
    // Name and code come from the order, the address and phones below from the customer record, so
    // both have to be loaded for a complete block.
    put(doc,
        {Pc, u"Cliente...: "_s, w, Z(s.os("CODCLIENTE"), 6) + u' ' + L(s.look("cliente"), 32)});
    doc.line(Pc, u"Endereco..: "_s + L(fullAddress(s), 115));
    doc.line(Pc, u"Telefones.: "_s + L(phonesAndDocuments(s), 115));
    doc.line(Pc, u"Solicitan.: "_s + L(s.os("SOLICITANTE"), 115));
    doc.line(Pc, rule);
    put(doc, {Pc, u"Equipamento - Marca: "_s, Pb, L(s.os("MARCA"), 20), Pc, u" Modelo: "_s, Pb,
              L(s.os("MODELO"), 30), Pc, u" Numero de Serie: "_s, Pb, L(s.os("SERIAL"), 30)});
    doc.line(Pc, rule);
    // Memos and services are printed in full length here, so the height of a copy is not fixed.
    // That is why the copy ends with its own form feed: the next one starts at the top of a page
    // wherever this one stopped.
    memoLines(doc, {Pc, u"Defeitos/Reclamacoes: "_s}, s.memo("DEFEITO"));
    doc.line(Pc, u"Tipo de Atendimento.: "_s + TA(s.os("ATENDIMENTO")));
    memoLines(doc, {Pc, u"Observacoes/Inform..: "_s}, s.memo("OBS"));
    doc.line(Pc, rule);
    memoLines(doc, {Pc, u"Detectado: "_s}, s.memo("DETECTADO"));
    doc.line(Pc, u"Data/Hora: "_s
                     + L(s.date("DETECTADO_DATA") + u" / "_s + s.os("DETECTADO_HORA"), 25)
                     + u"  Tecnico: "_s + L(s.look("detectado_tecnico"), 25) + u"  Setor: "_s
                     + L(s.look("setor"), 30));
    doc.line(Pc, rule);
    memoLines(doc, {Pc, u"Intervencoes: "_s}, s.memo("INTERVENCOES"));
    doc.line(Pc, rule);
    doc.line(Pc, u"CODIGO | DESCRICAO DO SERVICO"_s + sp(21) + u"| COMPLEMENTO"_s + sp(30)
                     + u"|   VALOR - R$ | TECNICO"_s + sp(20));
    doc.line(Pc, rule);
    serviceRows(doc, s.o.services(), 24);
    doc.line(Pc, rule);
    servicesTotals(doc, s);
    doc.line(c, kTotalsTitle);
    orderTotals(doc, s, u"SUBTOTAL DOS O.S.:   "_s, 6, w);
    doc.line(Pc, rule);
    billingBlock(doc, s.d, Pc, Pc);
    doc.line(c, kSignature);
    doc.formFeed();
}

// --- "10" -------------------------------------------------------------------------------

// The quantity in its three places: "1", "10", "2,5"; wider ones fill them with "*".
QString quantityText(double q)
{
    // The width counts the decimal comma too: 12.5 becomes "12,5", four characters, and prints as
    // asterisks, while 2.5 and 100 still fit.
    return textprint::amountField(text::formatFloat(u"0.###"_s, q), 3);
}

void narrowCopy(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    // This layout is 56 columns wide; titles and heads are measured against it, for example 25 + 5
    // + 26 for "LAUDO".
    const QString rule = dash(56);
    doc.line(Pt, L(s.d.emitenteFantasia, 50));
    doc.line(Pc, L(u"TELEFONE: "_s + s.d.emitenteTelefone, 25) + sp(12) + u"DATA..: "_s
                     + s.date("DATA"));
    doc.line(Pc, L(s.d.emitenteEndereco, 40));
    doc.line(Pc, TA(s.d.emitenteCidade) + u" - CEP "_s + TA(s.d.emitenteCep) + sp(10)
                     + u"HORA..:  "_s + s.hora());
    doc.line(Pc, rule);
    put(doc, {Pc, sp(6) + u"O R D E M   D E  S E R V I C O   No. "_s, Pt, L(s.os("CODIGO"), 6)});
    doc.line(Pc, L(sp(6) + u"Atendente: "_s + s.look("atendente"), 25) + u"  "_s
                     + L(u"Tipo..: "_s + s.os("TIPO"), 15));
    doc.line(Pc, rule);
    put(doc,
        {Pc, u"CLIENTE...: "_s, w, Z(s.os("CODCLIENTE"), 6) + u' ' + L(s.look("cliente"), 32)});
    put(doc, {Pc, u"ENDERECO..: "_s, w, L(s.cli("endereco"), 40)});
    put(doc,
        {Pc, u"BAIRRO....: "_s, w, L(s.cli("bairro"), 25), u" CEP.: "_s, w, L(s.cli("cep"), 10)});
    put(doc, {Pc, u"CIDADE....: "_s, w, L(s.cli("cidade"), 30), u" UF..: "_s, w, TA(s.cli("uf"))});
    put(doc,
        {Pc, u"TELEFONES.: "_s, w,
         L(s.cli("telefone1") + u" / "_s + s.cli("celular") + u" / "_s + s.cli("telefone2"), 40)});
    put(doc,
        {Pc, u"CPF/CNPJ..: "_s, w, L(s.cli("cpf"), 25), u" RG/IE: "_s, w, L(s.cli("rg"), 10)});
    doc.line(Pc, u"SOLICITANTE.: "_s + L(s.os("SOLICITANTE"), 40));
    doc.line(Pc, dash(25) + u"LAUDO"_s + dash(26));
    put(doc,
        {Pc, u"Marca.....: "_s, w, TA(s.os("MARCA")), w, u" Modelo.: "_s, w, TA(s.os("MODELO"))});
    put(doc, {Pc, u"Nr.Serie..: "_s, w, TA(s.os("SERIAL"))});
    put(doc, {Pc, u"Data Previssao..: "_s, w, L(s.date("DETECTADO_DATA"), 10)});
    memoLines(doc, {Pc, u"Defeito Aprese..: "_s, w}, s.memo("DEFEITO"));
    memoLines(doc, {Pc, u"Defeito Detect..: "_s, w}, s.memo("DETECTADO"));
    memoLines(doc, {Pc, u"Observacoes.....: "_s, w}, s.memo("OBS"));
    doc.line(Pc, rule);
    doc.line(Pc, u"Tipo de Atendimento.: "_s + TA(s.os("ATENDIMENTO")));
    memoLines(doc, {Pc, u"Observacoes/Inform..: "_s}, s.memo("OBS"));
    doc.line(Pc, u"Tecnico: "_s + L(s.look("detectado_tecnico"), 25) + u"  Setor: "_s
                     + L(s.look("setor"), 30));
    doc.line(Pc, QString(21, u'*') + u"SERVICOS"_s + QString(27, u'*'));
    doc.line(Pc, rule);
    doc.line(Pc, u"CODIGO | DESCRICAO DO SERVICO"_s + sp(12) + u"|   VALOR - R$|"_s);
    doc.line(Pc, rule);
    for (const OsService &sv : s.o.services())
        doc.line(c, Z(sv.codservico, 6) + u" | "_s + L(sv.servico, 28) + u"   | "_s
                        + RV(sv.valor, 12));
    doc.line(Pc, {});
    doc.line(Pc, QString(21, u'*') + u"PRODUTOS"_s + QString(26, u'*'));
    doc.line(Pc, rule);
    doc.line(Pc, u"QTDE   | DESCRICAO DO PRODUTO"_s + sp(12) + u"|   VALOR - R$|"_s);
    doc.line(Pc, rule);
    // A quantity of 3 columns and a name of 31 take the same room as the code of 6 and the name of
    // 28 in the service rows above, 37 with the separator, so the amounts of both lists stand
    // under each other.
    for (const OsProductLine &p : s.o.products())
        doc.line(c, quantityText(p.qtde) + u" | "_s + L(p.produto, 31) + u"   | "_s
                        + RV(p.total, 12));
    doc.line(Pc, rule);
    doc.line(Pc, {});
    memoLines(doc, {Pc, u"Intervencoes(Observacoes do Tecnico): "_s}, s.memo("INTERVENCOES"));
    doc.line(Pc, rule);
    for (int i = 0; i < 4; ++i)
        doc.line(Pc, {});
    doc.line(Pc, rule);
    doc.line(Pc, {});
    doc.line(c, dash(13) + u"TOTALIZACAO DA ORDEM DE SERVICO"_s + dash(12));
    put(doc, {c,
              u"SUBTOTAL DA O.S.: "_s + RV(s.num("SERVICO_SUBTOTAL"), 12) + sp(6) + u"DESCONTO: "_s
                  + RV(s.num("SERVICO_DESCONTO"), 8) + u"  ACRESCIMO: "_s
                  + RV(s.num("ACRESCIMO"), 12) + sp(6) + u"TOTAL DA O.S.:   "_s,
              w, RV(s.num("SERVICO_TOTAL"), 8)});
    doc.line(Pc, rule);
    billingBlock(doc, s.d, Pc, Pc);
    // Both words have seven letters, so one indent centres them: 17 + 14 + 7 leaves 18 of the 56
    // columns on the right. A longer word would need its own indent.
    for (const char *who : {"Tecnico", "Cliente"}) {
        for (int i = 0; i < 3; ++i)
            doc.bare();
        doc.line(c, rule);
        doc.line(c, sp(17) + u"Assinatura do "_s + QString::fromLatin1(who));
    }
    for (int i = 0; i < 4; ++i)
        doc.bare();
    // The code goes out alone as raw bytes, with no text to convert. No form feed is added,
    // neither here nor in layoutCartaPersonalizado10, so the next copy follows directly.
    doc.rawLine(em);
}

// --- "02" and "03" --------------------------------------------------------------------

void closedContinuous(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    const QString rule = dash(137);
    // The centring width belongs to the code in front: 80 columns under t, 137 under c. Changing
    // the code of either line means changing its width.
    doc.line(t, C(s.d.emitenteFantasia, 80));
    doc.line(c, C(s.d.emitenteEndereco + u" - "_s + s.d.emitenteCidade + u" - CEP "_s
                      + s.d.emitenteCep + u" - "_s + u"Telefone: "_s + s.d.emitenteTelefone,
                  137));
    doc.line(c, rule);
    put(doc,
        {c, u"O R D E M   D E   S E R V I C O   N "_s + TA(u"º :  "_s), t, Z(s.os("CODIGO"), 6), c,
         u"  ATEND.: "_s + L(s.os("ATENDIMENTO"), 11) + u"   "_s + TA(u"Emissão: "_s)
             + C(s.date("DATA") + u"   "_s + s.hora(), 20) + u"  "_s
             + L(u"Atend.: "_s + s.look("atendente"), 28)});
    doc.line(c, dash(65) + u"DADOS DO CLIENTE"_s + dash(56));
    put(doc,
        {c, u"Cliente...: "_s, b, Z(s.os("CODCLIENTE"), 6) + u' ' + L(s.look("cliente"), 32)});
    doc.line(c, u"Endereco..: "_s + L(fullAddress(s), 115));
    doc.line(c, u"Telefones.: "_s + L(phonesAndDocuments(s), 115));
    doc.line(c, kVehicleTitle);
    vehicleLines(doc, s);
    doc.line(c, kDefectTitle);
    // The lead is just the code, because the title line above already names the memo. An empty
    // memo still takes one line.
    memoLines(doc, {c}, s.memo("DEFEITO"));
    doc.line(c, kReportTitle);
    memoLines(doc, {c}, s.memo("DETECTADO"));
    doc.line(c, u" "_s);
    diagnosisDate(doc, s);
    doc.line(c, dash(67) + u"SERVICOS EXECUTADOS"_s + dash(51));
    doc.line(c, kServicesHead);
    serviceRows(doc, s.o.services(), 29);
    doc.line(c, rule);
    servicesTotals(doc, s);
    doc.line(c, kTotalsTitle);
    orderTotals(doc, s, u"SUBTOTAL DOS O.S.:   "_s, 8, t);
    billingBlock(doc, s.d, c, {});
    doc.line(c, kSignature);
    doc.formFeed();
}

void openContinuous(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    const QString rule = dash(137);
    razaoHead(doc, s, u" Tecnico:"_s, 22);
    doc.line(c, kVehicleTitle);
    customerBlock(doc, s, u"Cliente..: "_s, u"Cidade: "_s);
    doc.line(c, kVehicleTitle);
    vehicleLines(doc, s);
    doc.line(c, kDefectTitle);
    memoLines(doc, {c}, s.memo("DEFEITO"));
    doc.line(c, u" "_s);
    doc.line(c, kReportTitle);
    // The open form leaves the report to be written by hand: rules take the place of DETECTADO,
    // which is not printed even when the order already holds it.
    for (int i = 0; i < 5; ++i)
        doc.line(c, rule);
    // The gaps are the space for handwriting and bring the line to the full 137 columns, so moving
    // one label means taking the columns from a neighbouring gap.
    doc.line(c, u"Data......:"_s + sp(6) + u'/' + sp(5) + u'/' + sp(21) + u"Tecnico Responsavel:"_s
                    + sp(37) + u"Setor:"_s + sp(29));
    doc.line(c, rule);
    doc.line(c, u" "_s);
    doc.line(c, kToDoTitle);
    doc.line(c, kToDoHead);
    // Empty rows for the work to be done; the services already entered in the order are not read.
    // The fixed count keeps the table the same size for every order.
    for (int i = 0; i < 22; ++i)
        doc.line(c, kToDoRow);
    doc.line(c, u" "_s);
    doc.line(c, rule);
    doc.line(c, u" "_s);
    doc.line(c, u"Autorizo a realizacao dos servicos citados nesta Ordem,"_s);
    doc.line(c, u" "_s);
    doc.line(c, handDate());
    doc.formFeed();
}

// --- "08" and "09" --------------------------------------------------------------------

void openRazao(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    const QString rule = dash(137);
    razaoHead(doc, s, u" Tecnico: "_s, 21);
    doc.line(c, rule);
    customerBlock(doc, s, u"Cliente: "_s, u"Cidade.: "_s);
    doc.line({}, u"Solicit: "_s + L(s.os("SOLICITANTE"), 20) + u"  Funcion: "_s
                     + L(s.look("atendente"), 20));
    doc.line(c, kVehicleTitle);
    vehicleLine(doc, s);
    doc.line(c, kDefectTitle);
    memoLines(doc, {c}, s.memo("DEFEITO"));
    doc.line(c, kReportTitle);
    // Shorter than the same part of "03", with three writing lines here and ten rows in the table
    // below. Of the variable parts only the DEFEITO memo can change the height of a copy.
    for (int i = 0; i < 3; ++i)
        doc.line(c, rule);
    doc.line(c, u"Data......: "_s + box(0xC4, 4) + u'/' + box(0xC4, 4) + u'/' + box(0xC4, 8)
                    + sp(8) + u"Tecnico Responsavel:"_s + box(0xC4, 35) + u" Setor:"_s
                    + box(0xC4, 28));
    doc.line(c, kToDoTitle);
    doc.line(c, kToDoHead);
    for (int i = 0; i < 10; ++i)
        doc.line(c, kToDoRow);
    doc.bare();
    // Sentence, gap and handDate share one line of 135 columns, 55 + 5 + 75, which leaves two to
    // spare against the rules. In "03" the same two parts stand on separate lines.
    doc.line(c, u"Autorizo a realizacao dos servicos citados nesta Ordem."_s + sp(5) + handDate());
    for (int i = 0; i < 3; ++i)
        doc.bare();
}

void closedRazao(TextDocument &doc, const Sheet &s)
{
    using namespace oscodes;
    const QString rule = dash(137);
    razaoHead(doc, s, u" Tecnico: "_s, 21);
    doc.line(c, rule);
    // Written out here instead of through customerBlock, because the requester and the attendant
    // share the line with the customer and the whole address block shrinks to the one line below.
    put(doc, {u"Cliente.: "_s, b, R(s.cli("codigo"), 6) + u' ' + L(s.cli("nome"), 40), c,
              u"Solicit: "_s + L(s.os("SOLICITANTE"), 20) + u"  Atend: "_s
                  + L(s.look("atendente"), 20)});
    doc.line({}, u"Endereco: "_s
                     + L(s.cli("endereco") + u' ' + s.cli("bairro") + u" - "_s + s.cli("cidade")
                             + u'/' + s.cli("uf") + u"  Fone: "_s + s.cli("telefone1")
                             + u"  CPF/CNPJ: "_s + s.cli("cpf") + u" RG/IE: "_s + s.cli("rg"),
                         115));
    doc.line(c, kVehicleTitle);
    vehicleLine(doc, s);
    // The label is part of the lead, so the memo starts on the same line and a short one needs no
    // title line. Further memo lines begin at the left edge.
    memoLines(doc, {c, u"SOLICITACOES / DEFEITOS /  RECLAMACOES: "_s, c}, s.memo("DEFEITO"));
    memoLines(doc, {c, u"PARCECER TECNICO / DEFEITOS DETECTADOS: "_s, c}, s.memo("DETECTADO"));
    diagnosisDate(doc, s);
    doc.line(c, kServicesHead);
    serviceRows(doc, s.o.services(), 11);
    doc.line(c, rule);
    servicesTotals(doc, s);
    doc.line(c, rule);
    orderTotals(doc, s, u"SUBTOTAL DA O.S.:    "_s, 8, t);
    billingBlock(doc, s.d, c, c);
    doc.line(c, kSignature);
    for (int i = 0; i < 3; ++i)
        doc.bare();
}

// Builds all copies into one document from a single Sheet, so they are identical down to the hour.
// A count of zero or less runs no copy and gives an empty document. What stands between two copies
// is up to the copy routine.
template<typename Copy>
TextDocument copiesOf(const OsPrintData &data, int copies, Copy copy)
{
    TextDocument doc;
    const Sheet sheet(data);
    for (int n = 0; n < copies; ++n)
        copy(doc, sheet);
    return doc;
}

} // namespace

TextDocument layoutRazao01(const OsPrintData &data, int copies)
{
    TextDocument doc = copiesOf(data, copies, razaoCopy);
    // One feed after the last copy, so copies share the sheet as far as they fit. With zero copies
    // the document still holds this feed.
    doc.formFeed();
    return doc;
}

TextDocument layoutCartaEquipamentos07(const OsPrintData &data, int copies)
{
    // equipmentCopy already ends with a form feed; another one here would push out an empty page.
    return copiesOf(data, copies, equipmentCopy);
}

TextDocument layoutCartaPersonalizado10(const OsPrintData &data, int copies)
{
    return copiesOf(data, copies, narrowCopy);
}

std::optional<TextDocument> layoutContinuoFechada02(const OsPrintData &data, int)
{
    // Checked before anything is built: an empty result means the layout does not apply to this
    // shop, which is different from a document without lines. The number of copies is ignored here
    // and in "03"; both always build one.
    if (!printsForWorkshop(data))
        return std::nullopt;
    return copiesOf(data, 1, closedContinuous);
}

std::optional<TextDocument> layoutContinuoAberta03(const OsPrintData &data, int)
{
    if (!printsForWorkshop(data))
        return std::nullopt;
    return copiesOf(data, 1, openContinuous);
}

std::optional<TextDocument> layoutRazaoAberta08(const OsPrintData &data, int copies)
{
    if (!printsForWorkshop(data))
        return std::nullopt;
    TextDocument doc = copiesOf(data, copies, openRazao);
    // The copies end with bare lines only, so the page is fed here, once for all of them, as in
    // "01" and "09".
    doc.formFeed();
    return doc;
}

std::optional<TextDocument> layoutRazaoFechada09(const OsPrintData &data, int copies)
{
    if (!printsForWorkshop(data))
        return std::nullopt;
    TextDocument doc = copiesOf(data, copies, closedRazao);
    doc.formFeed();
    return doc;
}

const OsTextLayout *builtInLayout(int position)
{
    // Positions count from 0 while the layout names count from 1, so "01" is at 0 and "10" at 9.
    // Positions 3 to 5 have no entry.
    static const QHash<int, OsTextLayout> layouts = {{0, layoutRazao01},
                                                     {1, layoutContinuoFechada02},
                                                     {2, layoutContinuoAberta03},
                                                     {6, layoutCartaEquipamentos07},
                                                     {7, layoutRazaoAberta08},
                                                     {8, layoutRazaoFechada09},
                                                     {9, layoutCartaPersonalizado10}};
    const auto it = layouts.constFind(position);
    // The pointer leads into the static table, which is never changed after its creation, so it
    // stays valid and must not be deleted. For a position without an entry it is null, and the
    // caller has to test for that before calling the layout.
    return it == layouts.constEnd() ? nullptr : &it.value();
}

} // namespace kd::serviceorders
