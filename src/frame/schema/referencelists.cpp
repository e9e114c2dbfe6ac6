/*
 * Keeps fixed lists of Brazilian tax codes, payment forms and fiscal document models as constant
 * tables and turns them into rows ready to be inserted. referenceLists() builds one ReferenceList
 * per target table: it names the table and its columns, then appends a QVariantList for every
 * entry, its values in the order of the columns. Some codes are copied as they stand, others are
 * joined from two tables or counted while the rows are built. No database is touched here; the
 * caller gets plain values and decides whether to write them.
 */
#include "frame/schema/referencelists.h"

namespace kd::schema {

namespace {

// Shared by the two-digit situations and the three-digit CSOSN codes. The pointers refer to string
// literals, so an entry owns nothing and stays valid for the whole run.
struct Code
{
    const char *code;
    const char *text;
};

// The literals hold accented letters such as Ã and Ç, two bytes each in UTF-8; read as Latin-1,
// each would become two wrong characters.
QString utf8(const char *text)
{
    return QString::fromUtf8(text);
}

// Origin of the goods (the first digit of the code).
constexpr const char *kOrigins[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};

// ICMS tax situations (the last two digits).
constexpr Code kSituations[] = {
    {"00", "TRIBUTADA INTEGRALMENTE"},
    {"02", "TRIBUTAÇÃO MONOFÁSICA PRÓPRIA SOBRE COMBUSTÍVEIS"},
    {"10", "TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"15", "TRIBUTAÇÃO MONOFÁSICA PRÓPRIA E COM RESPONSABILIDADE PELA RETENÇÃO SOBRE "
           "COMBUSTÍVEIS"},
    {"20", "COM REDUÇÃO DE BASE DE CÁLCULO"},
    {"30", "ISENTA OU NÃO TRIBUTADA E COM COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"40", "ISENTA"},
    {"41", "NÃO TRIBUTADA"},
    {"50", "SUSPENSÃO"},
    {"51", "DIFERIMENTO"},
    {"53", "TRIBUTAÇÃO MONOFÁSICA SOBRE COMBUSTÍVEIS COM RECOLHIMENTO DIFERIDO"},
    {"60", "ICMS COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"61", "TRIBUTAÇÃO MONOFÁSICA SOBRE COMBUSTÍVEIS COBRADA ANTERIORMENTE"},
    {"70", "COM REDUÇÃO DE BASE DE CÁLCULO E COBRANÇA DO ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"90", "OUTRAS"},
};

// Unlike the situations above, these codes are complete as they stand: no origin digit is put
// before them.
constexpr Code kCsosn[] = {
    {"101", "TRIBUTADA PELO SIMPLES NACIONAL COM PERMISSÃO DE CRÉDITO"},
    {"102", "TRIBUTADA PELO SIMPLES NACIONAL SEM PERMISSÃO DE CRÉDITO"},
    {"103", "ISENÇÃO DO ICMS NO SIMPLES NACIONAL PARA FAIXA DE RECEITA BRUTA"},
    {"201", "TRIBUTADA PELO SIMPLES NACIONAL COM PERMISSÃO DE CRÉDITO E COM COBRANÇA DO ICMS "
            "POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"202", "TRIBUTADA PELO SIMPLES NACIONAL SEM PERMISSÃO DE CRÉDITO E COM COBRANÇA DO ICMS "
            "POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"203", "ISENÇÃO DO ICMS NO SIMPLES NACIONAL PARA FAIXA DE RECEITA BRUTA E COM COBRANÇA DO "
            "ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"300", "IMUNE"},
    {"400", "NÃO TRIBUTADA PELO SIMPLES NACIONAL"},
    {"500", "ICMS COBRADO ANTERIORMENTE POR SUBSTITUIÇÃO TRIBUTÁRIA (SUBSTITUÍDO) OU POR "
            "ANTECIPAÇÃO"},
    {"900", "OUTROS"},
};

struct Cfop
{
    const char *code;
    // Stored, not derived from the first digit of the code: 5933 begins with 5 like the exits, yet
    // its kind is 3.
    int kind; // 1 entry, 2 exit, 3 service
    const char *nature;
};

// The operations of a shop's everyday purchases, sales, returns and transfers.
constexpr Cfop kCfops[] = {
    {"1102", 1, "COMPRA PARA COMERCIALIZAÇÃO"},
    {"1202", 1, "DEVOLUÇÃO DE VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS"},
    {"1403", 1,
     "COMPRA PARA COMERCIALIZAÇÃO EM OPERAÇÃO COM MERCADORIA SUJEITA AO REGIME DE "
     "SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"1411", 1,
     "DEVOLUÇÃO DE VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS EM "
     "OPERAÇÃO COM MERCADORIA SUJEITA AO REGIME DE SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"1556", 1, "COMPRA DE MATERIAL PARA USO OU CONSUMO"},
    {"1949", 1, "OUTRA ENTRADA DE MERCADORIA OU PRESTAÇÃO DE SERVIÇO NÃO ESPECIFICADA"},
    {"2102", 1, "COMPRA PARA COMERCIALIZAÇÃO"},
    {"2202", 1, "DEVOLUÇÃO DE VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS"},
    {"2403", 1,
     "COMPRA PARA COMERCIALIZAÇÃO EM OPERAÇÃO COM MERCADORIA SUJEITA AO REGIME DE "
     "SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"2949", 1, "OUTRA ENTRADA DE MERCADORIA OU PRESTAÇÃO DE SERVIÇO NÃO ESPECIFICADA"},
    {"5101", 2, "VENDA DE PRODUÇÃO DO ESTABELECIMENTO"},
    {"5102", 2, "VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS"},
    {"5202", 2, "DEVOLUÇÃO DE COMPRA PARA COMERCIALIZAÇÃO"},
    {"5405", 2,
     "VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS EM OPERAÇÃO COM "
     "MERCADORIA SUJEITA AO REGIME DE SUBSTITUIÇÃO TRIBUTÁRIA, NA CONDIÇÃO DE "
     "CONTRIBUINTE SUBSTITUÍDO"},
    {"5411", 2,
     "DEVOLUÇÃO DE COMPRA PARA COMERCIALIZAÇÃO EM OPERAÇÃO COM MERCADORIA SUJEITA "
     "AO REGIME DE SUBSTITUIÇÃO TRIBUTÁRIA"},
    {"5910", 2, "REMESSA EM BONIFICAÇÃO, DOAÇÃO OU BRINDE"},
    {"5929", 2,
     "LANÇAMENTO EFETUADO EM DECORRÊNCIA DE EMISSÃO DE DOCUMENTO FISCAL RELATIVO A "
     "OPERAÇÃO OU PRESTAÇÃO TAMBÉM REGISTRADA EM EQUIPAMENTO EMISSOR DE CUPOM "
     "FISCAL - ECF"},
    {"5933", 3, "PRESTAÇÃO DE SERVIÇO TRIBUTADO PELO ISSQN"},
    {"5949", 2, "OUTRA SAÍDA DE MERCADORIA OU PRESTAÇÃO DE SERVIÇO NÃO ESPECIFICADO"},
    {"6101", 2, "VENDA DE PRODUÇÃO DO ESTABELECIMENTO"},
    {"6102", 2, "VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS"},
    {"6202", 2, "DEVOLUÇÃO DE COMPRA PARA COMERCIALIZAÇÃO"},
    {"6403", 2,
     "VENDA DE MERCADORIA ADQUIRIDA OU RECEBIDA DE TERCEIROS EM OPERAÇÃO COM "
     "MERCADORIA SUJEITA AO REGIME DE SUBSTITUIÇÃO TRIBUTÁRIA, NA CONDIÇÃO DE "
     "CONTRIBUINTE SUBSTITUTO"},
    {"6949", 2, "OUTRA SAÍDA DE MERCADORIA OU PRESTAÇÃO DE SERVIÇO NÃO ESPECIFICADO"},
};

// An entry has no code of its own. Its position in the table below becomes the code, so inserting
// or moving an entry changes the codes written for those after it.
struct PaymentForm
{
    const char *name;
    // Not a key: BOLETO BANCARIO, PIX, TRANSFERENCIA BANCARIA and OUTROS all share kind 10.
    int kind; // the kinds of the payment-form entry dialog; 0 is cash
};

// The forms the sale closing, the instalment grids and the receivables name, with the
// kinds of the other ways of paying the NF-e knows.
constexpr PaymentForm kPaymentForms[] = {
    {"DINHEIRO", 0},
    {"CHEQUE A VISTA", 1},
    {"CHEQUE A PRAZO", 1},
    {"CARTAO DE CREDITO", 2},
    {"CARTAO DE DEBITO", 3},
    {"CREDIARIO", 4},
    {"CARTEIRA", 4},
    {"VALE ALIMENTACAO", 5},
    {"VALE REFEICAO", 6},
    {"VALE PRESENTE", 7},
    {"VALE COMBUSTIVEL", 8},
    {"CONVENIO", 9},
    {"BOLETO BANCARIO", 10},
    {"PIX", 10},
    {"TRANSFERENCIA BANCARIA", 10},
    {"OUTROS", 10},
};

// The official fiscal document models under the codes the Sintegra file writes, one row per
// code (the Sintegra file joins on it); invoices and purchase notes pick them by that code.
struct FiscalModel
{
    const char *modelo;
    const char *sigla;
    // Text and not a number, because the leading zero of "01" counts and one code, "2D", holds a
    // letter.
    const char *sintegra;
    const char *registro;
};

// The order here sets CODIGO, a running number unrelated to the Sintegra code: NOTA FISCAL
// ELETRONICA is the sixteenth entry and gets CODIGO 000016 beside its Sintegra code 55.
constexpr FiscalModel kFiscalModels[] = {
    {"NOTA FISCAL MODELO 1/1A", "NF", "01", "50"},
    {"NOTA FISCAL DE VENDA A CONSUMIDOR", "NFVC", "02", "61"},
    {"NOTA FISCAL DE ENTRADA", "NFEN", "03", "50"},
    {"NOTA FISCAL DE PRODUTOR", "NFP", "04", "50"},
    {"NOTA FISCAL/CONTA DE ENERGIA ELETRICA", "NFCEE", "06", "50"},
    {"NOTA FISCAL DE SERVICO DE TRANSPORTE", "NFST", "07", "70"},
    {"CONHECIMENTO DE TRANSPORTE RODOVIARIO DE CARGAS", "CTRC", "08", "70"},
    {"CONHECIMENTO DE TRANSPORTE AQUAVIARIO DE CARGAS", "CTAC", "09", "70"},
    {"CONHECIMENTO AEREO", "CA", "10", "70"},
    {"CONHECIMENTO DE TRANSPORTE FERROVIARIO DE CARGAS", "CTFC", "11", "70"},
    {"NOTA FISCAL DE SERVICO DE COMUNICACAO", "NFSC", "21", "76"},
    {"NOTA FISCAL DE SERVICO DE TELECOMUNICACOES", "NFSTC", "22", "76"},
    {"CONHECIMENTO DE TRANSPORTE MULTIMODAL DE CARGAS", "CTMC", "26", "70"},
    {"NOTA FISCAL DE SERVICO DE TRANSPORTE FERROVIARIO", "NFSTF", "27", "70"},
    {"CUPOM FISCAL EMITIDO POR ECF", "ECF", "2D", "60"},
    {"NOTA FISCAL ELETRONICA", "NFE", "55", "50"},
    {"CONHECIMENTO DE TRANSPORTE ELETRONICO", "CTE", "57", "70"},
    {"NOTA FISCAL DE CONSUMIDOR ELETRONICA", "NFCE", "65", "61"},
};

} // namespace

// Builds the lists anew on each call. The values of a row are later bound by position, so a column
// added to or moved in one of these lists needs the same change in the row appended below it.
QList<ReferenceList> referenceLists()
{
    // The empty braces are the rows, filled below, and the counter with its name, which stay empty
    // because these codes are not taken from a counter.
    ReferenceList cst{QStringLiteral("C000083"),
                      {QStringLiteral("CODIGO"), QStringLiteral("SITUACAO")},
                      {},
                      {},
                      {}};
    // Pairs every origin with every situation: 9 origins times 15 situations give 135 rows, from
    // "000" to "890".
    for (const char *origin : kOrigins) {
        // Only the code carries the origin; the text is that of the situation alone, so "000" and
        // "100" both read TRIBUTADA INTEGRALMENTE.
        for (const Code &situation : kSituations)
            cst.rows << QVariantList{utf8(origin) + utf8(situation.code), utf8(situation.text)};
    }

    ReferenceList csosn{QStringLiteral("CSOSN"),
                        {QStringLiteral("CODIGO"), QStringLiteral("DESCRICAO")},
                        {},
                        {},
                        {}};
    for (const Code &code : kCsosn)
        csosn.rows << QVariantList{utf8(code.code), utf8(code.text)};

    // The columns put NATUREZA before TIPO while the struct has the kind before the nature; the
    // row below follows the columns.
    ReferenceList cfop{
        QStringLiteral("C000030"),
        {QStringLiteral("CFOP"), QStringLiteral("NATUREZA"), QStringLiteral("TIPO")},
        {},
        {},
        {}};
    for (const Cfop &c : kCfops)
        cfop.rows << QVariantList{utf8(c.code), utf8(c.nature), c.kind};

    // The one list with a counter. Counter 000014 has to move past the codes written here, or the
    // next payment form would be given a code already in use.
    ReferenceList forms{QStringLiteral("C000014"),
                        {QStringLiteral("CODIGO"), QStringLiteral("FORMAPGTO"),
                         QStringLiteral("TIPO"), QStringLiteral("TX_ADMIN"),
                         QStringLiteral("TX_ADIANT"), QStringLiteral("DIAS_REC")},
                        {},
                        QStringLiteral("000014"),
                        QStringLiteral("FORMAS DE PAGAMENTO")};
    int code = 0;
    for (const PaymentForm &form : kPaymentForms) {
        // Counted from 1 and padded with zeros to six digits: DINHEIRO becomes "000001" and
        // OUTROS, the sixteenth, "000016". The three zeros fill TX_ADMIN, TX_ADIANT and DIAS_REC.
        forms.rows << QVariantList{QStringLiteral("%1").arg(++code, 6, 10, QLatin1Char('0')),
                                   utf8(form.name),
                                   form.kind,
                                   0,
                                   0,
                                   0};
    }

    ReferenceList models{QStringLiteral("C000082"),
                         {QStringLiteral("CODIGO"), QStringLiteral("MODELO"),
                          QStringLiteral("SIGLA"), QStringLiteral("SINTEGRA"),
                          QStringLiteral("TIPO_REGISTRO")},
                         {},
                         {},
                         {}};
    // Starts the models at 000001 again; without the reset the first one would follow the payment
    // forms as 000017.
    code = 0;
    for (const FiscalModel &m : kFiscalModels) {
        models.rows << QVariantList{QStringLiteral("%1").arg(++code, 6, 10, QLatin1Char('0')),
                                    utf8(m.modelo), utf8(m.sigla), utf8(m.sintegra),
                                    utf8(m.registro)};
    }

    return {cst, csosn, cfop, forms, models};
}

} // namespace kd::schema
