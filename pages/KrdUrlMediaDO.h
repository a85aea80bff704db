// KrdUrlMediaDO: a web page or web address kept in a binder of the briefcase (DO type 9), or a
// web page kept as a local copy in the library's imports folder (DO type 16). Objects are made
// as type 9; the object takes type 16 itself when its page lies in the imports folder.
#pragma once

#include "pages/KrdMediaDO.h"
#include "preferences/KrdReadingPlace.h"

class KrdUrlMediaDO : public KrdMediaDO, public KrdReadingPlace {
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

    // The web address of the medium.
    virtual void SetURL(const wstring& in_URL) { m_sURL = in_URL; }
    const wstring& GetURL() const { return m_sURL; }
    // The path of the imported local copy of the page (type 16); empty for none.
    void SetLocalPath(const wstring& in_Path) { m_sLocalPath = in_Path; }
    // The medium's address: the path of its imported local copy when it has one and
    // in_bLocalCopy is set, else its URL. in_bForDisplay is kept for the page code, which
    // shows addresses; the address is the same either way.
    virtual void GetLocation(wstring& io_Location, bool in_bForDisplay, bool in_bLocalCopy) const;

    // ---- KrdReadingPlace
    KrdReadingPlaceKind GetReadingPlace(const KrdDO*& io_pArticle, wstring& io_URL,
                                        wstring& io_Title) const override;

private:
    wstring m_sURL;
    wstring m_sLocalPath;
};
