#pragma once

#include "loopbackserver.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An SMTP server stand-in: plain, STARTTLS or implicit TLS, AUTH PLAIN and LOGIN against
// one account, and a record of each message it accepts. Recipients at "rejected.test" are
// refused. A refused log-in answers with the password it was given, as a careless server
// might, so that tests see our client keep it out of its messages.
namespace kd::net::test {

struct ReceivedMail
{
    std::string mailFrom;
    std::vector<std::string> recipients;
    std::string data;
    bool overTls = false;
};

class SmtpStandin
{
public:
    enum class Mode { Plain, StartTls, ImplicitTls };

    SmtpStandin(Mode mode, std::string user, std::string password,
                const std::string &certificate = {}, const std::string &key = {});
    ~SmtpStandin();

    int port() const { return m_server->port(); }
    std::vector<ReceivedMail> mails() const;
    int refusedLogins() const;
    // Log-ins tried, accepted or not: a client that must not send its password sends none.
    int loginAttempts() const;
    // The next `count` messages are refused after their data, with a temporary failure.
    void refuseMessages(int count);

private:
    void serve(StandinConnection &connection);
    bool checkLogin(const std::string &user, const std::string &password);

    Mode m_mode;
    std::string m_user;
    std::string m_password;
    SSL_CTX *m_context = nullptr;
    mutable std::mutex m_mutex;
    std::vector<ReceivedMail> m_mails;
    int m_refusedLogins = 0;
    int m_loginAttempts = 0;
    int m_toRefuse = 0;
    std::unique_ptr<LoopbackServer> m_server;
};

} // namespace kd::net::test
