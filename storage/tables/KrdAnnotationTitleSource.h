// KrdAnnotationTitleSource: where a new annotation packet table takes the name of the user's
// own packet: the user's setting "AnnotationMyTitle", which the library answers from its user
// preferences. The library implements it.
#pragma once

#include "foundation/WideString.h"

class KrdAnnotationTitleSource {
public:
    virtual ~KrdAnnotationTitleSource() = default;

    // A copy of the user's cached "AnnotationMyTitle".
    virtual wstring GetAnnotationMyTitle() const = 0;
};
