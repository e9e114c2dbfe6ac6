#pragma once

#include <QString>

// Outcome of a network call. Callers tell a peer that cannot be reached or refuses the
// log-in apart from everything else; the message never holds a password.
namespace kd::net {

enum class NetError {
    None,
    Connection,     // host not found, refused, timed out, TLS handshake or server check failed
    Authentication, // the server refused the user name or password
    Certificate,    // our own client certificate could not be loaded (file or password)
    Rejected,       // the server refused a command: recipient, missing remote file...
    InvalidInput,   // an address, host or path we refuse to send (control characters...)
    LocalFile,      // a local file could not be read or written
    Cancelled,      // stopped by the caller
    Other,
};

struct NetResult
{
    NetError error = NetError::None;
    QString message;

    bool ok() const { return error == NetError::None; }
    static NetResult success() { return {}; }
    static NetResult failure(NetError error, const QString &message) { return {error, message}; }
};

} // namespace kd::net
