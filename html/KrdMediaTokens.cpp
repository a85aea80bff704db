#include "html/KrdMediaTokens.h"

namespace {

// The text of a constant, made on its first use: safe to call from any constructor, and the
// same object for the whole run.
template <const wstring_view& t_Token>
const wstring& TextOf() {
    static const wstring s_Text(t_Token);
    return s_Text;
}

}  // namespace

const wstring& GetFullPathToken() {
    return TextOf<FullPathToken>();
}

const wstring& GetRelativePathToken() {
    return TextOf<RelativePathToken>();
}

const wstring& GetFileNameToken() {
    return TextOf<FileNameToken>();
}
