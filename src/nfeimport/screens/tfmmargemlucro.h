#pragma once

// "Margem de Lucro": one margin in percent that an import screen applies to all its items.
// A text that is no number shows the conversion message and keeps the dialog open.

#include <QDialog>

class QLineEdit;

namespace kd::nfeimport {

class TFMargemLucro : public QDialog
{
    Q_OBJECT
public:
    explicit TFMargemLucro(QWidget *owner = nullptr);
    static QString className() { return QStringLiteral("TFMargemLucro"); }

    double margin() const { return m_margin; }
    QString typed() const;
    // "Aplicar": reads the margin and closes; false (dialog open) when it is no number.
    bool aplicar();

private:
    QLineEdit *m_edit = nullptr;
    double m_margin = 0;
};

} // namespace kd::nfeimport
