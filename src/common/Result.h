#pragma once

#include <QString>

#include <optional>
#include <utility>

// What a core operation hands back instead of throwing: a value, or an Italian message for the
// user plus a technical cause for logs and developers. Forms turn the message into a box.
enum class ErrorKind {
    None,
    Conflict, // another station changed or deleted a buffered row since it was read
    Busy, // the information base is locked by another station
    DuplicateKey, // a unique index refused the row
    NotFound,
    Refused, // rights, validity, wrong password
    Invalid, // bad input
    Io, // file system
    Database, // any other database failure
};

struct Error
{
    ErrorKind kind = ErrorKind::None;
    QString message; // Italian, shown to the user
    QString cause; // technical detail, never shown as the only text and never a secret
};

template <typename T> class [[nodiscard]] Result
{
public:
    Result(T value)
        : m_value(std::move(value))
    {
    }
    Result(Error error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    const Error& error() const { return m_error; }
    ErrorKind kind() const { return m_error.kind; }
    const QString& message() const { return m_error.message; }

private:
    std::optional<T> m_value;
    Error m_error;
};

template <> class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Error error)
        : m_ok(false)
        , m_error(std::move(error))
    {
    }

    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const Error& error() const { return m_error; }
    ErrorKind kind() const { return m_error.kind; }
    const QString& message() const { return m_error.message; }

private:
    bool m_ok = true;
    Error m_error;
};

inline Error makeError(ErrorKind kind, const QString& message, const QString& cause = {})
{
    return Error { kind, message, cause };
}
