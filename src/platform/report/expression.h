#pragma once

#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

namespace kd::report {

// Where an expression finds its names. Keys arrive in lower case.
class ExpressionScope
{
public:
    virtual ~ExpressionScope() = default;
    // A dataset field written "dataset.FIELD" or dataset."FIELD".
    virtual QVariant field(const QString &dataset, const QString &field) const = 0;
    // A bare name: a variable, a total, or Page#, TotalPages#, Line#, Date, Time.
    virtual QVariant name(const QString &identifier) const = 0;
};

// A compiled expression of the template language: literals ('text', 12.5),
// names, dataset fields, + - * /, comparisons (= <> < > <= >=), and, or, not,
// parentheses and a few functions (IIF, FormatFloat, FormatDateTime, UpperCase,
// LowerCase, Trim, Copy, Length, IntToStr). Unknown names give null.
class Expression
{
public:
    Expression() = default;

    // On a syntax error returns an invalid expression and fills error.
    static Expression compile(const QString &source, QString *error = nullptr);

    bool isValid() const { return m_root != nullptr; }
    QString source() const { return m_source; }
    QVariant evaluate(const ExpressionScope &scope) const;
    // What a text shows of the expression through a display mask: its text, and the value
    // behind it with the mask it was shown with. For a FormatFloat or FormatDateTime at the
    // top, the number or date it formats and the function's mask, so that a spreadsheet
    // cell gets the number, not the text.
    struct Shown
    {
        QString text;
        QVariant value;
        QString mask;
    };
    Shown shown(const ExpressionScope &scope, const QString &mask) const;
    // True when the bare name (any case) occurs in the expression.
    bool usesName(const QString &name) const;
    // Adds the fields of the dataset (lower case) the expression reads to fields; false when
    // it calls a function whose reads cannot be told, so any field may be read.
    bool collectFields(const QString &dataset, QSet<QString> *fields) const;

    struct Node;

private:
    std::shared_ptr<const Node> m_root;
    QString m_source;
};

} // namespace kd::report
