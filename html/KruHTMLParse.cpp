#include "html/KruHTMLParse.h"

#include <algorithm>
#include <utility>

#include "foundation/KruText.h"
#include "foundation/KruTextBuffers.h"

namespace {

constexpr std::size_t kNotFound = std::string::npos;

// Name lists of the parsing rules; names are compared without regard to case.
constexpr const char* kRawTextElements[] = {"script", "applet", "style", nullptr};
constexpr const char* kOptionalEndElements[] = {"p", "li", "td", "th", "tr", "dd", "dt", nullptr};
constexpr const char* kParagraphBreakers[] = {"body", "div", "pre",  "li",     "dt",   "dd",
                                              "td",   "th",  "form", "center", nullptr};
constexpr const char* kBlockElements[] = {
    "body", "div", "h1", "h2",  "h3",   "h4",    "h5", "h6", "pre", "dl",   "dd",     "dt",
    "ol",   "ul",  "li", "dir", "menu", "table", "tr", "td", "th",  "form", "center", nullptr};
constexpr const char* kListContainers[] = {"ol", "ul", "menu", nullptr};
constexpr const char* kCells[] = {"td", "th", nullptr};

// Room for at least that many bytes in a parse buffer, taken from the kept ones when it has
// too little (a buffer's content is replaced after this).
void ReserveBuffer(std::string& io_Buffer, std::size_t in_lSize) {
    if (io_Buffer.capacity() < in_lSize) {
        KeepByteBuffer(std::move(io_Buffer));
        io_Buffer = TakeByteBuffer(in_lSize);
    }
}

std::string LowerName(std::string_view in_Name) {
    std::string lower(in_Name);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

bool IsParagraph(std::string_view in_Name) {
    return EqualsIgnoreCase(in_Name, "p");
}

// The first occurrence of in_What at or after in_lFrom, letters compared without regard to
// case (A to Z only, which is all the searched marks hold); kNotFound when there is none.
std::size_t FindNoCase(std::string_view in_Text, std::size_t in_lFrom, std::string_view in_What) {
    if (in_What.empty() || in_What.size() > in_Text.size()) {
        return kNotFound;
    }
    const std::size_t lLast = in_Text.size() - in_What.size();
    for (std::size_t p = in_Text.find(in_What[0], in_lFrom); p != kNotFound && p <= lLast;
         p = in_Text.find(in_What[0], p + 1)) {
        if (EqualsIgnoreCase(in_Text.substr(p, in_What.size()), in_What)) {
            return p;
        }
    }
    return kNotFound;
}

bool HasBlank(std::string_view in_Text) {
    return std::any_of(in_Text.begin(), in_Text.end(), [](char c) { return IsHTMLBlank(c); });
}

}  // namespace

KruHTMLParse::KruHTMLParse(bool in_bPassThrough) : m_bPassThrough(in_bPassThrough) {
    Reset();
}

KruHTMLParse::~KruHTMLParse() {
    // The buffers of a long page serve the next parse.
    KeepByteBuffer(std::move(m_Buffer));
    KeepByteBuffer(std::move(m_Document));
}

// ---- Set-up ----

void KruHTMLParse::Reset() {
    m_Buffer.clear();
    m_lConsumed = 0;
    m_lPosition = 0;
    m_lTokenLength = 0;
    m_lParagraphIndex = 0;
    m_bMatched = false;
    m_bInComment = false;
    m_bInScript = false;
    m_bStopped = false;
    m_bSuspended = false;
    m_bEmptyPending = false;
    m_bOptionalEnd = false;
    m_bNeedMoreInput = false;
    m_bInCloseHook = false;
    m_CurrentName.clear();
    m_CurrentTagText.clear();
    ClearStacks();
    m_Entries.emplace_back();
    BufferChanged();
}

void KruHTMLParse::SetContext(const char* const* in_pNames) {
    m_pContext = in_pNames;
}

int KruHTMLParse::OpenFiles(const char* in_pInput, const char* in_pOutput) {
    m_InputName = in_pInput != nullptr ? in_pInput : "";
    m_OutputName = in_pOutput != nullptr ? in_pOutput : "";
    m_bInputEnded = false;
    m_bReadFailed = false;
    m_bWriteFailed = false;
    m_ReadBlock.clear();
    m_lReadPosition = 0;
    if (!m_InputName.empty()) {
        auto input = plat::fs::File::Open(m_InputName, plat::fs::Access::Read,
                                          plat::fs::Disposition::OpenExisting);
        if (!input) {
            return kInputFailed;
        }
        m_Input = std::move(*input);
    }
    if (!m_OutputName.empty()) {
        auto output = plat::fs::File::Open(m_OutputName, plat::fs::Access::Write,
                                           plat::fs::Disposition::CreateAlways);
        if (!output) {
            m_Input.Close().IgnoreError();  // read only: nothing is lost
            return kOutputFailed;
        }
        m_Output = std::move(*output);
    }
    return kParseOk;
}

void KruHTMLParse::CloseFiles() {
    if (m_Output.IsOpen() && !m_Output.Close()) {
        m_bWriteFailed = true;
    }
    if (m_Input.IsOpen()) {
        m_Input.Close().IgnoreError();  // read only: nothing is lost
    }
}

void KruHTMLParse::ClearStacks() {
    m_Entries.clear();
    m_OpenNames.clear();
    m_lNotKept = 0;
    m_lParagraphIndex = 0;
    m_Log.clear();
    m_Document.clear();
    m_lDocumentFlushed = 0;
}

// ---- Parsing ----

int KruHTMLParse::ParseFile(const char* in_pInput, const char* in_pOutput,
                            const char* const* in_pContext) {
    Reset();
    const int lOpened = OpenFiles(in_pInput, in_pOutput);
    if (lOpened != kParseOk) {
        return lOpened;
    }
    if (!m_Input.IsOpen()) {
        CloseFiles();
        return kInputFailed;
    }
    SetContext(in_pContext);
    // A suspended step leaves its rest in the buffer: the loop goes on until that is parsed too.
    while (!m_bStopped && !m_bReadFailed && (!m_bInputEnded || m_lConsumed < m_Buffer.size())) {
        ParseNext();
    }
    CloseFiles();
    ClearStacks();
    if (m_bReadFailed) {
        return kInputFailed;
    }
    return m_bWriteFailed ? kOutputFailed : kParseOk;
}

void KruHTMLParse::ParseNext() {
    if (!m_Input.IsOpen()) {
        return;
    }
    m_bSuspended = false;
    while (ParseNextChunk()) {
    }
    FlushDocument();
}

bool KruHTMLParse::ParseNextChunk() {
    const std::size_t lDepth = m_Entries.size();
    do {
        if (!ReadChunk()) {
            return false;
        }
        ParseStep();
        if (m_bStopped || m_bSuspended) {
            break;
        }
        // A started element is read to its end before the output is written.
    } while (m_Entries.size() > lDepth || m_bNeedMoreInput);
    if (!m_bSuspended) {
        FlushDocument();
    }
    return !m_bStopped && !m_bSuspended;
}

bool KruHTMLParse::ReadChunk() {
    // Keep what a suspended or unfinished step left, and append the next piece of the input.
    m_Buffer.erase(0, m_lConsumed);
    m_lConsumed = 0;
    m_lPosition = 0;
    // A tag or comment that only more input can close: read at least as much again, so that
    // a long unclosed quote costs reads that grow geometrically, not one per ">".
    const std::size_t lWanted = m_bNeedMoreInput ? std::max<std::size_t>(m_Buffer.size(), 1) : 1;
    m_bNeedMoreInput = false;
    std::size_t lAppended = 0;
    while (!m_bInputEnded) {
        if (m_lReadPosition >= m_ReadBlock.size()) {
            m_ReadBlock.resize(m_lReadBlockSize);
            auto read = m_Input.Read(m_ReadBlock.data(), m_ReadBlock.size());
            if (!read) {
                m_bReadFailed = true;
            }
            const std::size_t lRead = read ? *read : 0;
            m_ReadBlock.resize(lRead);
            m_lReadPosition = 0;
            if (lRead == 0) {
                m_bInputEnded = true;
                break;
            }
        }
        // The piece ends at a ">" once enough has been read: text after the last ">" of the
        // block waits for the next block.
        const std::string_view available(m_ReadBlock.data() + m_lReadPosition,
                                         m_ReadBlock.size() - m_lReadPosition);
        const std::size_t lClose = available.rfind('>');
        if (lClose == kNotFound || lAppended + lClose + 1 < lWanted) {
            m_Buffer.append(available);
            lAppended += available.size();
            m_lReadPosition = m_ReadBlock.size();
            continue;
        }
        m_Buffer.append(available.substr(0, lClose + 1));
        m_lReadPosition += lClose + 1;
        break;
    }
    BufferChanged();
    return !m_Buffer.empty();
}

void KruHTMLParse::ParseMore(wstring_view in_Text) {
    ParseMore(std::string_view(WideToNarrowString(in_Text)));
}

void KruHTMLParse::ParseMore(std::string_view in_Text) {
    // Text a suspended step left behind comes first.
    m_Buffer.erase(0, m_lConsumed);
    m_Buffer.append(in_Text);
    m_lConsumed = 0;
    m_lPosition = 0;
    BufferChanged();
    ParseStep();
    FlushDocument();
}

void KruHTMLParse::ParseText(wstring_view in_Text) {
    Reset();
    ReserveBuffer(m_Buffer, in_Text.size());
    NarrowText(m_Buffer, in_Text);
    ParseWholeBuffer();
}

void KruHTMLParse::ParseText(std::string_view in_Text) {
    Reset();
    ReserveBuffer(m_Buffer, in_Text.size());
    m_Buffer.assign(in_Text);
    ParseWholeBuffer();
}

void KruHTMLParse::ParseOwnedText(std::string&& io_Text) {
    Reset();
    KeepByteBuffer(std::move(m_Buffer));
    m_Buffer.swap(io_Text);
    ParseWholeBuffer();
}

void KruHTMLParse::ParseWholeBuffer() {
    BufferChanged();
    // The document output is at most the text: one allocation instead of a series of them.
    ReserveBuffer(m_Document, m_Buffer.size());
    ParseStep();
    // Nothing can resume the parse after this call: a suspended step is carried on at once.
    while (m_bSuspended && !m_bStopped) {
        ParseStep();
    }
    FlushDocument();
    ClearStacks();
}

void KruHTMLParse::Stop() {
    m_bStopped = true;
}

void KruHTMLParse::Suspend() {
    m_bSuspended = true;
}

void KruHTMLParse::ParseStep() {
    m_bSuspended = false;
    for (;;) {
        m_bMatched = false;
        m_bTagTaken = false;
        bool bWasInComment = false;
        bool bIsEmpty = false;
        if (MatchEmptyPending()) {
            CloseTop(false);
        } else if (MatchCommentEnd()) {
            CloseTop(true);
        } else if (m_bNeedMoreInput) {
            return;  // the comment's end depends on input not read yet
        } else if (MatchCommentStart(bWasInComment)) {
            Emit(kEmitToken);
            if (!bWasInComment) {
                const bool bKept = OnCommentStart();
                if (!bKept) {
                    DropToken();
                }
                Push(false, bKept, std::string(kCommentName), std::string(kCommentName));
            }
        } else if (MatchEndTag()) {
            CloseTop(false);
        } else if (MatchStartTag(bIsEmpty)) {
            m_bEmptyPending = bIsEmpty;
            Emit(kEmitToken);
            const bool bKept = OnStartTag(m_CurrentName, m_CurrentTagText);
            if (!bKept) {
                DropToken();
            }
            Push(m_bOptionalEnd, bKept, m_CurrentName, m_CurrentTagText);
        } else if (m_bMatched) {
            Emit(kEmitToken);  // a token that is not structure: copied as text
        }
        if (m_bStopped) {
            break;
        }
        if (m_bSuspended) {
            return;
        }
        if (!m_bMatched) {
            break;
        }
    }
    if (!m_bStopped && TagNeedsMoreInput()) {
        m_bNeedMoreInput = true;
        return;
    }
    Emit(kEmitRest);
}

bool KruHTMLParse::MoreInputMayFollow() const {
    return m_Input.IsOpen() && !m_bInputEnded && !m_bReadFailed;
}

bool KruHTMLParse::TagNeedsMoreInput() {
    if (m_bInScript || !MoreInputMayFollow()) {
        return false;
    }
    // A "<" whose tag the scanner could not close yet: a closing quote or "%>" may follow.
    const KruTagFields& tag = FirstTag();
    return !tag.m_bFound && tag.m_lStart != kNoTagPosition;
}

// ---- Matching ----

const KruTagFields& KruHTMLParse::FirstTag() {
    if (m_lFirstTagFrom != m_lConsumed) {
        // The memo keeps a run of "<" that open no tag ("<<<< ... >") linear.
        ScanTagText(m_Buffer, static_cast<std::uint32_t>(m_lConsumed), m_FirstTag, &m_ScanMemo);
        m_lFirstTagFrom = m_lConsumed;
    }
    return m_FirstTag;
}

std::size_t KruHTMLParse::FindCached(CachedFind& io_Cache, std::string_view in_What,
                                     bool in_bIgnoreCase) {
    // An answer found from an earlier point stays right while it lies at or after the
    // consumed point: nothing between the two points matched.
    if (io_Cache.m_bValid && io_Cache.m_lFrom <= m_lConsumed &&
        (io_Cache.m_lFound == kNotFound || io_Cache.m_lFound >= m_lConsumed)) {
        return io_Cache.m_lFound;
    }
    const std::string_view buffer(m_Buffer);
    io_Cache.m_lFrom = m_lConsumed;
    io_Cache.m_lFound = in_bIgnoreCase ? FindNoCase(buffer, m_lConsumed, in_What)
                                       : buffer.find(in_What, m_lConsumed);
    io_Cache.m_bValid = true;
    return io_Cache.m_lFound;
}

void KruHTMLParse::BufferChanged() {
    m_ScanMemo = KruTagScanMemo{};
    m_lFirstTagFrom = kNotFound;
    m_CommentStartFind.m_bValid = false;
    m_CommentEndFind.m_bValid = false;
    m_CommentSlashEndFind.m_bValid = false;
    m_ScriptEndFind.m_bValid = false;
}

std::size_t KruHTMLParse::OpenCount() const {
    return m_Entries.empty() ? 0 : m_Entries.size() - 1;
}

bool KruHTMLParse::MatchEmptyPending() {
    // An empty element is closed before anything else is read, so that it never holds
    // content (not even a comment that follows it).
    if (!m_bEmptyPending) {
        return false;
    }
    m_bEmptyPending = false;
    if (OpenCount() == 0) {
        return false;
    }
    m_lPosition = m_lConsumed;
    m_lTokenLength = 0;
    m_bMatched = true;
    return true;
}

bool KruHTMLParse::TokenBefore(std::size_t in_lMark) {
    // In a script only its end tag counts; elsewhere any "<", which is handled first.
    return m_bInScript ? MatchScriptEnd(in_lMark, false)
                       : m_Buffer.find('<', m_lConsumed) < in_lMark;
}

bool KruHTMLParse::MatchCommentEnd() {
    if (!m_bInComment || OpenCount() == 0) {
        return false;
    }
    std::size_t lMark = FindCached(m_CommentEndFind, "-->", false);
    std::size_t lMarkLength = 3;
    if (lMark == kNotFound) {
        lMark = FindCached(m_CommentSlashEndFind, "--/>", false);
        lMarkLength = 4;
        if (lMark == kNotFound) {
            return false;
        }
    }
    if (TokenBefore(lMark)) {
        return false;
    }
    if (lMarkLength == 4 && MoreInputMayFollow()) {
        // "--/>" ends the comment only when no "-->" follows anywhere: read on first.
        m_bNeedMoreInput = true;
        return false;
    }
    m_bMatched = true;
    m_bInComment = false;
    m_lPosition = lMark + lMarkLength;
    m_lTokenLength = static_cast<std::int64_t>(lMarkLength);
    return true;
}

bool KruHTMLParse::MatchCommentStart(bool& io_bWasInComment) {
    const std::size_t lMark = FindCached(m_CommentStartFind, "<!--", false);
    if (lMark == kNotFound) {
        return false;
    }
    if (TokenBefore(lMark)) {
        return false;
    }
    io_bWasInComment = m_bInComment;
    m_bMatched = true;
    m_bInComment = true;
    m_lPosition = lMark + 4;
    m_lTokenLength = 4;
    m_CurrentName = kCommentName;
    m_CurrentTagText = kCommentName;
    return true;
}

bool KruHTMLParse::MatchScriptEnd(std::size_t in_lLimit, bool in_bConsume) {
    if (!m_bInScript) {
        return false;
    }
    const std::size_t lStart = FindCached(m_ScriptEndFind, "</script", true);
    if (lStart == kNotFound || lStart >= in_lLimit) {
        return false;
    }
    const std::size_t lClose = m_Buffer.find('>', lStart + 8);
    if (lClose == kNotFound || lClose >= in_lLimit) {
        return false;
    }
    if (in_bConsume) {
        m_lTokenLength = static_cast<std::int64_t>(lClose - lStart + 1);
        m_lPosition = lClose + 1;
        m_bMatched = true;
        m_bInScript = false;
        m_CurrentName = m_Buffer.substr(lStart + 2, 6);
        m_CurrentTagText = m_Buffer.substr(lStart, lClose - lStart + 1);
    }
    return true;
}

bool KruHTMLParse::TakeTag(const KruTagFields& in_Tag) {
    m_bMatched = true;
    m_lPosition = in_Tag.m_lEnd + std::size_t{1};
    m_lTokenLength = in_Tag.m_lLength;
    // Assigned in place: the texts keep their room from tag to tag.
    m_CurrentName.assign(m_Buffer, in_Tag.m_lNameStart, in_Tag.m_lNameLength);
    m_CurrentTagText.assign(m_Buffer, in_Tag.m_lStart, in_Tag.m_lLength);
    m_bTagTaken = true;
    return !in_Tag.m_bCutShort;
}

bool KruHTMLParse::ImplicitClose() {
    // The tag stays in the buffer and is read again in the next step.
    m_lPosition -= static_cast<std::size_t>(m_lTokenLength);
    m_lTokenLength = 0;
    return true;
}

bool KruHTMLParse::MatchEndTag() {
    if (m_bInScript) {
        if (!MatchScriptEnd(kNotFound, true) || OpenCount() == 0) {
            return false;
        }
        return m_pContext == nullptr || IsInList("script", m_pContext);
    }
    const KruTagFields& tag = FirstTag();
    if (!tag.m_bFound) {
        return false;
    }
    if (!TakeTag(tag)) {
        return false;  // a broken tag is copied as text
    }
    if (m_bInComment && !IsInList(m_CurrentName, kRawTextElements)) {
        return false;
    }
    if (OpenCount() == 0) {
        return false;
    }
    const Entry& top = m_Entries.back();
    const bool bEndTag = tag.m_bEndTag;
    const bool bSameName = EqualsIgnoreCase(m_CurrentName, top.m_Name);
    if (bEndTag && bSameName) {
        if (IsParagraph(m_CurrentName)) {
            m_lParagraphIndex = 0;
        }
        return true;
    }
    if (top.m_bOptionalEnd && bSameName) {
        // "<li>" inside "li": the open one ends here.
        if (IsParagraph(m_CurrentName)) {
            m_lParagraphIndex = 0;
        }
        return ImplicitClose();
    }
    if (m_lParagraphIndex != 0 && IsInList(m_CurrentName, kBlockElements)) {
        const bool bValid = m_lParagraphIndex < m_Entries.size() &&
                            IsParagraph(m_Entries[m_lParagraphIndex].m_Name);
        if (bValid) {
            BringParagraphToTop();
            m_lParagraphIndex = 0;
            return ImplicitClose();
        }
        m_lParagraphIndex = 0;
    }
    if (!bEndTag) {
        return false;  // left to MatchStartTag
    }
    const std::string_view topName = m_Entries.back().m_Name;
    if ((EqualsIgnoreCase(topName, "li") && IsInList(m_CurrentName, kListContainers)) ||
        (EqualsIgnoreCase(topName, "dd") && EqualsIgnoreCase(m_CurrentName, "dir")) ||
        (IsInList(topName, kCells) && EqualsIgnoreCase(m_CurrentName, "tr"))) {
        return ImplicitClose();
    }
    if (m_pContext != nullptr && !IsInList(m_CurrentName, m_pContext)) {
        return false;
    }
    // The top's name differs, so any open element of that name lies below the top.
    if (!IsElementOpen(m_CurrentName)) {
        return false;  // a stray end tag is copied as text
    }
    // The end tag closes the top although it names an outer element. A pending paragraph
    // on top stays open: the element under it is closed instead.
    if (m_lParagraphIndex != 0 && m_lParagraphIndex == m_Entries.size() - 1 &&
        IsParagraph(topName) && m_Entries.size() > 2) {
        SwapTopTwo();
        m_lParagraphIndex = 0;
    }
    return true;
}

bool KruHTMLParse::MatchStartTag(bool& io_bIsEmpty) {
    if (m_bInScript) {
        return false;
    }
    const KruTagFields& tag = FirstTag();
    if (!tag.m_bFound || tag.m_bEndTag) {
        return false;
    }
    // A start tag that the end-tag match left to this one was taken there, in this step.
    if (m_bTagTaken ? tag.m_bCutShort : !TakeTag(tag)) {
        return false;
    }
    if (EqualsIgnoreCase(m_CurrentName, "script")) {
        m_bInScript = true;  // even when the tag is not recognised below
    }
    // A found tag's fields depend on its own characters only, so those of the buffer's scan
    // hold for the tag on its own.
    io_bIsEmpty = IsEmptyElementTag(tag, m_CurrentName);
    m_bOptionalEnd = IsInList(m_CurrentName, kOptionalEndElements);
    if (m_bInComment && !IsInList(m_CurrentName, kRawTextElements)) {
        return false;
    }
    if (m_pContext == nullptr || IsInList(m_CurrentName, m_pContext)) {
        if (IsParagraph(m_CurrentName)) {
            m_lParagraphIndex = std::max<std::size_t>(m_Entries.size(), 1);
        }
        return true;
    }
    if (IsInList("p", m_pContext)) {
        return IsInList(m_CurrentName, kParagraphBreakers);
    }
    return false;
}

// ---- Outputs ----

void KruHTMLParse::Emit(int in_lKind) {
    const std::size_t lEnd = in_lKind == kEmitRest ? m_Buffer.size() : m_lPosition;
    if (lEnd <= m_lConsumed) {
        return;
    }
    const std::string_view text(m_Buffer.data() + m_lConsumed, lEnd - m_lConsumed);
    if (!m_bPassThrough && OpenCount() > 0) {
        if (in_lKind == kEmitClose) {
            // The closing element's content ends before its end token.
            const std::size_t lCut = std::max(
                m_lConsumed,
                lEnd - std::min<std::size_t>(static_cast<std::size_t>(m_lTokenLength), lEnd));
            m_Log.append(text.substr(0, lCut - m_lConsumed));
            Entry& top = m_Entries.back();
            top.m_lContentEnd = m_Log.size();
            top.m_bContentClosed = true;
            m_Log.append(text.substr(lCut - m_lConsumed));
        } else {
            m_Log.append(text);
        }
    }
    if (m_lNotKept == 0) {
        m_Document.append(text);
    }
    m_lConsumed = lEnd;
}

void KruHTMLParse::Flush() {
    if (!m_OutputName.empty() && m_Output.IsOpen() && !m_Document.empty()) {
        if (!m_Output.Write(m_Document.data(), m_Document.size())) {
            m_bWriteFailed = true;
        }
    }
}

void KruHTMLParse::FlushDocument() {
    Flush();
    m_lDocumentFlushed += m_Document.size();
    m_Document.clear();
}

// ---- The stacks ----

void KruHTMLParse::Push(bool in_bOptionalEnd, bool in_bKept, std::string in_Name,
                        std::string in_TagText) {
    if (m_Entries.empty()) {
        m_Entries.emplace_back();  // the document
    }
    Entry entry;
    entry.m_bOptionalEnd = in_bOptionalEnd;
    entry.m_bKept = in_bKept;
    entry.m_Name = std::move(in_Name);
    entry.m_TagText = std::move(in_TagText);
    entry.m_lContentStart = m_Log.size();
    entry.m_lDocumentStart = DocumentPosition();
    std::size_t& lOpenCount = m_OpenNames[LowerName(entry.m_Name)];
    ++lOpenCount;
    entry.m_pOpenCount = &lOpenCount;
    if (!in_bKept) {
        ++m_lNotKept;
    }
    m_Entries.push_back(std::move(entry));
}

void KruHTMLParse::Pop() {
    if (OpenCount() == 0) {
        return;
    }
    const Entry& top = m_Entries.back();
    // A name's entry stays when its count falls to zero: elements of the same few names open
    // and close all through a page, and each would otherwise insert and erase it again.
    if (top.m_pOpenCount != nullptr && *top.m_pOpenCount > 0) {
        --*top.m_pOpenCount;
    }
    if (!top.m_bKept) {
        --m_lNotKept;
    }
    m_Entries.pop_back();
    if (OpenCount() == 0) {
        m_Log.clear();  // no element is left to see it
    }
}

void KruHTMLParse::CloseTop(bool in_bComment) {
    Emit(kEmitClose);
    if (OpenCount() == 0) {
        return;
    }
    const Entry& top = m_Entries.back();
    m_bInCloseHook = true;
    if (in_bComment) {
        OnCommentEnd(GetEntryOutput(m_Entries.size() - 1), top.m_bKept);
    } else {
        OnEndTag(top.m_Name, GetEntryOutput(m_Entries.size() - 1), top.m_bKept);
    }
    m_bInCloseHook = false;
    Pop();
}

void KruHTMLParse::BringParagraphToTop() {
    const auto paragraph = m_Entries.begin() + static_cast<std::ptrdiff_t>(m_lParagraphIndex);
    std::rotate(paragraph, paragraph + 1, m_Entries.end());
}

void KruHTMLParse::SwapTopTwo() {
    std::swap(m_Entries[m_Entries.size() - 1], m_Entries[m_Entries.size() - 2]);
}

std::string_view KruHTMLParse::GetEntryName(std::size_t in_lIndex) const {
    return in_lIndex < m_Entries.size() ? std::string_view(m_Entries[in_lIndex].m_Name)
                                        : std::string_view();
}

std::string_view KruHTMLParse::GetEntryTagText(std::size_t in_lIndex) const {
    return in_lIndex < m_Entries.size() ? std::string_view(m_Entries[in_lIndex].m_TagText)
                                        : std::string_view();
}

bool KruHTMLParse::IsEntryKept(std::size_t in_lIndex) const {
    return in_lIndex < m_Entries.size() && m_Entries[in_lIndex].m_bKept;
}

std::string_view KruHTMLParse::GetEntryOutput(std::size_t in_lIndex) const {
    if (in_lIndex == 0) {
        return m_Document;
    }
    if (m_bPassThrough || in_lIndex >= m_Entries.size()) {
        return {};
    }
    const Entry& entry = m_Entries[in_lIndex];
    const std::size_t lStart = std::min(entry.m_lContentStart, m_Log.size());
    const std::size_t lEnd = std::clamp(entry.m_bContentClosed ? entry.m_lContentEnd : m_Log.size(),
                                        lStart, m_Log.size());
    return std::string_view(m_Log).substr(lStart, lEnd - lStart);
}

bool KruHTMLParse::IsElementOpen(std::string_view in_Name) const {
    const auto name = m_OpenNames.find(LowerName(in_Name));
    return name != m_OpenNames.end() && name->second > 0;
}

// ---- Operations for hooks ----

bool KruHTMLParse::DropToken() {
    if (m_lTokenLength <= 0) {
        return false;
    }
    const auto lLength = static_cast<std::size_t>(m_lTokenLength);
    if (!m_bPassThrough && OpenCount() > 0) {
        m_Log.resize(m_Log.size() - std::min(lLength, m_Log.size()));
        // Entries never start after the token they received; clamp those that would.
        for (std::size_t i = m_Entries.size() - 1; i > 0; --i) {
            Entry& entry = m_Entries[i];
            if (entry.m_lContentStart <= m_Log.size() &&
                (!entry.m_bContentClosed || entry.m_lContentEnd <= m_Log.size())) {
                break;
            }
            entry.m_lContentStart = std::min(entry.m_lContentStart, m_Log.size());
            entry.m_lContentEnd = std::min(entry.m_lContentEnd, m_Log.size());
        }
    }
    if (m_lNotKept == 0) {
        m_Document.resize(m_Document.size() - std::min(lLength, m_Document.size()));
    }
    m_lPosition -= std::min(lLength, m_lPosition);
    m_lTokenLength = 0;
    return true;
}

bool KruHTMLParse::AttributeValueIs(const KruAttribParse& in_Tag, const char* in_pName,
                                    const char* in_pExpected) {
    return in_pExpected == nullptr || in_Tag.GetValue(in_pName) == in_pExpected;
}

bool KruHTMLParse::SetAttributeValue(const char* in_pName, const char* in_pValue,
                                     const char* in_pExpected) {
    return EditTag(in_pName, in_pValue != nullptr ? in_pValue : "", in_pExpected, false);
}

bool KruHTMLParse::RemoveAttribute(const char* in_pName, const char* in_pExpected) {
    return EditTag(in_pName, "", in_pExpected, true);
}

std::uint32_t KruHTMLParse::RemoveAttributesWhere(
    const std::function<bool(const KruAttribParse&, std::uint32_t)>& in_Test) {
    if (m_Entries.empty()) {
        return 0;
    }
    const std::string oldTag = m_CurrentTagText;
    const KruAttribParse tag(kBorrowText, oldTag, 0);
    std::string newTag;
    std::size_t lCopied = 0;  // oldTag is copied up to here
    std::size_t lFirst = kNotFound;
    std::uint32_t lRemoved = 0;
    for (std::uint32_t i = 0; i < tag.GetAttributeCount(); ++i) {
        if (!in_Test(tag, i)) {
            continue;
        }
        const std::size_t lNameStart = tag.GetNameStarts()[i];
        const std::size_t lNameEnd = lNameStart + tag.GetNameLengths()[i];
        const std::size_t lValueStart = tag.GetValueStarts()[i];
        const std::size_t lValueLength = tag.GetValueLengths()[i];
        const bool bQuoted = tag.GetQuotedFlags()[i] != 0;
        if (lNameStart < lCopied) {
            continue;  // inside what an earlier removal took
        }
        // As in EditTag: an attribute without "=" ends with its name.
        const bool bHasValue =
            bQuoted || lValueLength > 0 ||
            (lValueStart > lNameEnd &&
             std::string_view(oldTag).substr(lNameEnd, lValueStart - lNameEnd).find('=') !=
                 kNotFound);
        std::size_t lTo = bHasValue ? lValueStart + lValueLength : lNameEnd;
        if (bHasValue && bQuoted && lTo < oldTag.size() && oldTag[lTo] == '"') {
            ++lTo;
        }
        newTag.append(oldTag, lCopied, lNameStart - lCopied);
        lCopied = std::max(lTo, lNameStart);
        if (lFirst == kNotFound) {
            lFirst = lNameStart;
        }
        ++lRemoved;
    }
    if (lRemoved == 0) {
        return 0;
    }
    newTag.append(oldTag, lCopied, kNotFound);
    if (m_lTokenLength == static_cast<std::int64_t>(oldTag.size())) {
        ReplaceTokenTail(oldTag.size() - lFirst, std::string_view(newTag).substr(lFirst));
        m_lTokenLength = static_cast<std::int64_t>(newTag.size());
    }
    m_CurrentTagText = std::move(newTag);
    return lRemoved;
}

bool KruHTMLParse::EditTag(const char* in_pName, std::string_view in_Value,
                           const char* in_pExpected, bool in_bRemove) {
    if (m_Entries.empty() || in_pName == nullptr) {
        return false;
    }
    const std::string oldTag = m_CurrentTagText;
    const KruAttribParse tag(kBorrowText, oldTag, 0);
    std::uint32_t lNameStart = 0, lNameLength = 0, lValueStart = 0, lValueLength = 0;
    bool bQuoted = false;
    if (!tag.GetNamePosition(in_pName, lNameStart, lNameLength) ||
        !tag.GetValuePosition(in_pName, lValueStart, lValueLength, bQuoted) ||
        !AttributeValueIs(tag, in_pName, in_pExpected)) {
        return false;
    }
    const std::size_t lNameEnd = std::size_t{lNameStart} + lNameLength;
    // An attribute written without "=" has no value; its value start is where the next
    // attribute begins, so edits take place right after its name instead.
    const bool bHasValue =
        bQuoted || lValueLength > 0 ||
        std::string_view(oldTag).substr(lNameEnd, lValueStart - lNameEnd).find('=') != kNotFound;

    std::size_t lFrom = 0, lTo = 0;
    std::string replacement;
    if (in_bRemove) {
        lFrom = lNameStart;
        lTo = bHasValue ? std::size_t{lValueStart} + lValueLength : lNameEnd;
        if (bQuoted && lTo < oldTag.size() && oldTag[lTo] == '"') {
            ++lTo;  // the closing quote
        }
    } else if (!bHasValue) {
        lFrom = lTo = lNameEnd;
        replacement = "=";
        replacement += in_Value.empty() || HasBlank(in_Value) ? "\"" + std::string(in_Value) + "\""
                                                              : std::string(in_Value);
    } else {
        lFrom = lValueStart;
        lTo = std::size_t{lValueStart} + lValueLength;
        // An unquoted value that would not read back as one value is quoted: one holding a
        // blank, or an empty one (the next attribute would become the value).
        replacement = !bQuoted && (in_Value.empty() || HasBlank(in_Value))
                          ? "\"" + std::string(in_Value) + "\""
                          : std::string(in_Value);
    }
    std::string newTag = oldTag.substr(0, lFrom) + replacement + oldTag.substr(lTo);
    // The token is still the tag in the outputs unless a hook dropped it.
    if (m_lTokenLength == static_cast<std::int64_t>(oldTag.size())) {
        ReplaceTokenTail(oldTag.size() - lFrom, std::string_view(newTag).substr(lFrom));
        m_lTokenLength = static_cast<std::int64_t>(newTag.size());
    }
    m_CurrentTagText = std::move(newTag);
    return true;
}

void KruHTMLParse::ReplaceTokenTail(std::size_t in_lTailLength, std::string_view in_Replacement) {
    if (!m_bPassThrough && OpenCount() > 0) {
        const std::size_t lTail = std::min(in_lTailLength, m_Log.size());
        m_Log.replace(m_Log.size() - lTail, lTail, in_Replacement);
    }
    if (m_lNotKept == 0) {
        const std::size_t lTail = std::min(in_lTailLength, m_Document.size());
        m_Document.replace(m_Document.size() - lTail, lTail, in_Replacement);
    }
}

bool KruHTMLParse::ReplaceElementContent(std::string_view in_Text) {
    if (m_bPassThrough || !m_bInCloseHook || OpenCount() == 0) {
        return false;
    }
    // in_Text may view the log itself (the content passed to the hook).
    const std::string text(in_Text);
    Entry& top = m_Entries.back();
    const std::string_view oldContent = GetEntryOutput(m_Entries.size() - 1);
    const std::size_t lStart = std::min(top.m_lContentStart, m_Log.size());
    m_Log.replace(lStart, oldContent.size(), text);
    top.m_lContentStart = lStart;
    top.m_lContentEnd = lStart + text.size();
    top.m_bContentClosed = true;
    if (m_lNotKept == 0) {
        // The document holds the element's kept content from where it began (or from the
        // start of what has not been flushed yet), then the end token.
        const std::size_t lEnd =
            m_Document.size() -
            std::min(static_cast<std::size_t>(std::max<std::int64_t>(m_lTokenLength, 0)),
                     m_Document.size());
        const std::size_t lFrom =
            top.m_lDocumentStart >= m_lDocumentFlushed
                ? std::min(static_cast<std::size_t>(top.m_lDocumentStart - m_lDocumentFlushed),
                           lEnd)
                : 0;
        m_Document.replace(lFrom, lEnd - lFrom, text);
    }
    return true;
}

// ---- Default hooks ----

bool KruHTMLParse::OnStartTag(const std::string&, const std::string&) {
    return true;
}

void KruHTMLParse::OnEndTag(const std::string&, std::string_view, bool) {}

bool KruHTMLParse::OnCommentStart() {
    return true;
}

void KruHTMLParse::OnCommentEnd(std::string_view, bool) {}
