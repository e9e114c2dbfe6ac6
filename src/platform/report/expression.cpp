/*
 * Compiles the text of a report expression into a tree and evaluates it against a scope. Parser
 * reads the source one token ahead, with one method for each level of precedence, and builds Node
 * objects; compile() keeps the root, or none when there was an error. evaluate() then walks the
 * tree, asks the ExpressionScope for fields and names, and hands functions to call(). usesName()
 * and collectFields() walk the same tree without evaluating anything, and shown() evaluates it
 * while keeping the raw value next to its text.
 */
#include "platform/report/expression.h"

#include "platform/report/displayformat.h"

#include <QDateTime>
#include <QVector>

#include <cmath>

namespace kd::report {

// The kind decides which members count. Literal uses value, Field uses first and second, Name uses
// first; Negate and Not have one child, Binary has its operator in first and two children, and
// Call has its function in first and its arguments as children. evaluate() indexes the children
// without checking, so a tree has to keep these shapes.
struct Expression::Node
{
    enum Kind { Literal, Field, Name, Negate, Not, Binary, Call };
    Kind kind = Literal;
    QVariant value;
    QString first;  // dataset, name, operator or function (lower case)
    QString second; // field (lower case)
    QVector<std::shared_ptr<const Node>> children;
};

namespace {

using NodePtr = std::shared_ptr<const Expression::Node>;
using Node = Expression::Node;

// String is text in single quotes and Quoted text in double quotes. As operands they are equal,
// but only Quoted may name a field after a dot.
struct Token
{
    enum Kind { End, Number, String, Quoted, Ident, Op };
    Kind kind = End;
    QString text;
    double number = 0;
};

bool isIdentStart(QChar c)
{
    return c.isLetter() || c == '_';
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == '_' || c == '#';
}

// From loosest to tightest the levels are or, and, not, comparison, + and -, * and /, unary minus,
// primary. Each method starts with m_tok on its first token and leaves it on the first token it
// did not use. A null result always comes with an error already recorded by fail().
class Parser
{
public:
    explicit Parser(const QString &s)
        : m_s(s)
    {
        // Loads the first token, which the parse methods expect to find in m_tok.
        advance();
    }

    NodePtr parse()
    {
        NodePtr n = parseOr();
        // A complete expression followed by more input is an error: "a b" stops at "b".
        if (n && m_tok.kind != Token::End)
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        // The error decides, not the node: binary() may have stored a null right operand, and
        // unterminated text still yields a token. Dropping the tree here keeps both away from
        // evaluate().
        return m_error.isEmpty() ? n : nullptr;
    }
    QString error() const { return m_error; }

private:
    void fail(const QString &message)
    {
        // The first message is kept, since later ones may merely follow from it.
        if (m_error.isEmpty())
            m_error = message;
    }

    void advance()
    {
        while (m_pos < m_s.size() && m_s[m_pos].isSpace())
            ++m_pos;
        // A fresh token has kind End, so at the end of the source every further call gives End
        // again.
        m_tok = Token();
        if (m_pos >= m_s.size())
            return;
        const QChar c = m_s[m_pos];
        // A number has to start with a digit and takes "." as its decimal sign; the comma
        // separates arguments. A minus is left to parseUnary().
        if (c.isDigit()) {
            int end = m_pos;
            while (end < m_s.size() && (m_s[end].isDigit() || m_s[end] == '.'))
                ++end;
            m_tok.kind = Token::Number;
            m_tok.text = m_s.mid(m_pos, end - m_pos);
            m_tok.number = m_tok.text.toDouble();
            m_pos = end;
        } else if (c == '\'' || c == '"') {
            QString text;
            int i = m_pos + 1;
            bool closed = false;
            while (i < m_s.size()) {
                if (m_s[i] == c) {
                    // A doubled mark stands for one mark inside the text: 'it''s' reads as it's.
                    if (i + 1 < m_s.size() && m_s[i + 1] == c) {
                        text += c;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                text += m_s[i++];
            }
            if (!closed)
                fail(QStringLiteral("unterminated text"));
            m_tok.kind = c == '\'' ? Token::String : Token::Quoted;
            m_tok.text = text;
            m_pos = i;
        } else if (isIdentStart(c)) {
            int end = m_pos;
            while (end < m_s.size() && isIdentPart(m_s[end]))
                ++end;
            m_tok.kind = Token::Ident;
            m_tok.text = m_s.mid(m_pos, end - m_pos);
            m_pos = end;
        } else {
            static const QStringList twoChar = {"<>", "<=", ">="};
            // Pairs are tried first, or "<=" would be read as "<" followed by "=".
            const QString two = m_s.mid(m_pos, 2);
            m_tok.kind = Token::Op;
            m_tok.text = twoChar.contains(two) ? two : QString(c);
            m_pos += int(m_tok.text.size());
            if (!QStringLiteral("+-*/=<>(),.").contains(m_tok.text[0]))
                fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
        }
    }

    bool isOp(const char *op) const
    {
        return m_tok.kind == Token::Op && m_tok.text == QLatin1String(op);
    }
    bool isWord(const char *word) const
    {
        return m_tok.kind == Token::Ident
               && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    static NodePtr binary(const QString &op, NodePtr l, NodePtr r)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Binary;
        n->first = op;
        n->children = {std::move(l), std::move(r)};
        return n;
    }

    NodePtr parseOr()
    {
        NodePtr l = parseAnd();
        while (l && isWord("or")) {
            // The loop makes equal operators group to the left, here and in the levels below: "8 -
            // 3 - 2" is (8 - 3) - 2 = 3.
            advance();
            l = binary("or", l, parseAnd());
        }
        return l;
    }
    NodePtr parseAnd()
    {
        NodePtr l = parseNot();
        while (l && isWord("and")) {
            advance();
            l = binary("and", l, parseNot());
        }
        return l;
    }
    NodePtr parseNot()
    {
        // Not binds looser than comparison, so "not a = b" means not (a = b). Calling itself
        // allows "not not a".
        if (isWord("not")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::Not;
            n->children = {parseNot()};
            return n->children[0] ? n : nullptr;
        }
        return parseComparison();
    }
    NodePtr parseComparison()
    {
        NodePtr l = parseAdditive();
        // Comparisons can be chained, but the second one gets the first one's bool, which compares
        // as 0 or 1: "3 > 2 > 1" becomes 1 > 1 and is false.
        while (l && m_tok.kind == Token::Op
               && (m_tok.text == "=" || m_tok.text == "<>" || m_tok.text == "<"
                   || m_tok.text == ">" || m_tok.text == "<=" || m_tok.text == ">=")) {
            const QString op = m_tok.text;
            advance();
            l = binary(op, l, parseAdditive());
        }
        return l;
    }
    NodePtr parseAdditive()
    {
        NodePtr l = parseTerm();
        while (l && (isOp("+") || isOp("-"))) {
            const QString op = m_tok.text;
            advance();
            l = binary(op, l, parseTerm());
        }
        return l;
    }
    NodePtr parseTerm()
    {
        NodePtr l = parseUnary();
        while (l && (isOp("*") || isOp("/"))) {
            const QString op = m_tok.text;
            advance();
            l = binary(op, l, parseUnary());
        }
        return l;
    }
    NodePtr parseUnary()
    {
        // Minus binds tighter than * and /, so "-2 * 3" is (-2) * 3.
        if (isOp("-")) {
            advance();
            auto n = std::make_shared<Node>();
            n->kind = Node::Negate;
            n->children = {parseUnary()};
            return n->children[0] ? n : nullptr;
        }
        return parsePrimary();
    }
    NodePtr parsePrimary()
    {
        auto n = std::make_shared<Node>();
        switch (m_tok.kind) {
        case Token::Number:
            n->value = m_tok.number;
            advance();
            return n;
        case Token::String:
        case Token::Quoted:
            n->value = m_tok.text;
            advance();
            return n;
        case Token::Ident: {
            const QString word = m_tok.text;
            advance();
            // These words are tested before "(" and ".", so neither can be a function, a dataset
            // or a plain name.
            if (word.compare("true", Qt::CaseInsensitive) == 0
                || word.compare("false", Qt::CaseInsensitive) == 0) {
                n->value = word.compare("true", Qt::CaseInsensitive) == 0;
                return n;
            }
            if (isOp("(")) {
                advance();
                n->kind = Node::Call;
                n->first = word.toLower();
                // An empty list is allowed, but after a comma another argument must follow.
                if (!isOp(")")) {
                    for (;;) {
                        NodePtr arg = parseOr();
                        if (!arg)
                            return nullptr;
                        n->children.append(arg);
                        if (!isOp(","))
                            break;
                        advance();
                    }
                }
                if (!isOp(")")) {
                    fail(QStringLiteral("\")\" expected"));
                    return nullptr;
                }
                advance();
                return n;
            }
            if (isOp(".")) {
                advance();
                if (m_tok.kind != Token::Ident && m_tok.kind != Token::Quoted) {
                    fail(QStringLiteral("field name expected after \"%1.\"").arg(word));
                    return nullptr;
                }
                n->kind = Node::Field;
                // Dataset, field, name and function are stored in lower case, and the scope is
                // asked with those spellings.
                n->first = word.toLower();
                n->second = m_tok.text.toLower();
                advance();
                return n;
            }
            n->kind = Node::Name;
            n->first = word.toLower();
            return n;
        }
        case Token::Op:
            if (isOp("(")) {
                // Starts again at the loosest level. The inner node is returned as it is, since
                // the shape of the tree already records the grouping.
                advance();
                NodePtr inner = parseOr();
                if (!inner)
                    return nullptr;
                if (!isOp(")")) {
                    fail(QStringLiteral("\")\" expected"));
                    return nullptr;
                }
                advance();
                return inner;
            }
            fail(QStringLiteral("unexpected \"%1\"").arg(m_tok.text));
            return nullptr;
        case Token::End:
            fail(QStringLiteral("unexpected end"));
            return nullptr;
        }
        return nullptr;
    }

    // A reference, so the source must outlive the parser; in compile() it is the caller's string.
    const QString &m_s;
    int m_pos = 0;
    Token m_tok;
    QString m_error;
};

// Bool counts as a number here, unlike in DisplayFormat::isNumeric(), so conditions can be added
// and compared as 0 or 1.
bool isNum(const QVariant &v)
{
    return DisplayFormat::isNumeric(v) || v.typeId() == QMetaType::Bool;
}

// Null is false and a number is true unless it is 0. Text is false when empty, "0" or "false" in
// any case, so "no" is true.
bool truth(const QVariant &v)
{
    if (v.isNull())
        return false;
    if (isNum(v))
        return v.toDouble() != 0;
    const QString s = v.toString();
    return !s.isEmpty() && s.compare("false", Qt::CaseInsensitive) != 0 && s != "0";
}

int compare(const QVariant &a, const QVariant &b)
{
    // Null counts as 0 beside a number, so a null field equals 0. Two nulls go on to the text
    // comparison, where they are equal.
    if ((isNum(a) || a.isNull()) && (isNum(b) || b.isNull()) && !(a.isNull() && b.isNull())) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (DisplayFormat::isTemporal(a) && DisplayFormat::isTemporal(b)) {
        const QDateTime x = a.toDateTime(), y = b.toDateTime();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Mixed kinds are compared as text: the number 10 against the text '9' gives "10" before "9".
    return QString::compare(DisplayFormat::text(a), DisplayFormat::text(b));
}

QVariant evaluate(const Node &n, const ExpressionScope &scope);

QVariant call(const Node &n, const ExpressionScope &scope)
{
    QVector<QVariant> a;
    const QString &f = n.first;
    if (f == "iif") {
        // iif is handled before the arguments are evaluated, so just the condition and the chosen
        // branch run. Any count other than three gives null.
        if (n.children.size() != 3)
            return QVariant();
        return evaluate(*n.children[truth(evaluate(*n.children[0], scope)) ? 1 : 2], scope);
    }
    for (const NodePtr &c : n.children)
        a.append(evaluate(*c, scope));
    // A missing argument reads as null instead of running past the list.
    auto arg = [&a](int i) { return i < a.size() ? a[i] : QVariant(); };
    if (f == "formatfloat")
        return DisplayFormat::number(arg(0).toString(), arg(1).toDouble());
    if (f == "formatdatetime")
        return DisplayFormat::dateTime(arg(0).toString(), arg(1).toDateTime());
    if (f == "uppercase")
        return DisplayFormat::text(arg(0)).toUpper();
    if (f == "lowercase")
        return DisplayFormat::text(arg(0)).toLower();
    if (f == "trim")
        return DisplayFormat::text(arg(0)).trimmed();
    if (f == "length")
        return int(DisplayFormat::text(arg(0)).size());
    if (f == "copy") {
        // Positions count from 1, and a lower start is raised to 1: copy('abcdef', 2, 3) becomes
        // mid(1, 3), "bcd".
        const int start = std::max(1, arg(1).toInt());
        return DisplayFormat::text(arg(0)).mid(start - 1, arg(2).toInt());
    }
    // Rounds to the nearest whole number, halves away from zero: 2.5 gives "3" and -2.5 gives
    // "-3".
    if (f == "inttostr")
        return QString::number(qint64(std::llround(arg(0).toDouble())));
    return QVariant();
}

QVariant evaluate(const Node &n, const ExpressionScope &scope)
{
    switch (n.kind) {
    case Node::Literal:
        return n.value;
    case Node::Field:
        return scope.field(n.first, n.second);
    case Node::Name:
        return scope.name(n.first);
    case Node::Negate: {
        const QVariant v = evaluate(*n.children[0], scope);
        return -v.toDouble();
    }
    case Node::Not:
        return !truth(evaluate(*n.children[0], scope));
    case Node::Call:
        return call(n, scope);
    case Node::Binary:
        break;
    }
    const QString &op = n.first;
    // The right side runs only if the left has not settled the result, and the result is a bool,
    // not one of the operands.
    if (op == "and")
        return truth(evaluate(*n.children[0], scope)) && truth(evaluate(*n.children[1], scope));
    if (op == "or")
        return truth(evaluate(*n.children[0], scope)) || truth(evaluate(*n.children[1], scope));
    const QVariant l = evaluate(*n.children[0], scope);
    const QVariant r = evaluate(*n.children[1], scope);
    if (op == "+") {
        // Adds when one side is a number and the other a number or null; otherwise joins the
        // texts, so 2.5 + ' kg' gives "2,5 kg".
        if ((isNum(l) || l.isNull()) && (isNum(r) || r.isNull()) && !(l.isNull() && r.isNull()))
            return l.toDouble() + r.toDouble();
        return DisplayFormat::text(l) + DisplayFormat::text(r);
    }
    if (op == "-")
        return l.toDouble() - r.toDouble();
    if (op == "*")
        return l.toDouble() * r.toDouble();
    if (op == "/") {
        // Dividing by zero, or by a null that reads as 0, gives null, which is shown as empty
        // text.
        const double d = r.toDouble();
        return d == 0 ? QVariant() : QVariant(l.toDouble() / d);
    }
    const int c = compare(l, r);
    if (op == "=")
        return c == 0;
    if (op == "<>")
        return c != 0;
    if (op == "<")
        return c < 0;
    if (op == ">")
        return c > 0;
    if (op == "<=")
        return c <= 0;
    // The operator left over is ">=", since the parser builds no other.
    return c >= 0;
}

// Matches plain names only: a field or function spelled the same does not count. The name must
// already be in lower case.
bool uses(const Node &n, const QString &name)
{
    if (n.kind == Node::Name && n.first == name)
        return true;
    for (const NodePtr &c : n.children) {
        if (c && uses(*c, name))
            return true;
    }
    return false;
}

bool collect(const Node &n, const QString &dataset, QSet<QString> *fields)
{
    // These names mirror the functions handled in call(). One added there but not here makes
    // collectFields() answer false for expressions that use it.
    static const QSet<QString> known{QStringLiteral("iif"),
                                     QStringLiteral("formatfloat"),
                                     QStringLiteral("formatdatetime"),
                                     QStringLiteral("uppercase"),
                                     QStringLiteral("lowercase"),
                                     QStringLiteral("trim"),
                                     QStringLiteral("length"),
                                     QStringLiteral("copy"),
                                     QStringLiteral("inttostr")};
    if (n.kind == Node::Field && n.first == dataset)
        fields->insert(n.second);
    // Stops at an unknown function. Fields inserted before that stay in the set, so it may be
    // partial when the result is false.
    if (n.kind == Node::Call && !known.contains(n.first))
        return false;
    for (const NodePtr &c : n.children) {
        if (c && !collect(*c, dataset, fields))
            return false;
    }
    return true;
}

} // namespace

Expression Expression::compile(const QString &source, QString *error)
{
    Expression e;
    Parser parser(source);
    e.m_root = parser.parse();
    e.m_source = source;
    // The caller's error text is written on failure only and is otherwise left as it was.
    if (!e.m_root && error)
        *error = parser.error();
    return e;
}

QVariant Expression::evaluate(const ExpressionScope &scope) const
{
    return m_root ? kd::report::evaluate(*m_root, scope) : QVariant();
}

Expression::Shown Expression::shown(const ExpressionScope &scope, const QString &mask) const
{
    if (!m_root)
        return {QString(), QVariant(), mask};
    const Node &n = *m_root;
    const bool number = n.first == QLatin1String("formatfloat");
    // The kind has to be tested too, since a plain name can also be spelled formatfloat. For
    // formatfloat('0.00', x) the result holds the formatted text, x as a number and the inner
    // mask; the mask passed in is not used.
    if (n.kind == Node::Call && (number || n.first == QLatin1String("formatdatetime"))
        && n.children.size() == 2) {
        // As call() reads and formats its arguments, so that the text stays the same.
        const QString inner = kd::report::evaluate(*n.children[0], scope).toString();
        const QVariant value = kd::report::evaluate(*n.children[1], scope);
        if (number) {
            const double amount = value.toDouble();
            return {DisplayFormat::number(inner, amount), amount, inner};
        }
        const QDateTime when = value.toDateTime();
        return {DisplayFormat::dateTime(inner, when), when, inner};
    }
    QVariant value = kd::report::evaluate(n, scope);
    // The text is made first, because value is moved away in the next statement.
    QString text = DisplayFormat::text(value, mask);
    return {std::move(text), std::move(value), mask};
}

bool Expression::usesName(const QString &name) const
{
    // Names in the tree are in lower case, so the one asked for is lowered to match.
    return m_root && uses(*m_root, name.toLower());
}

bool Expression::collectFields(const QString &dataset, QSet<QString> *fields) const
{
    // An expression without a tree reads no fields, so it answers true and adds none.
    return !m_root || collect(*m_root, dataset.toLower(), fields);
}

} // namespace kd::report
