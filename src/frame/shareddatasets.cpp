/*
 * Creates the data module's shared datasets from one table of definitions and hooks the write
 * rules of particular registers onto them. The constructor passes the definitions to add, which
 * binds a dataset to its connection and, where a table is named, sets its statement, write table
 * and key fields from the schema catalogue. Only then does installRules run, because it fetches
 * the datasets by name. The rules fire later, when a row is created, posted or calculated, and
 * some read the current row of another shared dataset, so that one must already stand on the right
 * parent.
 */
#include "frame/shareddatasets.h"

#include "frame/schema/catalogue.h"
#include "frame/schema/indexes.h"
#include "frame/schema/stockbalance.h"
#include "platform/db/connection.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"

namespace kd::frame {

namespace {

using C = DatasetConnection;

// One definition: the name becomes both the dataset's object name and its look-up key, and the
// connection is resolved to a real one by connectionFor. Several definitions may share a table, as
// qrproduto and qrprod do with c000025; they become separate datasets, each with its own cursor
// and state.
struct SharedDatasetDef
{
    // Must be unique even when case is ignored, since the look-up key is the lower-cased name.
    const char *name;
    const char *table; // nullptr: no statement of its own (the caller sets one)
    C connection;
};

// Every shared dataset of the data module with the table it reads.
const SharedDatasetDef kDatasets[] = {
    {"qrLog", "c000002", C::Conexao},
    {"qrUsuario", "c000003", C::Conexao},
    {"qrconfig", "c000001", C::Conexao},
    {"qrFilial", "c000004", C::Conexao},
    {"qrcliente", "c000007", C::Conexao},
    {"qrregiao", "c000005", C::Conexao},
    {"qrfunci", "c000008", C::Conexao},
    {"qrfornecedor", "c000009", C::Conexao},
    {"qrtransportador", "c000010", C::Conexao},
    {"qrgrupo_servico", "c000012", C::Conexao},
    {"qrservico", "c000011", C::Conexao},
    {"qrbanco", "c000013", C::Conexao},
    {"qrformapgto", "c000014", C::Conexao},
    {"qrcondpgto", "c000015", C::Conexao},
    {"qrcondpgto_parcela", "c000016", C::Conexao},
    {"qrgrupo", "c000017", C::Conexao},
    {"qrsubgrupo", "c000018", C::Conexao},
    {"qrmarca", "c000019", C::Conexao},
    {"qrgrade_subgrupo", "c000020", C::Conexao},
    {"qremitente", "c999999", C::Conexao},
    {"qraliquota", "c000023", C::Conexao},
    {"qrproduto", "c000025", C::Conexao},
    {"qrpreco", "c000026", C::Conexao},
    {"qrgrade_produto", "c000021", C::Conexao},
    {"qrserial_produto", "c000022", C::Conexao},
    {"qrreceita", "c000024", C::Conexao},
    {"qrcomposicao_produto", "c000027", C::Conexao},
    {"qrinfnutricional_produto", "c000028", C::Conexao},
    {"qrCFOP", "c000030", C::Conexao},
    {"qrentrada_produto", "c000031", C::Conexao},
    {"qrsaida_produto", "c000031", C::Conexao},
    {"qrproduto_mov", "c000032", C::Conexao},
    {"qragenda", "c000034", C::Conexao},
    {"qrplano", "c000035", C::Conexao},
    {"qrplano2", "c000035", C::Conexao},
    {"qrpedido_produto", "c000037", C::Conexao},
    {"qrcheque", "c000040", C::Conexao},
    {"qrcontacorrente", "c000041", C::Conexao},
    {"qrlancamento_conta", "c000042", C::Conexao},
    {"qrguard", "c000043", C::Conexao},
    {"qrcaixa_mov", "c000044", C::Conexao},
    {"qrcaixa_operador", "c000045", C::Conexao},
    {"qrvenda", "c000048", C::Conexao},
    {"qrcontasreceber", "c000049", C::Conexao},
    {"qrcontasreceber_pgto", "c000050", C::Conexao},
    {"qros", "c000051", C::Conexao},
    {"qrsetor", "c000052", C::Conexao},
    {"qrveiculo", "c000054", C::Conexao},
    {"qrorcamento", "c000056", C::Conexao},
    {"qrorcamento_produto", "c000057", C::Conexao},
    {"qr_movimento", "c000058", C::Conexao},
    {"qrrelatorio", "L000003", C::Conexao},
    {"qrnotafiscal", "c000061", C::Conexao},
    {"ZQuery1", "c000061", C::Conexao},
    {"qrcliente_veiculo", "c000063", C::Conexao},
    {"qrconfig_cobrebem", "c000064", C::Conexao},
    {"qrboleto_impressao", "c000065", C::Conexao},
    {"qrusuario_funcao", "c000067", C::Conexao},
    {"qrconhecimento", "c000068", C::Conexao},
    {"qrconvenio", "c000071", C::Conexao},
    {"qrrentabilidade", "c000077", C::Conexao},
    {"qrrentabilidade_item", "c000078", C::Conexao},
    {"qrindustria_produtos", "c000079", C::Conexao},
    {"qrfiscal_ecf", "c000081", C::Conexao},
    {"qrfiscal_modelo", "c000082", C::Conexao},
    {"qrfiscal_cst", "c000083", C::Conexao},
    {"qrfiscal_classe", "c000084", C::Conexao},
    {"qrfiscal_classe_pis", "c000084a", C::Conexao},
    {"qrfiscal_classe_cofins", "c000084b", C::Conexao},
    {"qrfiscal_classe_csll", "c000084c", C::Conexao},
    {"qrfiscal_classe_irrf", "c000084d", C::Conexao},
    {"qritem", "c000085", C::Conexao},
    {"qrnota", "c000086", C::Conexao},
    {"qrdespesas_ind", "c000090", C::Conexao},
    {"qrdespesasitem_ind", "c000091", C::Conexao},
    {"qrlote_fabricacao", "c000092", C::Conexao},
    {"qrlote_rentabilidade", "c000093", C::Conexao},
    {"qrmemorando", "c000094", C::Conexao},
    {"qrmemorando_notas", "c000095", C::Conexao},
    {"qrbaixa_produtos", "c000096", C::Conexao},
    {"qritem_baixa_produtos", "c000097", C::Conexao},
    {"qrpedido_industria", "c000126", C::Conexao},
    {"qrpedido_industria_item", "c000127", C::Conexao},
    {"qrtamanho", "c000128", C::Conexao},
    {"qrcor", "c000129", C::Conexao},
    {"qrlotelocal", "c000130", C::Conexao},
    {"qrloteproduto", "c000131", C::Conexao},
    {"qrFoto", "C000139", C::Conexao},
    {"qrempresa", "C000004", C::Conexao},
    {"qrsintegra_r60", "sintegra_reg60", C::Conexao},
    {"qrservicos_periodicos", "servicos_periodicos", C::Conexao},
    {"qrestoque", "estoque", C::Conexao},
    {"qrproduto_estoque", "estoque", C::Conexao},
    {"qrinventario", "inventario", C::Conexao},
    {"qrprod", "c000025", C::Conexao},
    {"qrautorizacao", "FARMACIA_AUTORIZACAO", C::Conexao},
    {"qrfornecedor_codigo", "FORNECEDOR_CODIGO", C::Conexao},
    {"qrNCM", "NCM", C::Conexao},
    {"qrCSOSN", "CSOSN", C::Conexao},
    {"QNotasManifesto", "NOTAS_MANIFESTACAO", C::Conexao},
    {"qrpassagem", "passagem_cte", C::Conexao},
    {"qrnotafiscal_cte", "NF_CTE", C::Conexao},
    {"qrNF_CTE", "NF_CTE", C::Conexao},
    {"qrnfe_cte", "NFE_CTE", C::Conexao},
    {"qroutdocs_cte", "OUTROS_DOCS_CTE", C::Conexao},
    {"qrcomp_cte", "COMPONENTES_CTE", C::Conexao},
    {"qrINFCARGA_CTE", "INF_CARGA_CTE", C::Conexao},
    {"qrinf_conteiner", "INF_CONTEINER_CTE", C::Conexao},
    {"qrdocs_ant_cte", "DOCS_ANTERIOR_CTE", C::Conexao},
    {"qrdoc_ant_papel", "docs_anterior_papel_cte", C::Conexao},
    {"qrdoc_ant_nfe", "docs_anterior_nfe_cte", C::Conexao},
    {"qrinf_seguro", "INF_SEGURO_CTE", C::Conexao},
    {"qrveiculosnovos", "veiculos_novos_cte", C::Conexao},
    {"qrobs_cont_cte", "OBS_CONT_CTE", C::Conexao},
    {"qrobs_fisco_cte", "OBS_FISCO_CTE", C::Conexao},
    {"qrlacre_conteiner", "INF_LACRE_CONTEINER_CTE", C::Conexao},
    {"qrtanque", "CADTANQUE", C::Conexao},
    {"qrBicos", "CADBICO", C::Conexao},
    {"qrBombas", "CADBOMBA", C::Conexao},
    {"qrCombustivel", "CADCOMBUSTIVEL", C::Conexao},
    {"qrLivroLMC", "LMC_ABERFECH", C::Conexao},
    {"qrLMC", "LMC", C::Conexao},
    {"qrENCERRANTES", "ENCERRANTES", C::Conexao},
    {"qradic", "c000007", C::ConexaoAdic},
    {"qradic2", "c000007", C::ConexaoAdic},
    {"qradic_orcamento", "c000074", C::ConexaoAdic},
    {"qradic_orcamento_produto", "c000075", C::ConexaoAdic},
    {"qradic_contasreceber", "cL00002", C::ConexaoAdic},
    {"qradic_mestre", "c000000", C::ConexaoAdic},
    {"qradic_nota", "c000087", C::ConexaoAdic},
    {"qradic_nota_item", "c000088", C::ConexaoAdic},
    {"qrecf_comando", "c000072", C::ConexaoEcfServer},
    {"qrecf_item", "c000073", C::ConexaoEcfServer},
    {"qrcnae", "cnae", C::ConexaoLocal},
    {"QConsulta", nullptr, C::Conexao},
    {"ZQuery2", nullptr, C::Conexao},
    {"qrperigoso_cte", nullptr, C::Conexao},
    {"qrmodelo", nullptr, C::Conexao},
    {"qr_global", "lojas", C::Global},
};

// The key a dataset writes by: the catalogue's key, unless the table repeats its values.
QStringList keyFieldsOf(const QString &table)
{
    // Upper-casing makes spellings such as c000004 and C000004 look up the same text. The view
    // below borrows these bytes, so the array has to live until the last look-up.
    const QByteArray name = table.toUpper().toLatin1();
    const std::string_view view(name.constData(), size_t(name.size()));
    // The waiver is tested before the key columns, so a waived table yields an empty list even if
    // the catalogue flags a key for it. A table the catalogue lacks yields the same empty list.
    if (schema::findKeyWaiver(view))
        return {};
    const schema::Table *found = schema::findTable(view);
    if (!found)
        return {};
    // Names are gathered in the catalogue's column order, and a key of several columns gives
    // several names.
    QStringList keys;
    for (const schema::Column &column : found->columns) {
        // The length is passed along because a string view need not end in a zero byte.
        if (column.key)
            keys << QString::fromLatin1(column.name.data(), qsizetype(column.name.size()));
    }
    return keys;
}

// The catalogue's spelling of a table: MariaDB on Linux tells table names apart by case, and
// the schema update creates them as the catalogue writes them.
QString catalogueName(const QString &table)
{
    const QByteArray name = table.toLatin1();
    const schema::Table *found = schema::findTable(
        std::string_view(name.constData(), size_t(name.size())));
    // A table the catalogue does not know keeps the caller's spelling, so its dataset still gets a
    // statement, only without key fields.
    return found ? QString::fromLatin1(found->name.data(), qsizetype(found->name.size())) : table;
}

// True only while a row is being inserted. The rules below use it so that editing an existing row
// neither draws a new code nor moves the row to another parent.
bool isNewRow(const db::Dataset &dataset)
{
    return dataset.state() == db::DatasetState::Insert;
}

} // namespace

// Derives MOVIMENTO_ESTOQUE from the movement code and QTDE before a movement is posted. It does
// not test for a new row, so an edited quantity or code is worked out again too. A row without a
// code is left as it is.
void applyStockSign(db::Dataset &movement)
{
    const db::Field code = movement.field(QStringLiteral("MOVIMENTO"));
    if (code.isNull())
        return;
    // A code outside the rule hands back the current value: the form's value then stays.
    const double marker = 0.5;
    // The rule is probed with quantity 1 and 0.5 as the current value: an answer of 1, -1 or 0
    // means the code is known, while 0.5 coming back means it is not. Exact comparison works
    // because 0.5 has an exact binary form. A rule that turned 1 into 0.5 would be mistaken for an
    // unknown code, so the marker must stay a value no movement yields.
    if (schema::movimentoEstoque(code.asInt(), 1.0, marker) == marker)
        return;
    // Reached only for a code the rule knows, so no current value is passed this time. For a code
    // that answered -1 to the probe by negating the quantity, a QTDE of 3 is stored as -3.
    db::Field signedQuantity = movement.field(QStringLiteral("MOVIMENTO_ESTOQUE"));
    signedQuantity.setValue(
        schema::movimentoEstoque(code.asInt(), movement.field(QStringLiteral("QTDE")).asDouble()));
}

// The datasets are given to parent, not to this object, while the rules refer back to m_codes
// here. This object therefore has to exist, at the same address, for as long as rows are inserted
// through those datasets.
SharedDatasets::SharedDatasets(const SharedDatasetConnections &connections, CodeSource codes,
                               QObject *parent)
    : m_connections(connections)
    , m_codes(std::move(codes))
    , m_parent(parent)
{
    // A null table name is turned into an empty string, which add takes as the sign to leave the
    // dataset without statement, write table or key.
    for (const SharedDatasetDef &def : kDatasets) {
        add(QString::fromLatin1(def.name), def.table ? QString::fromLatin1(def.table) : QString(),
            def.connection);
    }
    // Has to follow the loop: get throws db::Error for a name that is not registered, so renaming
    // a definition without changing its rule makes construction fail.
    installRules();
}

// Creates a dataset, registers it and returns it; m_parent owns it, and the pointers kept here are
// only references to it.
db::Dataset *SharedDatasets::add(const QString &name, const QString &table,
                                 DatasetConnection connection)
{
    auto *dataset = new db::Dataset(connectionFor(connection), m_parent);
    dataset->setObjectName(name);
    if (!table.isEmpty()) {
        // The catalogue's spelling is settled once and used for reading, writing and the key
        // look-up, so the three cannot name different tables.
        const QString spelt = catalogueName(table);
        dataset->setSql(QStringLiteral("select * from ") + spelt);
        dataset->setTable(spelt);
        dataset->setKeyFields(keyFieldsOf(spelt));
    }
    // A second dataset with the same name would replace the first in this index, while m_all would
    // still hold both.
    m_byName.insert(name.toLower(), dataset);
    m_all << dataset;
    return dataset;
}

db::Connection &SharedDatasets::connectionFor(DatasetConnection connection) const
{
    // Conexao leaves the switch and shares the final return. Without a default branch, compilers
    // can warn when a new connection kind is not handled.
    switch (connection) {
    case C::ConexaoAdic:
        return m_connections.conexaoAdic;
    case C::ConexaoEcfServer:
        return m_connections.conexaoEcfServer;
    case C::ConexaoLocal:
        return m_connections.conexaoLocal;
    case C::Global:
        return m_connections.global;
    case C::Conexao:
        break;
    }
    return m_connections.conexao;
}

// Ignores case, so "QRCLIENTE" finds qrcliente, and answers nullptr for an unknown name. Use get
// where the dataset has to exist.
db::Dataset *SharedDatasets::dataset(const QString &name) const
{
    return m_byName.value(name.toLower(), nullptr);
}

db::Dataset &SharedDatasets::get(const QString &name) const
{
    db::Dataset *found = dataset(name);
    if (!found)
        throw db::Error(QStringLiteral("No shared dataset %1").arg(name));
    return *found;
}

// Attaches handlers to the datasets already registered. The text handed to the code source follows
// the table written: c000018 asks for "000018", NF_CTE for "NF_CTE".
void SharedDatasets::installRules()
{
    // The handlers capture the member behind this reference, not the local name, so they remain
    // valid after installRules returns.
    const CodeSource &codes = m_codes;

    get(QStringLiteral("qrLog")).setBeforePost([&codes](db::Dataset &ds) {
        // The code is drawn at posting, not when the row is opened, so an insert cancelled before
        // that uses none. A CODIGO already in the new row is overwritten.
        if (isNewRow(ds))
            ds.field(QStringLiteral("CODIGO")).setValue(codes(QStringLiteral("000002")));
    });
    get(QStringLiteral("qragenda")).setBeforePost([&codes](db::Dataset &ds) {
        if (isNewRow(ds))
            ds.field(QStringLiteral("CODIGO")).setValue(codes(QStringLiteral("000034")));
    });

    // Both references are captured by the handlers below, forming a chain: a new subgroup takes
    // its group from qrgrupo, and a new grade row its subgroup from qrsubgrupo.
    db::Dataset &grupo = get(QStringLiteral("qrgrupo"));
    db::Dataset &subgrupo = get(QStringLiteral("qrsubgrupo"));
    subgrupo.setBeforePost([&codes, &grupo](db::Dataset &ds) {
        db::Field name = ds.field(QStringLiteral("SUBGRUPO"));
        // Stops the post before a code is drawn, so an empty name uses up no number. A name made
        // only of spaces still passes.
        if (name.asString().isEmpty())
            throw db::Abort();
        name.setValue(name.asString().toUpper());
        // The parent is whatever row qrgrupo stands on at the moment of posting; moving it while
        // the insert is open changes the group the subgroup lands in.
        if (isNewRow(ds)) {
            ds.field(QStringLiteral("CODIGO")).setValue(codes(QStringLiteral("000018")));
            ds.field(QStringLiteral("CODGRUPO"))
                .setValue(grupo.field(QStringLiteral("CODIGO")).value());
        }
    });
    get(QStringLiteral("qrgrade_subgrupo")).setBeforePost([&codes, &subgrupo](db::Dataset &ds) {
        if (!isNewRow(ds))
            return;
        ds.field(QStringLiteral("CODIGO")).setValue(codes(QStringLiteral("000020")));
        ds.field(QStringLiteral("CODSUBGRUPO"))
            .setValue(subgrupo.field(QStringLiteral("CODIGO")).value());
    });

    get(QStringLiteral("qrproduto_mov")).setBeforePost(applyStockSign);

    get(QStringLiteral("qrfiscal_cst")).setBeforePost([](db::Dataset &ds) {
        // A null stays null here instead of being rewritten as text.
        db::Field situacao = ds.field(QStringLiteral("SITUACAO"));
        if (!situacao.isNull())
            situacao.setValue(situacao.asString().toUpper());
    });

    // What a small register edited in a grid writes is durable at once, unless the window
    // was opened inside a caller's unit of work: then it goes with the caller's.
    const char *const gridRegisters[] = {
        "qrfiscal_cst",
        "qrfiscal_modelo",
        "qrfiscal_ecf",
        "qrfiscal_classe",
        "qrfiscal_classe_pis",
        "qrfiscal_classe_cofins",
        "qrfiscal_classe_csll",
        "qrfiscal_classe_irrf",
        "qrsintegra_r60",
        "qrrelatorio",
        "qrcnae",
        "qradic_mestre",
    };
    // Going through get makes a misspelt name throw at construction rather than silently leave a
    // register without the setting.
    for (const char *name : gridRegisters)
        get(QString::fromLatin1(name)).setWritesInTransaction(true);

    db::Dataset &conhecimento = get(QStringLiteral("qrconhecimento"));
    get(QStringLiteral("qrNF_CTE")).setOnNewRecord([&codes, &conhecimento](db::Dataset &ds) {
        // Filled as soon as the row is created, so qrconhecimento must already stand on its
        // document with NUMERO set; a later change of that number is not carried over.
        ds.field(QStringLiteral("CODCTE"))
            .setValue(conhecimento.field(QStringLiteral("NUMERO")).value());
        // Unlike the codes drawn at posting, this one is taken at creation, so a row cancelled
        // afterwards has already used it.
        ds.field(QStringLiteral("CODIGO")).setValue(codes(QStringLiteral("NF_CTE")));
    });

    db::Dataset &periodicos = get(QStringLiteral("qrservicos_periodicos"));
    // Not a column of the table: the handler below fills it, so it has to be declared under the
    // same name.
    periodicos.addCalculatedField(QStringLiteral("proxima_manutencao"));
    periodicos.setOnCalcFields([](db::Dataset &ds) {
        const db::Field last = ds.field(QStringLiteral("ultima_manutencao"));
        db::Field next = ds.field(QStringLiteral("proxima_manutencao"));
        // Without a last maintenance there is no next one, and the field is cleared so that no
        // earlier value remains. Otherwise periodo counts days: 30 gives a date thirty calendar
        // days after the last, 0 the same day.
        if (last.isNull())
            next.clear();
        else
            next.setValue(last.asDate().addDays(ds.field(QStringLiteral("periodo")).asInt()));
    });

    get(QStringLiteral("qrcliente")).setSortField(QStringLiteral("CODIGO"));
    get(QStringLiteral("qrtransportador")).setSortField(QStringLiteral("nome"));
}

} // namespace kd::frame
