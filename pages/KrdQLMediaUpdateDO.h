// KrdQLMediaUpdateDO: a media object of a book update (DO type 11): a copy of the book's media
// object with the action the update takes on it (a byte whose values the book updater gives).
#pragma once

#include <cstdint>

#include "pages/KrdQLMediaDO.h"

class KrdQLMediaUpdateDO : public KrdQLMediaDO {
public:
    KrdQLMediaUpdateDO();
    // A copy of the media object, of DO type 11, with update action 0.
    explicit KrdQLMediaUpdateDO(const KrdQLMediaDO& in_Media);
    KrdQLMediaUpdateDO(const KrdQLMediaUpdateDO& in_Other);
    ~KrdQLMediaUpdateDO() override;

    std::unique_ptr<KrdDO> Clone() const override;

    std::uint8_t GetUpdateAction() const { return m_UpdateAction; }
    void SetUpdateAction(std::uint8_t in_Action) { m_UpdateAction = in_Action; }

private:
    std::uint8_t m_UpdateAction = 0;
};
