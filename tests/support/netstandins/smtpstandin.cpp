/*
 * Speaks enough SMTP to take a client through greeting, optional TLS, log-in and message transfer,
 * and keeps what was accepted. The server's thread runs serve() for a connection, which reads one
 * command per line and builds up a single mail until DATA completes it. The tests read the records
 * and counters from their own thread, so these are guarded by m_mutex, while the mode and the
 * account are fixed at construction and read without it.
 */
#include "smtpstandin.h"

#include <QByteArray>

#include <algorithm>
#include <cctype>

namespace kd::net::test {

namespace {

// The character goes through unsigned char because toupper is undefined for negative values other
// than EOF, which a plain char may hold.
std::string upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// Both conversions go by length and not by a terminator, so the NUL bytes that AUTH PLAIN puts
// between its fields survive.
std::string fromBase64(const std::string &text)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(text)).toStdString();
}

std::string between(const std::string &text, char open, char close)
{
    const size_t a = text.find(open);
    const size_t b = text.rfind(close);
    return a == std::string::npos || b == std::string::npos || b < a
               ? std::string()
               : text.substr(a + 1, b - a - 1);
}

} // namespace

SmtpStandin::SmtpStandin(Mode mode, std::string user, std::string password,
                         const std::string &certificate, const std::string &key)
    : m_mode(mode)
    , m_user(std::move(user))
    , m_password(std::move(password))
{
    // The context must exist before the server does, since a client may connect as soon as the
    // server is listening. In plain mode it stays null, which SSL_CTX_free accepts.
    if (mode != Mode::Plain)
        m_context = makeServerContext(certificate, key);
    m_server = std::make_unique<LoopbackServer>(
        [this](StandinConnection &connection) { serve(connection); });
}

SmtpStandin::~SmtpStandin()
{
    // The server goes first: its handler calls serve() on this object, which uses the context and
    // the records.
    m_server.reset();
    SSL_CTX_free(m_context);
}

std::vector<ReceivedMail> SmtpStandin::mails() const
{
    std::lock_guard lock(m_mutex);
    return m_mails;
}

int SmtpStandin::refusedLogins() const
{
    std::lock_guard lock(m_mutex);
    return m_refusedLogins;
}

int SmtpStandin::loginAttempts() const
{
    std::lock_guard lock(m_mutex);
    return m_loginAttempts;
}

void SmtpStandin::refuseMessages(int count)
{
    std::lock_guard lock(m_mutex);
    m_toRefuse = count;
}

// Counts the attempt before comparing and the refusal afterwards, each under its own short lock. A
// test that reads between the two can see an attempt whose refusal is not yet counted.
bool SmtpStandin::checkLogin(const std::string &user, const std::string &password)
{
    {
        std::lock_guard lock(m_mutex);
        ++m_loginAttempts;
    }
    const bool ok = user == m_user && password == m_password;
    if (!ok) {
        std::lock_guard lock(m_mutex);
        ++m_refusedLogins;
    }
    return ok;
}

void SmtpStandin::serve(StandinConnection &c)
{
    // With implicit TLS the handshake comes before the greeting; in the STARTTLS mode the greeting
    // goes out in clear text and the connection is switched by command.
    if (m_mode == Mode::ImplicitTls && !c.startTls(m_context))
        return;
    c.write("220 standin ESMTP ready\r\n");
    ReceivedMail mail;
    bool loggedIn = false;
    std::string line;
    while (c.readLine(&line)) {
        const std::string command = upper(line.substr(0, line.find(' ')));
        const std::string argument = line.find(' ') == std::string::npos
                                         ? std::string()
                                         : line.substr(line.find(' ') + 1);
        if (command == "EHLO") {
            std::string reply = "250-standin\r\n";
            // Offered only while the connection is still in clear text, so the EHLO a client
            // repeats after the switch no longer lists it.
            if (m_mode == Mode::StartTls && !c.isTls())
                reply += "250-STARTTLS\r\n";
            // A hyphen after the code announces a further line and a space marks the last one, so
            // the SIZE line has to stay at the end.
            c.write(reply + "250-AUTH PLAIN LOGIN\r\n250 SIZE 10000000\r\n");
        } else if (command == "HELO" || command == "NOOP" || command == "RSET") {
            c.write("250 ok\r\n");
        } else if (command == "STARTTLS" && m_mode == Mode::StartTls) {
            // The go-ahead must leave in clear text before the handshake starts, because the
            // client waits for it before sending its first TLS bytes.
            c.write("220 go ahead\r\n");
            if (!c.startTls(m_context))
                return;
        } else if (command == "AUTH") {
            const std::string mechanism = upper(argument.substr(0, argument.find(' ')));
            std::string initial = argument.find(' ') == std::string::npos
                                      ? std::string()
                                      : argument.substr(argument.find(' ') + 1);
            std::string user;
            std::string password;
            if (mechanism == "PLAIN") {
                // The client may send its credentials along with the command or wait for an empty
                // challenge; both ways end in the same decoding.
                if (initial.empty()) {
                    c.write("334 \r\n");
                    if (!c.readLine(&initial))
                        return;
                }
                const std::string decoded = fromBase64(initial);
                // The decoded text is an identity, NUL, user, NUL, password. With an empty
                // identity, user "ana" and password "x1", the NULs are at 0 and 4, so the user is
                // the three characters from 1 and the password starts at 5. If a NUL is missing,
                // both stay empty and go to checkLogin() like that.
                const size_t first = decoded.find('\0');
                const size_t second = decoded.find('\0', first + 1);
                if (first != std::string::npos && second != std::string::npos) {
                    user = decoded.substr(first + 1, second - first - 1);
                    password = decoded.substr(second + 1);
                }
            } else if (mechanism == "LOGIN") {
                std::string answer;
                c.write("334 VXNlcm5hbWU6\r\n");
                if (!c.readLine(&answer))
                    return;
                user = fromBase64(answer);
                c.write("334 UGFzc3dvcmQ6\r\n");
                if (!c.readLine(&answer))
                    return;
                password = fromBase64(answer);
            }
            loggedIn = checkLogin(user, password);
            c.write(loggedIn ? "235 2.7.0 Authentication successful\r\n"
                             : "535 5.7.8 Authentication failed for " + user + " with " + password
                                   + "\r\n");
        } else if (command == "MAIL") {
            // An empty account name at construction means that mail is taken without a log-in.
            if (!m_user.empty() && !loggedIn) {
                c.write("530 5.7.0 Authentication required\r\n");
                continue;
            }
            // A new MAIL drops the sender and recipients gathered so far, so several messages can
            // follow each other on one connection.
            mail = ReceivedMail{};
            mail.mailFrom = between(argument, '<', '>');
            c.write("250 ok\r\n");
        } else if (command == "RCPT") {
            const std::string address = between(argument, '<', '>');
            // The suffix has 14 characters, and the size must exceed that, so at least one
            // character has to stand before the at sign. A refused recipient is not recorded, but
            // the message can go on with the others.
            if (address.size() > 14 && address.substr(address.size() - 14) == "@rejected.test") {
                c.write("550 5.1.1 No such user\r\n");
                continue;
            }
            mail.recipients.push_back(address);
            c.write("250 ok\r\n");
        } else if (command == "DATA") {
            c.write("354 end with .\r\n");
            std::string data;
            while (c.readLine(&line) && line != ".") {
                // Undoes the client's dot stuffing: a text line ".x" travels as "..x" and loses
                // its first dot here, while a lone dot ends the message.
                if (!line.empty() && line[0] == '.')
                    line.erase(0, 1);
                data += line + "\r\n";
            }
            mail.data = data;
            mail.overTls = c.isTls();
            bool refuse = false;
            {
                // Deciding, counting down and storing happen under one lock, so refuseMessages()
                // cannot change the count in between. A refused message is not stored in m_mails.
                std::lock_guard lock(m_mutex);
                refuse = m_toRefuse > 0;
                if (refuse)
                    --m_toRefuse;
                else
                    m_mails.push_back(mail);
            }
            c.write(refuse ? "451 4.3.0 Mensagem recusada pelo servidor\r\n"
                           : "250 2.0.0 queued\r\n");
        } else if (command == "QUIT") {
            c.write("221 bye\r\n");
            return;
        } else {
            c.write("502 5.5.2 not implemented\r\n");
        }
    }
}

} // namespace kd::net::test
