/*
 * Collects the data of one water delivery in a dialog and prints it as a narrow receipt. Showing
 * the dialog for the first time loads the vehicle names and the registration kept from the last
 * use; picking a vehicle then looks up its plate and year. The preview button builds the template
 * in layout(), sets a report variable for each bracketed name in it, prepares the report and shows
 * it. The names in the template and in the variable list must therefore change together. Database
 * errors are shown in a message and leave the dialog open with what it has.
 */
#include "fuelstation/tfrmextratoabastecimento.h"

#include "frame/datamodule.h"
#include "platform/db/dataset.h"
#include "platform/db/error.h"
#include "platform/db/query.h"
#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"
#include "platform/os/registry.h"
#include "platform/report/report.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace kd::fuelstation {

namespace {

// FormShow reads and Edit2Exit writes under this same key and value name; changing either constant
// leaves registrations already stored unread.
const QString kKey = QStringLiteral("\\Software\\Varentis\\Kardomir\\ExtratoAbastecimento");
const QString kValue = QStringLiteral("tmpEAInsc");

QPlainTextEdit *memo(const QString &name, const QString &text = {})
{
    auto *edit = new QPlainTextEdit(text);
    edit->setObjectName(name);
    // In a multi-line edit Tab would otherwise insert a tab character and the user could not leave
    // the field with it.
    edit->setTabChangesFocus(true);
    edit->setMaximumHeight(70);
    return edit;
}

QLineEdit *line(const QString &name, bool readOnly = false)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setReadOnly(readOnly);
    return edit;
}

} // namespace

// Only builds the widgets and connects them; nothing is read from the database here. The boxes for
// logo, plate and year are read-only because code fills them, from the file dialog or from the
// vehicle's row.
Tfrmextratoabastecimento::Tfrmextratoabastecimento(frame::Tfrmmodulo &modulo, Services services,
                                                   QWidget *owner)
    : QDialog(owner)
    , m_modulo(modulo)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("frmextratoabastecimento"));
    setWindowTitle(QStringLiteral("Extrato de Abastecimento"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    layout->addLayout(form);

    auto *logoRow = new QHBoxLayout;
    m_logo = line(QStringLiteral("Edit1"), true);
    m_logo->setText(os::varentisPath(QStringLiteral("C:\\Varentis\\Server\\IMG\\QUIRA-Logo.png")));
    auto *choose = new QPushButton(QStringLiteral("..."));
    choose->setObjectName(QStringLiteral("Button1"));
    logoRow->addWidget(m_logo);
    logoRow->addWidget(choose);
    form->addRow(QStringLiteral("Logo:"), logoRow);
    m_subTexto = memo(QStringLiteral("Memo1"),
                      QStringLiteral("QUIRA - Companhia de Água e Saneamento\n"
                                     "Departamento de Distribuição de Água\n"
                                     "Setor de Abastecimento por Caminhão-Pipa"));
    form->addRow(QStringLiteral("Sub-Texto"), m_subTexto);
    m_insc = line(QStringLiteral("Edit2"));
    form->addRow(QStringLiteral("Inscrição:"), m_insc);
    m_carro = new QComboBox;
    m_carro->setObjectName(QStringLiteral("ComboBox1"));
    form->addRow(QStringLiteral("Carro:"), m_carro);
    m_placa = line(QStringLiteral("Edit5"), true);
    form->addRow(QStringLiteral("Placa"), m_placa);
    m_ano = line(QStringLiteral("Edit3"), true);
    form->addRow(QStringLiteral("Ano:"), m_ano);
    // The pattern also matches an empty text, so quantity and telephone may stay blank. Both are
    // kept as text, so leading zeros survive: 0123 prints as 0123.
    const auto *digits = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d*")), this);
    m_qtd = line(QStringLiteral("Edit6"));
    m_qtd->setValidator(digits);
    form->addRow(QStringLiteral("Quantidade Abastecida:"), m_qtd);
    m_telefone = line(QStringLiteral("Edit7"));
    m_telefone->setValidator(digits);
    form->addRow(QStringLiteral("Telefone:"), m_telefone);
    m_endereco = memo(QStringLiteral("Memo2"));
    form->addRow(QStringLiteral("Endereço de Entrega:"), m_endereco);
    m_local = memo(QStringLiteral("Memo4"));
    form->addRow(QStringLiteral("Local do Abastecimento:"), m_local);
    m_rodape = memo(QStringLiteral("Memo3"),
                    QStringLiteral("A QUIRA atesta a quantidade de água colocada no caminhão-pipa "
                                   "e não se responsabiliza por alterações ocorridas durante o "
                                   "transporte."));
    form->addRow(QStringLiteral("Rodapé:"), m_rodape);

    auto *buttons = new QHBoxLayout;
    auto *preview = new QPushButton(QStringLiteral("Visualizar"));
    preview->setObjectName(QStringLiteral("bimprimir"));
    auto *close = new QPushButton(QStringLiteral("ESC | Fechar"));
    close->setObjectName(QStringLiteral("bfechar"));
    buttons->addStretch();
    buttons->addWidget(preview);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // The line edit is watched for loss of focus, which is what triggers the saving of the
    // registration in Edit2Exit.
    m_insc->installEventFilter(this);
    connect(choose, &QPushButton::clicked, this, &Tfrmextratoabastecimento::Button1Click);
    connect(m_carro, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(preview, &QPushButton::clicked, this, [this] { bimprimirClick(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void Tfrmextratoabastecimento::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog gets a show event each time it becomes visible again. Without this flag a later one
    // would reload the list, drop the chosen vehicle and overwrite the typed registration.
    if (!m_shown)
        FormShow();
}

// The event is only observed: it still goes on to the base class, so the line edit handles its own
// focus change. Focus is also lost when another window becomes active, so Edit2Exit can run
// several times for the same text, which merely writes the same value again.
bool Tfrmextratoabastecimento::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_insc && event->type() == QEvent::FocusOut)
        Edit2Exit();
    return QDialog::eventFilter(watched, event);
}

void Tfrmextratoabastecimento::FormShow()
{
    // Set before the work, so a failed query is not repeated on the next show, and a direct call
    // to FormShow also counts as the first one.
    m_shown = true;
    QStringList names;
    // On an error the names read so far, possibly none, still go into the list, and the rest of
    // the dialog stays usable.
    try {
        QSqlQuery q = db::exec(m_modulo.Conexao,
                               QStringLiteral("select NOME from c000054 order by NOME"));
        while (q.next())
            names << q.value(0).toString();
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
    {
        // Adding items to an empty combo box selects the first one, which would run
        // ComboBox1Change and its query for a vehicle nobody picked. The signals stay blocked
        // until index -1 has removed that selection.
        const QSignalBlocker quiet(m_carro);
        m_carro->clear();
        m_carro->addItems(names);
        m_carro->setCurrentIndex(-1);
    }
    const os::Registry settings;
    // With nothing stored yet the box keeps its present text.
    if (settings.valueExists(kKey, kValue))
        m_insc->setText(settings.readString(kKey, kValue));
}

void Tfrmextratoabastecimento::ComboBox1Change()
{
    // Cleared before the lookup, so that no selection, a missing row or a failed query leaves
    // blanks and not the plate of the vehicle chosen before.
    m_placa->clear();
    m_ano->clear();
    if (m_carro->currentIndex() < 0)
        return;
    try {
        QSqlQuery q = db::exec(m_modulo.Conexao,
                               QStringLiteral("select PLACA, ANO from c000054 where NOME = ?"),
                               {m_carro->currentText()});
        // Only the first row returned is used, so the list relies on NOME to tell vehicles apart.
        if (q.next()) {
            m_placa->setText(q.value(0).toString());
            m_ano->setText(q.value(1).toString());
        }
    } catch (const db::Error &error) {
        dialogs::error(QStringLiteral("Erro"), error.text());
    }
}

// An empty box is stored too, so clearing the registration also clears what the next opening
// shows.
void Tfrmextratoabastecimento::Edit2Exit()
{
    os::Registry settings;
    settings.writeString(kKey, kValue, m_insc->text());
}

void Tfrmextratoabastecimento::Button1Click()
{
    const QString file = dialogs::openFile(QStringLiteral("Logo"), m_logo->text(),
                                           QStringLiteral("Imagens (*.png *.jpg *.bmp)"));
    // An empty name means no file was chosen, and the current logo path stays.
    if (!file.isEmpty())
        m_logo->setText(file);
}

// Builds the template from three helpers: band wraps objects in a strip of a given height, text
// makes one full-width line, and labelled puts a label beside its value. The usable width is 77,
// the page's 85 less margins of 4 on both sides, and labelled splits it into 28 + 49. Positions
// inside a band count from the top of that band.
QByteArray Tfrmextratoabastecimento::layout()
{
    const QString hashes(47, QLatin1Char('#'));
    const QString dashes(80, QLatin1Char('-'));
    // The height is filled in first and the objects last, so a percent sign inside the objects is
    // never taken for a placeholder.
    auto band = [](double height, const QString &objects) {
        return QStringLiteral("    <summary height=\"%1\">\n%2    </summary>\n")
            .arg(height)
            .arg(objects);
    };
    // The default size 7 is added only when the attributes bring no size of their own, because an
    // XML element may not carry the same attribute twice. The heading passes size 11 and gets just
    // that one.
    auto text = [](double top, double height, const QString &attributes, const QString &content) {
        const QString size = attributes.contains(QLatin1String("size="))
                                 ? QString()
                                 : QStringLiteral("size=\"7\" ");
        return QStringLiteral("      <text left=\"0\" top=\"%1\" width=\"77\" height=\"%2\" "
                              "%3%4>%5</text>\n")
            .arg(top)
            .arg(height)
            .arg(size, attributes, content);
    };
    auto labelled = [](const QString &label, const QString &value) {
        return QStringLiteral(
                   "      <text left=\"0\" top=\"0\" width=\"28\" height=\"4\" size=\"7\" "
                   "bold=\"true\">%1</text>\n"
                   "      <text left=\"28\" top=\"0\" width=\"49\" height=\"4\" "
                   "size=\"7\" stretch=\"true\">%2</text>\n")
            .arg(label, value);
    };
    const QString noWrap = QStringLiteral("wrap=\"false\" font=\"Courier New\"");
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                 "<report name=\"Extrato de Abastecimento\">\n"
                                 "  <page size=\"custom\" width=\"85\" height=\"210\" left=\"4\" "
                                 "right=\"4\" top=\"4\" bottom=\"5\">\n");
    // The title's 36 are used from the top down: picture 0 to 18, first row of hashes 19 to 23,
    // heading 23 to 30, second row 30 to 34. The picture is centred, with 18 free on either side
    // of its 41.
    xml += QStringLiteral("    <reportTitle name=\"ReportTitle1\" height=\"36\">\n"
                          "      <picture name=\"Picture1\" left=\"18\" top=\"0\" width=\"41\" "
                          "height=\"18\">[Logo]</picture>\n");
    xml += text(19, 4, noWrap, hashes);
    xml += text(23, 7, QStringLiteral("size=\"11\" bold=\"true\" align=\"center\""),
                QStringLiteral("EXTRATO DE ABASTECIMENTO"));
    xml += text(30, 4, noWrap, hashes);
    xml += QStringLiteral("    </reportTitle>\n");
    xml += band(5, text(0, 4, QStringLiteral("bold=\"true\" stretch=\"true\""),
                        QStringLiteral("[SubTexto]")));
    xml += band(4, text(0, 4, noWrap, dashes));
    xml += band(4.5, labelled(QStringLiteral("Inscrição...........:"), QStringLiteral("[Insc]")));
    xml += band(4.5, labelled(QStringLiteral("Nome:"), QStringLiteral("[Nome]")));
    xml += band(4.5, labelled(QStringLiteral("Carro:"), QStringLiteral("[Carro]")));
    xml += band(4.5, labelled(QStringLiteral("Placa:"), QStringLiteral("[Placa]")));
    // The unit is fixed text in the template, so the variable carries the bare number: 8000 prints
    // as "8000 litros".
    xml += band(
        4.5, labelled(QStringLiteral("Qtd Abastecida: "), QStringLiteral("[Qtdlitros] litros")));
    xml += band(
        4.5, text(0, 4, QStringLiteral("bold=\"true\""), QStringLiteral("Endereço de Entrega:")));
    xml += band(4.5, text(0, 4, QStringLiteral("stretch=\"true\""), QStringLiteral("[Enderec]")));
    xml += band(4.5, labelled(QStringLiteral("Telefone:"), QStringLiteral("[Telefone]")));
    xml += band(4, text(0, 4, noWrap, dashes));
    // The text starts at 8 in a band of 14, which leaves blank paper above the word for the
    // signature itself.
    xml += band(14, text(8, 4, QStringLiteral("bold=\"true\" align=\"center\""),
                         QStringLiteral("Assinatura")));
    xml += band(4, text(0, 4, noWrap, dashes));
    xml += band(4.5, text(0, 4, QStringLiteral("bold=\"true\""), QStringLiteral("[DataAtual]")));
    xml += band(4.5, text(0, 4, QStringLiteral("bold=\"true\" stretch=\"true\""),
                          QStringLiteral("[localabast]")));
    xml += band(4, text(0, 4, QStringLiteral("size=\"6\" stretch=\"true\""),
                        QStringLiteral("[TextoInforme]")));
    xml += QStringLiteral("  </page>\n</report>\n");
    // The bytes must match the UTF-8 named in the XML declaration, since the labels contain
    // accented letters.
    return xml.toUtf8();
}

// The order is fixed: load the template, set the variables, prepare, show. A failure in loading or
// preparing shows the report's own error text and returns false before any preview opens.
bool Tfrmextratoabastecimento::bimprimirClick()
{
    report::Report statement;
    if (!statement.loadFromText(layout())) {
        dialogs::error(QStringLiteral("Erro"), statement.errorString());
        return false;
    }
    QString company;
    // The company name stays empty when there is no branch dataset, when it is closed or when it
    // lacks the field; the statement is still printed.
    if (db::Dataset *branch = m_modulo.qrFilial;
        branch && branch->isOpen() && branch->hasField(QStringLiteral("FILIAL"))) {
        company = branch->field(QStringLiteral("FILIAL")).asString();
    }
    // Values, never expressions: what the user typed prints as typed.
    const QString carro = m_carro->currentIndex() < 0
                              ? QString()
                              : m_carro->currentText() + QStringLiteral(" - ") + m_ano->text();
    // Each name is spelled as in the brackets of layout(). Carro joins name and year, so "Pipa 1"
    // of 2010 prints "Pipa 1 - 2010", and is empty with no vehicle selected. The clock is called
    // without a test, so a caller replacing the default must supply a callable one.
    const std::pair<const char *, QString> values[] = {
        {"Logo", m_logo->text()},
        {"SubTexto", m_subTexto->toPlainText()},
        {"Insc", m_insc->text()},
        {"Nome", company},
        {"Carro", carro},
        {"Placa", m_placa->text()},
        {"Qtdlitros", m_qtd->text()},
        {"Telefone", m_telefone->text()},
        {"Enderec", m_endereco->toPlainText()},
        {"localabast", m_local->toPlainText()},
        {"TextoInforme", m_rodape->toPlainText()},
        {"DataAtual", m_services.now().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))},
    };
    for (const auto &[name, value] : values)
        statement.setVariable(QString::fromLatin1(name), value);
    if (!statement.prepare()) {
        dialogs::error(QStringLiteral("Erro"), statement.errorString());
        return false;
    }
    // The report is a local object passed by reference, so the callback must finish with it before
    // returning.
    if (m_services.preview)
        m_services.preview(statement);
    else
        statement.showPreview(this);
    return true;
}

} // namespace kd::fuelstation
