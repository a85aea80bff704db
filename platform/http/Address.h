// Web addresses: parsing what a caller typed, and escaping text put into an address.
//
// The system's callers hand over addresses in several forms: a full address
// ("https://host:8443/dir/file?x=1"), a server with a port ("host:8080"), a bare server name,
// or a path of a server already connected ("dir/file"). ParseAddress reads the first three with
// libcurl's URL parser, so ports, https, user names and IPv6 hosts are read as a browser reads
// them. Only http and https are accepted.
//
// Credentials may stand in an address ("http://user:secret@host/"); ForDisplay and every message
// of this layer leave them out, and leave out the query too, which may carry keys.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Status.h"

namespace plat::http {

struct Address {
    std::string m_Scheme;       // "http" or "https"
    std::string m_Host;         // as the URL parser gives it (an IPv6 host keeps its brackets)
    std::uint16_t m_wPort = 0;  // the port given, or the scheme's default
    std::string m_User;         // from the address itself; empty when none
    std::string m_Password;
    std::string m_Object;  // path and query after the first "/", escaped; empty for the root

    // "scheme://host:port": what a connection is made to.
    std::string Origin() const;
    // The origin and the path, without credentials or query: for messages.
    std::string ForDisplay() const;
};

// Reads an address. Without "scheme://" the address is http. InvalidName for text that is no
// address, Unsupported for a scheme other than http and https. Bytes that may not stand in an
// address as they are (blanks, controls, bytes above 127, and " < > \ ^ ` { | }) are escaped
// first, so a path typed with a blank still names the file.
Result<Address> ParseAddress(std::string_view in_Text);

// The address of an object of a server: in_Object is a path, with or without its leading "/",
// optionally followed by "?" and a query. Unsafe bytes are escaped as ParseAddress does.
std::string ObjectPath(std::string_view in_Object);

// Escapes a value for a place in an address (a query value, a path component): every byte but
// the letters A-Z a-z, the digits and "-" "." "_" "~" becomes "%XX" (upper-case hex).
std::string EscapeValue(std::string_view in_Value);

// Escapes only the bytes that may not stand in an address as they are (see ParseAddress);
// "%" and the delimiters stay, so text already escaped is not escaped twice.
std::string EscapeUnsafeBytes(std::string_view in_Text);

}  // namespace plat::http
