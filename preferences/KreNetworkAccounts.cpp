#include "preferences/KreNetworkAccounts.h"

const wstring AdminAccountName = u"Admin";

wstring GetAdminName() {
    return AdminAccountName;
}
