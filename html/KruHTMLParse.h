// The copying HTML parser.
//
// KruHTMLParse reads HTML (8-bit code page 1252 text) and writes it through to an output
// unchanged, unless a hook removes or edits a piece of it. While it copies it keeps a stack
// of the open elements and calls a hook at every start tag, end tag, comment start and
// comment end; subclasses (the cleaner, the hyperlink rewriter, the web-page saver) replace
// the hooks. The parser never fails on malformed HTML:
// - elements whose end tag may be left out ("p", "li", "dd", "dt", "td", "th", "tr") are
//   closed by the rules of HTML, and a pending paragraph is closed before block elements;
// - empty elements ("br", "img", self-closing tags, ...) are opened and closed at once;
// - stray end tags, broken tags and tags inside comments are copied as text;
// - the content of "script" is text up to its end tag (found without regard to case);
// - elements still open when the input ends are never closed: no end hook is called.
//
// Outputs. The document output holds what is copied, with every element whose start hook
// said "drop" left out with all its content. Unless the parser is built as pass-through,
// each open element also sees its content (nested tags included, whatever the hooks
// decided), which the end hook receives. That content is kept once, in one shared log of
// the text copied since the outermost open element began: an element's content is a range
// of that log, so a page nested N deep is still held once.
//
// Hook operations (DropToken, SetAttributeValue, RemoveAttribute, ReplaceElementContent)
// act on the token just matched and must be called from within a hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/WideString.h"
#include "html/KruAttribParse.h"
#include "html/KruParseUtils.h"
#include "platform/fs/File.h"

class KruHTMLParse : public KruParseUtils {
public:
    // Results of ParseFile and OpenFiles.
    static constexpr int kParseOk = 0;
    static constexpr int kInputFailed = 1;   // no input name, or the input cannot be opened
    static constexpr int kOutputFailed = 2;  // the output cannot be opened

    // Kinds of Emit.
    static constexpr int kEmitToken = 0;  // after a start tag, a comment start or plain text
    static constexpr int kEmitClose = 1;  // after an end tag or a comment end
    static constexpr int kEmitRest = 2;   // at the end of a step: everything left

    // The name under which a comment stands on the stacks.
    static constexpr std::string_view kCommentName = "<!--";

    // With in_bPassThrough the parser keeps no per-element content: the end hooks receive "".
    explicit KruHTMLParse(bool in_bPassThrough = false);
    ~KruHTMLParse() override;

    KruHTMLParse(const KruHTMLParse&) = delete;
    KruHTMLParse& operator=(const KruHTMLParse&) = delete;

    // Clears the buffer, the flags (not pass-through) and the outputs and leaves only the
    // document open.
    virtual void Reset();
    // Only tags named in the list (entries ended by a null entry) are recognised; null
    // recognises every tag. The list must outlive the parse.
    virtual void SetContext(const char* const* in_pNames);
    // Stores both names (null counts as empty) and opens the input (when named) for reading
    // and the output (when named) for writing, replacing an existing file. Windows-form paths.
    virtual int OpenFiles(const char* in_pInput, const char* in_pOutput);
    virtual void CloseFiles();
    // Closes every open element without hooks and empties the outputs.
    virtual void ClearStacks();
    // Parses the open input to its end, or until a hook stops or suspends the parse.
    virtual void ParseNext();
    // Parses a file into an output file (either may be null; without an output the document
    // output reaches only Flush). Answers kParseOk, kInputFailed or kOutputFailed.
    virtual int ParseFile(const char* in_pInput, const char* in_pOutput,
                          const char* const* in_pContext);
    // Continues a parse with the next piece of a document: open elements stay open between
    // calls; each call flushes and then empties the document output.
    virtual void ParseMore(wstring_view in_Text);
    virtual void ParseMore(std::string_view in_Text);
    // Parses one whole text (after Reset); the document output reaches Flush.
    virtual void ParseText(wstring_view in_Text);
    virtual void ParseText(std::string_view in_Text);
    // ParseText of a narrow text that the parse takes over instead of copying (io_Text is
    // left empty).
    void ParseOwnedText(std::string&& io_Text);
    // Ends the parse after the current step; the rest of the step's text is still copied.
    virtual void Stop();
    // Ends the current step at once, leaving its rest in the buffer for the next call.
    virtual void Suspend();

    // Hooks. OnStartTag answers whether the element stays in the document output; its tag
    // text follows the hook's own attribute edits. A content view is valid until the hook
    // returns or edits the outputs.
    virtual bool OnStartTag(const std::string& in_Name, const std::string& in_TagText);
    virtual void OnEndTag(const std::string& in_Name, std::string_view in_Content, bool in_bKept);
    virtual bool OnCommentStart();
    virtual void OnCommentEnd(std::string_view in_Content, bool in_bKept);
    // Writes the document output to the output file, when one is named.
    virtual void Flush();
    // Copies the consumed text to the outputs (kEmitToken, kEmitClose or kEmitRest).
    virtual void Emit(int in_lKind);

    // ---- Operations for hooks ----

    // Removes the token just matched from every output that received it; false when the
    // token is empty (already dropped, or a zero-length implicit end tag).
    bool DropToken();
    // Replaces the value of attribute in_pName in the current tag and in every output that
    // holds the tag. With in_pExpected, the present value must equal it exactly. False when
    // nothing was changed.
    bool SetAttributeValue(const char* in_pName, const char* in_pValue,
                           const char* in_pExpected = nullptr);
    // Removes attribute in_pName with its value (the blanks around it stay), under the same
    // rule for in_pExpected.
    bool RemoveAttribute(const char* in_pName, const char* in_pExpected = nullptr);
    // Removes, in one edit, every attribute of the current tag for which in_Test (given the
    // tag's attributes and an index) answers true, each as RemoveAttribute removes one. Linear
    // in the tag, however many go. Answers how many were removed.
    std::uint32_t RemoveAttributesWhere(
        const std::function<bool(const KruAttribParse&, std::uint32_t)>& in_Test);
    // From OnEndTag: replaces the content of the closing element by in_Text in every output
    // that holds it. False in pass-through mode and outside an end hook.
    bool ReplaceElementContent(std::string_view in_Text);
    // True when an open element has this name (without regard to case).
    bool IsElementOpen(std::string_view in_Name) const;
    // True when in_pExpected is null or equals the value of attribute in_pName exactly.
    static bool AttributeValueIs(const KruAttribParse& in_Tag, const char* in_pName,
                                 const char* in_pExpected);

    // ---- What the hooks may read ----

    const std::string& GetCurrentName() const { return m_CurrentName; }
    const std::string& GetCurrentTagText() const { return m_CurrentTagText; }
    // Entries on the stacks: the document (index 0) and the open elements above it, the
    // innermost on top; 0 after ClearStacks.
    std::size_t GetDepth() const { return m_Entries.size(); }
    std::string_view GetEntryName(std::size_t in_lIndex) const;
    std::string_view GetEntryTagText(std::size_t in_lIndex) const;
    bool IsEntryKept(std::size_t in_lIndex) const;
    // Index 0: the document output; above: the element's content so far ("" in
    // pass-through mode).
    std::string_view GetEntryOutput(std::size_t in_lIndex) const;
    bool IsPassThrough() const { return m_bPassThrough; }

protected:
    // The document output; a subclass's Flush takes it, a hook may append to it.
    std::string& DocumentOutput() { return m_Document; }
    // Bytes read from an input file at a time (at least 1). The parse does not depend on it:
    // a tag or comment that a read cuts is completed by the next reads.
    void SetReadBlockSize(std::size_t in_lSize) { m_lReadBlockSize = in_lSize > 0 ? in_lSize : 1; }

private:
    // One entry of the stacks.
    struct Entry {
        bool m_bOptionalEnd = false;
        bool m_bKept = true;
        std::string m_Name;
        std::string m_TagText;
        std::size_t m_lContentStart = 0;      // where its content starts in the log
        std::size_t m_lContentEnd = 0;        // where it ends, once its end token is copied
        bool m_bContentClosed = false;        // m_lContentEnd is set
        std::uint64_t m_lDocumentStart = 0;   // document bytes written before its content
        std::size_t* m_pOpenCount = nullptr;  // its name's count in m_OpenNames
    };

    // The first tag at or after the buffer's consumed point, scanned once per point.
    const KruTagFields& FirstTag();
    std::size_t OpenCount() const;
    bool MoreInputMayFollow() const;
    bool TagNeedsMoreInput();
    void FlushDocument();

    void ParseWholeBuffer();
    bool ParseNextChunk();
    bool ReadChunk();
    void ParseStep();

    bool MatchEmptyPending();
    // True when a token comes before a comment mark at in_lMark.
    bool TokenBefore(std::size_t in_lMark);
    bool MatchCommentEnd();
    bool MatchCommentStart(bool& io_bWasInComment);
    bool MatchScriptEnd(std::size_t in_lLimit, bool in_bConsume);
    bool MatchEndTag();
    bool MatchStartTag(bool& io_bIsEmpty);
    bool TakeTag(const KruTagFields& in_Tag);
    bool ImplicitClose();

    void Push(bool in_bOptionalEnd, bool in_bKept, std::string in_Name, std::string in_TagText);
    void CloseTop(bool in_bComment);
    void Pop();
    void BringParagraphToTop();
    void SwapTopTwo();
    bool EditTag(const char* in_pName, std::string_view in_Value, const char* in_pExpected,
                 bool in_bRemove);
    void ReplaceTokenTail(std::size_t in_lTailLength, std::string_view in_Replacement);
    std::uint64_t DocumentPosition() const { return m_lDocumentFlushed + m_Document.size(); }

    // Searches of the buffer from the consumed point, each remembering its last answer so
    // that a page is searched once, not once per token.
    struct CachedFind {
        std::size_t m_lFrom = 0;
        std::size_t m_lFound = std::string::npos;
        bool m_bValid = false;
    };
    std::size_t FindCached(CachedFind& io_Cache, std::string_view in_What, bool in_bIgnoreCase);
    void BufferChanged();

    // Files.
    std::string m_InputName;
    plat::fs::File m_Input;
    std::string m_OutputName;
    plat::fs::File m_Output;
    bool m_bInputEnded = false;
    bool m_bReadFailed = false;
    bool m_bWriteFailed = false;
    std::vector<char> m_ReadBlock;  // bytes read from the input but not yet in the buffer
    std::size_t m_lReadBlockSize = 64 * 1024;
    std::size_t m_lReadPosition = 0;  // next byte of m_ReadBlock

    const char* const* m_pContext = nullptr;

    // The buffer: text read but not yet copied out, from m_lConsumed on.
    std::string m_Buffer;
    std::size_t m_lConsumed = 0;
    std::size_t m_lPosition = 0;      // just after the current token
    std::int64_t m_lTokenLength = 0;  // the current token, ending at m_lPosition
    std::size_t m_lParagraphIndex = 0;

    bool m_bMatched = false;
    bool m_bTagTaken = false;  // TakeTag ran in this step (on the step's first tag)
    bool m_bInComment = false;
    bool m_bInScript = false;
    bool m_bStopped = false;
    bool m_bSuspended = false;
    bool m_bEmptyPending = false;
    bool m_bOptionalEnd = false;
    bool m_bPassThrough = false;
    // A tag began in the buffer that only more input can close (file parsing).
    bool m_bNeedMoreInput = false;
    // In an end hook, and the entry being closed.
    bool m_bInCloseHook = false;

    std::vector<Entry> m_Entries;  // [0] is the document
    std::size_t m_lNotKept = 0;    // open elements whose start hook said "drop"
    // lower-cased name -> count of open elements of that name (0: none open now). Entries
    // are never erased before ClearStacks, which also empties m_Entries, so the counts that
    // the open entries point to stay where they are.
    std::unordered_map<std::string, std::size_t> m_OpenNames;

    std::string m_Document;                // the document output
    std::uint64_t m_lDocumentFlushed = 0;  // bytes emptied from it so far
    std::string m_Log;                     // content of the open elements (not pass-through)

    std::string m_CurrentName;
    std::string m_CurrentTagText;

    KruTagFields m_FirstTag;
    KruTagScanMemo m_ScanMemo;
    std::size_t m_lFirstTagFrom = std::string::npos;
    CachedFind m_CommentStartFind;
    CachedFind m_CommentEndFind;
    CachedFind m_CommentSlashEndFind;
    CachedFind m_ScriptEndFind;
};
