#pragma once

#include <QLineEdit>
#include <QString>

#include <functional>

namespace kd::db {
class Dataset;
} // namespace kd::db

namespace kd::ui {

// code left-filled with "0" to width characters; a longer text is kept whole.
QString zeroFill(const QString &code, int width = 6);

// Positions tabela on the first row whose field campo equals valor without regard to case.
// When there is none, says "Registro não encontrado!!" (title "Erro", warning icon) and
// answers false.
bool Locregistro(db::Dataset &tabela, const QString &valor, const QString &campo);

// A field that takes a record code. Leaving it zero-fills the code to six digits; "000000"
// (an empty field included) opens the matching look-up, and so does a code that is not
// found (after Locregistro's own message when the code is sought in a dataset).
class CodeField : public QLineEdit
{
    Q_OBJECT

public:
    // Answers whether the code exists (and moves whatever it searches to it).
    using Finder = std::function<bool(const QString &code)>;
    using LookUp = std::function<void()>;

    explicit CodeField(QWidget *parent = nullptr);

    // The code is sought with Locregistro in dataset's field.
    void setDataset(db::Dataset *dataset, const QString &field = QStringLiteral("CODIGO"));
    void setFinder(Finder finder) { m_finder = std::move(finder); }
    void setLookUp(LookUp lookUp) { m_lookUp = std::move(lookUp); }
    int width() const { return m_width; }
    void setCodeWidth(int width) { m_width = width; }

    // What leaving the field does; public so that behaviour runs without a screen.
    void leave();

signals:
    // The code typed exists.
    void found(const QString &code);
    // The look-up was opened (and has closed).
    void lookedUp();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void openLookUp();

    Finder m_finder;
    LookUp m_lookUp;
    int m_width = 6;
    bool m_leaving = false;
};

} // namespace kd::ui
