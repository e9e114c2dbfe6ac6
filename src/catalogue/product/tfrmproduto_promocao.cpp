// The product register's flash promotion, promotion period and yield split.
#include "catalogue/product/tfrmproduto.h"

#include "catalogue/product/productreads.h"
#include "catalogue/product/productregister.h"

#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/dates.h"
#include "platform/text/numberformat.h"
#include "platform/ui/databinding.h"
#include "platform/ui/datebox.h"
#include "platform/ui/formregistry.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// Serves two purposes: it is the code stored on a loss row, and in the code box it is the value
// that makes rentabilidadeCodigo open the product search instead of looking a product up.
const QString kLossCode = QStringLiteral("000000");
const QString kLossName = QStringLiteral("P E R D A");

// Two decimals with the Brazilian comma whatever the system locale, so 12.5 becomes "12,50%". The
// result also goes back into the share box, so it has to stay readable by yieldShare.
QString yieldPercent(double value)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(value, 'f', 2)
           + QLatin1Char('%');
}

// The share typed, its "%" passed over. Throws text::NumberError.
double yieldShare(const QString &typed)
{
    return text::readNumber(typed, QStringLiteral("Rentabilidade %"));
}

// The day of a promotion box; an empty box counts as the earliest day.
QDate promotionDay(const QVariant &value)
{
    const QDateTime at = value.toDateTime();
    return at.isValid() ? at.date() : QDate(1, 1, 1);
}

} // namespace

// --- flash promotion -----------------------------------------------------------------------

QWidget *Tfrmproduto::buildFlashPromotionBox()
{
    // The box is returned hidden and only promocaoRelampago shows it. Its two editors are not
    // bound to the dataset; the lambda below joins them into one field.
    auto *box = new QGroupBox(QStringLiteral("Data Fim Promo:"), pficha());
    box->setObjectName(QStringLiteral("gpromo_relampago"));
    auto *row = new QHBoxLayout(box);
    m_dtpdatapromo = new ui::DateBox(QStringLiteral("Data Fim Promo:"), box);
    m_dtpdatapromo->setObjectName(QStringLiteral("dtpdatapromo"));
    m_dtpdatapromo->setDate(QDate::currentDate());
    // The last second of the day, so that a promotion whose time is left alone runs through the
    // whole of its final day.
    m_dtptimepromo = new QTimeEdit(QTime(23, 59, 59), box);
    m_dtptimepromo->setObjectName(QStringLiteral("dtptimepromo"));
    m_dtptimepromo->setDisplayFormat(QStringLiteral("hh:mm:ss"));
    row->addWidget(m_dtpdatapromo);
    row->addWidget(m_dtptimepromo);
    setEnterTarget(m_dtpdatapromo, m_dtptimepromo);
    setEnterTarget(m_dtptimepromo, m_evenda);
    // Either editor changing rewrites the whole date and time, because DATA_PROMO_RELAMPAGO holds
    // both in one value.
    const auto write = [this] {
        // textChanged and timeChanged also fire when code sets the editors. The flag keeps
        // promocaoRelampago's own settings out of the field, and the edit test keeps a browsed
        // record untouched.
        if (m_syncingPromo || !isEditing())
            return;
        QDate day;
        try {
            day = m_dtpdatapromo->date();
        } catch (const text::DateError &) {
            return; // refused by its caption before the save
        }
        // An invalid day writes nothing, so the field keeps the value it had.
        if (day.isValid())
            dataset()
                .field(QStringLiteral("DATA_PROMO_RELAMPAGO"))
                .setValue(QDateTime(day, m_dtptimepromo->time()));
    };
    connect(m_dtpdatapromo, &QLineEdit::textChanged, this, write);
    connect(m_dtptimepromo, &QTimeEdit::timeChanged, this, write);
    box->hide();
    m_gpromo_relampago = box;
    return box;
}

void Tfrmproduto::promocaoRelampago()
{
    // Starts only from browsing with a current product, since the values to copy come from the
    // record on show.
    if (isEditing() || code().isEmpty())
        return;
    db::Dataset &p = dataset();
    // The values are taken before incluir(), which puts the dataset on the new record; read
    // afterwards they would be those of the inclusion and not of the product being copied.
    QVariantMap copied;
    for (const QString &name : p.fieldNames())
        copied.insert(name, p.field(name).value());
    incluir();
    // The inclusion may not have started; without this test the copy would be written into a
    // record that is not in edit.
    if (!isEditing())
        return;
    for (auto it = copied.cbegin(); it != copied.cend(); ++it) {
        // The copy has its own code and barcode and starts without stock of its own: the
        // stock it sells is what the clerk types as its opening stock.
        if (it.key() == QLatin1String("CODIGO") || it.key() == QLatin1String("CODBARRA")
            || it.key() == QLatin1String("ESTOQUE"))
            continue;
        p.field(it.key()).setValue(it.value());
    }
    // The barcode is emptied and then put through the same rule as leaving its box by hand. The
    // rule's result is not used here, so the copy goes on either way.
    p.field(QStringLiteral("CODBARRA")).setValue(QString());
    sairCodbarra();
    // Without the flag, setDate would store the new day with the time still left from an earlier
    // promotion, for example today at 18:00:00, before setTime corrected it.
    m_syncingPromo = true;
    m_dtpdatapromo->setDate(QDate::currentDate());
    m_dtptimepromo->setTime(QTime(23, 59, 59));
    m_syncingPromo = false;
    // Written explicitly because the loop above has copied the source product's own promotion end,
    // and the editors were silenced while they were set. With today's date the field ends up as
    // today at 23:59:59.
    p.field(QStringLiteral("DATA_PROMO_RELAMPAGO"))
        .setValue(QDateTime(m_dtpdatapromo->date(), m_dtptimepromo->time()));
    m_gpromo_relampago->show();
    m_dtpdatapromo->setFocus();
}

// --- promotion period ----------------------------------------------------------------------

void Tfrmproduto::addPromotionGroup(QGridLayout *grid, int row)
{
    // A layout has a parent widget only once it is installed on one, so the caller must give the
    // grid its page before calling this.
    QWidget *page = grid->parentWidget();
    auto *box = new QGroupBox(QStringLiteral("Promoção"), page);
    box->setObjectName(QStringLiteral("gpromocao"));
    auto *fields = new QGridLayout(box);
    auto *preco = new QLineEdit(box);
    preco->setObjectName(QStringLiteral("epreco_promocao"));
    ui::bindLineEdit(preco, dataset(), QStringLiteral("PRECO_PROMOCAO"));
    // Makes a date box already bound to its column. It captures by reference, which is sound only
    // because it is called within this method and not kept.
    const auto day = [&](const char *name, const char *column, const QString &caption) {
        auto *edit = new ui::DateBox(caption, box);
        edit->setObjectName(QString::fromLatin1(name));
        ui::bindDateBox(edit, dataset(), QString::fromLatin1(column));
        return edit;
    };
    m_dinicio_promocao = day("edata_promocao", "DATA_PROMOCAO", QStringLiteral("Início:"));
    m_dfim_promocao = day("efim_promocao", "FIM_PROMOCAO", QStringLiteral("Fim:"));
    // The window's event filter watches this box as well as the yield page's code box, so a change
    // to the filter must tell the two apart.
    m_dfim_promocao->installEventFilter(this);
    fields->addWidget(new QLabel(QStringLiteral("Preço:"), box), 0, 0);
    fields->addWidget(preco, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Início:"), box), 1, 0);
    fields->addWidget(m_dinicio_promocao, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Fim:"), box), 2, 0);
    fields->addWidget(m_dfim_promocao, 2, 1);
    m_editables << preco << m_dinicio_promocao << m_dfim_promocao;
    grid->addWidget(box, row, 0, 1, 2);

    auto *repricing = new QGroupBox(QStringLiteral("Última Remarcação"), page);
    auto *repricingRow = new QHBoxLayout(repricing);
    auto *date = new QLineEdit(repricing);
    date->setObjectName(QStringLiteral("edata_remarcacao_venda"));
    // Shown for information only: it can be neither typed into nor reached by the keyboard, and so
    // is not added to m_editables.
    date->setReadOnly(true);
    date->setFocusPolicy(Qt::NoFocus);
    dataset().setDisplayFormat(QStringLiteral("DATA_REMARCACAO_VENDA"),
                               QStringLiteral("dd/mm/yyyy"));
    ui::bindLineEdit(date, dataset(), QStringLiteral("DATA_REMARCACAO_VENDA"));
    repricingRow->addWidget(date);
    grid->addWidget(repricing, row, 2);
}

// True lets the focus go on, which is also the answer while browsing, when there is nothing to
// check.
bool Tfrmproduto::fimPromocaoSaiu()
{
    if (!isEditing())
        return true;
    // Has to come before the two reads, so that a date just typed is the one compared.
    dataset().flushEdits();
    const QDate inicio = promotionDay(dataset().field(QStringLiteral("DATA_PROMOCAO")).value());
    const QDate fim = promotionDay(dataset().field(QStringLiteral("FIM_PROMOCAO")).value());
    // Equal days pass, so a one-day promotion is allowed. An empty start counts as 1 January of
    // year 1 and accepts a later end, and two empty boxes are equal. A start of 10 March with an
    // empty end is refused, because the end then counts as the earlier day.
    if (inicio <= fim)
        return true;
    dialogs::error(QStringLiteral("Erro"),
                   QStringLiteral("Data final não pode ser menor que a data inicial!"));
    m_dfim_promocao->setFocus();
    return false;
}

// --- yield split ---------------------------------------------------------------------------

QWidget *Tfrmproduto::buildYieldPage()
{
    // Created with the page, so buildYieldPage must have run before loadYield, usarRentabilidade
    // or the qrrentabilidade() accessor dereference it.
    m_qrrentabilidade = std::make_unique<db::Dataset>(m_modulo.Conexao);
    m_qrrentabilidade->setObjectName(QStringLiteral("QRRENTABILIDADE"));
    m_qrrentabilidade->setDisplayFormat(QStringLiteral("RENDIMENTO"),
                                        QStringLiteral("###,##0.00"));

    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    m_check_rentabilidade = new QCheckBox(QStringLiteral("Utiliza Rentabilidade"), page);
    m_check_rentabilidade->setObjectName(QStringLiteral("check_rentabilidade"));
    // Stored as 1 or 0; loadYield opens the rows only when it finds exactly 1.
    ui::bindCheckBox(m_check_rentabilidade, dataset(), QStringLiteral("USA_RENTABILIDADE"), 1, 0);
    // clicked fires for the user's action and not for setChecked, so a tick changed by code does
    // not open or close the list through this slot.
    connect(m_check_rentabilidade, &QCheckBox::clicked, this, &Tfrmproduto::usarRentabilidade);
    m_editables << m_check_rentabilidade;
    layout->addWidget(m_check_rentabilidade);

    auto *entry = new QGridLayout;
    m_radioProduto = new QRadioButton(QStringLiteral("Produto:"), page);
    m_radioProduto->setObjectName(QStringLiteral("RadioButton1"));
    m_radioProduto->setChecked(true);
    m_radioPerda = new QRadioButton(QStringLiteral("Perda:"), page);
    m_radioPerda->setObjectName(QStringLiteral("RadioButton2"));
    // Again clicked and not toggled: both slots call setChecked on their own button and would
    // otherwise be entered a second time.
    connect(m_radioProduto, &QRadioButton::clicked, this, &Tfrmproduto::rentabilidadeProduto);
    connect(m_radioPerda, &QRadioButton::clicked, this, &Tfrmproduto::rentabilidadePerda);
    m_elocproduto = new QLineEdit(page);
    m_elocproduto->setObjectName(QStringLiteral("elocproduto"));
    m_elocproduto->installEventFilter(this);
    m_edescricao_rent = new QLineEdit(page);
    m_edescricao_rent->setObjectName(QStringLiteral("edescricao_rent"));
    m_edescricao_rent->setReadOnly(true);
    m_erentabilidade = new QLineEdit(QStringLiteral("0,00%"), page);
    m_erentabilidade->setObjectName(QStringLiteral("erentabilidade"));
    auto *find = new QPushButton(QStringLiteral("..."), page);
    find->setObjectName(QStringLiteral("elocprodutoButton"));
    find->setAutoDefault(false);
    // Puts the loss code in the box on purpose, since that is the value for which
    // rentabilidadeCodigo opens the search. Whatever was typed before is dropped.
    connect(find, &QPushButton::clicked, this, [this] {
        m_elocproduto->setText(kLossCode);
        rentabilidadeCodigo();
    });
    auto *add = new QPushButton(QStringLiteral("Gravar"), page);
    add->setObjectName(QStringLiteral("brent_gravar"));
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, &Tfrmproduto::gravarRentabilidade);
    setEnterTarget(m_erentabilidade, add);
    entry->addWidget(m_radioProduto, 0, 0);
    entry->addWidget(m_radioPerda, 0, 1);
    entry->addWidget(m_elocproduto, 1, 0);
    entry->addWidget(find, 1, 1);
    entry->addWidget(m_edescricao_rent, 1, 2);
    entry->addWidget(new QLabel(QStringLiteral("Rentabilidade %"), page), 1, 3);
    entry->addWidget(m_erentabilidade, 1, 4);
    entry->addWidget(add, 1, 5);
    layout->addLayout(entry);

    auto *view = new QTableView(page);
    view->setObjectName(QStringLiteral("grid_rentabilidade"));
    ui::bindTableView(view, *m_qrrentabilidade,
                      {{QStringLiteral("CODPRODUTO"), QStringLiteral("Código")},
                       {QStringLiteral("PRODUTO"), QStringLiteral("Produto")},
                       {QStringLiteral("RENDIMENTO"), QStringLiteral("Rentabilidade %")}});
    layout->addWidget(view, 1);
    auto *bar = new QHBoxLayout;
    auto *remove = new QPushButton(QStringLiteral("Excluir"), page);
    remove->setObjectName(QStringLiteral("brent_excluir"));
    auto *clear = new QPushButton(QStringLiteral("Limpar"), page);
    clear->setObjectName(QStringLiteral("brent_limpar"));
    connect(remove, &QPushButton::clicked, this, &Tfrmproduto::excluirRentabilidade);
    connect(clear, &QPushButton::clicked, this, &Tfrmproduto::limparRentabilidade);
    bar->addWidget(remove);
    bar->addWidget(clear);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("Total dos Percentuais:"), page));
    m_ltotal_rent = new QLabel(yieldPercent(0), page);
    m_ltotal_rent->setObjectName(QStringLiteral("ltotal_rentabilidade"));
    bar->addWidget(m_ltotal_rent);
    layout->addLayout(bar);
    return page;
}

void Tfrmproduto::showYieldTotal()
{
    m_ltotal_rent->setText(yieldPercent(m_totalRentabilidade));
}

void Tfrmproduto::loadYield()
{
    // The total and the list are reset before the tests, so a product without a yield split shows
    // no rows and "0,00%" instead of those of the product before it.
    m_totalRentabilidade = 0;
    m_qrrentabilidade->close();
    const QString product = code();
    if (!product.isEmpty() && dataset().field(QStringLiteral("USA_RENTABILIDADE")).asInt() == 1) {
        ProductReads::openSide(*m_qrrentabilidade, SideList::Yield, product);
        // The total is summed from the stored rows here, for example 60, 35 and 5 giving 100.
        // Afterwards the add, delete and clear methods keep it up to date without summing again.
        for (int row = 0; row < m_qrrentabilidade->recordCount(); ++row)
            m_totalRentabilidade += m_qrrentabilidade
                                        ->rowValue(row, m_qrrentabilidade->fieldIndex(
                                                            QStringLiteral("RENDIMENTO")))
                                        .toDouble();
    }
    showYieldTotal();
}

// Besides answering the check box, this is how the writing methods refresh the grid after a
// change. A database error in the reopening is shown here and not passed on, so those callers
// still update the total, which this method leaves alone.
void Tfrmproduto::usarRentabilidade(bool on)
{
    if (on) {
        try {
            ProductReads::openSide(*m_qrrentabilidade, SideList::Yield, code());
        } catch (const db::Error &error) {
            dialogs::error(QStringLiteral("Erro"), error.text());
        }
    } else {
        m_qrrentabilidade->close();
    }
}

void Tfrmproduto::rentabilidadeProduto()
{
    m_radioProduto->setChecked(true);
    m_elocproduto->clear();
    m_edescricao_rent->clear();
    // Undoes the disabling done by rentabilidadePerda, and must precede setFocus because a
    // disabled box cannot take the focus.
    m_elocproduto->setEnabled(true);
    m_elocproduto->setFocus();
}

void Tfrmproduto::rentabilidadePerda()
{
    m_radioPerda->setChecked(true);
    m_elocproduto->setText(kLossCode);
    m_edescricao_rent->setText(kLossName);
    // The code of a loss is fixed, so the box is locked and the focus goes straight to the share,
    // the only thing left to type.
    m_elocproduto->setEnabled(false);
    m_erentabilidade->setFocus();
}

// True means a product was found or picked and the focus has moved to the share; false means the
// code box still needs an answer.
bool Tfrmproduto::rentabilidadeCodigo()
{
    const QString typed = frame::zerarcodigo(m_elocproduto->text().trimmed(), 6);
    m_elocproduto->setText(typed);
    if (typed == kLossCode) {
        // The search hands its choice back through these two shared fields. They are cleared first
        // so that a result left by an earlier search is not taken for a choice made now.
        m_modulo.loc_retorno1.clear();
        m_modulo.loc_retorno2.clear();
        if (m_forms)
            m_forms->open(QStringLiteral("Tfrmxloc_produto"), this);
        // Empty when nothing was picked, and also when the window was built without a form
        // registry and no search could open.
        if (m_modulo.loc_retorno1.isEmpty())
            return false;
        m_elocproduto->setText(m_modulo.loc_retorno1);
        m_edescricao_rent->setText(m_modulo.loc_retorno2);
        m_erentabilidade->setFocus();
        return true;
    }
    QString name;
    QString stored;
    try {
        if (const auto product
            = ProductReads(m_modulo.Conexao).entry(ProductList::Product, typed)) {
            // The code as stored replaces the typed one in the box, and so is what
            // gravarRentabilidade later writes. Left empty, it is the sign of a product not found.
            stored = product->codigo;
            name = product->nome;
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return false;
    }
    if (stored.isEmpty()) {
        dialogs::error(QStringLiteral("Atenção"), QStringLiteral("Produto não cadastrado!"));
        m_elocproduto->setFocus();
        return false;
    }
    m_elocproduto->setText(stored);
    m_edescricao_rent->setText(name);
    m_erentabilidade->setFocus();
    return true;
}

void Tfrmproduto::gravarRentabilidade()
{
    if (!m_check_rentabilidade->isChecked()) {
        dialogs::error(QStringLiteral("Atenção"),
                       QStringLiteral("Este produto não utiliza rentabilidade! Favor verificar!"));
        return;
    }
    // The rows belong to the product's edit: a cancel takes them back.
    if (code().isEmpty() || !ensureEditing())
        return;
    // The radio button decides, not the content of the code box: for a loss the fixed code and
    // name are written whatever the boxes hold.
    const bool loss = m_radioPerda->isChecked();
    double share = 0;
    try {
        // Read before anything is written, so an unreadable share leaves the rows and the total as
        // they were.
        share = yieldShare(m_erentabilidade->text());
    } catch (const text::NumberError &error) {
        dialogs::warning(QStringLiteral("Atenção"), error.text());
        m_erentabilidade->setFocus();
        return;
    }
    try {
        m_register->addYieldRow(code(), loss ? kLossCode : m_elocproduto->text(),
                                loss ? kLossName : m_edescricao_rent->text(), share);
        usarRentabilidade(true);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Reached only when the row was written: with 60 on the label and a share of 35 it now shows
    // 95,00%. A failed write has already returned above.
    m_totalRentabilidade += share;
    showYieldTotal();
    // Goes back to product entry after a loss row too, which unlocks the code box and empties it
    // for the next row.
    rentabilidadeProduto();
    m_erentabilidade->setText(yieldPercent(0));
}

void Tfrmproduto::excluirRentabilidade()
{
    if (!services().authorise(QStringLiteral("Excluir RENTABILIDADE"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (!m_qrrentabilidade->isOpen() || m_qrrentabilidade->isEmpty())
        return;
    // Code and share are taken from the current row before the deletion, because reopening the
    // list replaces that row. CODIGO identifies the yield row itself, while CODPRODUTO is the
    // receiving product.
    const QString rowCode = m_qrrentabilidade->field(QStringLiteral("CODIGO")).asString();
    const double share = m_qrrentabilidade->field(QStringLiteral("RENDIMENTO")).asDouble();
    if (code().isEmpty() || !ensureEditing())
        return;
    try {
        m_register->removeYieldRow(rowCode);
        usarRentabilidade(true);
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    m_totalRentabilidade -= share;
    showYieldTotal();
}

void Tfrmproduto::limparRentabilidade()
{
    if (!services().authorise(QStringLiteral("Excluir RENTABILIDADE"), 4)) {
        dialogs::error(QStringLiteral("Erro!"), QStringLiteral("Acesso não permitido!"));
        return;
    }
    if (code().isEmpty() || !ensureEditing())
        return;
    try {
        m_register->clearYieldRows(code());
        // Follows the check box because rows can be cleared while it is unticked; the list is then
        // closed instead of reopened.
        usarRentabilidade(m_check_rentabilidade->isChecked());
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    // Set to zero and not subtracted row by row, since all of the product's rows went in one call.
    m_totalRentabilidade = 0;
    showYieldTotal();
}

} // namespace kd::catalogue
