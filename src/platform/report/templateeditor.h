#pragma once

#include <QDialog>

#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kd::report {

class Report;

// The template editor: the XML text of a template beside an outline of its
// bands and objects; "Visualizar" prepares it over the report's datasets and
// opens the preview, "Gravar" writes it back to its file.
class TemplateEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TemplateEditor(Report *report, QWidget *parent = nullptr);

    bool openFile(const QString &path);
    bool save();
    // Reads the text as a template; refreshes the outline and the message line.
    bool check();
    // Checks and prepares; shows the preview unless told not to (tests).
    bool preview(bool show = true);
    QString text() const;
    void setText(const QString &text);
    QString message() const;

private:
    void fillOutline();
    void goToLine(int line);

    Report *m_report;
    QString m_path;
    QPlainTextEdit *m_edit;
    QTreeWidget *m_tree;
    QLabel *m_message;
    QPushButton *m_preview, *m_save, *m_close;
};

} // namespace kd::report
