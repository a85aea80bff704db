// KrdUrlMediaDO: a web page or web address kept in a binder of the briefcase (DO type 9), or a
// web page kept as a local copy in the library's imports folder (DO type 16). Objects are made
// as type 9; the object takes type 16 itself when its page lies in the imports folder.
#pragma once

#include "pages/KrdMediaDO.h"

class KrdUrlMediaDO : public KrdMediaDO {
public:
    KrdUrlMediaDO();
    KrdUrlMediaDO(const KrdUrlMediaDO& in_Other);
    ~KrdUrlMediaDO() override;

    std::unique_ptr<KrdDO> Clone() const override;
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // A type 16 object must remove the folder of its saved page before its record goes. The
    // folder lies in the library's imports folder, which this object cannot locate yet: it
    // answers false and removes nothing. A type 9 object keeps nothing outside its record: true.
    bool PrepareRemoval() override;
};
