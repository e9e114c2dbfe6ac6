/*
 * Builds the field tables of the record lines once and lends them out by record. Small makers turn
 * a name, a width and a few flags into one field. makeLayout joins the fields of a record with a
 * fixed-width line of 126 characters and counts how many of them the caller hands, and
 * buildLayouts lists the records in enum order. The first call of sintegraLayout builds that list
 * and numbers its entries by position; later calls only look one up. No text is converted or
 * checked here: the tables say which kind and check apply to a field.
 */
#include "fiscalfiles/sintegra/library/sintegrarecords.h"

#include <cstring>
#include <stdexcept>

namespace kd::fiscalfiles::sintegra {

namespace {

using K = SintegraKind;
using C = SintegraCheck;

// Short makers so that each table reads as the printed layout: name, width, kind.
SintegraField fixedField(const char *value)
{
    // The width comes from the constant itself, so "60" takes two characters and "M" one. The
    // field keeps the pointer and not a copy of the text, so the argument has to outlive the
    // tables, as a string literal does.
    return {"Tipo", static_cast<int>(std::strlen(value)), K::Fixed, C::None, 0, value};
}
SintegraField cnpjField(const char *name, int stateField, bool zerosAllowed = false)
{
    // stateField is the place of the state within the record, counted from 1 with the type field
    // included. In record 50 the fields run type, CNPJ, registration, date, state, which gives 5.
    // Inserting a field before the state shifts that number. Record 54 has no state field and
    // passes 0.
    SintegraField f{name, 14, K::Digits, C::Cnpj};
    f.stateField = stateField;
    f.zerosAllowed
        = zerosAllowed; // an empty CNPJ is refused by the check, not here: "EX" has none
    return f;
}
SintegraField ieField(const char *name, int stateField, bool emptyAllowed = false)
{
    SintegraField f{name, 14, K::Text, C::StateRegistration};
    f.stateField = stateField;
    // The permission for an empty registration travels in the same flag that lets a CNPJ be zeros.
    // Among the registrations only those of record 74 set it.
    f.zerosAllowed = emptyAllowed;
    return f;
}
SintegraField stateField(const char *name)
{
    // Required, because an empty text would otherwise become blanks and leave the registration
    // check of the same record without a state.
    SintegraField f{name, 2, K::Text, C::State};
    f.required = true;
    return f;
}
SintegraField dateField(const char *name, bool inPeriod)
{
    SintegraField f{name, 8, K::Date};
    f.required = true;
    // Set for the dates that must fall inside the period of record 10. Dates such as the due date
    // in record 55 or the inventory date in record 74 pass false and are not held to it.
    f.inPeriod = inPeriod;
    return f;
}
SintegraField monthField(const char *name, bool inPeriod)
{
    // Six digits, month before year and no day: January 2024 is "012024".
    SintegraField f{name, 6, K::MonthYear};
    f.required = true;
    f.inPeriod = inPeriod;
    return f;
}
SintegraField modelField(const char *name, K kind = K::Digits)
{
    // Digits unless the caller asks for another kind, which record 71 does for its second model,
    // that of the "nota fiscal".
    SintegraField f{name, 2, kind, C::Model};
    f.required = true;
    return f;
}
SintegraField couponModelField()
{
    // Text and not Digits, since the accepted models 2B, 2C and 2D carry a letter.
    SintegraField f{"Modelo do documento fiscal", 2, K::Text, C::CouponModel};
    f.required = true;
    return f;
}
SintegraField codeField(const char *name, SintegraCheck check, K kind = K::Text)
{
    SintegraField f{name, 1, kind, check};
    // An anticipation code may be blank, and a freight code other than 1 or 2 is written as 0, so
    // an empty text is an acceptable answer for these two. The other one-character codes are
    // refused when empty.
    f.required = check != C::Anticipation && check != C::Freight;
    return f;
}
SintegraField cfopField()
{
    SintegraField f{"CFOP", 4, K::Digits, C::Cfop};
    f.required = true;
    return f;
}
SintegraField taxCodeField(const char *name)
{
    // Text, because the same four places hold either a rate in digits or a word such as CANC. As
    // Digits the letters would not survive.
    SintegraField f{name, 4, K::Text, C::TaxCode};
    f.required = true;
    return f;
}
SintegraField amountField(const char *name, int width, int decimals)
{
    // The width counts digits only, with the decimals implied and no separator. Width 13 with 2
    // decimals leaves eleven digits for the whole part; width 4 with 2 decimals reaches 99,99 at
    // most.
    return {name, width, K::Amount, C::None, decimals};
}
SintegraField numberField(const char *name, int width = 6)
{
    // Unlike Digits, a number too long for the field is shortened from the left: 1234567 in six
    // places leaves 234567.
    return {name, width, K::DocNumber};
}
SintegraField digitsField(const char *name, int width)
{
    return {name, width, K::Digits};
}
SintegraField textField(const char *name, int width)
{
    return {name, width, K::Text};
}
SintegraField blanksField(int width)
{
    // A filler still counts as a handed field, so the caller passes a text in its place even
    // though blanks are written whatever it holds.
    return {"Brancos", width, K::Blanks};
}

// Takes the fields by value because it completes them before moving them into the layout. The
// widths of a record must add up to the 126 given below, as in record 11: 2 + 34 + 5 + 22 + 15 + 8
// + 28 + 12. Whoever widens one field has to take the characters from another field of the same
// record, such as its filler.
SintegraRecordLayout makeLayout(const char *name, QList<SintegraField> fields)
{
    QList<kd::text::FixedField> line;
    int handed = 0;
    for (SintegraField &f : fields) {
        if (f.constant)
            f.fixedText = QString::fromLatin1(f.constant);
        // Fixed, Text and Blanks fall to the text side, so a record type is laid out as text
        // although it consists of digits.
        const bool numeric = f.kind == K::Digits || f.kind == K::DocNumber || f.kind == K::Date
                             || f.kind == K::MonthYear || f.kind == K::Amount;
        line.append({QString::fromUtf8(f.name), f.width,
                     numeric ? kd::text::FieldKind::Numeric : kd::text::FieldKind::Text, false});
        // Record 50 has 17 fields and one constant, so 16 are handed. Record 60M has 13 with two
        // constants, so 11 are handed.
        if (f.kind != K::Fixed)
            ++handed;
    }
    // R10 is only a placeholder in each layout; sintegraLayout overwrites it with the real id once
    // the position in the list is known.
    return {name, SintegraRecord::R10, std::move(fields),
            kd::text::FixedWidthLayout(std::move(line), 126), handed};
}

QList<SintegraRecordLayout> buildLayouts()
{
    // The order of the entries is part of the contract: sintegraLayout uses the position as the
    // enum value. A new record must be inserted here at the same place as in SintegraRecord.
    QList<SintegraRecordLayout> all;
    // The two dates are not marked as inside the period because they are what defines it. Both
    // checks look to field 6, since name and municipality stand before the state here.
    all << makeLayout("10",
                      {fixedField("10"), cnpjField("CNPJ", 6), ieField("Inscrição Estadual", 6),
                       textField("Nome do Contribuinte", 35), textField("Município", 30),
                       stateField("Unidade da Federação"), digitsField("Fax", 10),
                       dateField("Data Inicial", false), dateField("Data Final", false),
                       codeField("Código da estrutura do arquivo", C::Structure),
                       codeField("Código da natureza das operações", C::Nature),
                       codeField("Código da finalidade do arquivo", C::Purpose)});
    all << makeLayout("11", {fixedField("11"), textField("Logradouro", 34),
                             digitsField("Número", 5), textField("Complemento", 22),
                             textField("Bairro", 15), digitsField("CEP", 8),
                             textField("Nome do Contato", 28), digitsField("Telefone", 12)});
    all << makeLayout(
        "50",
        {fixedField("50"), cnpjField("CNPJ", 5), ieField("Inscrição Estadual", 5),
         dateField("Data de emissão / recebimento", true), stateField("Unidade da Federação"),
         modelField("Modelo"), textField("Série", 3), numberField("Número"), cfopField(),
         codeField("Emitente", C::Issuer), amountField("Valor total", 13, 2),
         amountField("Base de cálculo do ICMS", 13, 2), amountField("Valor do ICMS", 13, 2),
         amountField("Isenta ou não-tributada", 13, 2), amountField("Outras", 13, 2),
         amountField("Alíquota", 4, 2), codeField("Situação", C::Situation)});
    all << makeLayout(
        "51",
        {fixedField("51"), cnpjField("CNPJ", 5), ieField("Inscrição Estadual", 5),
         dateField("Data de emissão / recebimento", true), stateField("Unidade da Federação"),
         textField("Série", 3), numberField("Número"), cfopField(),
         amountField("Valor total", 13, 2), amountField("Valor do IPI", 13, 2),
         amountField("Isenta ou não-tributada - IPI", 13, 2), amountField("Outras - IPI", 13, 2),
         blanksField(20), codeField("Situação", C::Situation)});
    all << makeLayout(
        "53", {fixedField("53"), cnpjField("CNPJ", 5), ieField("Inscrição Estadual", 5),
               dateField("Data de emissão / recebimento", true),
               stateField("Unidade da Federação"), modelField("Modelo"), textField("Série", 3),
               numberField("Número"), cfopField(), codeField("Emitente", C::Issuer),
               amountField("Base de cálculo ICMS substituição tributária", 13, 2),
               amountField("ICMS retido", 13, 2), amountField("Despesas acessórias", 13, 2),
               codeField("Situação", C::Situation),
               codeField("Código da antecipação", C::Anticipation), blanksField(29)});
    all << makeLayout(
        "54", {fixedField("54"), cnpjField("CNPJ", 0, true), modelField("Modelo"),
               textField("Série", 3), numberField("Número"), cfopField(), textField("CST", 3),
               digitsField("Número do item", 3), textField("Código do produto ou serviço", 14),
               amountField("Quantidade", 11, 3), amountField("Valor do produto", 12, 2),
               amountField("Valor do desconto / despesa acessória", 12, 2),
               amountField("Base de cálculo do ICMS", 12, 2),
               amountField("Base de cálculo do ICMS para substituição tributária", 12, 2),
               amountField("Valor do IPI", 12, 2), amountField("Alíquota do ICMS", 4, 2)});
    // There are two states here. The CNPJ refers to the first, field 5, that of the substitute,
    // while the registration is plain text and gets no check against a state.
    all << makeLayout(
        "55", {fixedField("55"), cnpjField("CNPJ", 5), textField("Inscrição Estadual", 14),
               dateField("Data da GNRE", false), stateField("Unidade da Federação do substituto"),
               stateField("Unidade da Federação favorecida"), digitsField("Banco GNRE", 3),
               digitsField("Agência GNRE", 4), textField("Número GNRE", 20),
               amountField("Valor GNRE", 13, 2), dateField("Data de vencimento", false),
               monthField("Mês e ano de referência", false),
               textField("Número do convênio ou protocolo / mercadoria", 30)});
    // In the records of type 60 the subtype is a constant field of its own, so the line starts
    // with "60" and then "M", and the caller hands neither.
    all << makeLayout(
        "60M", {fixedField("60"), fixedField("M"), dateField("Data de emissão", true),
                textField("Número de série de fabricação", 20),
                digitsField("Número de ordem seqüencial do equipamento", 3), couponModelField(),
                digitsField("Contador de ordem de operação no início do dia", 6),
                digitsField("Contador de ordem de operação no final do dia", 6),
                digitsField("Contador de redução Z", 6),
                digitsField("Contador de reinício de operação", 3),
                amountField("Valor da venda bruta", 16, 2),
                amountField("Valor do totalizador geral", 16, 2), blanksField(37)});
    all << makeLayout(
        "60A", {fixedField("60"), fixedField("A"), dateField("Data de emissão", true),
                textField("Número de série de fabricação", 20),
                taxCodeField("Situação tributária / alíquota"),
                amountField("Valor acumulado no totalizador parcial", 12, 2), blanksField(79)});
    all << makeLayout("60D",
                      {fixedField("60"), fixedField("D"), dateField("Data de emissão", true),
                       textField("Número de série de fabricação", 20),
                       textField("Código da mercadoria / produto ou serviço", 14),
                       amountField("Quantidade", 13, 3),
                       amountField("Valor da mercadoria / produto ou serviço", 16, 2),
                       amountField("Base de cálculo do ICMS", 16, 2),
                       taxCodeField("Situação tributária / alíquota"),
                       amountField("Valor do ICMS", 13, 2), blanksField(19)});
    all << makeLayout(
        "60I",
        {fixedField("60"), fixedField("I"), dateField("Data de emissão", true),
         textField("Número de série de fabricação", 20), couponModelField(),
         digitsField("Nº de ordem do documento fiscal", 6), digitsField("Número do item", 3),
         textField("Código da mercadoria / produto ou serviço", 14),
         amountField("Quantidade", 13, 3), amountField("Valor da mercadoria / produto", 13, 2),
         amountField("Base de cálculo do ICMS", 12, 2),
         taxCodeField("Situação tributária / alíquota"), amountField("Valor do ICMS", 12, 2),
         blanksField(16)});
    all << makeLayout("60R",
                      {fixedField("60"), fixedField("R"), monthField("Mês e ano de emissão", true),
                       textField("Código da mercadoria / produto ou serviço", 14),
                       amountField("Quantidade", 13, 3),
                       amountField("Valor da mercadoria / produto ou serviço", 16, 2),
                       amountField("Base de cálculo do ICMS", 16, 2),
                       taxCodeField("Situação tributária / alíquota"), blanksField(54)});
    // The places where other document records carry CNPJ and registration are fillers of 14
    // characters each. They still count as handed, which is why the builder of record 61 passes
    // two texts of spaces first.
    all << makeLayout(
        "61",
        {fixedField("61"), blanksField(14), blanksField(14), dateField("Data de emissão", true),
         modelField("Modelo"), textField("Série", 3), textField("Subsérie", 2),
         numberField("Número inicial de ordem"), numberField("Número final de ordem"),
         amountField("Valor total", 13, 2), amountField("Base de cálculo ICMS", 13, 2),
         amountField("Valor do ICMS", 12, 2), amountField("Isenta ou não tributadas", 13, 2),
         amountField("Outras", 13, 2), amountField("Alíquota", 4, 2), blanksField(1)});
    SintegraField rate61R = amountField("Alíquota do produto", 4, 2);
    rate61R.check = C::Rate61R;
    all << makeLayout("61R",
                      {fixedField("61"), fixedField("R"), monthField("Mês e ano de emissão", true),
                       textField("Código do produto", 14), amountField("Quantidade", 13, 3),
                       amountField("Valor bruto do produto", 16, 2),
                       amountField("Base de cálculo do ICMS", 16, 2), rate61R, blanksField(54)});
    all << makeLayout(
        "70",
        {fixedField("70"), cnpjField("CNPJ", 5), ieField("Inscrição Estadual", 5),
         dateField("Data de emissão / utilização", true), stateField("Unidade da Federação"),
         modelField("Modelo"), textField("Série", 1), textField("Subsérie", 2),
         numberField("Número"), cfopField(), amountField("Valor total do documento fiscal", 13, 2),
         amountField("Base de cálculo do ICMS", 14, 2), amountField("Valor do ICMS", 14, 2),
         amountField("Isenta ou não tributada", 14, 2), amountField("Outras", 14, 2),
         codeField("CIF / FOB / OUTROS", C::Freight, K::Digits),
         codeField("Situação", C::Situation)});
    // Two parties share this line, each checked against its own state: the "tomador" against field
    // 5, the sender or recipient against field 10. Only the first date is held to the period.
    all << makeLayout(
        "71", {fixedField("71"), cnpjField("CNPJ do tomador", 5),
               ieField("Inscrição Estadual do tomador", 5), dateField("Data de emissão", true),
               stateField("Unidade da Federação do tomador"), modelField("Modelo"),
               textField("Série", 1), textField("Subsérie", 2), numberField("Número"),
               stateField("Unidade da Federação do remetente / destinatário"),
               cnpjField("CNPJ do remetente / destinatário", 10),
               ieField("Inscrição Estadual do remetente / destinatário", 10),
               dateField("Data de emissão da nota fiscal", false),
               modelField("Modelo da nota fiscal", K::Text), textField("Série da nota fiscal", 3),
               numberField("Número da nota fiscal"),
               amountField("Valor total da nota fiscal", 14, 2), blanksField(12)});
    // The holder's CNPJ may be zeros and the registration empty, but the state in field 9 stays
    // required.
    all << makeLayout("74",
                      {fixedField("74"), dateField("Data do inventário", false),
                       textField("Código do produto", 14), amountField("Quantidade", 13, 3),
                       amountField("Valor do produto", 13, 2),
                       codeField("Código de posse das mercadorias inventariadas", C::Possession),
                       cnpjField("CNPJ do possuidor / proprietário", 9, true),
                       ieField("Inscrição Estadual do possuidor / proprietário", 9, true),
                       stateField("UF do possuidor / proprietário"), blanksField(45)});
    all << makeLayout(
        "75", {fixedField("75"), dateField("Data inicial", false), dateField("Data final", false),
               textField("Código do produto ou serviço", 14), textField("Código NCM", 8),
               textField("Descrição", 53), textField("Unidade de medida de comercialização", 6),
               amountField("Alíquota do IPI", 5, 2), amountField("Alíquota do ICMS", 4, 2),
               amountField("Redução da base de cálculo do ICMS", 5, 2),
               amountField("Base de cálculo do ICMS de substituição tributária", 13, 2)});
    // The CNPJ goes as plain digits and the registration as plain text, without the checks of
    // record 10, and the totals are one text of 90 characters that the caller has already
    // composed.
    all << makeLayout("90", {fixedField("90"), digitsField("CNPJ", 14),
                             textField("Inscrição Estadual", 14), textField("Totais", 90),
                             blanksField(5), digitsField("Número de registros tipo 90", 1)});
    return all;
}

} // namespace

const SintegraRecordLayout &sintegraLayout(SintegraRecord record)
{
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads arrive together. The list is const afterwards, so the references handed out
    // stay valid until the program ends.
    static const QList<SintegraRecordLayout> layouts = [] {
        QList<SintegraRecordLayout> all = buildLayouts(); // in the order of SintegraRecord
        // The position becomes the id: index 0 is R10, index 2 is R50 and index 7 is R60M. A table
        // out of place would get the id of its neighbour without any error here.
        for (qsizetype i = 0; i < all.size(); ++i)
            all[i].id = static_cast<SintegraRecord>(i);
        return all;
    }();
    return layouts.at(static_cast<qsizetype>(record));
}

} // namespace kd::fiscalfiles::sintegra
