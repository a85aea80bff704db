// KrdQryHandlerMedia: the query handler of a book's media search (searches by media type).
#pragma once

#include "search/KrdQryHandler.h"

class KrdQryHandlerMedia : public KrdQryHandler {
public:
    explicit KrdQryHandlerMedia(KrdBook* in_pBook);
    ~KrdQryHandlerMedia() override;
};
