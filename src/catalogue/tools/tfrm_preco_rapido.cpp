/*
 * Lets the user choose a group, a subgroup or a list of products and change their prices together.
 * escolher opens the look-up, stores the choice in m_tipoEscolhido with m_chave or m_codigos, and
 * calls showSelection to fill the grid. finalizar checks the mode and the value, passes the stored
 * choice to priceupdate::quick and shows the selection again. The stored choice, not the combo
 * box, decides which products are changed, so turning the combo without a new pick has no effect
 * on it.
 */
#include "catalogue/tools/tfrm_preco_rapido.h"

#include "catalogue/product/productregister.h"
#include "catalogue/tools/priceupdate.h"
#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/text/numberformat.h"
#include "platform/ui/datagrid.h"
#include "platform/ui/formregistry.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::catalogue {

Tfrm_preco_rapido::Tfrm_preco_rapido(frame::Tfrmmodulo &modulo, ui::FormRegistry *forms,
                                     QWidget *owner)
    : QDialog(owner, Qt::FramelessWindowHint)
    , m_modulo(modulo)
    , m_forms(forms)
    , m_selecao(std::make_unique<db::Dataset>(modulo.Conexao))
{
    setObjectName(QStringLiteral("frm_preco_rapido"));
    setWindowTitle(QStringLiteral("Mudança de Preço Rápida"));
    m_selecao->setObjectName(QStringLiteral("qrselecao"));
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("MUDANÇA DE PREÇO EM MASSA"), this);
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);

    auto *fields = new QGridLayout;
    m_cbTipo = new QComboBox(this);
    m_cbTipo->setObjectName(QStringLiteral("cb_TIPO"));
    // The order matters: the index picks the look-up in escolher and is cast to
    // priceupdate::QuickSelection, so a new or moved entry has to be matched in both.
    m_cbTipo->addItems(
        {QStringLiteral("Grupo"), QStringLiteral("Subgrupo"), QStringLiteral("Produtos")});
    // Starts with nothing selected, so that escolher can insist on a deliberate choice.
    m_cbTipo->setCurrentIndex(-1);
    auto *pick = new QPushButton(QStringLiteral("..."), this);
    pick->setObjectName(QStringLiteral("btn_changeentrada"));
    connect(pick, &QPushButton::clicked, this, &Tfrm_preco_rapido::escolher);
    m_editDescri = new QLineEdit(this);
    m_editDescri->setObjectName(QStringLiteral("editDESCRI"));
    m_editDescri->setReadOnly(true);
    m_cbModo = new QComboBox(this);
    m_cbModo->setObjectName(QStringLiteral("cb_modo"));
    // The index is cast to priceupdate::QuickMode in finalizar, so this order must match that
    // enum.
    m_cbModo->addItems({QStringLiteral("%"), QStringLiteral("R$"), QStringLiteral("R$T")});
    m_cbModo->setCurrentIndex(-1);
    // finalizar compares the field with this same text to notice that no value was entered; change
    // both together.
    m_editValor = new QLineEdit(QStringLiteral("0,00"), this);
    m_editValor->setObjectName(QStringLiteral("edit_valor"));
    fields->addWidget(new QLabel(QStringLiteral("Metodo de Mudança:"), this), 0, 0);
    fields->addWidget(m_cbTipo, 0, 1);
    fields->addWidget(pick, 0, 2);
    fields->addWidget(m_editDescri, 0, 3);
    fields->addWidget(m_cbModo, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("Valor:"), this), 1, 2);
    fields->addWidget(m_editValor, 1, 3);
    layout->addLayout(fields);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grid1"));
    layout->addWidget(m_grid, 1);

    auto *buttons = new QHBoxLayout;
    auto *finish = new QPushButton(QStringLiteral("F2 | Finalizar"), this);
    finish->setObjectName(QStringLiteral("Btn_finalizar"));
    auto *close = new QPushButton(QStringLiteral("ESC | Fechar"), this);
    close->setObjectName(QStringLiteral("bcancelar"));
    connect(finish, &QPushButton::clicked, this, &Tfrm_preco_rapido::finalizar);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addStretch();
    buttons->addWidget(finish);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    resize(640, 420);
}

// Defined here because the header only declares db::Dataset, and unique_ptr needs the complete
// type to delete it.
Tfrm_preco_rapido::~Tfrm_preco_rapido() = default;

void Tfrm_preco_rapido::escolher()
{
    const int tipo = m_cbTipo->currentIndex();
    if (tipo < 0) {
        dialogs::information(QStringLiteral("Atenção"),
                             QStringLiteral("Selecione o Modo de Pesquisa"));
        return;
    }
    // Indexed by the combo's position, which is why the missing selection is turned away first.
    static const char *const lookups[] = {"Tfrmxloc_grupo", "Tfrmxloc_subgrupo",
                                          "Tfrmxloc_produto"};
    // Both answers are cleared so that a look-up closed without a choice leaves loc_retorno1
    // empty. The method then returns and the earlier selection stays as it was; the same happens
    // when there is no registry.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    if (m_forms)
        m_forms->open(QString::fromLatin1(lookups[tipo]), this);
    const QString chosen = m_modulo.loc_retorno1;
    if (chosen.isEmpty())
        return;
    if (tipo == 2) {
        // Products add up from pick to pick, while a group or subgroup replaces the key. The list
        // starts afresh when the last choice was of another kind: picking 01 and 02 gives both,
        // but a group and then 03 leaves just 03.
        if (m_tipoEscolhido != 2)
            m_codigos.clear();
        m_codigos.append(chosen);
        m_editDescri->setText(QStringLiteral("Lista de Produtos"));
    } else {
        m_chave = chosen;
        m_editDescri->setText(m_modulo.loc_retorno2);
    }
    // Set after the test above, which needs the previous kind, and before showSelection, which
    // builds its query from the new one.
    m_tipoEscolhido = tipo;
    showSelection();
}

// Needs a choice already made, since m_tipoEscolhido is cast to the enum and -1 stands for none.
// escolher sets it just before the call, and finalizar calls this only when it is 0 or more.
void Tfrm_preco_rapido::showSelection()
{
    QVariantMap params;
    const QString where = priceupdate::quickWhere(
        static_cast<priceupdate::QuickSelection>(m_tipoEscolhido), m_chave, m_codigos, &params);
    // The dataset is reused for each selection, so it is closed and its old parameters dropped
    // before the new ones are set. A longer product list shown earlier would otherwise leave names
    // that the new condition may not have.
    m_selecao->close();
    m_selecao->clearParams();
    m_selecao->setSql(QStringLiteral("select CODIGO, CODBARRA, PRODUTO, PRECOVENDA from C000025"
                                     " where ")
                      + where + QStringLiteral(" order by PRODUTO"));
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_selecao->setParam(it.key(), it.value());
    m_selecao->setDisplayFormat(QStringLiteral("PRECOVENDA"), QStringLiteral("0,00"));
    try {
        m_selecao->open();
    } catch (const db::Error &e) {
        dialogs::error(QStringLiteral("Erro"), e.text());
        // The dataset is not open here, so the grid is not set up from it.
        return;
    }
    m_grid->setDataset(*m_selecao, {{QStringLiteral("CODIGO"), 0, QStringLiteral("Código")},
                                    {QStringLiteral("CODBARRA"), 0, QStringLiteral("Cód.Barras")},
                                    {QStringLiteral("PRODUTO"), 0, QStringLiteral("Produto")},
                                    {QStringLiteral("PRECOVENDA"), 0, QStringLiteral("Preço")}});
    // The code column is shown for a product list and hidden for a group or subgroup. Both cases
    // are set each time because the same grid is used again after a change of kind.
    if (m_tipoEscolhido != 2)
        m_grid->hideColumn(0);
    else
        m_grid->showColumn(0);
    m_grid->setColumnWidth(2, 150);
}

void Tfrm_preco_rapido::finalizar()
{
    const int modo = m_cbModo->currentIndex();
    if (modo < 0) {
        dialogs::information(QStringLiteral("Atenção"),
                             QStringLiteral("Selecione o Modo de Cálculo"));
        return;
    }
    const QString text = m_editValor->text().trimmed();
    if (text == QLatin1String("0,00")) {
        dialogs::information(QStringLiteral("Atenção"),
                             QStringLiteral("Valor Zerado!, Coloque um valor acima de Zero"));
        return;
    }
    double v = 0;
    try {
        // Text that is not a number ends the method here, before anything has been written.
        v = text::readNumber(text, QStringLiteral("Valor"));
    } catch (const text::NumberError &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
        return;
    }
    if (m_tipoEscolhido >= 0) {
        // The register is handed to quick for the price history and takes its codes from modulo.
        // It lives for this call alone, so the captured this stays valid.
        ProductRegister history(m_modulo.Conexao, [this](const QString &counter) {
            return m_modulo.codifica(counter);
        });
        try {
            priceupdate::quick(m_modulo.Conexao, history,
                               static_cast<priceupdate::QuickSelection>(m_tipoEscolhido), m_chave,
                               m_codigos, static_cast<priceupdate::QuickMode>(modo), v,
                               QDateTime::currentDateTime());
        } catch (const db::Error &e) {
            dialogs::error(QStringLiteral("Erro"), e.text());
            return;
        }
        // Reads the rows again so that the grid shows the new prices.
        showSelection();
    }
    dialogs::information(QStringLiteral("Atenção"),
                         QStringLiteral("Mudança Realizada com Sucesso"));
}

void Tfrm_preco_rapido::keyPressEvent(QKeyEvent *event)
{
    // F2 does the same as the button. Other keys go on to QDialog, which closes the window on Esc.
    if (event->key() == Qt::Key_F2) {
        finalizar();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kd::catalogue
