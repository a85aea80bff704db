// Which addresses and ports a page of the web may make a client reach, as browsers decide:
// a page served from a public address reaches no address of this machine or its networks,
// and no client reaches a port browsers refuse (the Fetch standard's list of bad ports).
//
// The decision is made on the address a connection is actually made to (after the name
// look-up and every redirect), never on the name: "localhost", "2130706433", "0x7f.1", "127.1"
// and "[::ffff:127.0.0.1]" all arrive here as 127.0.0.1.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Status.h"

struct sockaddr;

namespace plat::http {

// False for the loopback (127/8, ::1), private (10/8, 172.16/12, 192.168/16, fc00::/7),
// link-local (169.254/16, fe80::/10) and unspecified ("this network" 0/8, ::) addresses, an
// IPv6 address that carries an IPv4 one (::ffff:a.b.c.d, ::a.b.c.d) judged by that one; true
// for any other IPv4 or IPv6 address. False for any other kind of address.
bool IsPublicAddress(const sockaddr* in_pAddress);
// The same for an address written as numbers ("93.184.216.34", "::1"); false for text that
// is none.
bool IsPublicAddress(std::string_view in_Numeric);

// True for a port browsers never connect to (the Fetch standard's bad ports: 1, 7, ..., 6666,
// ..., 10080).
bool IsBlockedPort(std::uint16_t in_wPort);

// For tests only: the IPv4 address in_Numeric (of the loopback network) counts as public from
// now on, so that a page served from it on this machine is treated as a page of the web; ""
// ends that. InvalidName for text that is no IPv4 address.
Status CountAsPublicForTests(std::string_view in_Numeric);

}  // namespace plat::http
