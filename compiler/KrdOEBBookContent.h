// KrdOEBBookContent: the content of an Open eBook package (content kind 1). No articles yet.
#pragma once

#include "compiler/KrdBookContent.h"

class KrdOEBBookContent : public KrdBookContent {
public:
    KrdOEBBookContent();
    ~KrdOEBBookContent() override;

    std::uint16_t GetLevel() override { return 0; }
    std::uint32_t GetID() override { return 0; }
    std::int32_t GetMOType() override { return 0; }
    std::int32_t GetMediaType() override { return 0; }
    std::uint8_t GetFormat() override { return 0; }
    wstring GetName() override { return wstring(); }
    wstring GetCaption() override { return wstring(); }
    std::uint8_t GetHtmlLevel() override { return 0; }
    wstring GetViewText() override { return wstring(); }
    std::int32_t GetLocation() override { return 0; }
    wstring GetViewFile() override { return wstring(); }
    bool IsViewInFile() override { return false; }
};
