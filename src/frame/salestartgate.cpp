/*
 * Decides whether a counter sale may start and opens its window if so. run() first looks for
 * missing master data, then settles the cash register by the configured mode, and both modes end
 * in openIfRegisterOpen(). The register is handed between these steps as the current row of the
 * data module's shared qrcaixa_operador, so whatever moves that dataset in between changes which
 * register is judged.
 */
#include "frame/salestartgate.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"

namespace kd::frame {

namespace {
const QString kAtencao = QStringLiteral("Atenção");
} // namespace

SaleStartGate::SaleStartGate(Tfrmmodulo &modulo, Hooks hooks)
    : m_modulo(modulo)
    , m_hooks(std::move(hooks))
{
}

bool SaleStartGate::run()
{
    db::Dataset &config = *m_modulo.qrconfig;
    if (!config.isOpen())
        config.open();
    // Set before any check and left set when the gate stops.
    m_modulo.bcontinua_venda = true;
    m_modulo.natoperacao = QStringLiteral("venda");

    const Missing missing = missingPrerequisite();
    // The gate stops even if the user supplies what was missing in the window opened here; the
    // sale has to be started again, which repeats the checks.
    if (!missing.text.isEmpty()) {
        dialogs::warning(kAtencao, missing.text);
        if (m_hooks.openRegister)
            m_hooks.openRegister(missing.formClass);
        return false;
    }

    // An empty configuration counts as 0, and so does a null value through toInt(). Only 1 selects
    // the user's default register; other values lead to the cash-register log-in.
    const int mode
        = config.isEmpty()
              ? 0
              : config.field(QStringLiteral("USA_CAIXA_PADRAO_USUARIO")).value().toInt();
    if (mode == 1) {
        const QString code = defaultRegisterOfUser();
        if (code.trimmed().isEmpty()) {
            dialogs::warning(kAtencao, noDefaultRegisterText());
            return false;
        }
        // A default code without a row in c000045 is reported as a closed register.
        if (!placeOnRegister(code.trimmed())) {
            dialogs::warning(kAtencao, closedRegisterText());
            return false;
        }
        return openIfRegisterOpen();
    }
    // An unset hook is tested first, because calling an empty std::function throws. After a
    // successful log-in the dataset must stand on the register logged into, as its current row is
    // what is checked next.
    if (!m_hooks.autenticaCaixa
        || !m_hooks.autenticaCaixa(m_hooks.owner, QStringLiteral("Pedido de Venda"), 0))
        return false;
    return openIfRegisterOpen();
}

SaleStartGate::Missing SaleStartGate::missingPrerequisite() const
{
    const auto none = [this](const char *sql) {
        return db::scalar(m_modulo.Conexao, QString::fromLatin1(sql)).toInt() == 0;
    };
    // The checks run in order and the first one that fails is answered, so a shop lacking both
    // seller and payment condition hears of the seller first.
    if (none("select count(*) from c000008 where f_vendedor = 1 and situacao = 1")) {
        return {QStringLiteral("Nenhum vendedor cadastrado! Cadastre um funcionário como "
                               "Vendedor, com Situação 1 - Ativo, antes de vender."),
                QStringLiteral("Tfrmfuncionario")};
    }
    // The general cash takes no sale.
    if (none("select count(*) from c000045 where codigo <> '000099' and senha is not null "
             "and senha <> ''")) {
        return {QStringLiteral("Nenhum caixa com senha cadastrado! Cadastre um caixa e a sua "
                               "senha em Configurações | Operadores de Caixa antes de vender."),
                QStringLiteral("TfrmCaixa_operador")};
    }
    if (none("select count(*) from c000015")) {
        return {QStringLiteral("Nenhuma condição de pagamento cadastrada! Cadastre uma antes "
                               "de vender."),
                QStringLiteral("Tfrmcondpgto")};
    }
    return {};
}

// Both sides are compared in upper case, so "maria " finds MARIA. A null code turns into an empty
// string, which run() reports as no default register.
QString SaleStartGate::defaultRegisterOfUser() const
{
    // The user's own row, not whichever row the shared users dataset stands on.
    return db::scalar(m_modulo.Conexao,
                      QStringLiteral("select cod_caixa from c000003 where upper(usuario) = ?"),
                      {m_hooks.currentLogin.trimmed().toUpper()})
        .toString();
}

bool SaleStartGate::placeOnRegister(const QString &code)
{
    // The shared dataset may hold another selection, so it is closed and given the full list
    // before the search. It stays on the row found, for openIfRegisterOpen() to read.
    db::Dataset &registers = *m_modulo.qrcaixa_operador;
    registers.close();
    registers.setSql(QStringLiteral("select * from c000045 order by codigo"));
    registers.open();
    return registers.locate(QStringLiteral("CODIGO"), code);
}

bool SaleStartGate::openIfRegisterOpen()
{
    db::Dataset &registers = *m_modulo.qrcaixa_operador;
    // Opened only when closed: reopening would lose the row chosen by the default register or the
    // log-in.
    if (!registers.isOpen())
        registers.open();
    // Emptiness is tested before the field is read. A null SITUACAO becomes 0 and so counts as
    // closed.
    const bool open = !registers.isEmpty()
                      && registers.field(QStringLiteral("SITUACAO")).value().toInt() == 1;
    if (!open) {
        const bool general = !registers.isEmpty()
                             && registers.field(QStringLiteral("CODIGO")).asString()
                                    == QLatin1String("000099");
        dialogs::warning(kAtencao, registers.isEmpty() ? closedRegisterText()
                                   : general           ? generalCashClosedText()
                                                       : registerClosedText());
        return false;
    }
    if (m_hooks.openSaleStart)
        m_hooks.openSaleStart();
    return true;
}

} // namespace kd::frame
