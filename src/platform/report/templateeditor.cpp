/*
 * Edits a report template as text and keeps a report object loaded from it. Text reaches the
 * report through check(), which loads it and, when that succeeds, rebuilds the outline; opening,
 * saving and previewing go through the same check. Outline items for bands and objects carry their
 * source line under Qt::UserRole, and activating or clicking one moves the text cursor there. The
 * report is the caller's own object, not a copy, and is used for as long as the dialog works. The
 * message line holds the outcome of the latest step, each one overwriting the one before.
 */
#include "platform/report/templateeditor.h"

#include "platform/report/previewwindow.h"
#include "platform/report/report.h"

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kd::report {

namespace {

QString bandCaption(const TemplateBand &b)
{
    // Indexed by the integer value of the band type, so order and length must follow that enum; a
    // type added there without an entry here would read past the end.
    static const char *names[] = {"reportTitle", "pageHeader", "pageFooter", "data",   "header",
                                  "footer",      "group",      "child",      "summary"};
    QString caption = QLatin1String(names[int(b.type)]);
    if (!b.name.isEmpty())
        caption += ' ' + b.name;
    // A data band named B1 over qrcliente ends up as "data B1 (qrcliente)".
    if (!b.dataset.isEmpty())
        caption += QStringLiteral(" (%1)").arg(b.dataset);
    return caption;
}

QString objectCaption(const TemplateObject &o)
{
    // Follows the order of the object kinds, as the list in bandCaption() follows the band types.
    static const char *names[] = {"text", "line", "rect", "picture", "barcode"};
    QString caption = QLatin1String(names[int(o.kind)]);
    if (!o.name.isEmpty())
        caption += ' ' + o.name;
    // Simplified so that a text of several lines stays on one outline row; the cut at 40
    // characters comes after, so runs of spaces do not use up the room.
    const QString source = o.text.source().simplified();
    if (!source.isEmpty())
        caption += QStringLiteral(": ") + source.left(40);
    return caption;
}

// Adds the band with its objects first and its nested bands after them, calling itself for each
// nested band. The parent passed to each new item takes ownership of it, so clearing the tree
// frees them.
void addBand(QTreeWidgetItem *parent, const TemplateBand &b)
{
    auto *item = new QTreeWidgetItem(parent, {bandCaption(b), QString::number(b.height)});
    item->setData(0, Qt::UserRole, b.line);
    for (const TemplateObject &o : b.objects) {
        auto *child = new QTreeWidgetItem(item, {objectCaption(o), QString()});
        child->setData(0, Qt::UserRole, o.line);
    }
    for (const auto *list : {&b.headers, &b.groups, &b.details, &b.footers, &b.children}) {
        for (const TemplateBand &sub : *list)
            addBand(item, sub);
    }
}

} // namespace

TemplateEditor::TemplateEditor(Report *report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
{
    setObjectName("TemplateEditor");
    setWindowTitle(QStringLiteral("Editor de relatório"));
    resize(1100, 750);

    m_edit = new QPlainTextEdit(this);
    m_edit->setObjectName("etexto");
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName("estrutura");
    m_tree->setHeaderLabels({QStringLiteral("Banda / objeto"), QStringLiteral("Altura")});
    m_tree->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_message = new QLabel(this);
    m_message->setObjectName("lmensagem");
    m_message->setWordWrap(true);
    m_preview = new QPushButton(QStringLiteral("Visualizar"), this);
    m_preview->setObjectName("bvisualizar");
    m_save = new QPushButton(QStringLiteral("Gravar"), this);
    m_save->setObjectName("bgravar");
    m_close = new QPushButton(QStringLiteral("Fechar"), this);
    m_close->setObjectName("bfechar");
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter pressed in the
    // outline could press one of them as well as activate the item.
    for (QPushButton *b : {m_preview, m_save, m_close})
        b->setAutoDefault(false);

    auto *split = new QSplitter(this);
    split->addWidget(m_tree);
    split->addWidget(m_edit);
    // Index 1 is the text, added second; it is favoured over the outline when the dialog is
    // widened.
    split->setStretchFactor(1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_message, 1);
    buttons->addWidget(m_preview);
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    // The lambda drops the signal's "checked" argument. Connected directly, preview() would
    // receive false as `show` and never open the window.
    connect(m_preview, &QPushButton::clicked, this, [this] { preview(); });
    connect(m_save, &QPushButton::clicked, this, &TemplateEditor::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Activation covers the keyboard, the click below covers the mouse. Where one click raises
    // both signals, the second jump lands on the same line.
    connect(m_tree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { goToLine(item->data(0, Qt::UserRole).toInt()); });
    connect(m_tree, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { goToLine(item->data(0, Qt::UserRole).toInt()); });
}

// False means either that the file could not be opened, which leaves path and text as they were,
// or that its text is not a valid template. In the second case the text is in the editor and can
// be corrected and saved.
bool TemplateEditor::openFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_message->setText(QStringLiteral("Não foi possível abrir \"%1\".").arg(path));
        return false;
    }
    // Set before check(), which takes the base folder from it.
    m_path = path;
    setWindowTitle(QStringLiteral("Editor de relatório - %1").arg(QFileInfo(path).fileName()));
    m_edit->setPlainText(QString::fromUtf8(file.readAll()));
    return check();
}

// Writes only text that has just loaded as a template, so an invalid edit does not replace the
// file.
bool TemplateEditor::save()
{
    if (m_path.isEmpty()) {
        m_message->setText(QStringLiteral("O modelo não tem arquivo."));
        return false;
    }
    if (!check())
        return false;
    // QSaveFile writes to a temporary file and puts it in place at commit(). If any of the three
    // steps fails, the earlier file stays as it was.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text().toUtf8()) < 0 || !file.commit()) {
        m_message->setText(QStringLiteral("Não foi possível gravar \"%1\".").arg(m_path));
        return false;
    }
    m_message->setText(QStringLiteral("Modelo gravado."));
    return true;
}

bool TemplateEditor::check()
{
    // The template's folder goes along as the base; text without a file has an empty one.
    const QString base = m_path.isEmpty() ? QString() : QFileInfo(m_path).absolutePath();
    const bool ok = m_report->loadFromText(text().toUtf8(), base);
    m_message->setText(ok ? QStringLiteral("Modelo válido.") : m_report->errorString());
    // After a failed load the outline keeps showing the last text that loaded, so its line numbers
    // can lag behind the edits.
    if (ok)
        fillOutline();
    return ok;
}

// Loads the current text first, so unsaved edits are previewed too. Returns false when the check
// or the preparation fails.
bool TemplateEditor::preview(bool show)
{
    if (!check())
        return false;
    // A failure without an error text is reported as a report that produced no pages.
    if (!m_report->prepare()) {
        m_message->setText(m_report->errorString().isEmpty()
                               ? QStringLiteral("O relatório não gerou páginas.")
                               : m_report->errorString());
        return false;
    }
    // Warnings do not stop the preview; they take the place of the page count in the message line.
    const QStringList warnings = m_report->warnings();
    m_message->setText(warnings.isEmpty()
                           ? QStringLiteral("%1 página(s).").arg(m_report->pageCount())
                           : warnings.join(QStringLiteral("; ")));
    if (show) {
        // exec() returns once the window is closed, so the local object lives for as long as it is
        // shown.
        PreviewWindow window(m_report, this);
        window.exec();
    }
    return true;
}

QString TemplateEditor::text() const
{
    return m_edit->toPlainText();
}

// Changes the text alone: report and outline follow at the next check(). Setting plain text also
// clears the undo history.
void TemplateEditor::setText(const QString &text)
{
    m_edit->setPlainText(text);
}

QString TemplateEditor::message() const
{
    return m_message->text();
}

// Rebuilds the tree from the report's loaded template, so it belongs after a successful load. Page
// items get no line number; theirs reads as 0, which goToLine() ignores.
void TemplateEditor::fillOutline()
{
    m_tree->clear();
    for (const TemplatePage &p : m_report->reportTemplate().pages) {
        auto *page = new QTreeWidgetItem(
            m_tree, {QStringLiteral("page %1").arg(p.name), QString::number(p.size.height())});
        for (const auto *list :
             {&p.titles, &p.pageHeaders, &p.data, &p.summaries, &p.pageFooters}) {
            for (const TemplateBand &b : *list)
                addBand(page, b);
        }
        page->setExpanded(true);
    }
}

void TemplateEditor::goToLine(int line)
{
    if (line <= 0)
        return;
    const QTextBlock block = m_edit->document()->findBlockByNumber(line - 1);
    QTextCursor cursor(block);
    m_edit->setTextCursor(cursor);
    m_edit->centerCursor();
    m_edit->setFocus();
}

} // namespace kd::report
