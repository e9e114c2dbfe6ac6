/*
 * A dialog that shows the pages of a report one at a time, with paging, zoom, text search,
 * printing and saving as PDF. Buttons, page box, keys and search all change the page through
 * setCurrentPage, and a change of page or zoom ends in refresh, which renders the page again and
 * brings the controls into line. The report is held by pointer and its pages are read in place, so
 * it has to outlive the window's use of it. The search keeps its own position, apart from the page
 * on show.
 */
#include "platform/report/previewwindow.h"

#include "platform/report/pageview.h"
#include "platform/report/report.h"

#include "platform/dialogs/dialogs.h"
#include "platform/os/paths.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace kd::report {

namespace {

QPushButton *button(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    // Push buttons in a dialog are auto-default, so Enter in the search field could otherwise
    // press one of them as well.
    b->setAutoDefault(false);
    return b;
}

} // namespace

PreviewWindow::PreviewWindow(Report *report, QWidget *parent)
    : QDialog(parent)
    , m_report(report)
{
    setObjectName("PreviewWindow");
    setWindowTitle(QStringLiteral("Visualização"));
    // A page and a half of room where the screen has it; within the screen, frame and title
    // bar included, where it has not (a shop's 1366x768).
    QSize wanted(900, 1000);
    if (const QScreen *display = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QRect room = display->availableGeometry();
        const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        // With 1366x728 available and a title bar of 24, the height becomes 688 and the width
        // stays 900.
        wanted = wanted.boundedTo(QSize(room.width() - 16, room.height() - titleBar - 16));
    }
    resize(wanted);

    m_first = button(this, "bprimeira", QStringLiteral("|<"));
    m_prior = button(this, "banterior", QStringLiteral("<"));
    m_pageBox = new QSpinBox(this);
    m_pageBox->setObjectName("epagina");
    m_pageCount = new QLabel(this);
    m_pageCount->setObjectName("ltotal");
    m_next = button(this, "bproxima", QStringLiteral(">"));
    m_last = button(this, "bultima", QStringLiteral(">|"));
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName("czoom");
    m_zoom->addItems({QStringLiteral("Página inteira"), QStringLiteral("Largura da página"), "50%",
                      "75%", "100%", "150%", "200%"});
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName("elocalizar");
    m_findEdit->setPlaceholderText(QStringLiteral("Localizar"));
    m_find = button(this, "blocalizar", QStringLiteral("Localizar"));
    m_print = button(this, "bimprimir", QStringLiteral("Imprimir"));
    m_pdf = button(this, "bpdf", QStringLiteral("Salvar como PDF"));
    m_close = button(this, "bfechar", QStringLiteral("Fechar"));

    auto *bar = new QHBoxLayout;
    for (QWidget *w :
         std::initializer_list<QWidget *>{m_first, m_prior, m_pageBox, m_pageCount, m_next, m_last,
                                          m_zoom, m_findEdit, m_find, m_print, m_pdf})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(m_close);

    m_view = new PageView;
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName("rolagem");
    m_scroll->setAlignment(Qt::AlignCenter);
    m_scroll->setBackgroundRole(QPalette::Dark);
    // The scroll area takes ownership of the view, which was created without a parent.
    m_scroll->setWidget(m_view);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(m_scroll, 1);

    const int pages = m_report ? m_report->pageCount() : 0;
    // An empty report gives the range 0 to 0. The range is set before valueChanged is connected,
    // so the jump from 0 to 1 turns no page here.
    m_pageBox->setRange(pages ? 1 : 0, pages);
    m_pageCount->setText(QStringLiteral("de %1").arg(pages));

    connect(m_first, &QPushButton::clicked, this, [this] { setCurrentPage(0); });
    connect(m_prior, &QPushButton::clicked, this, [this] { setCurrentPage(m_page - 1); });
    connect(m_next, &QPushButton::clicked, this, [this] { setCurrentPage(m_page + 1); });
    connect(m_last, &QPushButton::clicked, this,
            [this] { setCurrentPage(m_report->pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int v) { setCurrentPage(v - 1); });
    // Connected after the entries are added, because filling an empty box selects its first entry
    // and would already run this. The first two entries are fitted modes; the others are read from
    // their text, so "75%" gives 75.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i == 0)
            setZoom(WholePage);
        else if (i == 1)
            setZoom(PageWidth);
        else
            setZoom(Percent, m_zoom->itemText(i).chopped(1).toInt());
    });
    connect(m_find, &QPushButton::clicked, this, [this] {
        if (!findNext(m_findEdit->text()))
            kd::dialogs::information(windowTitle(), QStringLiteral("Texto não encontrado."));
    });
    connect(m_findEdit, &QLineEdit::returnPressed, m_find, &QPushButton::click);
    // New text starts again at the page on show; -1 makes findNext begin with item 0. Turning
    // pages alone does not move the search position.
    connect(m_findEdit, &QLineEdit::textChanged, this, [this] {
        m_findPage = m_page;
        m_findItem = -1;
    });
    connect(m_print, &QPushButton::clicked, this, &PreviewWindow::askPrint);
    connect(m_pdf, &QPushButton::clicked, this, &PreviewWindow::askPdf);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    refresh();
}

void PreviewWindow::setCurrentPage(int index)
{
    const int pages = m_report ? m_report->pageCount() : 0;
    // Callers may pass an index out of range: going back from page 0 asks for -1, which becomes 0
    // and changes nothing. The early return also leaves a highlight on the page in place.
    const int clamped = std::clamp(index, 0, std::max(0, pages - 1));
    if (clamped == m_page)
        return;
    m_page = clamped;
    refresh();
}

void PreviewWindow::setZoom(ZoomMode mode, int percent)
{
    m_mode = mode;
    m_percent = std::clamp(percent, 10, 800);
    refresh();
}

// The result is in pixels per millimetre, as setPage expects. Without pages there is no paper to
// fit, so the screen's own scale is used.
double PreviewWindow::scale() const
{
    const double screen = logicalDpiX() / 25.4;
    if (!m_report || m_report->pageCount() == 0)
        return screen;
    const QSizeF paper = m_report->pages().at(m_page).size;
    // The four pixels held back keep a fitted page a little smaller than the visible area.
    const QSize room = m_scroll->viewport()->size() - QSize(4, 4);
    switch (m_mode) {
    case WholePage:
        // The tighter direction decides: a room of 796x896 for A4 gives 3.79 across and 3.02 down,
        // so 3.02 is taken. The floor of 0.5 keeps the scale positive when the room is tiny.
        return std::max(0.5,
                        std::min(room.width() / paper.width(), room.height() / paper.height()));
    case PageWidth:
        return std::max(0.5, room.width() / paper.width());
    case Percent:
        break;
    }
    // At 96 dpi the screen has 3.78 pixels per millimetre, so 150% gives 5.67.
    return screen * m_percent / 100.0;
}

// Relies on m_page being a valid index whenever there are pages. It also drops any search
// highlight, because setPage clears it.
void PreviewWindow::refresh()
{
    const int pages = m_report ? m_report->pageCount() : 0;
    m_view->setPage(pages ? &m_report->pages().at(m_page) : nullptr, scale());
    // Without the block, setting the number here would send valueChanged back into setCurrentPage.
    const QSignalBlocker block(m_pageBox);
    m_pageBox->setValue(pages ? m_page + 1 : 0);
    m_first->setEnabled(m_page > 0);
    m_prior->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
    m_last->setEnabled(m_page + 1 < pages);
    m_print->setEnabled(pages > 0);
    m_pdf->setEnabled(pages > 0);
}

bool PreviewWindow::findNext(const QString &text)
{
    if (!m_report || text.isEmpty() || m_report->pageCount() == 0)
        return false;
    const auto &pages = m_report->pages();
    const int count = int(pages.size());
    int page = std::clamp(m_findPage, 0, count - 1);
    // The loop makes one step more than there are pages, so the starting page is seen twice: first
    // after the last hit, at the end from its first item. With three pages and the last hit at
    // page 1, item 4, it looks at page 1 from item 5, then 2, 0 and 1 again. A sole match is
    // therefore found again on each call.
    int item = m_findItem + 1;
    // One full round over every page, starting after the last hit.
    for (int step = 0; step <= count; ++step) {
        const auto &items = pages[page].items;
        for (; item < items.size(); ++item) {
            if (items[item].kind == PageItem::Text
                && items[item].text().contains(text, Qt::CaseInsensitive)) {
                m_findPage = page;
                m_findItem = item;
                // The page is turned before the highlight is set, since a turn clears it. The
                // scrolling comes last because it needs the box at the view's current scale.
                setCurrentPage(page);
                m_view->setHighlight(items[item].rect);
                m_scroll->ensureVisible(m_view->highlightRect().center().x(),
                                        m_view->highlightRect().center().y());
                return true;
            }
        }
        page = (page + 1) % count;
        item = 0;
    }
    return false;
}

// A failure is shown to the user here as well as returned, so a caller need not report it again.
bool PreviewWindow::savePdf(const QString &path)
{
    if (!m_report->exportPdf(path)) {
        message(m_report->errorString());
        return false;
    }
    return true;
}

bool PreviewWindow::printTo(QPrinter &printer, int copies)
{
    if (!m_report->print(printer, copies)) {
        message(m_report->errorString());
        return false;
    }
    return true;
}

void PreviewWindow::askPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Read after the dialog is accepted, because the dialog writes the user's choices into the
    // printer.
    const int copies = printer.copyCount();
    printTo(printer, copies);
}

QString PreviewWindow::suggestedPdfPath() const
{
    QString name = m_report->documentName();
    // The document's name comes first, then the file's name without its last suffix, so
    // "sales.may.xyz" gives "sales.may".
    if (name.isEmpty() && !m_report->fileName().isEmpty())
        name = QFileInfo(m_report->fileName()).completeBaseName();
    if (name.isEmpty())
        name = QStringLiteral("relatorio");
    // The shop keeps its saved reports in the program folder's "PDF".
    return QDir(kd::os::programPath(QStringLiteral("PDF"))).filePath(name + ".pdf");
}

void PreviewWindow::askPdf()
{
    const QString suggestion = suggestedPdfPath();
    // Made before the dialog opens, so that the suggested folder exists; it stays even if the user
    // cancels.
    QDir().mkpath(QFileInfo(suggestion).absolutePath());
    const QString path = kd::dialogs::saveFile(QStringLiteral("Salvar como PDF"), suggestion,
                                               QStringLiteral("PDF (*.pdf)"));
    // An empty path means no file was chosen, and nothing is written.
    if (!path.isEmpty())
        savePdf(path);
}

void PreviewWindow::message(const QString &text)
{
    kd::dialogs::warning(windowTitle(), text);
}

void PreviewWindow::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // A percentage does not depend on the window's size, so only the fitted modes need rendering
    // again.
    if (m_mode != Percent)
        refresh();
}

void PreviewWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window's own resize on showing comes before its page area is laid out: the fitted
    // zooms are measured again now that it is.
    if (m_mode != Percent)
        refresh();
}

void PreviewWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_Home:
        // Home and End turn pages only with Ctrl; alone they go on to the dialog's own handling.
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) {
            setCurrentPage(m_report->pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    if (event->matches(QKeySequence::Find)) {
        m_findEdit->setFocus();
        return;
    }
    // Passing the remaining keys on keeps the dialog's own ones working, such as Escape to close.
    QDialog::keyPressEvent(event);
}

} // namespace kd::report
