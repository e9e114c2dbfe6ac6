/*
 * Collects a selection of products and two figures in a dialog and hands them to
 * priceupdate::bulk, which does the price update. Five radio buttons decide which group box is
 * visible, and the same buttons are read again by escolher, to choose the look-up, and by
 * processar, to choose the selection and its key. Look-up answers come back through the module's
 * shared loc_retorno1 and loc_retorno2. Progress returns through a callback that moves the bar,
 * and a database error ends the run with a message.
 */
#include "catalogue/tools/tfrmproduto_atualizapreco.h"

#include "catalogue/tools/priceupdate.h"
#include "frame/codehelpers.h"
#include "frame/datamodule.h"
#include "platform/db/error.h"
#include "platform/dialogs/dialogs.h"
#include "platform/ui/formregistry.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kd::catalogue {

namespace {

// The user cannot type into these boxes: they hold a code and its name, and escolher fills both
// from one look-up answer so that they stay a pair.
QLineEdit *readOnlyBox(QWidget *parent, const char *name, const QString &text = {})
{
    auto *box = new QLineEdit(text, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}

// Shows figures in Brazilian notation with three decimals, so 1234.5 appears as 1.234,500 followed
// by the suffix. value() still returns the plain number.
QDoubleSpinBox *figureBox(QWidget *parent, const char *name, const QString &suffix)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
    box->setDecimals(3);
    // A QDoubleSpinBox starts with the range 0 to 99.99, which would refuse larger amounts. The
    // lower limit also admits negative figures.
    box->setRange(-1e9, 1e9);
    box->setGroupSeparatorShown(true);
    box->setSuffix(suffix);
    return box;
}

} // namespace

Tfrmproduto_atualizapreco::Tfrmproduto_atualizapreco(frame::Tfrmmodulo &modulo,
                                                     ui::FormRegistry *forms, QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_forms(forms)
{
    setObjectName(QStringLiteral("frmproduto_atualizapreco"));
    setWindowTitle(QStringLiteral("PRODUTOS | Atualização de Preços"));
    auto *layout = new QVBoxLayout(this);
    auto *choice = new QGroupBox(QStringLiteral("Seleção"), this);
    auto *choiceRow = new QHBoxLayout(choice);
    // Creates one choice button. The buttons share the parent choice, and Qt keeps radio buttons
    // with the same parent mutually exclusive.
    const auto radio = [&](const char *name, const QString &caption) {
        auto *r = new QRadioButton(caption, choice);
        r->setObjectName(QString::fromLatin1(name));
        choiceRow->addWidget(r);
        // Changing the choice emits toggled twice, once for the button going off and once for the
        // one going on. Only the second updates the boxes.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                selectionChanged();
        });
        return r;
    };
    m_rproduto = radio("rproduto", QStringLiteral("Produto"));
    m_rgrupo = radio("rgrupo", QStringLiteral("Grupo"));
    m_rsubgrupo = radio("rsubgrupo", QStringLiteral("Subgrupo"));
    m_rfornecedor = radio("rfornecedor", QStringLiteral("Fornecedor"));
    m_rmarca = radio("rmarca", QStringLiteral("Marca"));
    layout->addWidget(choice);

    m_gproduto = new QGroupBox(this);
    m_gproduto->setObjectName(QStringLiteral("GPRODUTO"));
    auto *range = new QHBoxLayout(m_gproduto);
    m_eproduto1 = new QLineEdit(QStringLiteral("000000"), m_gproduto);
    m_eproduto1->setObjectName(QStringLiteral("eproduto1"));
    m_eproduto2 = new QLineEdit(QStringLiteral("000000"), m_gproduto);
    m_eproduto2->setObjectName(QStringLiteral("eproduto2"));
    range->addWidget(new QLabel(QStringLiteral("do produto:"), m_gproduto));
    range->addWidget(m_eproduto1);
    range->addWidget(new QLabel(QStringLiteral("ao"), m_gproduto));
    range->addWidget(m_eproduto2);
    layout->addWidget(m_gproduto);
    // When editing ends, each code is rewritten by zerarcodigo with 6, the number of digits in the
    // 000000 both boxes start with. The setText call does not emit editingFinished, so the handler
    // does not call itself again.
    for (QLineEdit *code : {m_eproduto1, m_eproduto2}) {
        connect(code, &QLineEdit::editingFinished, code,
                [code] { code->setText(frame::zerarcodigo(code->text(), 6)); });
    }

    // Builds a box with a code, a name and a look-up button. The two edits are handed back through
    // pointers to the members, and each button leads to the same slot, which finds its target from
    // the checked radio button.
    const auto keyBox = [&](const char *group, const char *codeName, const char *nameName,
                            const QString &title, QLineEdit **code, QLineEdit **name) {
        auto *box = new QGroupBox(title, this);
        box->setObjectName(QString::fromLatin1(group));
        auto *row = new QHBoxLayout(box);
        *code = readOnlyBox(box, codeName);
        *name = readOnlyBox(box, nameName);
        auto *pick = new QPushButton(QStringLiteral("..."), box);
        connect(pick, &QPushButton::clicked, this, &Tfrmproduto_atualizapreco::escolher);
        row->addWidget(*code);
        row->addWidget(*name, 1);
        row->addWidget(pick);
        layout->addWidget(box);
        return box;
    };
    m_ggrupo = keyBox("GGRUPO", "egrupo", "nomegrupo", QStringLiteral("Grupo"), &m_egrupo,
                      &m_nomegrupo);
    m_gsubgrupo = keyBox("gsubgrupo", "esubgrupo", "nomesubgrupo", QStringLiteral("Subgrupo"),
                         &m_esubgrupo, &m_nomesubgrupo);
    m_gfornecedor = keyBox("gfornecedor", "efornecedor", "nomefornecedor",
                           QStringLiteral("Fornecedor"), &m_efornecedor, &m_nomefornecedor);
    m_gmarca = keyBox("gmarca", "emarca", "nomemarca", QStringLiteral("Marca"), &m_emarca,
                      &m_nomemarca);

    auto *figures = new QGridLayout;
    m_eperc = figureBox(this, "eperc", QStringLiteral("%"));
    m_evalor = figureBox(this, "evalor", {});
    figures->addWidget(new QLabel(QStringLiteral("Percentual (%):"), this), 0, 0);
    figures->addWidget(m_eperc, 0, 1);
    figures->addWidget(new QLabel(QStringLiteral("Valor:"), this), 1, 0);
    figures->addWidget(m_evalor, 1, 1);
    layout->addLayout(figures);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("bar"));
    m_bar->setValue(0);
    layout->addWidget(m_bar);

    auto *buttons = new QHBoxLayout;
    auto *bok = new QPushButton(QStringLiteral("Confirmar"), this);
    bok->setObjectName(QStringLiteral("bok"));
    auto *cancel = new QPushButton(QStringLiteral("ESC | Cancelar"), this);
    cancel->setObjectName(QStringLiteral("bitbtn2"));
    connect(bok, &QPushButton::clicked, this, &Tfrmproduto_atualizapreco::processar);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return leads from the first code to the second and from there to the confirm button, so a
    // range can be entered from the keyboard.
    connect(m_eproduto1, &QLineEdit::returnPressed, m_eproduto2,
            [this] { m_eproduto2->setFocus(); });
    connect(m_eproduto2, &QLineEdit::returnPressed, bok, [bok] { bok->setFocus(); });
    buttons->addStretch();
    buttons->addWidget(bok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    // Has to come after the five group boxes exist, because checking the button runs
    // selectionChanged, which uses each of them.
    m_rproduto->setChecked(true);
    selectionChanged();
}

// Shows the box of the checked button and hides the other four. Hidden boxes keep their text, so
// returning to an earlier choice finds its code still there.
void Tfrmproduto_atualizapreco::selectionChanged()
{
    m_gproduto->setVisible(m_rproduto->isChecked());
    m_ggrupo->setVisible(m_rgrupo->isChecked());
    m_gsubgrupo->setVisible(m_rsubgrupo->isChecked());
    m_gfornecedor->setVisible(m_rfornecedor->isChecked());
    m_gmarca->setVisible(m_rmarca->isChecked());
}

// Each branch sets the look-up's form name together with the two edits that receive its answer.
// With the product range chosen, code stays null and the method returns, as it does without a form
// registry.
void Tfrmproduto_atualizapreco::escolher()
{
    QString lookup;
    QLineEdit *code = nullptr, *name = nullptr;
    if (m_rgrupo->isChecked())
        lookup = QStringLiteral("Tfrmxloc_grupo"), code = m_egrupo, name = m_nomegrupo;
    else if (m_rsubgrupo->isChecked())
        lookup = QStringLiteral("Tfrmxloc_subgrupo"), code = m_esubgrupo, name = m_nomesubgrupo;
    else if (m_rfornecedor->isChecked())
        lookup = QStringLiteral("Tfrmxloc_fornecedor"), code = m_efornecedor,
        name = m_nomefornecedor;
    else if (m_rmarca->isChecked())
        lookup = QStringLiteral("Tfrmxloc_marca"), code = m_emarca, name = m_nomemarca;
    if (!code || !m_forms)
        return;
    // The return fields are shared through the module, so they are emptied first. Otherwise an
    // answer left by an earlier look-up would be taken for this one.
    m_modulo.loc_retorno1.clear();
    m_modulo.loc_retorno2.clear();
    m_forms->open(lookup, this);
    // An empty code means nothing was chosen, and the boxes keep what they had. The answer is read
    // as soon as open() returns, so the look-up must have finished by then.
    if (m_modulo.loc_retorno1.isEmpty())
        return;
    code->setText(m_modulo.loc_retorno1);
    name->setText(m_modulo.loc_retorno2);
}

void Tfrmproduto_atualizapreco::processar()
{
    const double percent = m_eperc->value();
    // The box starts at 0, so confirming without entering a percentage stops here, before bulk is
    // called. With three decimals the smallest figures that pass are 0.001 and -0.001.
    if (percent == 0) {
        dialogs::error(QStringLiteral("Atenção"), QStringLiteral("Favor informar o percentual!"));
        return;
    }
    using priceupdate::Selection;
    // The code range is the starting case, with the first code as key. Each branch below replaces
    // selection and key together, so the two must be kept in step when a choice is added.
    Selection selection = Selection::CodeRange;
    QString key = m_eproduto1->text();
    if (m_rgrupo->isChecked())
        selection = Selection::Group, key = m_egrupo->text();
    else if (m_rsubgrupo->isChecked())
        selection = Selection::Subgroup, key = m_esubgrupo->text();
    else if (m_rfornecedor->isChecked())
        selection = Selection::Supplier, key = m_efornecedor->text();
    else if (m_rmarca->isChecked())
        selection = Selection::Brand, key = m_emarca->text();
    int found = 0;
    try {
        // The second product code is passed for each selection, as the end of the range has a
        // parameter of its own. The result is the number of products found.
        found = priceupdate::bulk(m_modulo.Conexao, selection, key, m_eproduto2->text(), percent,
                                  m_evalor->value(), [this](int done, int total) {
                                      // The maximum is set before the value because QProgressBar
                                      // ignores a value outside its range. With the default
                                      // maximum of 100, step 101 of 500 would leave the bar where
                                      // it was.
                                      m_bar->setMaximum(total);
                                      m_bar->setValue(done);
                                  });
    } catch (const db::Error &e) {
        m_bar->setValue(0);
        dialogs::error(QStringLiteral("Erro"), e.text());
        return;
    }
    if (found == 0) {
        dialogs::warning(QStringLiteral("Atenção"), QStringLiteral("Nenhum produto encontrado!"));
        return;
    }
    dialogs::information(QStringLiteral("Atenção"), QStringLiteral("Processamento Concluído!"));
    // The bar is reset only after the message call has returned.
    m_bar->setValue(0);
}

void Tfrmproduto_atualizapreco::keyPressEvent(QKeyEvent *event)
{
    // F2 does the same as the confirm button and is not passed on. Other keys go to QDialog, which
    // closes the dialog on Escape.
    if (event->key() == Qt::Key_F2) {
        processar();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace kd::catalogue
