/*
 * Builds the customer reports: the filters and the chosen variant become one WHERE clause with
 * bound parameters, and the result feeds the report sources. FormShow sets the filters to their
 * defaults, variantChanged shows the lists that apply, and prepareRun does the work for a run. It
 * loads the name tables first, because the calculated fields of the customer and region datasets
 * read them, then opens the customers and, for the city and region variants, a count per group
 * under the same selection. The variant number ties the list, the enum and the table of titles and
 * templates together.
 */
#include "registers/lookups/lista_cliente2.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/query.h"
#include "platform/text/text.h"

#include <QComboBox>

namespace kd::lookups {

namespace {

// The position of a text is its Variant value and its index in kDefs, so the three must change
// together. The birthday variants have to stay last, since they are recognised by an index of at
// least AniversariantesRelacao.
const QStringList kVariants = {
    QStringLiteral("RELAÇÃO"),
    QStringLiteral("RELAÇÃO AGRUPADA POR CIDADE"),
    QStringLiteral("RELAÇÃO AGRUPADA POR REGIÃO"),
    QStringLiteral("FICHA CADASTRAL"),
    QStringLiteral("ETIQUETAS"),
    QStringLiteral("ANIVERSARIANTES - RELAÇÃO"),
    QStringLiteral("ANIVERSARIANTES - ETIQUETAS"),
};

// The printed title and the template file of one variant. Titles carry accents and are decoded as
// UTF-8, template names as Latin-1.
struct VariantDef
{
    const char *title;
    const char *templateName;
};

// In the order of kVariants.
const VariantDef kDefs[] = {
    {"RELAÇÃO DE CLIENTES", "rel\\f000001.fr3"},
    {"RELAÇÃO DE CLIENTES POR CIDADE", "rel\\f000003.fr3"},
    {"RELAÇÃO DE CLIENTES POR REGIÃO", "rel\\f000004.fr3"},
    {"FICHA CADASTRAL DE CLIENTES", "rel\\f000002.fr3"},
    {"ETIQUETAS", "rel\\f000006.fr3"},
    {"ANIVERSARIANTES", "rel\\f000005.fr3"},
    {"ANIVERSARIANTES", "rel\\f000006.fr3"},
};

const QStringList kSituacoes = {
    QStringLiteral("CADASTRO APROVADO"),
    QStringLiteral("CADASTRO EM OBSERVAÇÃO"),
    QStringLiteral("CADASTRO BLOQUEADO"),
    QStringLiteral("INATIVO"),
    QStringLiteral("SPC"),
    QStringLiteral("TODOS"),
};

// selection() takes the first two characters as the month number, and FormShow selects by month
// minus one, so both the two-digit prefix and the calendar order matter.
const QStringList kMeses = {
    QStringLiteral("01 - JANEIRO"),  QStringLiteral("02 - FEVEREIRO"),
    QStringLiteral("03 - MARÇO"),    QStringLiteral("04 - ABRIL"),
    QStringLiteral("05 - MAIO"),     QStringLiteral("06 - JUNHO"),
    QStringLiteral("07 - JULHO"),    QStringLiteral("08 - AGOSTO"),
    QStringLiteral("09 - SETEMBRO"), QStringLiteral("10 - OUTUBRO"),
    QStringLiteral("11 - NOVEMBRO"), QStringLiteral("12 - DEZEMBRO"),
};

QStringList dias()
{
    QStringList items{QStringLiteral("TODOS")};
    for (int d = 1; d <= 31; ++d)
        items << QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    return items;
}

// Null or non-numeric input converts to 0 and, like any code outside 1 to 5, gives an empty text.
QString situacaoText(const QVariant &situacao)
{
    switch (situacao.toInt()) {
    case 1:
        return QStringLiteral("APROVADO");
    case 2:
        return QStringLiteral("EM OBERVAÇÃO");
    case 3:
        return QStringLiteral("BLOQUEADO");
    case 4:
        return QStringLiteral("INATIVO");
    case 5:
        return QStringLiteral("SPC");
    default:
        return QString();
    }
}

// Maps the first column, trimmed, to the second. The look-ups trim their codes as well, so padding
// on either side doesn't prevent a match; if a code occurs twice, the last row read wins.
QHash<QString, QString> names(db::Connection &connection, const QString &sql)
{
    QHash<QString, QString> out;
    QSqlQuery query = db::exec(connection, sql);
    while (query.next())
        out.insert(query.value(0).toString().trimmed(), query.value(1).toString());
    return out;
}

} // namespace

// Creates the filter lists before the variants and wires the calculated fields before the sources.
// The three datasets share the data module's connection, so modulo must outlive the window.
Tfrmlista_cliente2::Tfrmlista_cliente2(frame::Tfrmmodulo &modulo, ReportServices &services,
                                       QWidget *owner)
    : ReportWindow(modulo, services, owner)
    , m_qrcliente(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrcidade(std::make_unique<db::Dataset>(modulo.Conexao))
    , m_qrregiao(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frmlista_cliente2"));
    setWindowTitle(QStringLiteral("CLIENTE | Relatórios"));
    m_combo_cliente = addFilterList(QStringLiteral("combo_cliente"), QStringLiteral("Cliente:"),
                                    {QStringLiteral("Tfrmxloc_cliente"), nullptr, {}});
    m_combo_vendedor = addFilterList(QStringLiteral("combo_vendedor"), QStringLiteral("Vendedor:"),
                                     {QStringLiteral("Tfrmloc_funci"),
                                      &modulo.dataset(QStringLiteral("qrfunci")),
                                      QStringLiteral("NOME")});
    m_combo_regiao = addFilterList(QStringLiteral("combo_regiao"), QStringLiteral("Região:"),
                                   {QStringLiteral("Tfrmloc_regiao"),
                                    &modulo.dataset(QStringLiteral("qrregiao")),
                                    QStringLiteral("REGIAO")});
    m_combo_situacao = addList(QStringLiteral("combo_situacao"), QStringLiteral("Situação:"),
                               kSituacoes);
    m_combo_ordem = addList(QStringLiteral("combo_ordem"), QStringLiteral("Ordem:"),
                            {QStringLiteral("NOME"), QStringLiteral("CODIGO")});
    m_combo_dia = addList(QStringLiteral("combo_dia"), QStringLiteral("Dia:"), dias());
    m_combo_mes = addList(QStringLiteral("combo_mes"), QStringLiteral("Mês:"), kMeses);
    // Last: adding the variants runs the variant change, which needs the lists above.
    combo_relatorio()->addItems(kVariants);

    // These fields are not columns of the query; calcCustomer fills them for the templates.
    for (const char *name : {"regiao", "vendedor", "pessoa", "sit"})
        m_qrcliente->addCalculatedField(QString::fromLatin1(name));
    m_qrcliente->setOnCalcFields([this](db::Dataset &ds) { calcCustomer(ds); });
    m_qrregiao->addCalculatedField(QStringLiteral("regiao"));
    // The count query returns only CODREGIAO and TOTAL, so the region's name is looked up here. A
    // code without an entry gives an empty name.
    m_qrregiao->setOnCalcFields([this](db::Dataset &ds) {
        ds.field(QStringLiteral("regiao"))
            .setValue(
                m_regionNames.value(ds.field(QStringLiteral("CODREGIAO")).asString().trimmed()));
    });
    // The sources refer to the datasets rather than own them. They are declared after the datasets
    // in the class and so are destroyed before them.
    m_fxcliente = std::make_unique<report::DatasetSource>(*m_qrcliente);
    m_fxcliente2 = std::make_unique<report::DatasetSource>(*m_qrcidade);
    m_fxregiao = std::make_unique<report::DatasetSource>(*m_qrregiao);
    FormShow();
}

Tfrmlista_cliente2::~Tfrmlista_cliente2() = default;

// Runs at the end of construction and again on each show event, so filters set before the window
// is shown are reset. A date supplied through setToday() therefore takes effect at the next show.
void Tfrmlista_cliente2::FormShow()
{
    combo_relatorio()->setCurrentIndex(Relacao);
    m_combo_cliente->setCurrentIndex(0);
    m_combo_vendedor->setCurrentIndex(0);
    m_combo_regiao->setCurrentIndex(0);
    m_combo_situacao->setCurrentIndex(0);
    m_combo_ordem->setCurrentIndex(0);
    m_combo_dia->setCurrentIndex(0);
    const QDate today = m_today ? m_today() : QDate::currentDate();
    // Months count from 1 and the list from 0: March, month 3, selects index 2. An invalid date
    // falls back to January.
    m_combo_mes->setCurrentIndex(today.isValid() ? today.month() - 1 : 0);
    // Called directly because selecting an index that is already current emits no change signal.
    variantChanged();
}

void Tfrmlista_cliente2::showEvent(QShowEvent *event)
{
    FormShow();
    ReportWindow::showEvent(event);
}

// Day and month apply to the birthday variants only, the customer filter to the others only; the
// remaining four lists are shown in every variant.
void Tfrmlista_cliente2::variantChanged()
{
    const bool birthdays = combo_relatorio()->currentIndex() >= AniversariantesRelacao;
    showList(m_combo_dia, birthdays);
    showList(m_combo_mes, birthdays);
    showList(m_combo_cliente, !birthdays);
    for (QComboBox *combo : {m_combo_vendedor, m_combo_regiao, m_combo_ordem, m_combo_situacao})
        showList(combo, true);
}

// Collects the conditions with their parameters and, along the way, writes each active filter into
// its header line. Customers and group counts both use the result, so the totals cover the same
// records as the list.
Tfrmlista_cliente2::Selection Tfrmlista_cliente2::selection(bool birthdays)
{
    Selection s;
    // A condition that is there from the start lets each filter append its own " AND ...",
    // whichever of them are active.
    s.where = QStringLiteral(" WHERE CODIGO IS NOT NULL");
    // The customer list is hidden in the birthday variants and then narrows nothing.
    if (!birthdays && isActive(m_combo_cliente)) {
        s.where += QStringLiteral(" AND CODIGO = :codcliente");
        s.params.insert(QStringLiteral("codcliente"), filterCode(m_combo_cliente));
        header().setLine(3, QStringLiteral("CLIENTE: ") + m_combo_cliente->currentText());
    }
    if (isActive(m_combo_vendedor)) {
        s.where += QStringLiteral(" AND CODVENDEDOR = :codvendedor");
        s.params.insert(QStringLiteral("codvendedor"), filterCode(m_combo_vendedor));
        header().setLine(4, QStringLiteral("VENDEDOR: ") + m_combo_vendedor->currentText());
    }
    if (isActive(m_combo_regiao)) {
        s.where += QStringLiteral(" AND CODREGIAO = :codregiao");
        s.params.insert(QStringLiteral("codregiao"), filterCode(m_combo_regiao));
        header().setLine(5, m_combo_regiao->currentText());
    }
    if (m_combo_situacao->currentText() != QLatin1String("TODOS")) {
        s.where += QStringLiteral(" AND SITUACAO = :situacao");
        s.params.insert(QStringLiteral("situacao"), m_combo_situacao->currentIndex() + 1);
        header().setLine(6, QStringLiteral("SITUAÇÃO: ") + m_combo_situacao->currentText());
    }
    if (birthdays) {
        // NASCIMENTO is a text "dd/mm/yyyy".
        const QString mes = m_combo_mes->currentText().left(2);
        s.where += QStringLiteral(" AND NASCIMENTO LIKE :nascimento");
        if (m_combo_dia->currentIndex() > 0) {
            const QString dia = m_combo_dia->currentText();
            s.params.insert(QStringLiteral("nascimento"), dia + '/' + mes + '%');
            header().setLine(
                2, QStringLiteral("DIA: %1   MÊS: %2").arg(dia, m_combo_mes->currentText()));
        } else {
            s.params.insert(QStringLiteral("nascimento"), QStringLiteral("%/") + mes + "/%");
            header().setLine(2, QStringLiteral("MÊS: ") + m_combo_mes->currentText());
        }
    }
    return s;
}

// The order is joined into the SQL text, as a column name can't be a bound parameter, so callers
// must pass a fixed column name. Filter values go in as parameters.
void Tfrmlista_cliente2::openCustomers(const Selection &selection, const QString &order)
{
    m_qrcliente->close();
    // A run can have fewer filters than the one before, so the earlier parameters are dropped
    // before the new ones are set.
    m_qrcliente->clearParams();
    m_qrcliente->setSql(QStringLiteral("SELECT * FROM c000007") + selection.where
                        + QStringLiteral(" ORDER BY ") + order);
    for (auto it = selection.params.cbegin(); it != selection.params.cend(); ++it)
        m_qrcliente->setParam(it.key(), it.value());
    m_qrcliente->open();
}

// One row per distinct value of column, with the number of customers as TOTAL. The column name
// goes into the SQL text in three places and must be a fixed name, as with the order above; CIDADE
// gives "SELECT CIDADE, COUNT(*) AS TOTAL ... GROUP BY CIDADE ORDER BY CIDADE".
void Tfrmlista_cliente2::openCounts(db::Dataset &dataset, const QString &column,
                                    const Selection &selection)
{
    dataset.close();
    dataset.clearParams();
    dataset.setSql(QStringLiteral("SELECT %1, COUNT(*) AS TOTAL FROM c000007").arg(column)
                   + selection.where + QStringLiteral(" GROUP BY %1 ORDER BY %1").arg(column));
    for (auto it = selection.params.cbegin(); it != selection.params.cend(); ++it)
        dataset.setParam(it.key(), it.value());
    dataset.open();
}

// Read anew for each run, so that names changed since the last one are printed. Reading both
// tables once also spares a query per customer for the calculated fields.
void Tfrmlista_cliente2::loadNames()
{
    db::Connection &conexao = modulo().Conexao;
    m_regionNames = names(conexao, QStringLiteral("SELECT CODIGO, REGIAO FROM c000005"));
    m_sellerNames = names(conexao, QStringLiteral("SELECT CODIGO, NOME FROM c000008"));
}

// Fills the calculated fields from the record's codes. TIPO 2 is "JURIDICA" and any other value
// "FISICA"; a region or seller code missing from the loaded names leaves its text empty.
void Tfrmlista_cliente2::calcCustomer(db::Dataset &ds)
{
    ds.field(QStringLiteral("pessoa"))
        .setValue(ds.field(QStringLiteral("TIPO")).asInt() == 2 ? QStringLiteral("JURIDICA")
                                                                : QStringLiteral("FISICA"));
    ds.field(QStringLiteral("sit"))
        .setValue(situacaoText(ds.field(QStringLiteral("SITUACAO")).value()));
    ds.field(QStringLiteral("regiao"))
        .setValue(m_regionNames.value(ds.field(QStringLiteral("CODREGIAO")).asString().trimmed()));
    ds.field(QStringLiteral("vendedor"))
        .setValue(
            m_sellerNames.value(ds.field(QStringLiteral("CODVENDEDOR")).asString().trimmed()));
}

// Opens the datasets for the chosen variant and describes the run. The run holds plain pointers to
// sources this window owns, so the window must live until the run is finished.
ReportWindow::Run Tfrmlista_cliente2::prepareRun()
{
    // With nothing selected the index is -1; taking 0 instead keeps the accesses to kDefs and
    // kVariants in range.
    const int variant = std::max(0, int(combo_relatorio()->currentIndex()));
    const bool birthdays = variant >= AniversariantesRelacao;
    loadNames();
    const Selection where = selection(birthdays);
    // The order column comes from the fixed list, never from input.
    const QString order = birthdays ? QStringLiteral("NASCIMENTO")
                          : m_combo_ordem->currentText() == QLatin1String("CODIGO")
                              ? QStringLiteral("CODIGO")
                              : QStringLiteral("NOME");
    openCustomers(where, order);

    Run run;
    run.title = QString::fromUtf8(kDefs[variant].title);
    run.templateName = QString::fromLatin1(kDefs[variant].templateName);
    run.userLog = QStringLiteral("Abriu Relatorio Clientes - ")
                  + text::RemoveAcentos(kVariants.at(variant));
    run.datasets.append({QStringLiteral("fxcliente"), m_fxcliente.get()});
    // The grouped variants need a second source with the totals; the others print from the
    // customers alone.
    if (variant == PorCidade) {
        openCounts(*m_qrcidade, QStringLiteral("CIDADE"), where);
        run.datasets.append({QStringLiteral("fxcliente2"), m_fxcliente2.get()});
    } else if (variant == PorRegiao) {
        openCounts(*m_qrregiao, QStringLiteral("CODREGIAO"), where);
        run.datasets.append({QStringLiteral("fxregiao"), m_fxregiao.get()});
    }
    return run;
}

} // namespace kd::lookups
