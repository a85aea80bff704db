// KrdUserPreferences: the user's own settings, read once from the user's preferences and
// cached for the life of the library that holds them.
//
// So far it carries the one setting the data layer reads: "AnnotationMyTitle", the name of the
// user's own annotation packet.
#pragma once

#include "foundation/WideString.h"

// The key and default of the user's packet name.
extern const wstring AnnotationMyTitleKey;
extern const wstring AnnotationMyTitleDefault;

class KrdUserPreferences {
public:
    KrdUserPreferences();
    virtual ~KrdUserPreferences();

    // A copy of the cached "AnnotationMyTitle"; "default" while the user never set it.
    wstring GetAnnotationMyTitle() const;
    // Replaces the cached value.
    void SetAnnotationMyTitle(const wstring& in_Title);

private:
    wstring m_AnnotationMyTitle;
};
