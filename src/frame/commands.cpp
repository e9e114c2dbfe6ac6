/*
 * Builds the main window's ribbon and shortcuts from one static table of commands, then carries
 * out whichever command is triggered. build() walks the table once: a named row becomes an action
 * and possibly a button, an unnamed row only a button, and both lead to run(). Actions, buttons
 * and their rows are kept in hashes that applyRights() uses later to switch them on or off for the
 * current user. Availability (can the command work with what the context supplies?) is judged
 * apart from permission (may this user run it?), and an action needs both to be enabled. The
 * expected order is build() once, then applyRights() after each log-in.
 */
#include "frame/commands.h"

#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"
#include "platform/ui/ribbon.h"

#include <QAction>
#include <QDialog>
#include <QKeySequence>
#include <QToolButton>
#include <QWidget>

namespace kd::frame {

namespace {

using K = CommandKind;

// Tab object names.
constexpr const char *P = "tb_principal";
constexpr const char *E = "tb_estoque";
constexpr const char *F = "tb_financeiro";
constexpr const char *M = "tb_movimento";
constexpr const char *U = "tb_utilitario";
constexpr const char *T = "tb_posto";
constexpr const char *R = "tb_relatorios";
// Besides placing buttons, this name is what coveringRight() compares a row's tab with, so moving
// one of the covered buttons to another tab takes it out from under the settings' right.
constexpr const char *CFG = "tb_configuracoes";

// Categories of the rights tree.
constexpr const char *cFiscais = "Tabelas Fiscais";
constexpr const char *cCad = "Cadastros";
constexpr const char *cOutros = "Outros Cadastros";
constexpr const char *cEst = "Estoque";
constexpr const char *cFin = "Financeiro";
constexpr const char *cMov = "Movimento";
constexpr const char *cFiscal = "Fiscal";
constexpr const char *cRel = "Relatórios";
constexpr const char *cConf = "Configurações";
constexpr const char *cUsu = "Usuários";
// Also a switch, not just a heading: run() compares a row's category with this text to decide
// whether the pump automation has to be reachable first.
constexpr const char *cPosto = "Posto";

// A menu function the user may not use: says so and answers true.
bool functionRefused(MainWindowAccess *access, const QString &funcao)
{
    // Only the exact answer "NAO" refuses. Without an access control, or with another answer, the
    // function goes on, unlike applyRights(), where a null access control disables every action
    // that has a category.
    if (!access || access->acesso(access->currentUserCode(), funcao) != QLatin1String("NAO"))
        return false;
    // The message is shown here, so a caller only has to stop when this returns true and must not
    // report the refusal again.
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                     QStringLiteral("Acesso não permitido!"));
    return true;
}

// name, category, caption, shortcut, tab, group, button, large, kind, opens, button
// disabled, disabled until the first log-in. Built on first use, so that callers running
// before main() find it filled.
QList<CommandDef> makeCommands()
{
    // Rows are filled by position, so a new field in CommandDef touches each of them. name must
    // not be nullptr, and neither may the shortcut of a named row, because build() reads their
    // first character; an empty string means none there. Row order is visible to the user: it sets
    // the order of rights, groups and buttons. A group is created by the first row that names it,
    // and later rows add to its end, so "Action15" near the bottom lands after "Action86" in
    // "Principal" / "Cadastros".
    return {
        // "Principal" / "Cadastros"
        {"Action9", cCad, "Clientes", "F1", P, "Cadastros", nullptr, true, K::Open, "Tfrmcliente",
         false, false},
        {"Action10", cCad, "Fornecedores", "Alt+F", P, "Cadastros", nullptr, true, K::Open,
         "Tfrmfornecedor", false, false},
        {"Action12", cCad, "Funcionários", "Alt+U", P, "Cadastros", nullptr, true, K::Open,
         "Tfrmfuncionario", false, false},
        {"Action11", cCad, "Transportadoras", "", P, "Cadastros", nullptr, true, K::Open,
         "Tfrmtransportador", false, false},
        // A clerk finds the services register on the ribbon, and Alt+S still opens it.
        {"Action1", cCad, "Serviços", "Alt+S", P, "Cadastros", nullptr, false, K::Open,
         "Tfrmservico", false, false},
        {"Action14", cCad, "Plano de Contas", "", P, "Cadastros", nullptr, false, K::Open,
         "Tfrmplano", false, false},
        {"Action13", cCad, "Bancos e Financeiras", "Alt+B", P, "Cadastros", "Bancos", false,
         K::Open, "Tfrmadmin_cartao", false, false},
        {"Action86", cCad, "Formas de PGTO", "", P, "Cadastros", nullptr, false, K::PaymentForms,
         "TfrmFormaPgto", false, false},
        // "Principal" / "Outros Cadastros"
        {"Action18", cOutros, "Condições de Pagamento", "Alt+C", P, "Outros Cadastros", nullptr,
         true, K::Open, "Tfrmcondpgto", false, false},
        {"Action22", cOutros, "Tamanho", "", P, "Outros Cadastros", nullptr, false, K::Open,
         "Tfrmtamanho", false, false},
        {"Action21", cOutros, "Cores", "", P, "Outros Cadastros", nullptr, false, K::Open,
         "Tfrmcor", false, false},
        {"act1", cOutros, "Aniversários", "", P, "Outros Cadastros", nullptr, false, K::Open,
         "Tfrm_aniv", false, false},
        // "Estoque" / "Controles"
        {"Action4", cEst, "Produtos", "", E, "Controles", nullptr, true, K::Products, nullptr,
         false, false},
        {"Action25", cEst, "Grupos e Subgrupos", "", E, "Controles", nullptr, true, K::Open,
         "Tfrmgrupo", false, false},
        {"Action27", cEst, "Consulta de Preço", "", E, "Controles", nullptr, true, K::PriceQuery,
         nullptr, false, false},
        {"", nullptr, "Grupo Tributário", "", E, "Controles", nullptr, true, K::Open,
         "Tfrm_gp_tributacao", false, false},
        // "Estoque" / "Funções"
        {"Action30", cEst, "Baixa de Estoque", "", E, "Funções", nullptr, true, K::Open,
         "Tfrmbaixa_estoque", false, false},
        {"Action84", cEst, "Composição", "", E, "Funções", nullptr, true, K::Open,
         "Tfrmcomposicao", false, false},
        {"Action33", cEst, "Exportar Produtos Para a Balança", "", E, "Funções",
         "Exportar para Balança", true, K::Open, "Tfrmbalanca", false, false},
        // Small, stacked with the two after it: a thirteenth large button would not fit the
        // ribbon on an 800-pixel screen. A right only at first; it opens the production window.
        {"Action32", cEst, "Industrialização", "", E, "Funções", nullptr, false, K::Open,
         "Tfrmindustrializacao", false, false},
        {"Action87", cEst, "Promoção", "", E, "Funções", nullptr, false, K::Open, "TfrmPromocao",
         false, false},
        {"", nullptr, "Atualização em lote", "", E, "Funções", nullptr, false, K::Open,
         "Tfrm_preco_rapido", false, false},
        // "Estoque" / "Compras"
        {"Action31", cEst, "Pedido de Compra", "", E, "Compras", nullptr, true, K::Open,
         "Tfrmproduto_pedido", false, false},
        {"Action26", cEst, "Nota Fiscal de Entrada", "", E, "Compras", nullptr, true, K::Open,
         "Tfrmcompra_menu", false, false},
        // "Financeiro" / "Finanças"
        {"Action38", cFin, "Clientes", "", F, "Finanças", nullptr, true, K::Open,
         "Tfrmcliente_financeiro", false, true},
        {"Action37", cFin, "Contas Correntes", "", F, "Finanças", nullptr, true, K::Open,
         "Tfrmcontacorrente", false, false},
        {"Action41", cFin, "Convênios", "", F, "Finanças", nullptr, true, K::Open,
         "Tfrmconvenio_receber", false, false},
        {"Action40", cFin, "Cartão de Crédito", "", F, "Finanças", "Conciliação de Cartão", true,
         K::Open, "Tfrm_conci_cartao", false, false},
        {"", nullptr, "Tranferencia", "", F, "Finanças", nullptr, true, K::Open,
         "Tfrm_transferencia", false, false},
        // "Financeiro" / "Pagar e Receber"
        {"Action34", cFin, "Contas a Pagar", "", F, "Pagar e Receber", nullptr, true, K::Open,
         "Tfrmcontaspagar", false, false},
        {"Action23", cFin, "Contas a Receber", "", F, "Pagar e Receber", nullptr, true, K::Open,
         "Tfrmcontasreceber", false, false},
        // "Financeiro" / group without caption
        {"Action5", cFin, "Caixa", "", F, "", "Cofre", true, K::Open, "TFrm_Cofre", false, false},
        // The cash book: its window asks for the register log-in first. Outside the rights list,
        // so that no user loses it.
        {"actLivroCaixa", nullptr, "Livro Caixa", "", F, "", nullptr, true, K::Open, "Tfrmcaixa",
         false, false},
        // Small and stacked, so that the tab keeps room for the cheques, finance companies
        // and slips on an 800-pixel screen.
        {"act_Vale", cFin, "Adiantamento Salárial / Vale", "", F, "", "Despesas Funcionários",
         false, K::Open, "TfrmVale", false, false},
        {"act_conf", cFin, "Conferência de Caixa", "", F, "", nullptr, false, K::Open,
         "TFrm_conferencia", false, false},
        // "Movimento" / "Financeiro"
        {"Action45", cMov, "Vendas", "", M, "Financeiro", nullptr, true, K::Sale,
         "Tfrmvenda_inicio", false, false},
        {"Action49", cMov, "Orçamentos", "", M, "Financeiro", nullptr, true, K::Open,
         "TfrmOrcamento", false, false},
        {"Action83", cMov, "Agenda", "", M, "Financeiro", nullptr, true, K::Open, "Tfrmagendav2",
         false, false},
        {"Action42", cMov, "Notas de Vendas", "", M, "Financeiro", nullptr, true, K::SalesNotes,
         "Tfrmnotas_venda", false, false},
        // "Movimento" / "Movimentos"
        {"Action43", cMov, "NF-e", "", M, "Movimentos", nullptr, true, K::Open,
         "Tfrmnotafiscal_menu", false, false},
        {"Action85", cMov, "NFSe (Nota Carioca)", "", M, "Movimentos", nullptr, true, K::Open,
         "TfrmNotaFiscalServico", false, false},
        {"actManifesto", cMov, "Manifesto", "", M, "Movimentos", nullptr, true, K::Open,
         "TfrmManifestacao", false, false},
        // "Utilitário / Fiscal" / "Tabelas Fiscais"
        {"Action72", cFiscais, "Modelos de Documentos Fiscais", "", U, "Tabelas Fiscais", nullptr,
         false, K::Open, "Tfrmmodelo_fiscal", false, false},
        {"Action71", cFiscais, "CST - Código da Situação Tributária", "", U, "Tabelas Fiscais",
         nullptr, false, K::Open, "Tfrmcst", false, false},
        {"Action3", cFiscais, "CFOP / Natureza de Operação", "", U, "Tabelas Fiscais", nullptr,
         false, K::Open, "Tfrmcfop", false, false},
        {"Action74", cFiscais, "NCM - Nomeclatura Comun ao Mercosul", "", U, "Tabelas Fiscais",
         nullptr, false, K::Open, "TfrmNcm", false, false},
        {"Action73", cFiscais, "ECF - Cadastro de Equipamentos", "", U, "Tabelas Fiscais", nullptr,
         false, K::Nothing, nullptr, true, false},
        // "Utilitário / Fiscal" / "Sintegra" and "Utilitário"
        {"actgerarSintegra", cFiscal, "Gerar Sintegra", "", U, "Sintegra", nullptr, true, K::Open,
         "Tfrmsintegra_menu", false, false},
        {"act_gerar_xml", cFiscal, "Arquivo XML", "", U, "Utilitário", nullptr, true,
         K::ExtractionTool, nullptr, false, false},
        // "Posto"
        {"acttanque", cPosto, "Tanque", "", T, "Cadastro", nullptr, true, K::Open, "TFrm_tanque",
         false, true},
        {"actbomba", cPosto, "Bomba", "", T, "Cadastro", nullptr, true, K::Open, "Tfrm_bomba",
         false, false},
        {"actbico", cPosto, "Bico", "", T, "Cadastro", nullptr, true, K::Open, "Tfrm_bico", false,
         false},
        {"actcombustivel", cPosto, "Cadastro Combustível", "", T, "Combustivel", nullptr, true,
         K::Open, "Tfrmproduto", false, false},
        {"actPreco_posto", cPosto, "Alterar Preço", "", T, "Combustivel", nullptr, true, K::Open,
         "Tfrm_preco_posto", false, false},
        {"actfechamento", cPosto, "Fechamento", "", T, "Combustivel", nullptr, true, K::Open,
         "Tfrm_Fechamento_posto", false, false},
        {"entrada_tanque", cPosto, "Entrada Tanque", "", T, "Combustivel", nullptr, true, K::Open,
         "Tfrm_entrada_tanque", false, false},
        {"act_rel_posto", cPosto, "Relatórios", "", T, "Relatorios", nullptr, true, K::Open,
         "Tfrm_rel_posto", false, false},
        // "Relatórios" / "Gerenciais"
        {"Action8", cRel, "Clientes", "", R, "Gerenciais", nullptr, true, K::Open,
         "Tfrmlista_cliente2", false, false},
        {"Action54", cRel, "Produtos", "", R, "Gerenciais", nullptr, true, K::Open,
         "Tfrmlista_produto2", false, false},
        {"Action53", cRel, "Fornecedores", "", R, "Gerenciais", nullptr, true, K::Open,
         "Tfrmlista_fornecedor2", false, false},
        {"Action55", cRel, "Etiquetas de Produtos", "", R, "Gerenciais", nullptr, true, K::Open,
         "Tfrmetiquetador", false, false},
        // "Relatórios" / "Financeiros"
        {"Action56", cRel, "Vendas", "", R, "Financeiros", nullptr, true, K::Open,
         "Tfrmlista_venda2", false, false},
        {"Action60", cRel, "Caixa", "", R, "Financeiros", nullptr, true, K::Open,
         "Tfrmlista_caixa2", false, false},
        {"Action58", cRel, "Contas a Pagar", "", R, "Financeiros", nullptr, true, K::Open,
         "Tfrmlista_pagar2", false, false},
        {"Action59", cRel, "Contas a Receber", "", R, "Financeiros", nullptr, true, K::Open,
         "Tfrmlista_receber2", false, false},
        // Small, stacked with the sales share and freight buttons after it, so that the tab
        // still fits an 800-pixel screen.
        {"act2", cRel, "Exportar Arquivo RPS TXT", "", R, "Financeiros", nullptr, false, K::Open,
         "TfrmExportarArquivoRPS", false, false},
        // "Configurações" / "Controle de Usuários"
        {"Action76", cUsu, "Gerenciamento", "F9", CFG, "Controle de Usuários", nullptr, true,
         K::UserManagement, nullptr, false, false},
        {"trocasenha", cUsu, "Trocar Senha", "F11", CFG, "Controle de Usuários", nullptr, true,
         K::ChangePassword, nullptr, false, false},
        {"trocausuario", cUsu, "Trocar Usuário", "F10", CFG, "Controle de Usuários",
         "Trocar Filial", true, K::ChangeUser, nullptr, false, false},
        // "Configurações" / "Configurações"
        {"Action24", cConf, "Configurações", "", CFG, "Configurações", nullptr, true,
         K::Authorised, "Tfrmconfig", false, false},
        {"", nullptr, "Atualização", "", CFG, "Configurações", nullptr, true, K::Authorised,
         "TFrmUpdater", false, false},
        // Buttons of their own: the windows' handlers had no control to run them. The
        // accounting export asks the "Configurações" log-in; the checkouts' load files ask
        // their own.
        {"", nullptr, "Exportação de Dados", "", CFG, "Configurações", nullptr, false,
         K::Authorised, "Tfrmexporta", false, false},
        {"", nullptr, "Exportar para PDV", "", CFG, "Configurações", nullptr, false, K::Open,
         "Tfrmproduto_pdv2", false, false},
        // A right only at first; its button opens the cash-register register.
        {"Action68", cConf, "Operadores de Caixa", "", CFG, "Configurações", nullptr, true,
         K::Open, "TfrmCaixa_operador", false, false},
        // Application menu "Controle", page "Empresa": its button is made by the main window.
        {"Action2", cConf, "Empresa", "", nullptr, nullptr, nullptr, false, K::Company,
         "Tfrmempresa", false, false},
        // Outside the rights list.
        {"Action80", nullptr, "Sair", "Esc", nullptr, nullptr, nullptr, false, K::Close, nullptr,
         false, false},
        {"Action81", nullptr, "Vendas", "F5", nullptr, nullptr, nullptr, false, K::Sale,
         "Tfrmvenda_inicio", false, false},
        {"act4", nullptr, "Tanque", "", nullptr, nullptr, nullptr, false, K::Nothing, nullptr,
         false, false},
        {"mensagensinternas", cUsu, "Mensagens Internas", "F12", nullptr, nullptr, nullptr, false,
         K::Nothing, nullptr, false, false},
        // Rights only at first. Those that open a window have a small button after their
        // tab's own (the windows' descriptions say the main window opens them); the rest
        // have no button, no shortcut and no operation.
        {"Action15", cCad, "Convênios", "", P, "Cadastros", nullptr, false, K::Open,
         "Tfrmconvenio", false, false},
        {"Action79", cCad, "Empresas", "", nullptr, nullptr, nullptr, false, K::Nothing, nullptr,
         false, false},
        {"Action16", cOutros, "Setor", "", nullptr, nullptr, nullptr, false, K::Nothing, nullptr,
         false, false},
        {"Action17", cOutros, "Veículos de Terceiros", "", P, "Outros Cadastros", nullptr, false,
         K::Open, "Tfrmveiculo", false, false},
        {"Action19", cOutros, "Cidades", "", nullptr, nullptr, nullptr, false, K::Nothing, nullptr,
         false, false},
        {"Action20", cOutros, "CNAE", "", nullptr, nullptr, nullptr, false, K::Nothing, nullptr,
         false, false},
        {"Action35", cFin, "Financeiras", "", F, "Pagar e Receber", nullptr, false, K::Open,
         "TfrmFinanceira", false, false},
        {"Action36", cFin, "Cheques", "", F, "Pagar e Receber", nullptr, false, K::Open,
         "Tfrmcheque_menu", false, false},
        {"Action39", cFin, "Boleto Bancário", "", F, "Pagar e Receber", nullptr, false, K::Open,
         "Tfrmboleto", false, false},
        // A right only at first; its button opens the delivery control after "03.08".
        {"Action6", cMov, "Controle de Entrega", "", M, "Movimentos", nullptr, true, K::Deliveries,
         "Tfrmentrega", false, false},
        // Small and stacked: the shortage report (a right only at first) and the batch
        // query, which has no action of its own. The Estoque tab has no room left on an
        // 800-pixel screen.
        {"Action29", cEst, "Produtos - Vendas/Faltas", "", M, "Movimentos", nullptr, false,
         K::Open, "Tfrmproduto_falta", false, false},
        {"", nullptr, "Consulta de Lote", "", M, "Movimentos", nullptr, false, K::Open,
         "TfrmConsultaLote", false, false},
        // A right only at first; the serial consultation beside the batch query.
        {"Action28", cEst, "Consulta Serial", "", M, "Movimentos", nullptr, false, K::Open,
         "TfrmProduto_consultaserial", false, false},
        {"Action44", cMov, "Memorando de Exportação", "", M, "Movimentos", nullptr, false, K::Open,
         "Tfrmmemorando_menu", false, false},
        {"Action46", cMov, "Devolução", "", nullptr, nullptr, nullptr, false, K::Nothing, nullptr,
         false, false},
        {"Action47", cMov, "Garantia", "", nullptr, nullptr, nullptr, false, K::Nothing, nullptr,
         false, false},
        {"Action48", cMov, "Atendimento Pré-Venda", "", M, "Financeiro", nullptr, false, K::Open,
         "TfrmPrevenda", false, false},
        {"Action50", cMov, "Ordem de Serviço", "", M, "Financeiro", nullptr, false, K::Open,
         "TfrmOs_menu", false, false},
        {"Action77", cMov, "CTe", "", nullptr, nullptr, nullptr, false, K::Nothing, nullptr, false,
         false},
        {"Action7", cFiscal, "Sintegra - Registro Fiscal", "", nullptr, nullptr, nullptr, false,
         K::Nothing, nullptr, false, false},
        {"Action51", cFiscal, "ECF - Sped Fiscal", "", nullptr, nullptr, nullptr, false,
         K::Nothing, nullptr, false, false},
        {"Action52", cFiscal, "ECF - Movimento Diário", "", nullptr, nullptr, nullptr, false,
         K::Nothing, nullptr, false, false},
        // Rights only at first; their buttons open the sales share and the freight reports.
        {"Action57", cRel, "Percentual / Vendas (Grupo/Marca)", "", R, "Financeiros",
         "Percentual / Vendas", false, K::Open, "TfrmLista_Fornecedor_Grupo", false, false},
        {"Action61", cRel, "Fluxo de Caixa", "", R, "Financeiros", nullptr, false, K::Open,
         "TfrmFluxo_Caixa", false, false},
        {"Action62", cRel, "Ordens de Serviços", "", R, "Gerenciais", nullptr, false, K::Open,
         "Tfrmlista_os", false, false},
        {"Action63", cRel, "Serviços Periódicos", "", R, "Gerenciais", nullptr, false, K::Open,
         "Tfrmlista_servicos_periodicos", false, false},
        {"Action64", cRel, "CTe - Fretes", "", R, "Financeiros", nullptr, false, K::Open,
         "Tfrmlista_frete", false, false},
        {"Action65", cRel, "DRE / Demonst. Resultados", "", R, "Financeiros", nullptr, false,
         K::Open, "TfrmDRE", false, false},
        {"Action82", cRel, "Extrato de Abastecimento", "", R, "Financeiros", nullptr, false,
         K::Open, "Tfrmextratoabastecimento", false, false},
        {"Action66", cConf, "Calculadora", "", nullptr, nullptr, nullptr, false, K::Nothing,
         nullptr, false, false},
        {"Action67", cConf, "Agendamentos", "", nullptr, nullptr, nullptr, false, K::Nothing,
         nullptr, false, false},
        {"Action70", cConf, "Sobre o Sistema Lumbra", "", nullptr, nullptr, nullptr, false,
         K::Nothing, nullptr, false, false},
        {"Action78", cConf, "Suporte Remoto", "", nullptr, nullptr, nullptr, false, K::Nothing,
         nullptr, false, false},
        {"Action75", cFiscais, "CSOSN - Cód. de Situação da Op. Simples Nacional", "", nullptr,
         nullptr, nullptr, false, K::Nothing, nullptr, false, false},
    };
}

// The order here is the order in which build() adds the tabs. A tab used in a command row must be
// listed, since build() looks it up by this object name when it creates the row's groups.
QList<RibbonTabDef> makeTabs()
{
    return {
        {P, "Principal"},           {E, "Estoque"}, {F, "Financeiro"}, {M, "Movimento"},
        {U, "Utilitário / Fiscal"}, {T, "Posto"},   {R, "Relatórios"}, {CFG, "Configurações"},
    };
}

// Turns an optional table field into a QString: nullptr gives a null string, which the callers
// pass on as "not given". UTF-8 matters because captions and categories hold accented letters,
// such as "Relatórios".
QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// The window class of each product-register variant, compared exactly (case and blanks).
QString productRegisterFor(const QString &variant)
{
    // The value comes from the CADASTRO_PRODUTO column. "PECAS" gives "Tfrmproduto_auto", while
    // "pecas" or "PECAS " matches nothing and falls through to the end.
    if (variant == QLatin1String("NORMAL"))
        return QStringLiteral("Tfrmproduto");
    if (variant == QLatin1String("LIGHT"))
        return QStringLiteral("Tfrmproduto_ligth");
    if (variant == QLatin1String("FARMA"))
        return QStringLiteral("Tfrmproduto_farma");
    if (variant == QLatin1String("PECAS"))
        return QStringLiteral("Tfrmproduto_auto");
    // An unknown variant gives an empty class name, which open() ignores, so the command then does
    // nothing and shows no message.
    return {};
}

// Maps the same variants as productRegisterFor(), but three of them share one window: "NORMAL",
// "FARMA" and "LIGHT" give the price query, and only "PECAS" gives the parts search. A variant
// added to one function needs a decision in the other, and its window belongs in isAvailable()
// too.
QString priceQueryFor(const QString &variant)
{
    if (variant == QLatin1String("NORMAL") || variant == QLatin1String("FARMA")
        || variant == QLatin1String("LIGHT"))
        return QStringLiteral("Tfrmproduto_consultapreco");
    if (variant == QLatin1String("PECAS"))
        return QStringLiteral("Tfrmloc_produto_auto");
    // As with the register, an unknown variant ends in an empty name and open() does nothing.
    return {};
}

// Gives a button a name from its row. A row without a component name uses its window class, so
// "Grupo Tributário" becomes "btn_Tfrm_gp_tributacao". Unnamed rows therefore need an "opens"
// value, and a different one each, or their names would collide.
QString buttonName(const CommandDef &def)
{
    if (*def.name)
        return QStringLiteral("btn_") + QString::fromLatin1(def.name);
    return QStringLiteral("btn_") + text(def.opens);
}

} // namespace

// The list is created at the first call and lives until the program ends. That lifetime is relied
// upon: build() stores the addresses of rows in hashes and in click handlers, so the table must
// stay a static that is not altered or copied into a temporary.
const QList<CommandDef> &commandTable()
{
    static const QList<CommandDef> commands = makeCommands();
    return commands;
}

// Built once on first call, like the command table, so it too can be used before main() starts.
const QList<RibbonTabDef> &ribbonTabs()
{
    static const QList<RibbonTabDef> tabs = makeTabs();
    return tabs;
}

// Narrows in two steps: the row must be unnamed and sit on the settings tab, and its caption must
// be in the list below. "Atualização" gives "Action24"; "Consulta de Lote" is unnamed too but sits
// on "tb_movimento", so it gives nullptr. Named rows are left out because they carry a right of
// their own.
const char *coveringRight(const CommandDef &def)
{
    if (*def.name || !def.tab || qstrcmp(def.tab, CFG) != 0)
        return nullptr;
    // These captions repeat the table's text and are compared byte for byte. Changing a caption in
    // the table without changing it here would silently detach that button from the right, both in
    // applyRights() and in run().
    for (const char *caption : {"Atualização", "Exportação de Dados", "Exportar para PDV"}) {
        if (qstrcmp(def.caption, caption) == 0)
            return "Action24";
    }
    // Reached by an unnamed settings button whose caption is not listed: it follows no right, so
    // applyRights() and run() let it through.
    return nullptr;
}

QString notAvailableText()
{
    return QStringLiteral("Ainda não disponível nesta versão");
}

// Only stores the context; actions and buttons appear in build(). The owner, registry and access
// control are kept as plain pointers and used each time a command runs, so they have to outlive
// this object.
Commands::Commands(Context context, QObject *parent)
    : QObject(parent)
    , m_context(std::move(context))
{
}

// Tabs are added first because groups are looked up by tab while the rows are walked. It is meant
// to be called once: nothing is cleared at the start, so a second call would add the tabs, actions
// and buttons again. The form registry should already be filled, since the state of unnamed
// buttons is worked out here.
void Commands::build(ui::Ribbon &ribbon)
{
    // The tab is part of the key so that equal group captions on two tabs stay two groups. The
    // group without caption on the finance tab has the key "tb_financeiro/".
    QHash<QString, QWidget *> groups; // by tab + "/" + group
    for (const RibbonTabDef &tab : ribbonTabs())
        ribbon.addTab(text(tab.name), text(tab.caption));

    // Collects name, category and caption of the rows that have both a name and a category, in
    // table order, and is handed over in one piece after the loop.
    QList<QStringList> rights;
    for (const CommandDef &def : commandTable()) {
        QAction *action = nullptr;
        // An unnamed row skips this whole block: it gets no shortcut and no entry in the rights
        // list, and its button calls run() directly.
        if (*def.name) {
            action = new QAction(text(def.caption), m_context.owner);
            action->setObjectName(text(def.name));
            if (def.category)
                action->setProperty("category", text(def.category));
            if (*def.shortcut) {
                action->setShortcut(QKeySequence(text(def.shortcut)));
                action->setShortcutContext(Qt::WindowShortcut);
            }
            // A shortcut works only through a widget that holds the action. Commands without a
            // button, such as "Action80" on Esc or "Action81" on F5, have no other widget to hold
            // them, so without this line their keys would do nothing.
            if (m_context.owner)
                m_context.owner->addAction(action);
            m_actions << action;
            m_byName.insert(action->objectName(), action);
            // Filled together with m_actions, so each action in that list has its row here;
            // applyRights() dereferences the result without a test.
            m_defs.insert(action, &def);
            // Capturing def by reference refers to the table's row and not to the loop variable,
            // so the handler stays valid after build() returns, as long as this object and the
            // static table exist.
            connect(action, &QAction::triggered, this, [this, &def] { run(def); });
            // A named row without a category, such as "actLivroCaixa", is not registered as a
            // right. applyRights() accordingly never takes it away from a user.
            if (def.category)
                rights << QStringList{text(def.name), text(def.category), text(def.caption)};
            // The state before any log-in. "Action38" and "acttanque" start disabled by their last
            // flag; the others start enabled when they are available. The first applyRights()
            // replaces this state with the user's rights, and the flag is not looked at again.
            refreshAvailability(action, def, !def.designDisabled);
        }
        // Rows without a tab end here. Their action exists with its right and shortcut, but no
        // button is made; "Action2" is one of them.
        if (!def.tab)
            continue;
        const QString groupKey = text(def.tab) + QLatin1Char('/') + text(def.group);
        QWidget *group = groups.value(groupKey);
        // The group is made when its first row turns up, so groups stand on a tab in the order in
        // which the table first mentions them.
        if (!group) {
            group = ribbon.addGroup(ribbon.tab(text(def.tab)), text(def.group));
            groups.insert(groupKey, group);
        }
        const auto size = def.large ? ui::Ribbon::ButtonSize::Large
                                    : ui::Ribbon::ButtonSize::Small;
        QToolButton *button = nullptr;
        if (action) {
            // The button text goes separately from the action's caption. "Action13" shows "Bancos"
            // on the ribbon while its action and the rights list keep "Bancos e Financeiras".
            button = ribbon.addButton(group, action, size, text(def.button));
        } else {
            button = ribbon.addButton(group, buttonName(def), text(def.caption), size,
                                      [this, &def] { run(def); });
            // No action carries the state of such a button, so it is set directly. For buttons
            // without a covering right this is the only time it is computed: a window registered
            // after build() would not enable them.
            const bool available = isAvailable(def);
            button->setEnabled(available);
            button->setToolTip(available ? QString() : notAvailableText());
            // Remembered so that applyRights() can revisit these buttons after each log-in. Until
            // then they show availability only, and run() asks for the right itself.
            if (coveringRight(def))
                m_ruledButtons.insert(button, &def);
        }
        // Set for "Action73" alone. Its kind counts as available, so a user with the right gets an
        // enabled action, and the button must not follow it. The signal connections from action to
        // button are cut before the button is disabled, so that no later change arrives through
        // them. The flag needs a named row, as there is no action to disconnect otherwise.
        if (def.buttonDisabled) {
            // Created disabled, whatever the action's state.
            QObject::disconnect(action, nullptr, button, nullptr);
            button->setEnabled(false);
        }
        // Keyed by the name the button actually carries, which is what button() must be asked for.
        m_buttons.insert(button->objectName(), button);
    }
    // Called even when no user is logged in, since it describes which rights exist and not who
    // holds them.
    if (m_context.access)
        m_context.access->registerActions(rights);
}

QAction *Commands::action(const QString &name) const
{
    // Gives nullptr for an unknown name, and for the buttons that have no action.
    return m_byName.value(name);
}

QToolButton *Commands::button(const QString &objectName) const
{
    // Gives nullptr for an unknown name and for commands without a ribbon button.
    return m_buttons.value(objectName);
}

// Tells whether the command has something to act on, never whether the user may run it. The result
// depends on the kind, so a new CommandKind needs a case here as well as in run().
bool Commands::isAvailable(const CommandDef &def) const
{
    const ui::FormRegistry *forms = m_context.forms;
    // Without a form registry no window counts as present, so commands that depend on a window
    // alone are disabled.
    auto has = [forms](const QString &name) { return forms && forms->contains(name); };
    switch (def.kind) {
    case K::Open:
    case K::PaymentForms:
    case K::Deliveries:
    case K::Authorised:
    case K::SalesNotes:
        return has(text(def.opens));
    case K::Sale:
        // Either route is enough, matching run(), which prefers the supplied function and falls
        // back on the window. With saleStart given, the sale is available even if
        // "Tfrmvenda_inicio" is not registered.
        return bool(m_context.saleStart) || has(text(def.opens));
    case K::Company:
        return bool(m_context.companyCommand) || has(text(def.opens));
    case K::Products:
        // One registered variant is enough. Which variant is configured is not asked here, only
        // when the command runs.
        return has(QStringLiteral("Tfrmproduto")) || has(QStringLiteral("Tfrmproduto_ligth"))
               || has(QStringLiteral("Tfrmproduto_farma"))
               || has(QStringLiteral("Tfrmproduto_auto"));
    case K::PriceQuery:
        return has(QStringLiteral("Tfrmproduto_consultapreco"))
               || has(QStringLiteral("Tfrmloc_produto_auto"));
    case K::UserManagement:
    case K::ChangePassword:
    case K::ChangeUser:
        // These three are carried out by the access control itself, so its presence is the whole
        // condition.
        return m_context.access != nullptr;
    case K::ExtractionTool:
    case K::Close:
    case K::Nothing:
        // Nothing to look up in the registry. For a right with no operation this means its action
        // is enabled or disabled purely by the user's right.
        return true;
    }
    // Each kind returns inside the switch, so this line serves only a value outside the
    // enumeration.
    return true;
}

// Both conditions enable the action, but the tool tip follows availability alone. A command the
// user merely has no right to is grey without the "not available" text, and the empty tip lets Qt
// show the action's own text instead.
void Commands::refreshAvailability(QAction *action, const CommandDef &def, bool allowed)
{
    const bool available = isAvailable(def);
    action->setEnabled(available && allowed);
    action->setToolTip(available ? QString() : notAvailableText());
}

// Recomputes every action from scratch, so the rights of a previous user leave no trace. Nothing
// here triggers it on a log-in; the caller does that.
void Commands::applyRights()
{
    MainWindowAccess *access = m_context.access;
    for (QAction *action : m_actions) {
        const CommandDef &def = *m_defs.value(action);
        // Rows outside the rights list are allowed for everyone. With a category, the right is
        // asked by component name, and a null access control means refused.
        const bool allowed = !def.category || (access && access->hasRight(text(def.name)));
        refreshAvailability(action, def, allowed);
    }
    // Only the buttons that follow the settings' right are visited. Other buttons without an
    // action keep the state build() gave them.
    for (auto it = m_ruledButtons.cbegin(); it != m_ruledButtons.cend(); ++it) {
        const char *right = coveringRight(*it.value());
        // Needs the window, an access control and the covering right together. With "Action24"
        // granted but "Tfrmexporta" not registered, the data export stays disabled.
        it.key()->setEnabled(isAvailable(*it.value()) && access && access->hasRight(text(right)));
    }
}

// The common way to a window, with the main window handed over as owner. An empty class name is a
// normal input, coming from a variant that matched nothing, and is passed over silently, as is a
// context without a registry.
void Commands::open(const QString &className)
{
    if (!className.isEmpty() && m_context.forms)
        m_context.forms->open(className, m_context.owner);
}

// Asks for a log-in at every use, even if the current user already holds the action's right; the
// session's user is not replaced. Failure and a context without access control end in the same
// message, and the window is not opened.
void Commands::runAuthorised(const QString &className)
{
    if (m_context.access && m_context.access->autentica(QStringLiteral("Configurações"), 4)) {
        open(className);
        return;
    }
    dialogs::message(dialogs::Icon::Critical, QStringLiteral("Erro!"),
                     QStringLiteral("Acesso não permitido!"));
}

// Checks run from general to particular: the covering right, the pump automation, then what the
// kind itself requires. An action's own right is not asked here. It is kept by applyRights()
// disabling the action, so code calling run() directly has to decide that for itself.
void Commands::run(const CommandDef &def)
{
    // Repeats the test of applyRights() at the moment of the click, because these buttons have no
    // action and may be enabled before the first log-in. For "Exportar para PDV" the user must
    // hold "Action24".
    if (const char *right = coveringRight(def)) {
        MainWindowAccess *access = m_context.access;
        if (!access || !access->hasRight(text(right))) {
            dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                             QStringLiteral("Acesso não permitido!"));
            return;
        }
    }
    // The pump and the fuel products live in the shop's own database: they open while the
    // automation is down.
    const bool readsAutomation = !def.opens
                                 || (qstrcmp(def.opens, "Tfrm_bomba") != 0
                                     && qstrcmp(def.opens, "Tfrmproduto") != 0);
    // Asked on each run, so the answer reflects the present state of the automation. If it reports
    // a problem, "actbico" shows that text and stops, while "actbomba" and "actcombustivel" go on
    // to their windows. Without a fuelStationProblem function no check is made.
    if (def.category && qstrcmp(def.category, cPosto) == 0 && readsAutomation
        && m_context.fuelStationProblem) {
        const QString problem = m_context.fuelStationProblem();
        if (!problem.isEmpty()) {
            dialogs::message(dialogs::Icon::Warning, QStringLiteral("Atenção"), problem);
            return;
        }
    }
    switch (def.kind) {
    case K::Open:
        open(text(def.opens));
        break;
    case K::Products:
        // The variant is asked for on each run and not kept here. "FARMA" leads to
        // "Tfrmproduto_farma"; without a configText function nothing opens.
        if (m_context.configText)
            open(productRegisterFor(m_context.configText(QStringLiteral("CADASTRO_PRODUTO"))));
        break;
    case K::PriceQuery:
        // The function code is tested before the configuration is read. This comes on top of the
        // action's own right: a user may hold "Action27" and still be stopped by "02.08".
        if (functionRefused(m_context.access, QStringLiteral("02.08")))
            break;
        if (m_context.configText)
            open(priceQueryFor(m_context.configText(QStringLiteral("CADASTRO_PRODUTO"))));
        break;
    case K::PaymentForms:
    case K::Deliveries:
        // The two kinds differ only in the code they ask for: "03.08" for deliveries, "01.07" for
        // the payment forms.
        if (functionRefused(m_context.access, def.kind == K::Deliveries ? QStringLiteral("03.08")
                                                                        : QStringLiteral("01.07")))
            break;
        open(text(def.opens));
        break;
    case K::Authorised:
        runAuthorised(text(def.opens));
        break;
    case K::SalesNotes: {
        const QString className = text(def.opens);
        // The window has to be released whether open() returns or throws. The handler releases it
        // and passes the exception on unchanged; the line after the block does the same for the
        // normal path. Dropping either would leave the window unreleased on that path.
        try {
            open(className);
        } catch (...) {
            m_context.forms->release(className);
            throw;
        }
        m_context.forms->release(className);
        break;
    }
    case K::ExtractionTool:
        if (m_context.startProgram)
            m_context.startProgram(QStringLiteral("C:\\Varentis\\Server\\Vostrelix.exe"));
        break;
    case K::Sale:
        // The gate replaces the opening of the window and does not precede it: once saleStart is
        // supplied, opening the sale is its business. The ribbon's "Action45" and the F5 key's
        // "Action81" both come through here.
        if (m_context.saleStart)
            m_context.saleStart();
        else
            open(text(def.opens));
        break;
    case K::Company:
        // Same rule as for the sale: a supplied companyCommand takes over completely, and the
        // window in the row is only the fallback.
        if (m_context.companyCommand)
            m_context.companyCommand();
        else
            open(text(def.opens));
        break;
    case K::UserManagement:
        if (m_context.access)
            m_context.access->userManagement(m_context.owner);
        break;
    case K::ChangePassword:
        if (m_context.access)
            m_context.access->changePassword(m_context.owner);
        break;
    case K::ChangeUser:
        if (m_context.access) {
            // The current user is forgotten before the new log-in starts, so a cancelled log-in
            // does not return to the previous user.
            m_context.access->logoff();
            const bool loggedIn = m_context.access->login(m_context.owner);
            // Called for both outcomes, as the receiver must act on false too. The new user's
            // rights are not applied in this class at this point, so applyRights() has to be
            // called from outside after a successful change.
            if (m_context.afterChangeOfUser)
                m_context.afterChangeOfUser(loggedIn);
        }
        break;
    case K::Close:
        // Only asks; the decision to close lies with the supplied function.
        if (m_context.closeMainWindow)
            m_context.closeMainWindow();
        break;
    case K::Nothing:
        // Deliberately empty: the row exists so that its name stays in the rights list or the set
        // of actions, and triggering it has no effect.
        break;
    }
}

} // namespace kd::frame
