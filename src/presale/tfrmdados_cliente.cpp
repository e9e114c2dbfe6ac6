/*
 * Shows one customer's data in line edits and passes the edited copy on for printing. A single
 * table, kFields, drives both directions: the constructor builds an edit from each row, and
 * record() reads the same edits back by object name. imprimir() gives that record to the printer
 * callback set by the caller, or opens a registered form when there is none.
 */
#include "presale/tfrmdados_cliente.h"

#include "platform/ui/focuscolor.h"
#include "platform/ui/formregistry.h"
#include "presale/tfrmprevenda.h"
#include "treasury/cash/cashformparts.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::presale {

namespace {

struct Field
{
    const char *name;
    const char *caption;
    int length;
    QString PrintCustomer::*member;
};

// Order matters here: the constructor makes the first row read-only and gives the second the
// initial focus.
const Field kFields[] = {
    {"ecodigo", "CÓDIGO:", 6, &PrintCustomer::codigo},
    {"enome", "NOME:", 80, &PrintCustomer::nome},
    {"eendereco", "ENDEREÇO:", 80, &PrintCustomer::endereco},
    {"ebairro", "BAIRRO:", 30, &PrintCustomer::bairro},
    {"ecidade", "CIDADE:", 40, &PrintCustomer::cidade},
    {"euf", "UF:", 2, &PrintCustomer::uf},
    {"ecpf", "CNPJ/CPF:", 18, &PrintCustomer::cpf},
    {"erg", "IE/RG:", 25, &PrintCustomer::rg},
    {"ecomplemento", "COMPLEMENTO:", 40, &PrintCustomer::complemento},
    {"ecelular", "CELULAR:", 20, &PrintCustomer::celular},
    {"etelefone", "TELEFONE:", 20, &PrintCustomer::telefone1},
};

} // namespace

Tfrmdados_cliente::Tfrmdados_cliente(const PrintCustomer &record, ui::FormRegistry *forms,
                                     QWidget *owner)
    : QDialog(owner)
    , m_forms(forms)
{
    setObjectName(QStringLiteral("frmdados_cliente"));
    setWindowTitle(QStringLiteral("Dados Cadastrais dos Clientes"));
    auto *form = new QFormLayout;
    QList<QLineEdit *> edits;
    for (const Field &f : kFields) {
        auto *edit = new QLineEdit(record.*f.member, this);
        edit->setObjectName(QString::fromLatin1(f.name));
        // Text already longer than the limit is cut here, so an 85-character name comes back from
        // record() with 80.
        edit->setMaxLength(f.length);
        form->addRow(QString::fromUtf8(f.caption), edit);
        edits << edit;
    }
    edits.first()->setReadOnly(true);
    // Enter walks from edit 1 up to edit 10; the code at index 0 is outside the chain, and the
    // last edit has no successor.
    for (int i = 1; i + 1 < edits.size(); ++i)
        cash::moveOnEnter(edits[i], edits[i + 1]);
    ui::installFocusColors(this);

    auto *bimprimir = new QPushButton(QStringLiteral("Imprimir"), this);
    bimprimir->setObjectName(QStringLiteral("bimprimir"));
    bimprimir->setShortcut(Qt::Key_F10);
    auto *bcancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    bcancelar->setObjectName(QStringLiteral("bcancelar"));
    // Otherwise Enter in an edit would also press one of the buttons.
    for (QPushButton *b : {bimprimir, bcancelar})
        b->setAutoDefault(false);
    connect(bimprimir, &QPushButton::clicked, this, &Tfrmdados_cliente::imprimir);
    connect(bcancelar, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bimprimir);
    buttons->addWidget(bcancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    edits[1]->setFocus();
}

PrintCustomer Tfrmdados_cliente::record() const
{
    PrintCustomer r;
    for (const Field &f : kFields)
        r.*f.member = findChild<QLineEdit *>(QString::fromLatin1(f.name))->text();
    return r;
}

void Tfrmdados_cliente::imprimir()
{
    // Neither branch closes the dialog, so the data can be corrected and printed again.
    if (m_printer) {
        m_printer(record(), this);
        return;
    }
    const QString prompt = QStringLiteral("Tfrmprevenda_impressao");
    if (m_forms && m_forms->contains(prompt))
        m_forms->open(prompt, this);
}

} // namespace kd::presale
