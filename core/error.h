#pragma once

#include <exception>
#include <string>

namespace vt {

// Every failure the client reports carries a message for the promoter's error line and a
// type name for diagnostics.
class Error : public std::exception
{
public:
    Error(std::string name, std::string message)
        : m_name(std::move(name))
        , m_message(std::move(message))
    {}

    const char *what() const noexcept override { return m_message.c_str(); }
    const std::string &message() const noexcept { return m_message; }
    const std::string &name() const noexcept { return m_name; }

private:
    std::string m_name;
    std::string m_message;
};

// A failure of a host command, passed to the interface as its plain text.
class BridgeError : public Error
{
public:
    explicit BridgeError(std::string text)
        : Error("BridgeError", std::move(text))
    {}
};

// No answer arrived at all: network, TLS or the content policy refused the request.
class TransportError : public Error
{
public:
    explicit TransportError(std::string text)
        : Error("TransportError", std::move(text))
    {}
};

// An answer whose bytes are not the media asked for.
class MediaError : public Error
{
public:
    explicit MediaError(std::string text)
        : Error("MediaError", std::move(text))
    {}
};

// A body that should have been JSON was not.
class JsonError : public Error
{
public:
    explicit JsonError(std::string text)
        : Error("JsonError", std::move(text))
    {}
};

// A failure with a fixed message for the promoter, such as a malformed pairing code or money
// string.
class InputError : public Error
{
public:
    explicit InputError(std::string text)
        : Error("Error", std::move(text))
    {}
};

} // namespace vt
