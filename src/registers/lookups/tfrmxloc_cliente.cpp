/*
 * Searches the customers through the base search window and adds a panel with details of the
 * current row. The constructor builds the panel from a list of captions and fields, remembers each
 * label in m_panel, and connects the query's signals to showCurrent(), which refills the labels
 * from the row. The search rules come from searchSpec(), whose containsSource hook asks the schema
 * code for an indexed way to run a search.
 */
#include "registers/lookups/tfrmxloc_cliente.h"

#include "frame/datamodule.h"
#include "frame/schema/searchindex.h"
#include "platform/db/dataset.h"
#include "registers/lookups/lookupchannel.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>

namespace kd::lookups {

Tfrmxloc_cliente::Tfrmxloc_cliente(frame::Tfrmmodulo &modulo, QWidget *owner)
    : ui::SearchWindow(modulo.Conexao, channelOf(modulo), searchSpec(), owner)
{
    setObjectName(QStringLiteral("Tfrmxloc_cliente"));
    // The window owns the panel and the panel owns its labels; m_panel only borrows the pointers,
    // so nothing has to be deleted here.
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("pcliente"));
    auto *form = new QFormLayout(panel);
    // QFormLayout makes no label for an empty caption, so TELEFONE2 and CELULAR line up under
    // "Telefones" as further lines of the same group.
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("Endereço:"), QStringLiteral("ENDERECO")},
        {QStringLiteral("Bairro:"), QStringLiteral("BAIRRO")},
        {QStringLiteral("CEP:"), QStringLiteral("CEP")},
        {QStringLiteral("Complemento:"), QStringLiteral("COMPLEMENTO")},
        {QStringLiteral("Cidade:"), QStringLiteral("CIDADE")},
        {QStringLiteral("UF:"), QStringLiteral("UF")},
        {QStringLiteral("Número:"), QStringLiteral("NUMERO")},
        {QStringLiteral("Telefones"), QStringLiteral("TELEFONE1")},
        {QString(), QStringLiteral("TELEFONE2")},
        {QString(), QStringLiteral("CELULAR")},
        {QStringLiteral("Limite:"), QStringLiteral("LIMITE")},
    };
    for (const auto &[caption, field] : fields) {
        auto *value = new QLabel(panel);
        // Gives names such as "lendereco" for ENDERECO.
        value->setObjectName(QStringLiteral("l") + field.toLower());
        form->addRow(caption, value);
        m_panel.append({field, value});
    }
    // Relies on the base constructor having already installed a layout.
    layout()->addWidget(panel);
    // Both signals lead to the same refresh, so the panel follows a move to another row as well as
    // a new set of rows.
    connect(&query(), &db::Dataset::currentChanged, this, &Tfrmxloc_cliente::showCurrent);
    connect(&query(), &db::Dataset::rowsChanged, this, &Tfrmxloc_cliente::showCurrent);
}

// Rewrites every label on each call, so no value of the previous customer stays behind when there
// is no row.
void Tfrmxloc_cliente::showCurrent()
{
    const db::Dataset &rows = query();
    const bool hasRow = rows.isOpen() && rows.recNo() > 0;
    for (const auto &[field, label] : std::as_const(m_panel)) {
        // Checked before the field is read: without a current row, or with a result that lacks the
        // column, the label is emptied.
        if (!hasRow || !rows.hasField(field)) {
            label->clear();
        } else if (field == QLatin1String("LIMITE")) {
            // Brazilian format with two decimals, so 1234.5 is shown as "1.234,50".
            label->setText(QLocale(QLocale::Portuguese, QLocale::Brazil)
                               .toString(rows.field(field).asDouble(), 'f', 2));
        } else {
            label->setText(rows.field(field).asString());
        }
    }
}

ui::SearchSpec Tfrmxloc_cliente::searchSpec()
{
    ui::SearchSpec spec;
    spec.caption = QStringLiteral(" CLIENTE | Localizar");
    spec.table = QStringLiteral("c000007");
    // Some captions differ from their columns: "FANTASIA" searches APELIDO and "RG/IE" searches
    // RG.
    spec.items = {
        {QStringLiteral("NOME"), QStringLiteral("NOME")},
        {QStringLiteral("CODIGO"), QStringLiteral("CODIGO")},
        {QStringLiteral("CPF/CNPJ"), QStringLiteral("CPF")},
        {QStringLiteral("RG/IE"), QStringLiteral("RG")},
        {QStringLiteral("FANTASIA"), QStringLiteral("APELIDO")},
    };
    spec.preselectedReference = 1;
    spec.locSql = ui::LocSqlUse::Filter;
    // Entries are told apart by position; the third names two columns, so bairro shares the entry
    // of endereco and cidade is the fourth.
    spec.returns = {
        {QStringLiteral("codigo")},
        {QStringLiteral("nome")},
        {QStringLiteral("endereco"), QStringLiteral("bairro")},
        {QStringLiteral("cidade")},
        {QStringLiteral("uf")},
        {QStringLiteral("cpf")},
        {QStringLiteral("codconvenio")},
        {QStringLiteral("codREGIAO")},
        {QStringLiteral("codvendedor")},
        {QStringLiteral("rg")},
    };
    spec.escClears = 2;
    spec.closeClearsLocSql = true;
    // Narrow enough that the whole row, the document at its end, fits a 1366-pixel screen.
    spec.columns = {
        {QStringLiteral("CODIGO"), 7, QStringLiteral("CODIGO")},
        {QStringLiteral("NOME"), 34, QStringLiteral("NOME")},
        {QStringLiteral("APELIDO"), 20, QStringLiteral("FANTASIA")},
        {QStringLiteral("CIDADE"), 17, QStringLiteral("CIDADE")},
        {QStringLiteral("BAIRRO"), 17, QStringLiteral("BAIRRO")},
        {QStringLiteral("TELEFONE1"), 13, QStringLiteral("TELEFONE1")},
        {QStringLiteral("TELEFONE2"), 13, QStringLiteral("TELEFONE2")},
        {QStringLiteral("CPF"), 18, QStringLiteral("CPF/CNPJ")},
    };
    spec.searchOnEnter = true;
    spec.notFoundTitle = QStringLiteral("Atenção");
    spec.notFoundText = QStringLiteral("Cliente não encontrado!");
    spec.registerCaption = QStringLiteral("F2 | Cadastrar ");
    // Captures nothing, so it stays valid after this static function returns.
    spec.containsSource = [](const QString &column, const QString &upperText,
                             bool mySql) -> std::optional<std::pair<QString, QVariantMap>> {
        const auto indexed = schema::indexedSource(QStringLiteral("C000007"), column, upperText,
                                                   mySql);
        // An empty optional reports that the schema code has no indexed source for this column and
        // text.
        if (!indexed)
            return std::nullopt;
        // The FROM text and its parameters come from the same result and have to be passed on
        // together.
        return std::make_pair(indexed->from, indexed->params);
    };
    return spec;
}

} // namespace kd::lookups
