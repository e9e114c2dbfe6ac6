#pragma once

// "Observações na NF": three remark lines of an invoice, filled by the caller, read and
// edited here. Enter moves down the lines and closes on the third; however it closes, the
// three texts as shown go to the data module's obs_nf1 to obs_nf3.

#include <QDialog>

class QLineEdit;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::quotes::printing {

class Tfrmnf_obs : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmnf_obs(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    void setLines(const QStringList &lines);
    QStringList lines() const;
    QLineEdit *edit(int index) const { return m_edits[index]; }

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_edits[3] = {};
};

} // namespace kd::quotes::printing
