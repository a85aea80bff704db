// The query texts of the full-text handler: a KrdQuery written in the kit's query language (see
// KrdQryHandlerVerity.h for the language as this file writes it).
#include <algorithm>
#include <string>
#include <vector>

#include "datamodel/KrdQryCriteria.h"
#include "datamodel/KrdQueryType.h"
#include "foundation/CodePage1252.h"
#include "foundation/KruNormalise.h"
#include "foundation/KruText.h"
#include "library/KrdLibrary.h"
#include "platform/fs/Composition.h"
#include "platform/fulltext/IndexTerms.h"
#include "platform/fulltext/Tokenizer.h"
#include "preferences/KrdUserPreferences.h"
#include "search/IndexDocumentHtml.h"
#include "search/KrdQryControlVerity.h"
#include "search/KrdQryHandlerVerity.h"
#include "search/KrdQuery.h"

namespace {

// Field names with a meaning of their own.
constexpr wstring_view kTextField = u"TEXT";
constexpr wstring_view kTitleField = u"TITLE";
constexpr wstring_view kMediaField = u"MEDIA";

// NormaliseText options: a free text as the kit's free-text parser reads it (markup and
// references gone, apostrophes and hyphens to spaces), and the words of a word search (the same
// without removing markup). Neither folds to ASCII nor turns punctuation into spaces: the index
// keeps a word's accents and its inner dots ("café", "node.js"), so the words are then cut by
// the index's own tokenizer (CutAsIndexWords), accents kept.
constexpr std::uint16_t kFreeTextOptions = 0x927;
constexpr std::uint16_t kWordSearchOptions = 0x923;

// The user preference "ScoMeth": how the words of a ranked many-word search are joined.
constexpr std::int32_t kScoreAccrue = 1;
constexpr std::int32_t kScoreManyWords = 2;
constexpr std::int32_t kScoreNear = 3;

// The media type of text articles, whose names the ranked wrapper searches.
constexpr wstring_view kTextMediaType = u"9";

constexpr wstring_view kIn = u"<IN>";
constexpr wstring_view kAndOperator = u"<AND> ";
constexpr wstring_view kOrOperator = u"<OR> ";
constexpr wstring_view kNotOperator = u"<NOT> ";
constexpr wstring_view kMany = u"<MANY>";
constexpr wstring_view kNear = u"<NEAR>";
constexpr wstring_view kAccrue = u"<ACCRUE>";
constexpr wstring_view kWord = u"<WORD>";
constexpr wstring_view kCase = u"<CASE>";
constexpr wstring_view kPhrase = u"<PHRASE>";
constexpr wstring_view kOrder = u"<ORDER>";
constexpr wstring_view kSentence = u"<SENTENCE>";
constexpr wstring_view kParagraph = u"<PARAGRAPH>";
constexpr wstring_view kListJoiner = u",";

// The field token marker of zone values, as the index writes it.
const wstring& FieldMarker() {
    static const wstring s_Marker = WidenText(plat::fulltext::kFieldTokenMarker);
    return s_Marker;
}

// "XXX" value "XXX": a whole value as one token.
wstring FieldToken(wstring_view in_Value) {
    wstring token = FieldMarker();
    token += in_Value;
    token += FieldMarker();
    return token;
}

enum class OperatorKind { kNone, kConnector, kNot };

// Which operator word the text begins with (see IsOperatorWord).
OperatorKind OperatorWordAt(wstring_view in_Text) {
    if (!in_Text.empty() && in_Text.front() == u'<') {
        in_Text.remove_prefix(1);
    }
    struct Word {
        wstring_view m_Text;
        OperatorKind m_Kind;
    };
    static constexpr Word kWords[] = {
        {u"and", OperatorKind::kConnector},
        {u"not", OperatorKind::kNot},
        {u"or", OperatorKind::kConnector},
    };
    for (const Word& word : kWords) {
        if (in_Text.size() < word.m_Text.size()) {
            continue;
        }
        const wstring_view rest = in_Text.substr(word.m_Text.size());
        if (ToLowerText(in_Text.substr(0, word.m_Text.size())) == word.m_Text &&
            (rest.empty() || rest.front() == u' ' || rest.front() == u'>')) {
            return word.m_Kind;
        }
    }
    return OperatorKind::kNone;
}

// The text as the words that the index's tokenizer finds in it, joined by single blanks. A
// "<" or "&" left in a typed text is punctuation here (the reader types no markup), so that
// "<AND>" stays the operator word and no typed text hides words as a tag. A typed character
// that code page 1252 lacks is given to the tokenizer as the reference the book's text holds
// it as, so that "podr&#281;cznik" is one word as the index has it.
void CutAsIndexWords(wstring& io_Text) {
    std::string narrow;
    narrow.reserve(io_Text.size());
    for (const char16_t wUnit : io_Text) {
        const char c = static_cast<char>(UnitToCodePage1252(wUnit));
        if (wUnit > 0xFF && c == '?') {
            narrow += "&#" + std::to_string(static_cast<unsigned>(wUnit)) + ";";
        } else {
            narrow += c == '<' || c == '&' ? ' ' : c;
        }
    }
    plat::fulltext::Tokenizer tokenizer(narrow);
    plat::fulltext::Word word;
    std::string words;
    std::size_t lPreviousEnd = 0;
    while (tokenizer.Next(word)) {
        // Words that touch (characters of a script written without spaces) stay together: the
        // query reads them as the phrase of their characters.
        if (!words.empty() && word.m_lOffset != lPreviousEnd) {
            words += ' ';
        }
        words += tokenizer.WordText(word);
        lPreviousEnd = word.m_lOffset + word.m_lLength;
    }
    io_Text = WidenText(words);
}

// The start of every word, in order.
std::vector<TextPosition> WordStarts(wstring_view in_Text) {
    std::vector<TextPosition> starts;
    TextPosition lPosition = SkipSeparators(in_Text, 0, true);
    if (lPosition >= in_Text.size()) {
        return starts;
    }
    // Each next word start lies behind the previous one, so the loop ends.
    while (lPosition != kNoPosition) {
        starts.push_back(lPosition);
        lPosition = FindNextWordStart(in_Text, lPosition, false);
    }
    return starts;
}

// The word that starts at the position: up to the next space.
wstring_view WordAt(wstring_view in_Text, TextPosition in_lStart) {
    const wstring_view rest = in_Text.substr(in_lStart);
    return rest.substr(0, rest.find(u' '));
}

// How a message names what the person typed: whole when short, else its start and "...".
std::string TypedSearchName(wstring_view in_Typed) {
    constexpr std::size_t kNamedUnits = 40;
    std::string name = "the search \"" + NarrowText(in_Typed.substr(0, kNamedUnits));
    return name + (in_Typed.size() > kNamedUnits ? "...\"" : "\"");
}

// Why a typed search is larger than a search takes, counted as the person typed it (its bytes,
// its words), not as the query written from it; empty when it fits.
std::string TypedSizeFault(wstring_view in_Typed) {
    // One byte per character: the code page's.
    if (in_Typed.size() > plat::fulltext::kMaxQueryBytes) {
        return TypedSearchName(in_Typed) + " is " + std::to_string(in_Typed.size()) +
               " bytes long; a search takes at most " +
               std::to_string(plat::fulltext::kMaxQueryBytes) + " bytes";
    }
    // Its words to search for: "and", "or" and "not" join them.
    std::size_t lWords = 0;
    for (const TextPosition lStart : WordStarts(in_Typed)) {
        lWords += OperatorWordAt(WordAt(in_Typed, lStart)) == OperatorKind::kNone ? 1 : 0;
    }
    if (lWords > plat::fulltext::kMaxQueryTerms) {
        return TypedSearchName(in_Typed) + " holds " + std::to_string(lWords) +
               " words; a search takes at most " + std::to_string(plat::fulltext::kMaxQueryTerms) +
               " words";
    }
    return {};
}

// Inserts in_Insertion before every word start that in_bEach allows.
template <typename Allow>
void InsertBeforeWords(wstring& io_Text, wstring_view in_Insertion, Allow in_bEach) {
    const std::vector<TextPosition> starts = WordStarts(io_Text);
    wstring out;
    TextPosition lDone = 0;
    for (std::size_t l = 0; l < starts.size(); ++l) {
        if (!in_bEach(l, wstring_view(io_Text).substr(starts[l]))) {
            continue;
        }
        out.append(io_Text, lDone, starts[l] - lDone);
        out += in_Insertion;
        lDone = starts[l];
    }
    out.append(io_Text, lDone, wstring::npos);
    io_Text = std::move(out);
}

}  // namespace

bool KrdQryHandlerVerity::IsOperatorWord(wstring_view in_Text) {
    return OperatorWordAt(in_Text) != OperatorKind::kNone;
}

bool KrdQryHandlerVerity::ContainsOperatorWord(wstring_view in_Text) {
    if (IsOperatorWord(in_Text)) {
        return true;
    }
    for (const TextPosition lStart : WordStarts(in_Text)) {
        if (IsOperatorWord(in_Text.substr(lStart))) {
            return true;
        }
    }
    return false;
}

std::string_view KrdQryHandlerVerity::FreeTextFault(wstring_view in_Text) {
    if (in_Text.find(u'\t') != wstring::npos) {
        return "it holds a tab";
    }
    const std::vector<TextPosition> starts = WordStarts(in_Text);
    if (starts.empty()) {
        return "it holds no word";
    }
    if (starts.size() == 1) {
        return {};
    }
    OperatorKind previous = OperatorKind::kNone;
    for (std::size_t l = 0; l < starts.size(); ++l) {
        const OperatorKind kind = OperatorWordAt(WordAt(in_Text, starts[l]));
        if (l == 0 && kind != OperatorKind::kNone) {
            return "it begins with an operator";
        }
        if (kind == OperatorKind::kNot && previous != OperatorKind::kConnector) {
            return "\"not\" stands only right after \"and\" or \"or\"";
        }
        if (kind == OperatorKind::kConnector && previous != OperatorKind::kNone) {
            return "\"and\" or \"or\" follows an operator";
        }
        previous = kind;
    }
    return previous == OperatorKind::kNone ? std::string_view() : "it ends with an operator";
}

bool KrdQryHandlerVerity::ValidateFreeText(wstring& io_Text) {
    if (!FreeTextFault(io_Text).empty()) {
        return false;
    }
    const std::vector<TextPosition> starts = WordStarts(io_Text);
    if (starts.size() == 1) {
        // A lone operator word is searched as the word itself.
        const wstring_view word = WordAt(io_Text, starts.front());
        if (IsOperatorWord(word)) {
            io_Text.insert(starts.front() + word.size(), 1, u'"');
            io_Text.insert(starts.front(), 1, u'"');
        }
    }
    return true;
}

void KrdQryHandlerVerity::ConvertFreeText(wstring& io_Text) {
    ReplaceAll(io_Text, u" and ", u" <AND> ", true);
    ReplaceAll(io_Text, u" not ", u" <NOT> ", true);
    ReplaceAll(io_Text, u" or ", u" <OR> ", true);
}

void KrdQryHandlerVerity::PrefixWords(wstring& io_Text, wstring_view in_Prefix) {
    InsertBeforeWords(io_Text, in_Prefix, [](std::size_t in_lIndex, wstring_view in_Rest) {
        return in_lIndex == 0 || !IsOperatorWord(in_Rest);
    });
}

void KrdQryHandlerVerity::JoinWords(wstring& io_Text, wstring_view in_Joiner) {
    wstring insertion(in_Joiner);
    insertion += u' ';
    InsertBeforeWords(io_Text, insertion, [](std::size_t in_lIndex, wstring_view in_Rest) {
        return in_lIndex > 0 && !IsOperatorWord(in_Rest);
    });
}

wstring KrdQryHandlerVerity::QuoteLiteral(wstring_view in_Text) {
    wstring literal(1, u'"');
    for (const char16_t unit : in_Text) {
        if (unit == u'"' || unit == u'\\') {
            literal += u'\\';
        }
        literal += unit;
    }
    literal += u'"';
    return literal;
}

bool KrdQryHandlerVerity::IsZoneName(wstring_view in_Name) {
    for (const char16_t unit : in_Name) {
        if (unit > 0x7F) {
            return false;
        }
    }
    return plat::fulltext::IsValidZoneName(NarrowText(in_Name));
}

wstring KrdQryHandlerVerity::BuildDateClause(wstring_view in_Field,
                                             const KrdQryDateDO& in_Criterion) {
    std::int32_t lKind = 0;
    const KruDate* pFrom = nullptr;
    const KruDate* pTo = nullptr;
    if (!in_Criterion.GetRange(lKind, pFrom, pTo) || pFrom == nullptr) {
        return {};
    }
    const wstring start = wstring(in_Field) + u"Start";
    const wstring end = wstring(in_Field) + u"End";
    // Comparisons of one zone with a date word.
    auto compare = [](const wstring& in_Zone, wstring_view in_Operator, const KruDate& in_Date,
                      int in_lWordKind) {
        return in_Zone + wstring(in_Operator) + WidenText(FormatDateWord(in_Date, in_lWordKind));
    };
    switch (lKind) {
        case 1:
            // The item's range overlaps the asked one.
            if (pTo == nullptr) {
                return {};
            }
            return u"((" + compare(start, u"<=", *pTo, kDateWordFull) + u") <AND> (" +
                   compare(end, u">=", *pFrom, kDateWordFull) + u"))";
        case 2:
            // The day of the year, in any year.
            return u"(" + compare(start, u"<SUBSTRING>", *pFrom, kDateWordMonthDay) + u") <AND> (" +
                   compare(end, u"<SUBSTRING>", *pFrom, kDateWordMonthDay) + u")";
        case 3:
            // The item's range holds the date.
            return u"(" + compare(start, u"<=", *pFrom, kDateWordFull) + u") <AND> (" +
                   compare(end, u">=", *pFrom, kDateWordFull) + u")";
        default:
            return {};
    }
}

std::int32_t KrdQryHandlerVerity::GetScoringMethod() {
    return m_pLibrary != nullptr ? m_pLibrary->GetUserPreferences().GetScoMeth() : kScoreManyWords;
}

std::string KrdQryHandlerVerity::GetSortOrder(const KrdQuery& in_Query) const {
    std::string spec;
    if (in_Query.GetOrderMode() == KrdQueryOrder::kMediaThenTitle) {
        spec = "MEDIA asc ";
    } else if (m_bRanked) {
        spec = "Score desc ";
    }
    spec += kSortField;
    spec += " asc";
    return spec;
}

bool KrdQryHandlerVerity::BuildQueryText(const KrdQuery& in_Query, wstring& io_Text) {
    io_Text.clear();
    m_bRanked = false;
    m_bTitlePrefix = false;
    m_ScoreOffset = 0;
    m_FieldName.clear();
    m_lScoringMethod = GetScoringMethod();
    if (in_Query.IsFreeText()) {
        // The kit's free-text parser reads the words as they are.
        const KrdQueryCondition* pCondition = in_Query.GetCondition(0);
        if (in_Query.GetConditionCount() != 1 || pCondition->GetCriterion() == nullptr ||
            pCondition->GetFieldType().GetQueryName() != kTextField) {
            return false;
        }
        m_FieldName = pCondition->GetFieldType().GetQueryName();
        pCondition->GetCriterion()->GetQueryValue(io_Text);
        plat::fs::ComposeCharacters(io_Text);
        m_TextFault = TypedSizeFault(io_Text);
        if (!m_TextFault.empty()) {
            io_Text.clear();
            return false;
        }
        const wstring typed = io_Text;
        NormaliseText(io_Text, kFreeTextOptions);
        CutAsIndexWords(io_Text);
        // Signs alone ("*") ask for nothing the index holds: said, not searched for no hits.
        if (std::none_of(io_Text.begin(), io_Text.end(), IsLetterOrDigitUnit)) {
            m_TextFault = TypedSearchName(typed) + " cannot be read: it holds no word";
            io_Text.clear();
            return false;
        }
        m_bRanked = true;
        return true;
    }
    for (std::size_t l = 0; l < in_Query.GetConditionCount(); ++l) {
        if (!AppendClause(in_Query, *in_Query.GetCondition(l), io_Text)) {
            // A refused query leaves nothing of itself behind.
            io_Text.clear();
            m_bRanked = false;
            m_bTitlePrefix = false;
            m_FieldName.clear();
            return false;
        }
    }
    if (m_bRanked && m_FieldName == kTextField) {
        // Items whose name holds the words rank above those that only mention them.
        io_Text = u"[86](" + io_Text + u") <OR> [99](((" + io_Text + u")<IN>" +
                  wstring(kTitleZone) + u") <AND> (" + FieldToken(kTextMediaType) + u"<IN>MEDIA))";
        m_ScoreOffset = kRankedScoreOffset;
    }
    return true;
}

bool KrdQryHandlerVerity::AppendClause(const KrdQuery& in_Query,
                                       const KrdQueryCondition& in_Condition, wstring& io_Text) {
    const wstring field = in_Condition.GetFieldType().GetQueryName();
    const KrdQueryType lType = in_Condition.GetFieldType().GetQueryType();
    // The name comes from the book's query table: one that could change the query's
    // structure is refused.
    if (!IsZoneName(field)) {
        return false;
    }
    m_FieldName = field;
    if (field == kTextField && in_Query.GetOrderMode() == KrdQueryOrder::kRanked) {
        m_bRanked = true;
    }
    const KrdDO* pCriterion = in_Condition.GetCriterion();
    wstring body;
    if (pCriterion == nullptr) {
        // Only a MEDIA condition may go without a criterion: every media item.
        if (field != kMediaField) {
            return false;
        }
        body = FieldToken(u"true") + u"<IN>ALLMEDIA";
    } else if (lType == KrdQueryType::kIdentifiers || lType == KrdQueryType::kMedia) {
        const auto* pType = dynamic_cast<const KrdQryIDDO*>(pCriterion);
        if (pType == nullptr) {
            return false;
        }
        body = FieldToken(WidenText(std::to_string(KindNumber(pType->GetMediaTypeValue()) & 0xFF))) +
               wstring(kIn) + field;
    } else if (lType == KrdQueryType::kFixed) {
        // The value as the book holds it, quoted, so that it stays one token.
        wstring value;
        pCriterion->GetQueryValue(value);
        plat::fs::ComposeCharacters(value);
        body = QuoteLiteral(FieldToken(value)) + wstring(kIn) + field;
    } else if (lType == KrdQueryType::kDate) {
        const auto* pDate = dynamic_cast<const KrdQryDateDO*>(pCriterion);
        body = pDate != nullptr ? BuildDateClause(field, *pDate) : wstring();
        if (body.empty()) {
            return false;
        }
    } else {
        wstring value;
        pCriterion->GetQueryValue(value);
        // A letter typed with its accent apart is the one letter the index holds.
        plat::fs::ComposeCharacters(value);
        const bool bZoneValue = field != kTextField && lType != KrdQueryType::kTitle;
        const bool bTitlePrefix = field == kTitleField && in_Query.IsTitlePrefix();
        const wstring typed = value;
        m_TextFault = TypedSizeFault(typed);
        if (!m_TextFault.empty()) {
            return false;
        }
        if (bZoneValue) {
            KrdQryControlVerity::NormaliseZoneValue(value);
        } else {
            NormaliseText(value, kWordSearchOptions);
            CutAsIndexWords(value);
            // The start of a title is taken literally: its "and" or "not" is part of the
            // title, never an operator.
            if (bTitlePrefix ? WordStarts(value).empty() : !ValidateFreeText(value)) {
                m_TextFault = TypedSearchName(typed) + " cannot be read: " +
                              std::string(bTitlePrefix ? "it holds no word" : FreeTextFault(value));
                return false;
            }
            if (!bTitlePrefix) {
                ConvertFreeText(value);
            }
        }
        if (bTitlePrefix) {
            m_bTitlePrefix = true;
            body = u"(TITLE<STARTS>" + QuoteLiteral(value + u" -") + u")";
        } else if (bZoneValue) {
            body = u"(" + FieldToken(value) + u")" + wstring(kIn) + field;
        } else {
            body = BuildWordSearch(in_Query, std::move(value), field, lType);
        }
    }
    if (in_Condition.GetConnector() == KrdQueryCondition::kOr) {
        io_Text += kOrOperator;
    } else if (in_Condition.GetConnector() == KrdQueryCondition::kAnd) {
        io_Text += kAndOperator;
    }
    if (in_Condition.IsNegated()) {
        io_Text += kNotOperator;
    }
    io_Text += in_Condition.GetGrouping() == KrdQueryGrouping::kOpens ? u"((" : u"(";
    io_Text += body;
    io_Text += in_Condition.GetGrouping() == KrdQueryGrouping::kCloses ? u"))" : u")";
    return true;
}

wstring KrdQryHandlerVerity::BuildWordSearch(const KrdQuery& in_Query, wstring in_Value,
                                             const wstring& in_FieldName,
                                             KrdQueryType in_lFieldType) {
    // P goes before each word, J between words, G before the bracketed word list.
    wstring prefix;
    wstring joiner;
    wstring group;
    const bool bOperators = ContainsOperatorWord(in_Value);
    const bool bSingleWord = IsSingleWord(in_Value);
    const std::int32_t lProximity = in_Query.GetProximityMode();
    if (in_Query.GetOrderMode() == KrdQueryOrder::kRanked && !bOperators) {
        if (lProximity == KrdQueryProximity::kPhrase) {
            group += kMany;
        } else if (bSingleWord) {
            prefix += kMany;
        } else if (m_lScoringMethod == kScoreManyWords) {
            prefix += kMany;
            joiner += kAndOperator;
        } else if (m_lScoringMethod == kScoreNear) {
            joiner += kNear;
        } else if (m_lScoringMethod == kScoreAccrue) {
            joiner += kAccrue;
        }
    }
    wstring_view wordForm = kWord;
    switch (in_Query.GetWordFormMode()) {
        case KrdQueryWordForm::kCase:
            wordForm = kCase;
            break;
        case KrdQueryWordForm::kSoundAlike:
            wordForm = u"<SOUNDEX>";
            break;
        case KrdQueryWordForm::kThesaurus:
            wordForm = u"<THESAURUS>";
            break;
        case KrdQueryWordForm::kStem:
            wordForm = u"<STEM>";
            break;
        default:
            break;
    }
    if (!bSingleWord && !bOperators) {
        // A group of words joined by weight or nearness is ranked as a whole as well.
        auto many = [&] {
            if (joiner == kAccrue || joiner == kNear) {
                group += kMany;
            }
        };
        switch (lProximity) {
            case KrdQueryProximity::kPhrase:
                group += kPhrase;
                if (wordForm == kCase) {
                    wordForm = kWord;
                }
                break;
            case KrdQueryProximity::kSentenceInOrder:
                many();
                group += kOrder;
                group += kSentence;
                joiner = kListJoiner;
                break;
            case KrdQueryProximity::kSentence:
                many();
                group += kSentence;
                joiner = kListJoiner;
                break;
            case KrdQueryProximity::kParagraphInOrder:
                many();
                group += kOrder;
                group += kParagraph;
                joiner = kListJoiner;
                break;
            case KrdQueryProximity::kParagraph:
                many();
                group += kParagraph;
                joiner = kListJoiner;
                break;
            case KrdQueryProximity::kAllWords:
                if (joiner != kAccrue) {
                    joiner = kAndOperator;
                }
                break;
            default:
                break;
        }
    }
    prefix += wordForm;
    PrefixWords(in_Value, prefix);
    if (!joiner.empty()) {
        JoinWords(in_Value, joiner);
    }
    if (!group.empty()) {
        in_Value = group + u"(" + in_Value + u")";
    }
    if (in_lFieldType == KrdQueryType::kTitle) {
        const wstring_view zone = in_FieldName == kTitleField ? kTitleZone : in_FieldName;
        in_Value = u"(" + in_Value + u")" + wstring(kIn) + wstring(zone);
    }
    return in_Value;
}
