#pragma once

#include <QDialog>
#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace kd::report {

class Report;
class PageView;

// The preview of prepared pages: page navigation, zoom (whole page, page width,
// percentages), find text, print and save as PDF.
class PreviewWindow : public QDialog
{
    Q_OBJECT

public:
    enum ZoomMode { WholePage, PageWidth, Percent };

    explicit PreviewWindow(Report *report, QWidget *parent = nullptr);

    int currentPage() const { return m_page; }
    void setCurrentPage(int index);
    void setZoom(ZoomMode mode, int percent = 100);
    ZoomMode zoomMode() const { return m_mode; }
    // Screen pixels per millimetre of paper at the current zoom.
    double scale() const;
    // Moves to the next occurrence after the last one found; false when none.
    bool findNext(const QString &text);
    bool savePdf(const QString &path);
    // Where "Salvar como PDF" offers to save: the program folder's "PDF", under the
    // report's document name, else the template's.
    QString suggestedPdfPath() const;
    bool printTo(QPrinter &printer, int copies);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();
    void askPrint();
    void askPdf();
    void message(const QString &text);

    Report *m_report;
    int m_page = 0;
    ZoomMode m_mode = WholePage;
    int m_percent = 100;
    int m_findPage = 0;
    int m_findItem = -1;

    QPushButton *m_first, *m_prior, *m_next, *m_last;
    QSpinBox *m_pageBox;
    QLabel *m_pageCount;
    QComboBox *m_zoom;
    QLineEdit *m_findEdit;
    QPushButton *m_find, *m_print, *m_pdf, *m_close;
    QScrollArea *m_scroll;
    PageView *m_view;
};

} // namespace kd::report
