#pragma once

// Confirms or types the number of the invoice about to be written: OK (or Enter) zero-fills
// it to six digits and hands it over in numero_nf; Cancel leaves the caller's number alone.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kd::frame {
class Tfrmmodulo;
} // namespace kd::frame

namespace kd::salesdocs {

class Tfrmvenda_nf : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrmvenda_nf(frame::Tfrmmodulo &modulo, QWidget *owner = nullptr);

    // The proposed number, shown zero-filled.
    void setNumero(const QString &numero);

    QLineEdit *enf() const { return m_enf; }
    QPushButton *bok() const { return m_bok; }
    QPushButton *bcancelar() const { return m_bcancelar; }

    // OK and Enter: false (and a message) when the text is empty or not digits only.
    bool confirmar();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    frame::Tfrmmodulo &m_modulo;
    QLineEdit *m_enf = nullptr;
    QPushButton *m_bok = nullptr;
    QPushButton *m_bcancelar = nullptr;
};

} // namespace kd::salesdocs
