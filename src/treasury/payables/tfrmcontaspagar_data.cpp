/*
 * Backs two dialogs opened from a payable: one stores a new payment date, the other shows the
 * purchase invoice. The date dialog keeps the payable's code, runs the change in a transaction and
 * closes as accepted only after the commit, so its result tells the caller whether the date was
 * stored. The invoice view does its work in the constructor: it reads the header, then the items,
 * then lays out the totals from the same header record. It writes nothing, and its caller has to
 * ask found() before showing it.
 */
#include "treasury/payables/tfrmcontaspagar_data.h"

#include "frame/datamodule.h"
#include "platform/db/query.h"
#include "platform/db/transaction.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/datebox.h"
#include "treasury/payables/payablefields.h"
#include "treasury/payables/payables.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kd::payables {

namespace {

// The owner becomes the Qt parent and deletes the button. Auto-default is off because a push
// button in a QDialog otherwise reacts to Enter typed in a field. The click is left for the caller
// to connect.
QPushButton *closeButton(QDialog *owner, const QString &name, const QString &caption)
{
    auto *b = new QPushButton(caption, owner);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The code is kept for gravar(); the paid date serves just as the first value in the field.
Tfrmcontaspagar_data::Tfrmcontaspagar_data(frame::Tfrmmodulo &modulo, QString code,
                                           const QDate &paid, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_code(std::move(code))
{
    setObjectName(QStringLiteral("Tfrmcontaspagar_data"));
    setWindowTitle(QStringLiteral("CONTAS A PAGAR | Alterar data de Pagamento"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Informe a nova data do Pagamento"), this));
    m_data = new ui::DateBox(QStringLiteral("Data do Pagamento:"), this);
    m_data->setObjectName(QStringLiteral("edata"));
    // A payable without a valid payment date starts from today's date.
    m_data->setDate(paid.isValid() ? paid : QDate::currentDate());
    layout->addWidget(m_data);
    auto *buttons = new QHBoxLayout;
    auto *bgravar = closeButton(this, QStringLiteral("bgravar"), QStringLiteral("Gravar"));
    auto *bcancelar = closeButton(this, QStringLiteral("bcancelar"),
                                  QStringLiteral("ESC | Cancelar"));
    buttons->addWidget(bgravar);
    buttons->addWidget(bcancelar);
    layout->addLayout(buttons);
    connect(bgravar, &QPushButton::clicked, this, [this] { gravar(); });
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
}

// Returns true once the new date is committed. On each false the dialog stays open with the typed
// date, so the user can correct it or cancel.
bool Tfrmcontaspagar_data::gravar()
{
    // Checked before the transaction opens, so a missing date costs no database work.
    if (!ui::checkRequiredDates({m_data}))
        return false;
    try {
        db::Transaction unitOfWork(m_modulo.Conexao);
        // The second argument, a source of new codes in the entry form, is empty here because no
        // record is created. A false result is told as "not paid" and leaves before the commit.
        if (!PayableRepository(m_modulo.Conexao, {})
                 .changePaymentDate(unitOfWork, m_code, m_data->date())) {
            dialogs::warning(QStringLiteral("Aviso"), QStringLiteral("Esta conta não foi paga!"));
            return false;
        }
        unitOfWork.commit();
    } catch (const kd::Error &e) {
        dialogs::error(QStringLiteral("Atenção"), e.text());
        return false;
    }
    accept();
    return true;
}

// When the invoice does not exist the constructor stops early: m_found stays false and the window
// has neither layout nor widgets.
Tfrmcontaspagar_nf::Tfrmcontaspagar_nf(frame::Tfrmmodulo &modulo, const QString &invoice,
                                       QWidget *owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("Tfrmcontaspagar_nf"));
    setWindowTitle(QStringLiteral("Nota Fiscal de Compra"));
    // The LEFT JOIN keeps the invoice when its supplier is not in C000009; the name is then null
    // and its label blank.
    QSqlQuery head = db::exec(
        modulo.Conexao,
        QStringLiteral("SELECT N.*, F.NOME AS NOME_FORNECEDOR FROM C000087 N LEFT JOIN C000009 F "
                       "ON F.CODIGO = N.CODFORNECEDOR WHERE N.CODIGO = ?"),
        {invoice});
    if (!head.next())
        return;
    m_found = true;
    // The record is a copy of the row, read by column name here and again for the totals at the
    // end. N.* is what brings those total columns along.
    const QSqlRecord note = head.record();
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto headLabel = [this, top](const QString &caption, const QString &name,
                                 const QString &text) {
        auto *l = new QLabel(text, this);
        l->setObjectName(name);
        top->addWidget(new QLabel(caption, this));
        top->addWidget(l);
    };
    headLabel(QStringLiteral("Nota Fiscal:"), QStringLiteral("lnumero"),
              note.value(QStringLiteral("NUMERO")).toString());
    // A null issue date becomes an invalid QDate, whose text is empty, so the label stays blank.
    headLabel(QStringLiteral("Data:"), QStringLiteral("ldata"),
              note.value(QStringLiteral("DATA_EMISSAO"))
                  .toDate()
                  .toString(QStringLiteral("dd/MM/yyyy")));
    headLabel(QStringLiteral("Fornecedor:"), QStringLiteral("lfornecedor"),
              note.value(QStringLiteral("NOME_FORNECEDOR")).toString());
    top->addStretch();
    layout->addLayout(top);

    auto *items = new QTableWidget(0, 10, this);
    items->setObjectName(QStringLiteral("grid_itens"));
    items->setHorizontalHeaderLabels({QStringLiteral("Código"), QStringLiteral("Produto"),
                                      QStringLiteral("Un."), QStringLiteral("CFOP"),
                                      QStringLiteral("CST"), QStringLiteral("Qtde."),
                                      QStringLiteral("Unitário"), QStringLiteral("Subtotal"),
                                      QStringLiteral("Desconto"), QStringLiteral("Total")});
    items->setEditTriggers(QAbstractItemView::NoEditTriggers);
    items->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // The ten selected columns stand in the order of the grid titles, since the loop uses one
    // index for both. Items whose product is gone still appear, with an empty name.
    QSqlQuery q = db::exec(
        modulo.Conexao,
        QStringLiteral("SELECT I.CODPRODUTO, P.PRODUTO, I.UN_COMPRA, I.CFOP, I.CST, I.QTDE, "
                       "I.UNITARIO, I.SUBTOTAL, I.DESCONTO, I.TOTAL FROM C000088 I LEFT JOIN "
                       "C000025 P ON P.CODIGO = I.CODPRODUTO WHERE I.CODNOTA = ? ORDER BY "
                       "I.ITEM"),
        {invoice});
    while (q.next()) {
        const int row = items->rowCount();
        items->insertRow(row);
        for (int c = 0; c < 10; ++c) {
            // Column 5, the quantity, gets three decimals (2.5 shows as 2.500), columns 6 to 9 go
            // through money(), and 0 to 4 are shown as text.
            const QString shown = c == 5  ? QString::number(q.value(c).toDouble(), 'f', 3)
                                  : c > 5 ? money(q.value(c).toDouble())
                                          : q.value(c).toString();
            items->setItem(row, c, new QTableWidgetItem(shown));
        }
    }
    layout->addWidget(items, 1);

    auto *totals = new QGridLayout;
    // Caption and header column of each total. The column also names the label: BASE_ICMS gives
    // lbase_icms, so a renamed column changes the object name too.
    const std::pair<const char *, const char *> figures[] = {
        {"Base C. ICMS", "BASE_ICMS"},
        {"Valor ICMS", "VALOR_ICMS"},
        {"Base C. Subst.", "BASE_SUB"},
        {"Valor Subst.", "VALOR_SUB"},
        {"Total dos Produtos", "TOTAL_PRODUTOS"},
        {"Frete", "FRETE"},
        {"Seguro", "SEGURO"},
        {"Outras Desp.", "OUTRAS"},
        {"Valor IPI", "IPI"},
        {"Desconto", "DESCONTO"},
        {"Total da Nota", "TOTAL_NOTA"}};
    int i = 0;
    for (const auto &[caption, column] : figures) {
        auto *value = new QLabel(money(note.value(QString::fromLatin1(column)).toDouble()), this);
        value->setObjectName(QStringLiteral("l") + QString::fromLatin1(column).toLower());
        // Six totals to a line, the caption above its value. For i = 7 ("Outras Desp."), 7 / 6 = 1
        // and 7 % 6 = 1: the caption goes to row 2, column 1, and the value to row 3, column 1.
        totals->addWidget(new QLabel(QString::fromUtf8(caption), this), (i / 6) * 2, i % 6);
        totals->addWidget(value, (i / 6) * 2 + 1, i % 6);
        ++i;
    }
    layout->addLayout(totals);
    auto *bretornar = closeButton(this, QStringLiteral("bretornar"),
                                  QStringLiteral("ESC | Retornar"));
    layout->addWidget(bretornar, 0, Qt::AlignRight);
    connect(bretornar, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace kd::payables
