// KruServiceRoots: where the product's built-in service addresses live. The paths and query
// strings of those addresses are fixed by their users (user preferences, book attributes);
// the server roots are settings of the product's settings file, section [Services], so that
// a distributor names its own servers. Their defaults lie on reserved example hosts, so that
// an unconfigured product reaches no one's server. A value that is missing, empty or not
// representable answers the default.
#pragma once

#include "foundation/WideString.h"

// [Services] "ScriptServerURL": the script server's root, "https://store.example.com".
wstring GetScriptServerRoot();
// [Services] "WebServerURL": the web server's root, "https://www.example.com".
wstring GetWebServerRoot();
// [Services] "UpdateServerHost": the host of the update service, "updates.example.com".
wstring GetUpdateServerHost();
