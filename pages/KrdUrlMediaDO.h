// KrdUrlMediaDO: a web page kept as an item of the user's briefcase or of a binder: a record of
// the briefcase table with a URL and a description. Objects are made as DO type 9 (a web page);
// an item can be frozen: the page and its linked files are saved into the item's folder under
// the library's "BinderImports" folder, named by the item's id (library path kind 41), after
// which the item opens from that local copy, is indexed in the briefcase's full-text
// collection and is stored as DO type 16. Unfreezing, or deleting the item's record, removes
// the copy and takes the item out of the index.
//
// Record fields (briefcase table): "ID" (the briefcase-item id, kept as the media base's
// KrdBinderID), "DOTYPE", "DESCRIPT", "URL", and the name and tree fields of the bases.
//
// The library is borrowed: SetOwner takes it from a library or a briefcase owner, Freeze,
// Unfreeze and MarkFrozen from their argument. Without a library no local copy can be located:
// GetLocation falls back to the URL and nothing is removed.
//
// Local copies are only ever located from the item's id: the folder "BinderImports\<id>" and
// nothing else is created, filled or removed, whatever the URL names. The URL decides only the
// item's type (UpdateTypeFromLocation: a URL that names a place inside "BinderImports").
//
// Index upkeep on removal. A failed freeze leaves the item unindexed; the item remembers that,
// and the next removal of its own copy leaves the index alone (and re-arms the switch). The
// switch belongs to the item, not to the program: another item's removal still takes that
// item out of the index.
#pragma once

#include <cstdint>

#include "foundation/net/KruInternet.h"
#include "pages/KrdMediaDO.h"
#include "preferences/KrdReadingPlace.h"

class KrdBinderID;
class KrdBriefCase;
class KrdLibrary;

class KrdUrlMediaDO : public KrdMediaDO, public KrdReadingPlace {
public:
    // The name of the page file a freeze writes into the item's folder.
    static constexpr char16_t kIndexFileName[] = u"Index.html";
    // The index-update actions: after a freeze or a copy, and when a copy is removed.
    static constexpr std::int32_t kIndexAdd = 1;
    static constexpr std::int32_t kIndexRemove = 2;

    // DO type 9, texts empty, no library.
    KrdUrlMediaDO();
    // The media base's copy, then label, URL, description and the removal switch; the local
    // folder starts empty.
    KrdUrlMediaDO(const KrdUrlMediaDO& in_Other);
    // The record of that id in the briefcase's table (sought through the tag "ID"), read when
    // found; an empty object otherwise (also when the table cannot be opened). The library
    // stays null until SetOwner.
    KrdUrlMediaDO(KrdBriefCase& io_BriefCase, const KrdBinderID& in_ID);
    ~KrdUrlMediaDO() override;

    // ---- the slots of KrdDO and KrdMediaDO
    // The media ordering; when that finds the two equal and the other is a URL item too, the
    // URLs decide by code-unit order (a prefix first).
    KrdDOCompareResult Compare(const KrdDO& in_Other, bool in_bDeep) const override;
    std::unique_ptr<KrdDO> Clone() const override;
    // False unless the other is a URL item. The other's type is first settled from its URL
    // (UpdateTypeFromLocation, which changes the other); the types must be equal. Web pages
    // (9) are the same by equal URLs, frozen pages (16) by equal briefcase-item ids (both
    // needed), whatever their URLs.
    bool IsSame(const KrdDO& in_Other) const override;
    // The library becomes the owner when it is a library, else the owner's library when it is
    // a briefcase; any other owner leaves the library as it was.
    void SetOwner(KrdDSFactory* in_pOwner) override;
    // "ID" (a new briefcase-item id), "DOTYPE", "DESCRIPT", "URL", then the media base's
    // fields; the base's answer.
    [[nodiscard]] bool ReadRecord(KrdTable& io_Table) override;
    // Without a briefcase-item id the item takes the "ID" of the table's current record; then
    // "DESCRIPT", "URL" and KrdDO's fields ("NAME", "NAMESORT", "DOTYPE"). True.
    [[nodiscard]] bool WriteRecord(KrdTable& io_Table) override;
    // The briefcase-item id; with in_bCreate and none held, one of value 0xFFFFFFFF first.
    KrdDOID* GetID(const wstring* in_pWhich, bool in_bCreate) override;
    // Takes a copy of a KrdBinderID; any other id class answers false.
    bool SetID(const KrdDOID& in_ID) override;
    // Runs when the item's record is deleted from the briefcase's tree: DeleteLocalCopy.
    bool PrepareRemoval() override;
    // 16 for a frozen page, else 12.
    KrdMediaType GetMediaType() const override;
    std::uint16_t GetMediaFormat() const override;
    std::uint8_t GetPlacement() const override;
    // Null: a briefcase item has no ancestors in a book.
    std::unique_ptr<KrdDOPath> GetAncestors() override;

    // ---- own slots
    virtual void SetURL(const wstring& in_URL) { m_sURL = in_URL; }
    // For a frozen item (DO type 16) asked without in_bUrlOnly, with a briefcase-item id and a
    // library: its folder "...\BinderImports\<id>" (no trailing "\"), followed by "\" and
    // "Index.html" with in_bWithIndexFile. Otherwise, with in_bWithIndexFile and without
    // in_bUrlOnly, the page path given by SetLocalPath when there is one; in every other case
    // the URL.
    virtual void GetLocation(wstring& io_Location, bool in_bUrlOnly, bool in_bWithIndexFile) const;
    virtual void SetLabel(const wstring& in_Label) { m_sLabel = in_Label; }
    virtual wstring& GetLabel(wstring& io_Label) const { return io_Label = m_sLabel; }
    // Saves the page into the item's folder as "Index.html" (see the .cpp). The cancelled flag
    // tells, after a false answer, whether the user stopped it; a given library replaces the
    // item's. The DO type is not changed here. False without a briefcase-item id or library,
    // when the folder can be neither found nor made, or when the freeze fails (its partly
    // written folder stays for the caller to remove; the item's removal switch goes off).
    virtual bool Freeze(bool& io_bCancelled, KrdLibrary* in_pLibrary, KruInetProgress in_pCallback,
                        std::uint32_t in_lCallbackValue);
    // False, nothing changed, unless the item is frozen. Otherwise takes the library when
    // given and removes the local copy (DeleteLocalCopy); when that succeeds the item becomes
    // a web page (type 9) and the answer is true. A copy that could not be removed keeps the
    // item frozen (false), so that the copy stays reachable and nothing is left behind unseen.
    virtual bool Unfreeze(KrdLibrary* in_pLibrary);

    // ---- operations
    // Copies the local copy of the source item (another item's "BinderImports\<id>") into this
    // item's folder, overwriting files of the same name, and indexes this item. False unless
    // both have a briefcase-item id and this item a library, or when a folder cannot be made
    // or a file not copied. A source of this item's own id copies nothing.
    bool CopyToBinderImports(const KrdUrlMediaDO& in_Source);
    // Removes the item's local copy: nothing for an item that is not frozen (true). Otherwise
    // the item leaves the briefcase index (unless its removal switch is off, which re-arms it)
    // and its folder "BinderImports\<id>" is removed with its contents; the library's path
    // cache is told. Only that folder is ever removed: an item without a briefcase-item id
    // removes nothing (true), one without a library removes nothing (false). The answer is
    // whether the folder is gone.
    bool DeleteLocalCopy();
    // Submits this item's document to the briefcase's full-text collection with the action
    // (kIndexAdd, kIndexRemove) through a full-text handler of the briefcase. True; nothing
    // happens without a library, a briefcase or an id.
    bool UpdateIndex(std::int32_t in_lAction);
    // DO type 16 when the URL, in any case, contains "BinderImports"; the (new) DO type.
    KrdDOType UpdateTypeFromLocation();
    // Takes the library, DO type 16 and the name; the local folder becomes the library's
    // "BinderImports" folder, made when missing. False when it can be neither found nor made.
    bool MarkFrozen(KrdLibrary* in_pLibrary, const wstring& in_Name);
    // The name and DO type 9. True.
    bool MarkUnfrozen(const wstring& in_Name);

    // The item's folder under "BinderImports" (with its trailing "\"), located from its id
    // alone; false, io_Folder empty, without a briefcase-item id or a library, or when the
    // library cannot build the path.
    bool GetLocalCopyFolder(wstring& io_Folder) const;

    const wstring& GetURL() const { return m_sURL; }
    void SetDescription(const wstring& in_Text) { m_sDescription = in_Text; }
    const wstring& GetDescription() const { return m_sDescription; }
    // The folder the last freeze, copy or MarkFrozen made or found; empty before.
    const wstring& GetLocalFolder() const { return m_sLocalFolder; }
    // The path of a local page of the item that a caller keeps with it (shown by GetLocation
    // when no frozen copy can be located); empty for none.
    void SetLocalPath(const wstring& in_Path) { m_sLocalPath = in_Path; }
    KrdLibrary* GetItemLibrary() const { return m_pLibrary; }
    // Whether the next removal of the item's copy takes it out of the index.
    bool IsIndexedOnRemoval() const { return m_bIndexOnRemoval; }

    // ---- KrdReadingPlace
    KrdReadingPlaceKind GetReadingPlace(const KrdDO*& io_pArticle, wstring& io_URL,
                                        wstring& io_Title) const override;

private:
    // The library's "BinderImports" folder (in_IDText empty) or an item's folder in it, with
    // its trailing "\", found or made; false when it can be neither.
    bool FindOrMakeImportsFolder(const wstring& in_IDText, wstring& io_Folder) const;
    // The briefcase-item id as "%lu"; empty without one.
    wstring GetIDText() const;

    wstring m_sLabel;
    wstring m_sURL;
    wstring m_sDescription;
    wstring m_sLocalFolder;
    wstring m_sLocalPath;
    bool m_bIndexOnRemoval = true;
};
