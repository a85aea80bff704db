// KreReadingContext: what the reader shows and how the user got there. It holds the topic
// (the item being read, in a tree control navigator), the media navigator over the open
// books' media, two history lists and the navigators of the annotation walk and the map
// search, moves the topic (to a media item, a link, the next or previous item, an entry of a
// history list) and asks the media engine (KreMediaShow) to show the result.
//
// The current media is the item at history list A's current entry taken as a media object;
// it is not the topic's item.
//
// History lists. A is the list of visited items: an item visited again moves to its front.
// B is the back-and-forward list: it keeps every visit, the newest first, and position B is
// the entry the user last went to. The navigator has one creator setting of a history list,
// whether an insert looks for the object already listed (SetCheckDuplicates); B is list B
// because that setting is off for it, so a visit is inserted again rather than moved.
//
// Shelf engine mark. When a book leaves the library and the current media is none or of
// another book, the shelf engine sets this context's current-media mark
// (SetCurrentMediaMark); the reader reads and clears it. The mark lives here, beside the
// current media it speaks of.
//
// Objects handed out belong to the navigators that hold them. Nothing is thrown; a missing
// topic, current media, book or item gives false, null or an empty text. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engines/KreBinderHandler.h"
#include "foundation/WideString.h"

class KrdBookDO;
class KrdDO;
class KrdMediaDO;
class KrdQuery;
class KrdUrlMediaDO;
class KrdUserPreferences;
class KrnControlTower;
class KrnDONav;
class KreMediaShow;
class KreTreeCtrlNav;

class KreReadingContext : public KreHistoryLists {
public:
    // The media filter kind.
    static constexpr int kMediaFilterKind = 3;
    static constexpr std::int16_t kDefaultHistorySize = 50;

    // Builds the media navigator and both history lists over the tower and gives the lists the
    // history size of the preferences (borrowed; null: 50).
    KreReadingContext(KrnControlTower* in_pControlTower, KrdUserPreferences* in_pPreferences);
    // Deletes the topic, history lists A and B, the media navigator, the map query, the map
    // results and the annotation navigator, in this order.
    ~KreReadingContext() override;
    KreReadingContext(const KreReadingContext&) = delete;
    KreReadingContext& operator=(const KreReadingContext&) = delete;

    // The media engine that shows the topic (borrowed; null: nothing is shown).
    void SetMediaShow(KreMediaShow* in_pShow) { m_pMediaShow = in_pShow; }

    // ---- Navigators read by other engine code -------------------------------------------
    KreTreeCtrlNav* GetTopicNav() const { return m_pTopicNav.get(); }
    KrnDONav* GetMediaNav() const { return m_pMediaNav.get(); }
    KrnDONav* GetHistoryA() const { return m_pHistoryA.get(); }
    KrnDONav* GetHistoryB() const { return m_pHistoryB.get(); }
    std::uint32_t GetPositionB() const { return m_lPositionB; }

    // ---- Topic and media -------------------------------------------------------------------
    // The topic becomes a tree control navigator on the navigator's tree; a media item of a
    // known book is shown from the media navigator (filter kind 3, merging level applied),
    // anything else shows nothing.
    void OpenTopic(KrnDONav* in_pNavigator);
    // The media navigator goes to the media object within its book and the topic is rebuilt
    // on it and shown. False without a topic, for a non-media object or when it is not found.
    bool OpenMediaDO(KrdDO* in_pDO);
    // Follows a "ql:" link (an annotation id with in_bAnnotation) within the current book;
    // *out_pbAmi tells whether the item reached is an AMI item. False without a topic or
    // book, when the item is not found or is neither an AMI nor a placed item.
    bool FollowLink(const wstring& in_Link, bool* out_pbAmi, bool in_bAnnotation);
    // A new topic on the media navigator's tree (shared), or on the media engine's navigator.
    void RebuildTopic();
    void AttachTopicToMediaEngine();
    // The topic's next (previous) item, passing over AMI items in a media topic; shown.
    bool TopicNext();
    bool TopicPrevious();
    bool HasNextInBook();
    bool HasPreviousInBook();
    // 0 neither, 1 only previous, 2 only next, 3 both.
    int GetNavigationBarMode();
    // The topic goes to the current media (rebuilt and shown unless a media-table record);
    // when it cannot stand on it (the media navigator's filter passes over it), nothing is
    // shown.
    void SyncTopicWithHistory();
    // The topic's expansion limited to its book's merging level ("SubArticles" on) or 0.
    bool ApplyMergingLevel();
    // The full-screen page of the media object a "ql:" link names, in the current media's
    // book, written into the GUI engine's work folder (full-screen option on); io_Path
    // receives the page's reference. False without a topic, a current media, a singleton, or
    // when the book holds no such media object.
    bool WriteLinkedMediaPage(wstring& io_Path, const wstring& in_Link);

    // ---- The current media and its book ---------------------------------------------------
    KrdMediaDO* GetCurrentMedia();
    // The current media's book; without current media, the book of the first media item from
    // the topic's position on; null when neither.
    KrdBookDO* GetCurrentBook();
    // The display name of the topic item's book; empty without one.
    wstring& GetCurrentBookName(wstring& io_Name);

    // The current media's title (flags 0); empty without a topic or current media.
    wstring& GetCurrentMediaTitle(wstring& io_Title);
    // The number of "KEYWORD" index texts of the current media; 0 without a topic, current
    // media or book, or when the book's stored status is not 0.
    std::int32_t GetKeywordCount();
    // GetCurrentBook's "FullScreenWidth"; 62 without a book.
    std::int32_t GetFullScreenWidth();
    bool HasCurrentBook();
    // The current media's book has stored status 0.
    bool IsCurrentBookActive();
    // True without a topic or current media; else whether the current media prints.
    bool IsCurrentPrintable();
    // Placement AMI (3); not MC (1); false without current media.
    bool IsCurrentAmiPlacement();
    bool IsCurrentNotMcPlacement();
    // True without a topic or current media; else its media type is not 1 (animation).
    bool IsCurrentNotAnimation();
    bool IsCurrentMediaTableRecord();
    // The topic's media item is in a book that is not loaded; false without a topic.
    bool IsCurrentInInactiveBook();
    // False without a topic or current media. A media-table record is unavailable when the
    // media tab does not list it (KreMediaTypesHandler::ContainsMediaDO: its type filtered
    // out, or the record gone); false without a media-types handler. Any other item is
    // unavailable in a book that is not loaded (IsCurrentInInactiveBook).
    bool IsCurrentUnavailable();
    // More than one object in the tree below the topic's item (navigator type 21).
    bool CurrentHasSeveral();
    // The current media; for an annotation, the media item it annotates (the annotation
    // navigator, type 22, rooted at the annotation: the item before its last), or null.
    KrdMediaDO* GetAnnotatedMedia();
    // A copy of the first web page of list A with exactly this URL, else a new web page whose
    // URL and name are the URL. The caller owns the result.
    std::unique_ptr<KrdUrlMediaDO> FindOrCreateUrlMedia(const wstring& in_URL);

    // The mark the shelf engine sets when a removed book leaves no current media of its own.
    void SetCurrentMediaMark(bool in_bMark) { m_bCurrentMediaMark = in_bMark; }
    bool GetCurrentMediaMark() const { return m_bCurrentMediaMark; }

    // Takes every media item of the book out of both history lists (no notification), before
    // the book leaves the library: its items could not be asked for their book afterwards.
    void ForgetBook(const KrdBookDO& in_Book);

    // ---- History lists ----------------------------------------------------------------------
    bool AddToHistoryA(const KrdDO* in_pDO);
    // B's current entry equal to the object: nothing changes (true). Otherwise the entries in
    // front of position B go and the object becomes the first entry; position B is 0.
    bool AddToHistoryB(const KrdDO* in_pDO);
    bool RecordInHistoryA();
    bool RecordInHistoryB();
    bool ReinsertInHistoryA();
    bool ReinsertInHistoryB(std::uint32_t in_lPosition);
    // The list's entry n (0: the first), or null when the list is shorter; B keeps n as
    // position B.
    KrdDO* GoToHistoryEntryA(std::uint32_t in_lEntry);
    KrdDO* GoToHistoryEntryB(std::uint32_t in_lEntry);
    void SetHistorySizeA(std::int16_t in_sSize);
    void SetHistorySizeB(std::int16_t in_sSize);
    void SetReplayA(bool in_bReplay) { m_bReplayA = in_bReplay; }
    void SetReplayB(bool in_bReplay) { m_bReplayB = in_bReplay; }
    bool GetReplayA() const { return m_bReplayA; }
    bool GetReplayB() const { return m_bReplayB; }
    // The object taken out of the list without notification; false when not listed.
    bool RemoveFromHistoryA(KrdDO* in_pDO) override;
    bool RemoveFromHistoryB(KrdDO* in_pDO) override;
    KrdDO* FindInHistoryA(const KrdDO* in_pDO);
    KrdDO* FindInHistoryB(const KrdDO* in_pDO);
    void ReplaceInHistoryA(const KrdDO* in_pOld, const KrdDO* in_pNew);
    void ReplaceInHistoryB(const KrdDO* in_pOld, const KrdDO* in_pNew);
    bool RemoveCurrentMediaFromHistoryA();
    bool RemoveCurrentMediaFromHistoryB();
    bool HistoryAHasSeveral();
    bool HasNextInHistoryB();
    bool HasPreviousInHistoryB();
    KrdMediaDO* PeekNextInHistoryB();
    KrdMediaDO* PeekPreviousInHistoryB();
    KrdMediaDO* GetCurrentOfHistoryB();
    KrdMediaDO* StepNextInHistoryB();
    KrdMediaDO* StepPreviousInHistoryB();

    // ---- Going to an item -------------------------------------------------------------------
    // A web page (URL media object): true, the caller shows it. A media-table record: the topic
    // on the media-types handler's display, true when it goes to the record. Any other item:
    // the topic rebuilt on the media navigator goes to it within its book and, for an AMI or a
    // placed item, shows it (true).
    bool ShowMediaItem(KrdMediaDO* in_pMedia);
    // The item of list A's entry n, shown as by ShowMediaItem; false when none.
    bool GoToHistoryItemA(std::uint32_t in_lEntry);
    // 1: the item after B's current entry, 2: the one before, any other: B's current item.
    bool GoToHistoryItemB(std::uint32_t in_lWhich);
    // The library's media object of that id in that book, listed in A and first in B, then
    // shown as by ShowMediaItem. False without the singleton's library or such an object.
    bool OpenMediaObject(std::uint32_t in_lMediaId, std::uint32_t in_lBookId);

    // ---- Through the singleton -----------------------------------------------------------
    // A media-table record is shown in the media tab, any other item in the book tab
    // (KreMediaTypesHandler::ShowMediaDO, KreBookHandler::GoToMedia); their answer, false
    // without the singleton, its handler or an item.
    static bool ShowMedia(KrdMediaDO* in_pMedia);
    // A book: the book tree's navigator goes to it and selects it, and the book handler shows
    // it (true). False for anything else, without the singleton's book tree or when the open
    // books do not list it.
    static bool ShowBookInBookTree(KrdDO* in_pDO);
    // Whether the open books (navigator type 14) list the object, else whether the book
    // engine's list holds it. False for null or without a singleton.
    static bool IsKnownBook(KrdDO* in_pDO);
    // The name of the library's book of that ISBN; empty for an empty ISBN, without a
    // singleton's library or when none has it.
    static wstring& GetBookNameByIsbn(wstring& io_Name, const std::string& in_Isbn);

    // ---- Links ----------------------------------------------------------------------------
    // A "self" link to the text between its first "." and its last "#", "%20" read as a
    // blank; false (the link unchanged) when the link ends with "self".
    static bool ParseSelfLink(wstring& io_Link);
    // The map (a media item of media type 3) a "self" link names: one of the link's titles
    // (or that title followed by ": map") in the reading book, else such a title in another
    // book, else a map of the reading book, else the last map with a book; null when the
    // link does not parse, there is no reading book or no map.
    KrdMediaDO* FindMap(wstring& io_Title);
    // The title conditions of a "self" link added to the map query: one title ("&"), or the
    // "|"-separated alternatives bracketed together. io_Title keeps the last alternative.
    // False when the link does not parse or there is no map query yet.
    bool AddTitleConditions(wstring& io_Title);
    // The map query, made by the first FindMap (null before).
    KrdQuery* GetMapQuery() const { return m_pMapQuery.get(); }

private:
    void ShowTopic();
    void ReplaceTopic(KrnDONav& io_On);
    static bool IsEqualDO(const KrdDO* in_pA, const KrdDO* in_pB);
    KrdDO* GoToHistoryEntry(KrnDONav* in_pList, std::uint32_t in_lEntry);
    bool RemoveFromHistory(KrnDONav* in_pList, const KrdDO* in_pDO);
    KrdDO* FindInHistory(KrnDONav* in_pList, const KrdDO* in_pDO);
    void ReplaceInHistory(KrnDONav* in_pList, const KrdDO* in_pOld, const KrdDO* in_pNew);
    // B loses the entries in front of position B.
    void DropEntriesBeforePositionB();
    bool InsertFirstInB(const KrdDO* in_pDO, bool in_bAfter);
    KrdMediaDO* PeekInHistoryB(bool in_bNext);
    bool HasInBook(bool in_bNext);
    bool MoveTopic(bool in_bNext);

    KrnControlTower* m_pControlTower = nullptr;
    KrdUserPreferences* m_pPreferences = nullptr;
    KreMediaShow* m_pMediaShow = nullptr;
    // The data, in the order of the reading context.
    std::unique_ptr<KreTreeCtrlNav> m_pTopicNav;
    std::unique_ptr<KrnDONav> m_pMediaNav;
    std::unique_ptr<KrnDONav> m_pAnnotationNav;
    std::unique_ptr<KrnDONav> m_pHistoryA;
    std::unique_ptr<KrnDONav> m_pHistoryB;
    std::uint32_t m_lPositionB = 0;
    bool m_bReplayA = false;
    bool m_bReplayB = false;
    std::unique_ptr<KrdQuery> m_pMapQuery;
    std::unique_ptr<KrnDONav> m_pMapResultsNav;
    bool m_bCurrentMediaMark = false;
};
