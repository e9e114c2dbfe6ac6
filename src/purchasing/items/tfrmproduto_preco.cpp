/*
 * Recalculates a product's costs and sale price while they are typed and hands the result over
 * when the window closes. A typed cost or percentage goes through fieldTyped, which works on a
 * copy of the record with formPrice and keeps it only when a price could be formed; showRecord
 * then refreshes the boxes. The sale price lives apart in m_precoCampo: it can be typed over
 * without recalculating anything, and the next accepted cost or percentage replaces it. The
 * buttons set m_outcome before closing, so update() is meaningful only afterwards.
 */
#include "purchasing/items/tfrmproduto_preco.h"

#include "purchasing/items/pricestep.h"

#include "catalogue/product/priceformation.h"
#include "platform/dialogs/dialogs.h"
#include "platform/error/error.h"
#include "platform/text/numberformat.h"
#include "platform/ui/enterchain.h"
#include "platform/ui/numberboxes.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace kd::purchasing::items {

namespace pricewin {

// One row of the form. The two tables below drive both the building of the boxes and the Enter
// order, so moving a row moves both.
struct Field
{
    // Key of the value in the record, and also the box's object name and its key in m_fields. A
    // name ending in "_P" is shown as a percentage by showRecord.
    const char *column;
    const char *caption;
    // False for calculated results: the box is read-only, has no typing handler and is left out of
    // the Enter chain.
    bool editable;
};

// The signs in the captions are only text for the user; the arithmetic is done by price::compute,
// so changing a sign here changes no result.
const Field kCosts[] = {
    {"VALOR_ULTIMA_COMPRA", "(+) Valor da Nota Fiscal", true},
    {"ICMS_ENTRADA_P", "(-) ICMS %", true},
    {"ICMS_ENTRADA", "(-) ICMS", true},
    {"DESCONTO", "(-) Desconto", true},
    {"FRETE", "(+) Frete", true},
    {"IPI_P", "(+) IPI %", true},
    {"IPI", "(+) IPI", true},
    {"SEGURO", "(+) Seguro", true},
    {"OUTRAS_DESPESAS", "(+) Outras Despesas", true},
    {"PIS_ENTRADA_P", "(-) PIS %", true},
    {"PIS_ENTRADA", "(-) PIS", true},
    {"COFINS_ENTRADA_P", "(-) COFINS %", true},
    {"COFINS_ENTRADA", "(-) COFINS", true},
    {"CUSTO_COMPRA", "Custo Mercadoria", false},
};

// Here the percentages are typed and the amounts follow from them through formPrice; TOTAL_CUSTO_P
// is the one percentage that is itself a result.
const Field kSale[] = {
    {"ICMS_SAIDA_P", "ICMS %", true},
    {"ICMS_SAIDA", "ICMS", false},
    {"PIS_P", "PIS %", true},
    {"PIS", "PIS", false},
    {"COFINS_P", "COFINS %", true},
    {"COFINS", "COFINS", false},
    {"CONTRIBUICAO_SOCIAL_P", "Contribuição Social %", true},
    {"CONTRIBUICAO_SOCIAL", "Contribuição Social", false},
    {"CUSTO_OPERACIONAL_P", "Custo Operacional %", true},
    {"CUSTO_OPERACIONAL", "Custo Operacional", false},
    {"COMISSAO_P", "Comissão %", true},
    {"COMISSAO", "Comissão", false},
    {"TOTAL_CUSTO_P", "Total dos Custos %", false},
    {"TOTAL_CUSTO", "Total dos Custos", false},
    {"LUCRO_P", "Lucro Desejado %", true},
    {"LUCRO", "Lucro Desejado", false},
};

QString moneyText(double v)
{
    return text::formatFloat(QStringLiteral("###,###,##0.00"), v);
}

// The purchase's cost build-up, then the sale price and its shares by the product register's
// own markup, so that a price formed here is the one the register forms from the same cost.
// False (the record unchanged) when profit and sale costs leave nothing of the price.
bool formPrice(QVariantMap &record)
{
    // Both refusals below happen on this copy, which is what keeps the caller's record unchanged
    // on false.
    QVariantMap r = record;
    if (!price::compute(r))
        return false;
    // Read only after compute, because the sheet takes the purchase cost from the columns of r.
    catalogue::PriceFormation sheet = catalogue::PriceFormation::fromColumns(r);
    // The cost as built up, possibly negative. Only the markup's input is limited: a cost of -3.00
    // enters it as 0, while CUSTO_COMPRA in the record is not rewritten here.
    const double cost = sheet.custoCompra;
    // A cost of nothing or less sells at nothing.
    sheet.novoPrecoCusto = std::max(cost, 0.0);
    if (!catalogue::price::fromNewCost(sheet))
        return false;
    // Just the results go back into the record. The typed percentages are already in r and are not
    // written again.
    const std::pair<const char *, double> sale[] = {
        {"TOTAL_CUSTO_P", sheet.totalCustoP},
        {"PRECO_VENDA", sheet.precoVenda},
        {"NOVO_PRECO_VENDA", sheet.novoPrecoVenda},
        {"ICMS_SAIDA", sheet.icmsSaida},
        {"PIS", sheet.pis},
        {"COFINS", sheet.cofins},
        {"CONTRIBUICAO_SOCIAL", sheet.contribuicaoSocial},
        {"CUSTO_OPERACIONAL", sheet.custoOperacional},
        {"COMISSAO", sheet.comissao},
        {"TOTAL_CUSTO", sheet.totalCusto},
        {"LUCRO", sheet.lucro},
    };
    for (const auto &[column, value] : sale)
        price::put(r, column, value);
    record = r;
    return true;
}

} // namespace pricewin

Tfrmproduto_preco::Tfrmproduto_preco(PriceWindowInput input, QWidget *owner)
    : QDialog(owner)
    , m_input(std::move(input))
    , m_record(m_input.record)
{
    setObjectName(className());
    setWindowTitle(m_input.newRecord
                       ? QStringLiteral("Atualização de Preço de Venda  -  Inclusão")
                       : QStringLiteral("Atualização de Preço de Venda  -  Alteração"));
    // Gives the purchase price a value before the opening calculation when the incoming record
    // lacks the column.
    if (!m_record.contains(QStringLiteral("VALOR_ULTIMA_COMPRA")))
        price::put(m_record, "VALOR_ULTIMA_COMPRA", 0);
    price::opening(m_record);
    // From here on the shown sale price is held separately from the record's PRECO_VENDA, so that
    // a price typed by hand does not disturb the calculated one.
    m_precoCampo = price::get(m_record, "PRECO_VENDA");

    auto *layout = new QVBoxLayout(this);
    auto *previous = new QGroupBox(QStringLiteral("Valores Anteriores"), this);
    auto *prevForm = new QFormLayout(previous);
    auto *edcusto = new QLabel(pricewin::moneyText(m_input.custoAnterior), previous);
    edcusto->setObjectName(QStringLiteral("edcusto"));
    auto *edvenda = new QLabel(pricewin::moneyText(m_input.vendaAnterior), previous);
    edvenda->setObjectName(QStringLiteral("edvenda"));
    prevForm->addRow(QStringLiteral("Preço de Custo:"), edcusto);
    prevForm->addRow(QStringLiteral("Preço de Venda:"), edvenda);
    layout->addWidget(previous);

    auto *groups = new QHBoxLayout;
    // Takes the table by reference with its array type, so one lambda serves both tables although
    // their lengths differ. It also registers each box in m_fields, which showRecord and the Enter
    // chain depend on.
    const auto group = [&](const QString &title, const auto &fields) {
        auto *box = new QGroupBox(title, this);
        auto *form = new QFormLayout(box);
        for (const pricewin::Field &f : fields) {
            auto *edit = new QLineEdit(box);
            const QString column = QLatin1String(f.column);
            edit->setObjectName(column);
            edit->setReadOnly(!f.editable);
            edit->setMaximumWidth(110);
            form->addRow(QString::fromUtf8(f.caption), edit);
            m_fields.insert(column, edit);
            // Costs, margins and prices are never below nothing.
            ui::makeNumberBox(edit, QString::fromUtf8(f.caption), text::NumberRule::amount(-1));
            if (f.editable)
                connect(edit, &QLineEdit::editingFinished, this, [this, column, edit] {
                    // editingFinished also fires when the user merely passes through a box.
                    // Recalculating then would overwrite a hand-typed sale price and would feed
                    // the rounded text back in place of the stored value.
                    if (edit->isModified())
                        fieldTyped(column, edit->text());
                    edit->setModified(false);
                });
        }
        groups->addWidget(box);
        return form;
    };
    group(QStringLiteral("Custos"), pricewin::kCosts);
    QFormLayout *sale = group(QStringLiteral("Comercialização"), pricewin::kSale);
    auto *dbedit5 = new QLineEdit(this);
    dbedit5->setObjectName(QStringLiteral("DBEdit5"));
    dbedit5->setMaximumWidth(110);
    sale->addRow(QStringLiteral("Preço de Venda"), dbedit5);
    m_fields.insert(QStringLiteral("PRECO_VENDA"), dbedit5);
    ui::makeNumberBox(dbedit5, QStringLiteral("Preço de Venda"), text::NumberRule::amount(-1));
    // The sale price has its own handler because it does not go through fieldTyped: costs,
    // percentages and profit stay as they are when it is typed.
    connect(dbedit5, &QLineEdit::editingFinished, this, [this, dbedit5] {
        try {
            m_precoCampo = ui::boxNumber(dbedit5, m_precoCampo);
        } catch (const kd::Error &e) {
            dialogs::warning(QStringLiteral("Atenção"), e.text());
        }
        // Rewrites the box in either case, so a refused entry gives way to the last accepted
        // price.
        dbedit5->setText(pricewin::moneyText(m_precoCampo));
    });
    layout->addLayout(groups);

    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setValue(0);
    layout->addWidget(m_bar);
    auto *buttons = new QHBoxLayout;
    auto *batualiza = new QPushButton(QStringLiteral("Atualizar Grade e Produto"), this);
    batualiza->setObjectName(QStringLiteral("batualiza"));
    auto *batualizaGrade = new QPushButton(QStringLiteral("Atualizar apenas a Grade"), this);
    batualizaGrade->setObjectName(QStringLiteral("batualiza_grade"));
    auto *cancelar = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("BITBTN1"));
    for (QPushButton *b : {batualiza, batualizaGrade, cancelar}) {
        // In a QDialog an auto-default button is pressed by Enter inside a line edit; that would
        // close the window while the user is only moving between fields.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(batualiza, &QPushButton::clicked, this, [this] { batualizaClick(); });
    connect(batualizaGrade, &QPushButton::clicked, this, [this] { batualizaGradeClick(); });
    connect(cancelar, &QPushButton::clicked, this, [this] { cancelarClick(); });
    // Enter goes from field to field, and from the sale price to "Atualizar apenas a Grade".
    QList<QWidget *> chain;
    // Walks the tables rather than m_fields, since a QHash has no dependable order.
    const auto editable = [&](const auto &fields) {
        for (const pricewin::Field &f : fields)
            if (f.editable)
                chain << m_fields.value(QLatin1String(f.column));
    };
    editable(pricewin::kCosts);
    editable(pricewin::kSale);
    chain << dbedit5 << batualizaGrade;
    ui::chainEnter(chain);
    // Comes last because it fills whatever is registered in m_fields, the sale price box included.
    showRecord();
}

// Rewrites all boxes from the current state, which also discards text that was refused. Setting
// text from code does not emit editingFinished, so this cannot start another calculation.
void Tfrmproduto_preco::showRecord()
{
    for (auto it = m_fields.constBegin(); it != m_fields.constEnd(); ++it) {
        // The sale price is the exception: it comes from m_precoCampo, as the record may still
        // hold the calculated price after a manual one was typed.
        const double v = it.key() == QLatin1String("PRECO_VENDA")
                             ? m_precoCampo
                             : m_record.value(it.key()).toDouble();
        it.value()->setText(it.key().endsWith(QLatin1String("_P"))
                                ? text::formatFloat(QStringLiteral("##0.00"), v)
                                : pricewin::moneyText(v));
        it.value()->setModified(false);
    }
}

// Nothing is stored until both the number and the resulting price are accepted. After a refusal
// the boxes show the former values again, and m_record and m_precoCampo are as before the call.
bool Tfrmproduto_preco::fieldTyped(const QString &column, const QString &typed)
{
    QLineEdit *box = m_fields.value(column);
    double value = 0;
    try {
        // When no box is registered for the column, the column name serves as the caption.
        value = text::readNumber(typed, box ? ui::numberCaption(box) : column,
                                 text::NumberRule::amount(-1));
    } catch (const kd::Error &e) {
        dialogs::warning(QStringLiteral("Atenção"), e.text());
        showRecord();
        return false;
    }
    // The trial copy also takes the credit amounts, which change before formPrice can refuse;
    // working on m_record directly would leave them altered after a refusal.
    QVariantMap changed = m_record;
    changed.insert(column, value);
    // The credit amounts always follow their percentages of the purchase price.
    price::creditsFromPercentages(changed);
    if (!pricewin::formPrice(changed)) {
        dialogs::warning(QStringLiteral("Atenção"), price::markupRefusal());
        showRecord();
        // Focus goes back to the field just typed, since its value led to the refusal.
        if (QLineEdit *e = m_fields.value(column))
            e->setFocus();
        return false;
    }
    m_record = changed;
    // A sale price typed earlier is lost here on purpose of the calculation: after any accepted
    // cost or percentage the shown price is the formed one. It must be set before showRecord,
    // which displays it.
    m_precoCampo = text::Arredondar(2, price::get(m_record, "PRECO_VENDA"));
    showRecord();
    return true;
}

// Works on the record's calculated price; update() later puts the shown price over both price
// columns. A reader of record() therefore sees the calculated price and a reader of update() the
// one in the box.
void Tfrmproduto_preco::batualizaClick()
{
    price::put(m_record, "NOVO_PRECO_VENDA", price::get(m_record, "PRECO_VENDA"));
    m_record.insert(QStringLiteral("DATA_ALTERACAO"), m_input.today);
    m_outcome = Outcome::ProductAndRecord;
    accept();
}

// Differs from batualizaClick in its outcome and in the optional brand group. Answering anything
// but Yes still accepts the window, with an empty group.
void Tfrmproduto_preco::batualizaGradeClick()
{
    price::put(m_record, "NOVO_PRECO_VENDA", price::get(m_record, "PRECO_VENDA"));
    m_record.insert(QStringLiteral("DATA_ALTERACAO"), m_input.today);
    m_outcome = Outcome::RecordOnly;
    // The question is asked only when the caller offered the group; the left operand has to stay
    // first for that.
    if (m_input.brandGroupOffered
        && dialogs::question(QStringLiteral("Atenção"),
                             QStringLiteral("Deseja Atualizar os Produtos do Grupo Remarcação ")
                                 + m_input.codmarca + QStringLiteral(" ?"))
               == dialogs::Button::Yes) {
        // Set before counting because QProgressBar ignores values above its maximum: with 250
        // products and the default of 100, the bar would stop at 100.
        m_bar->setMaximum(int(m_input.brandProducts.size()));
        for (const QString &p : std::as_const(m_input.brandProducts)) {
            // Only collects the codes for update(); no product is changed in this loop.
            m_brandGroup << p;
            m_bar->setValue(m_bar->value() + 1);
        }
        m_bar->setValue(0);
    }
    accept();
}

void Tfrmproduto_preco::cancelarClick()
{
    m_outcome = Outcome::Cancelled;
    reject();
}

// Escape is handled here before QDialog sees it, as the base class would reject the dialog at once
// and skip the price check.
void Tfrmproduto_preco::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Half a cent is the limit because the price is a double shown with two decimals: 0.004
        // appears as 0.00 and keeps the window open, while 0.01 lets it close.
        if (std::fabs(m_precoCampo) < 0.005) {
            dialogs::message(dialogs::Icon::Critical, QStringLiteral("Atenção"),
                             QStringLiteral("Preço de Venda Não Informado!"));
            if (QLineEdit *e = m_fields.value(QStringLiteral("PRECO_VENDA")))
                e->setFocus();
            return;
        }
        cancelarClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

std::optional<PriceUpdate> Tfrmproduto_preco::update() const
{
    // Cancelled is also the initial value, so a window closed without either update button gives
    // no update.
    if (m_outcome == Outcome::Cancelled)
        return std::nullopt;
    PriceUpdate u;
    // A copy is adjusted, leaving m_record with its calculated price.
    u.record = m_record;
    // The sale price as the field shows it.
    u.record.insert(QStringLiteral("PRECO_VENDA"), m_precoCampo);
    u.record.insert(QStringLiteral("NOVO_PRECO_VENDA"), m_precoCampo);
    u.updateProduct = m_outcome == Outcome::ProductAndRecord;
    u.precoVenda = m_precoCampo;
    // The cost comes from the record, since unlike the sale price it has no manually typed
    // counterpart.
    u.precoCusto = price::get(m_record, "CUSTO_COMPRA");
    u.date = m_input.today;
    u.brandGroup = m_brandGroup;
    return u;
}

} // namespace kd::purchasing::items
