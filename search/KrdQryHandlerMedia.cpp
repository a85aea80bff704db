#include "search/KrdQryHandlerMedia.h"

KrdQryHandlerMedia::KrdQryHandlerMedia(KrdBook* in_pBook) : KrdQryHandler(in_pBook) {}

KrdQryHandlerMedia::~KrdQryHandlerMedia() = default;
