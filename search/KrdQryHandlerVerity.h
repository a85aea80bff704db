// KrdQryHandlerVerity: the query handler of a book's full-text searches and index updates,
// over the book's collection in the full-text kit (platform/fulltext), reached through the
// library's full-text control. The object factory makes it for kind 1.
//
// Queries. RunQuery turns a KrdQuery into a query text of the kit's language (BuildQueryText,
// see below), starts the search over the book's collection and gives it a few work steps;
// GetSearchCounts reports progress and the number of hits; the hits are paged through
// (FetchResult and the moves), each turned into a data object of the owning data source only
// when it is fetched. At most one search runs at a time: RunQuery frees the one before.
//
// Index updates. BeginIndexUpdate .. EndIndexUpdate submit the document keys of media items
// (KrdQryControlVerity::MakeDocumentKey) in batches of at most kBatchSize keys; the kit reads
// the documents back through the control's indexing gateway.
//
// Query texts. The kit's language, as BuildQueryText writes it:
//   connectors     "<AND> ", "<OR> ", "<NOT> " before a clause; clauses are bracketed, and a
//                  condition that opens (closes) a group adds one more "(" (")").
//   zone values    "XXX" value "XXX" "<IN>" zone: the whole value as one token of the zone.
//   word searches  operators before each word ("<WORD>", "<CASE>", "<SOUNDEX>",
//                  "<THESAURUS>", "<STEM>", "<MANY>"), joiners between words ("<AND> ",
//                  "<NEAR>", "<ACCRUE>", ","), and group operators before a bracketed word
//                  list ("<PHRASE>", "<MANY>", "<ORDER>", "<SENTENCE>", "<PARAGRAPH>").
//   titles         a TITLE word search within the name zone "ST"; a title prefix search
//                  (TITLE "<STARTS>" quoted value).
//   dates          comparisons of the date zones F "Start" and F "End" ("<=", ">=",
//                  "<SUBSTRING>").
//   ranking        a ranked TEXT query is written "[86](" O ") <OR> [99](((" O ")<IN>ST)
//                  <AND> (XXX9XXX<IN>MEDIA))", so that items whose name holds the words rank
//                  high; its hits score kRankedScoreOffset more.
// Values from the book's data never change the query's structure: a zone name (QRYNAME) that
// is not ASCII letters, digits and "_" fails the text, and a value written unchanged is a
// quoted literal with its '"' written \" and its "\" as "\\".
//
// The owner book and the control are borrowed; the collection belongs to the control.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "datamodel/KrdQueryType.h"
#include "foundation/WideString.h"
#include "html/KruHTMLUtils.h"
#include "platform/fulltext/FullText.h"
#include "search/KrdQryHandler.h"

class KrdLibrary;
class KrdQryControl;
class KrdQryControlVerity;
class KrdQryDateDO;
class KrdQueryCondition;

namespace plat::fulltext {
class Collection;
}

class KrdQryHandlerVerity : public KrdQryHandler, public KruHTMLUtils {
public:
    // Pending document keys are submitted when this many are held.
    static constexpr std::size_t kBatchSize = 200;
    // The time a search's steps may take together: a search of the longest query a person
    // may type over a large library takes a few seconds on a quiet machine.
    static constexpr std::chrono::seconds kSearchTimeLimit{20};
    // Added to every hit's score after a ranked TEXT query.
    static constexpr std::uint8_t kRankedScoreOffset = 13;
    // The markup that HighlightDocument puts around a hit word.
    static constexpr wstring_view kHitStart = u"<FONT COLOR=RED>";
    static constexpr wstring_view kHitEnd = u"</FONT>";

    // The control: in_pControl when it is a full-text control, else the owner's library's.
    KrdQryHandlerVerity(KrdBook* in_pOwner, KrdQryControl* in_pControl);
    // Frees the search; deletes the tree table.
    ~KrdQryHandlerVerity() override;

    // Nothing to prepare: true.
    bool Open() override;
    bool Close() override;

    // ---- index updates
    // Opens the collection (created when in_bCreate allows it) and the key batch: room for
    // min(in_lCount, kBatchSize) keys to start with; the mode (1 add, 2 remove, 3 index again)
    // is the kind of every submission of the update: the callers take removed items out with
    // 2 and submit changed ones with 3. False when the collection cannot be had.
    bool BeginIndexUpdate(std::uint32_t in_lCount, std::int32_t in_lMode, bool in_bCreate) override;
    // Appends the item's document key; the batch is submitted whenever it holds kBatchSize
    // keys, however many documents were announced. False outside an update or when a
    // submission fails.
    bool AddDocumentId(std::uint32_t in_lId) override;
    // Appends a document key to the open update, submitting the batch when it is full; false
    // outside an update or when a submission fails.
    bool AddDocumentKey(std::string in_Key);
    // AddDocumentId with the object's id value.
    bool AddDocument(KrdDO& io_Item) override;
    // Submits the keys still pending and ends the batch; with in_bCommit: OptimiseCollection,
    // then the commit that ends the update, whose result is the answer.
    bool EndIndexUpdate(bool in_bCommit) override;
    // Adds the keys of the owner's media items in sequence order, but those whose placement is
    // 4 or 5 (IndexBookItems.h BookItemKeys), to the open update; false outside an update,
    // and when the owner's tree table cannot be read (its cause the control's last failure).
    bool AddAllDocuments() override;
    // BeginIndexUpdate with the list's count, AddDocumentId for every id of the list (0 ends
    // it), EndIndexUpdate without commit.
    bool AddDocumentIdList(KrdIdList& io_List, std::int32_t in_lMode, bool in_bCreate) override;
    // Submits the item's one key with the kind of the mode; true when the kit accepts it.
    bool UpdateDocument(KrdDO& io_Item, std::int32_t in_lMode) override;
    // The kit's maintenance steps in order, on the book's collection (opened without creation
    // when the handler has not opened it yet); false at the first that fails.
    bool OptimiseCollection() override;

    // ---- queries and hits
    // Frees a running search, opens the collection (no creation), builds the query text,
    // keeps an 8-bit copy of it and starts the search with the query's maximum hits (0: no
    // limit), the free-text parser for a free-text query and the sort order
    // (GetSortOrder); then up to eleven work steps while no hit is counted and the step
    // budget (SetStepBudget) since the start is not spent: a search over a large collection
    // returns within about the budget, its work going on at each poll of the counts. False
    // when the collection, the text or the start fails (a failed start clears the field
    // name, so HighlightDocument then declines).
    bool RunQuery(KrdQuery& io_Query) override;
    // Frees a running search, clears the interrupted flag and the field name; true.
    bool FreeSearch() override;
    // FetchResult of 1, current + 1, current - 1, the result count.
    std::unique_ptr<KrdDO> FirstResult(std::uint8_t& io_Score) override;
    std::unique_ptr<KrdDO> NextResult(std::uint8_t& io_Score) override;
    std::unique_ptr<KrdDO> PreviousResult(std::uint8_t& io_Score) override;
    std::unique_ptr<KrdDO> LastResult(std::uint8_t& io_Score) override;
    // The hit's item through the data source (its id read from the document key); the score
    // is the hit's plus the score offset after a ranked query, else 0. Null without a search,
    // with no hits counted or when the kit fails; the current index becomes in_lIndex.
    std::unique_ptr<KrdDO> FetchResult(std::uint32_t in_lIndex, std::uint8_t& io_Score) override;
    // Gives a running search its work steps for up to the step budget, then: the hits available
    // (also kept as the result count); searched so far and the estimated total (never
    // decreasing while the search runs) into the outputs. 0 without a search. A caller polls it
    // until searched equals the total, and may free the search between polls. A search whose
    // steps have taken its time limit together is given no more: its total then becomes the
    // documents searched, so the counts meet, and IsSearchPartial says that they are not the
    // whole collection's.
    std::uint32_t GetSearchCounts(int* io_pSearched, int* io_pTotal) override;
    // Whether the running search was ended by its time limit with documents left unsearched:
    // its hits and counts are those of the documents it searched.
    bool IsSearchPartial() const { return m_pSearch != nullptr && m_bInterrupted; }
    // True.
    bool IsReady() override;
    // The time RunQuery and each poll of the counts give a search's work, and that each of the
    // kit's steps aims for (plat::fulltext::kStepBudget unless set). At least one step is
    // always done.
    void SetStepBudget(std::chrono::nanoseconds in_Budget) { m_StepBudget = in_Budget; }
    // The time a search's steps may take together (kSearchTimeLimit unless set): each step
    // keeps to its budget by searching fewer documents, so on a loaded machine a search of
    // many words takes many more steps; this bounds them all.
    void SetSearchTimeLimit(std::chrono::nanoseconds in_Limit) { m_SearchTimeLimit = in_Limit; }
    // The sort field's value ("TITLE") of the hit.
    bool GetResultText(std::uint32_t in_lIndex, wstring& io_Text) override;
    std::uint32_t GetCurrentIndex() override;
    // Marks each hit word of the running search inside the item's HTML with kHitStart and
    // kHitEnd. The HTML may be the item's bare text or a whole page built around it: the words
    // of the item's index document are found in it in order (WordAlignment.h), so a hit's
    // position names the word the index counted there, whatever the page adds or leaves out.
    // Only after a TEXT, TITLE or type-5 query with a running search; a title prefix search
    // marks the word that stands for the name's first word (or the page's first word). False
    // when there is nothing to mark it against or no hit word is found in the HTML.
    bool HighlightDocument(std::uint32_t in_lItemId, wstring& io_Html, std::int32_t in_lUnused,
                           bool in_bCountTitle) override;
    // Bisection over the hit titles (normalised text, code-unit order, a prefix first).
    std::unique_ptr<KrdDO> FindResultByText(const wstring& in_Text, int in_lFirst, int in_lLast,
                                            bool in_bClamp, std::uint8_t& io_Score) override;

    // ---- the collection
    // The collection handle from the control (created when in_bCreate allows it); false when
    // it cannot be had.
    bool OpenCollection(bool in_bCreate);
    // One preparing call on the collection with an operation code; false when it fails.
    bool PrepareCollection(std::int32_t in_lCode);
    // Whether a call of the kit on the collection was done; a failure is kept as the
    // control's last failure (it names the collection and the cause).
    bool Kept(const plat::Status& in_Done);
    // Submits the pending keys with the update's kind and discards them whatever the outcome;
    // then works the kit until it has nothing left. False when the submission fails.
    bool SubmitDocumentBatch();

    // ---- query texts
    // The query text of the query into io_Text (see the file comment). Sets the ranked flag,
    // the score offset, the title prefix flag and the field name (QRYNAME of the last
    // condition). False for a free-text query with more than one condition or a field other
    // than TEXT, a media-type condition without a media-type criterion, a word-search value
    // that ValidateFreeText refuses, and a field name that is not ASCII letters, digits
    // and "_".
    bool BuildQueryText(const KrdQuery& in_Query, wstring& io_Text);
    // The kit's sort order for the query, after BuildQueryText: "MEDIA asc TITLE asc"
    // for media order, else "Score desc TITLE asc" when ranked, else "TITLE asc".
    std::string GetSortOrder(const KrdQuery& in_Query) const;
    // The date clause of a date criterion against the zones in_Field "Start" and in_Field
    // "End": kind 1 (range) the item's range overlaps the asked one; kind 2 (day of the
    // year) both zones hold the month-day word; kind 3 (one date) the item's range holds
    // the date; any other kind (or no range set): empty.
    static wstring BuildDateClause(wstring_view in_Field, const KrdQryDateDO& in_Criterion);
    // A free text the word search can take: false for a tab or no word at all. One word is
    // taken as it is (an operator word is quoted, io_Text changes); more words must read
    // word, then any number of ("and" | "or") ["not"] word.
    static bool ValidateFreeText(wstring& io_Text);
    // Why ValidateFreeText refuses the text ("it ends with an operator"); empty when it
    // accepts it.
    static std::string_view FreeTextFault(wstring_view in_Text);
    // " and ", " not ", " or " (any case) become " <AND> ", " <NOT> ", " <OR> ", in that order.
    static void ConvertFreeText(wstring& io_Text);
    // One leading "<" dropped, the text begins with "and", "not" or "or" (any case), followed
    // by its end, " " or ">".
    static bool IsOperatorWord(wstring_view in_Text);
    // IsOperatorWord at the start or at any later word start.
    static bool ContainsOperatorWord(wstring_view in_Text);
    // Inserts the prefix at the first word start and before every later word that is not an
    // operator word.
    static void PrefixWords(wstring& io_Text, wstring_view in_Prefix);
    // Inserts the joiner and " " before every word after the first that is not an operator
    // word.
    static void JoinWords(wstring& io_Text, wstring_view in_Joiner);
    // A quoted literal of the kit's language: '"' text '"' with '"' and '\' escaped.
    static wstring QuoteLiteral(wstring_view in_Text);
    // ASCII letters, digits and "_", not empty: a name the query text may carry as a zone.
    static bool IsZoneName(wstring_view in_Name);

    KrdQryControlVerity* GetControl() const { return m_pControl; }
    plat::fulltext::Collection* GetCollection() const { return m_pCollection; }
    // After BuildQueryText: ranked by relevance, the score offset, a title prefix search, the
    // field name of the last condition.
    bool IsRanked() const { return m_bRanked; }
    std::uint8_t GetScoreOffset() const { return m_ScoreOffset; }
    bool IsTitlePrefixSearch() const { return m_bTitlePrefix; }
    const wstring& GetFieldName() const { return m_FieldName; }
    // The field named in sort orders and read by GetResultText.
    static constexpr std::string_view kSortField = "TITLE";
    // The zone of an index document that holds the item's name.
    static constexpr wstring_view kTitleZone = u"ST";

private:
    // The clause of one condition into io_Text; false when the whole text fails.
    bool AppendClause(const KrdQuery& in_Query, const KrdQueryCondition& in_Condition,
                      wstring& io_Text);
    // The word search of a TEXT or type-5 value (normalised, validated, converted).
    wstring BuildWordSearch(const KrdQuery& in_Query, wstring in_Value, const wstring& in_FieldName,
                            KrdQueryType in_lFieldType);
    // The counts of GetSearchCounts as the search stands, without giving it work.
    std::uint32_t ReadSearchCounts(int* io_pSearched, int* io_pTotal);
    // One work step of the running search; a step that fails leaves the book out.
    void WorkStep();
    // A book whose collection or tree cannot be read is left out of the search: noted for the
    // reader to tell once (KrdBook::NoteUnreadable) with the cause, its search freed, so it
    // gives no hits and the other books' searches go on.
    void LeaveBookOut(const plat::Status& in_Cause);
    // Null; the book left out first when the cause is a failure other than NotFound.
    std::unique_ptr<KrdDO> BookFailed(const plat::Status& in_Cause);
    // "ScoMeth" of the owner's library's user preferences (read once), 2 without them.
    std::int32_t GetScoringMethod();

    // The running search and its hit state; defined with the search calls.
    struct RunningSearch;

    KrdQryControlVerity* m_pControl = nullptr;
    KrdLibrary* m_pLibrary = nullptr;
    plat::fulltext::Collection* m_pCollection = nullptr;
    std::unique_ptr<RunningSearch> m_pSearch;
    // The book's tree table, opened on the first HighlightDocument.
    std::unique_ptr<KrdTable> m_pTreeTable;
    bool m_bRanked = false;
    std::uint8_t m_ScoreOffset = 0;
    bool m_bInterrupted = false;
    std::chrono::nanoseconds m_StepBudget = plat::fulltext::kStepBudget;
    std::chrono::nanoseconds m_SearchTimeLimit = kSearchTimeLimit;
    // Estimated number of documents to search; starts at 1, never decreases during a search.
    std::uint32_t m_lProgressEstimate = 1;
    wstring m_FieldName;
    // Why the last BuildQueryText failed, when a value was at fault; RunQuery hands it to the
    // control (GetLastFailure).
    std::string m_TextFault;
    bool m_bTitlePrefix = false;
    // "ScoMeth" as BuildQueryText read it.
    std::int32_t m_lScoringMethod = 2;
    // The open index update: its announced count, its mode and the pending keys.
    bool m_bUpdateOpen = false;
    std::uint32_t m_lBatchCapacity = 0;
    std::int32_t m_lBatchMode = 0;
    std::vector<std::string> m_BatchKeys;
};
