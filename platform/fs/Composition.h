// Canonical composition (Unicode NFC) of letters typed or pasted with their accents apart: "e"
// followed by U+0301 (combining acute accent) is the one letter "é", as the code page and the
// full-text index hold it. Text whose marks have no composed letter keeps them (in canonical
// order); text that is already composed is unchanged.
//
// The composition knows the letters of the Latin, Greek and Cyrillic blocks (U+00C0 to U+04FF,
// U+1E00 to U+1FFF) with the combining marks U+0300 to U+036F: every letter of code page 1252
// and every letter of the other pages whose texts the library holds. Marks outside that range
// are left as they stand.
#pragma once

#include <string>

namespace plat::fs {

// Composes the text in place: each run of marks put in canonical order, then each mark that
// has a composed letter with the letter before it (no mark of its class or a higher one
// between them) joined to that letter.
void ComposeCharacters(std::u32string& io_Text);

// The same for UTF-16 text; an unpaired surrogate stays as it is.
void ComposeCharacters(std::u16string& io_Text);

}  // namespace plat::fs
