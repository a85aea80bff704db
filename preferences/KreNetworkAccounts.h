// The accounts of the network edition that other layers recognise by name.
//
// The administrator's account holds the preferences that every user of a network library
// shares; the library's paths, the shared user preferences and the engine-version refresh
// compare the logged-in user's name with it.
#pragma once

#include "foundation/WideString.h"

// "Admin": the administrator account's name.
extern const wstring AdminAccountName;
// A copy of AdminAccountName.
wstring GetAdminName();
