/*
 * Answers the full-text kit's requests for a document's fields and text, and turns its status
 * lines into progress steps. A document key is parsed to an item ID, and an IndexDocumentReader
 * built on the context's book supplies the values. ReadField keeps that reader for the next field
 * of the same document, and OpenText takes it over for the text stream. The context must be a
 * KrdBook pointer whose book outlives the readers and streams made from it.
 */
#include "search/KrdIndexGateway.h"

#include <algorithm>

#include "library/KrdBook.h"
#include "search/IndexDocumentReader.h"
#include "search/KrdQryControlVerity.h"
#include "storage/KrdCompiler.h"

namespace {

bool IsDigit(char in_c) {
    return in_c >= '0' && in_c <= '9';
}

bool IsBlank(char in_c) {
    return in_c == ' ' || in_c == '\t';
}

// The TEXT of one document, read from its reader in chunks.
class IndexTextStream : public plat::fulltext::TextStream {
public:
    explicit IndexTextStream(std::unique_ptr<IndexDocumentReader> in_pReader)
        : m_pReader(std::move(in_pReader)) {}
    // The position lives in the reader's current field, so this stream must ask for "TEXT" alone:
    // another kind would replace the field and lose the place. A call yields at most kTextChunk
    // bytes, and 0 at the end.
    plat::Result<std::size_t> Read(char* io_pBuffer, std::size_t in_lMaximum) override {
        return m_pReader->ReadChunk("TEXT", io_pBuffer,
                                    std::min(in_lMaximum, KrdIndexGateway::kTextChunk));
    }

private:
    std::unique_ptr<IndexDocumentReader> m_pReader;
};

plat::Status NoDocument(std::string_view in_Key) {
    return plat::Status::Failure(
        plat::ErrorCode::InvalidName,
        "the document key \"" + std::string(in_Key) + "\" names no item of a book");
}

}  // namespace

KrdIndexGateway::KrdIndexGateway(KrdQryControlVerity& io_Control) : m_Control(io_Control) {}

KrdIndexGateway::~KrdIndexGateway() = default;

// Accepts "Document ", digits, at least one blank, "(", optional blanks and a digit; the rest is
// not looked at. In "Document 12 ( 5 of 40)" lAt goes from 9 to 11 and 12, passes the bracket to
// 13, then reaches 14 and 15: true. "Document 12(5" fails for want of a blank.
bool IsDocumentStatusText(std::string_view in_Text) {
    constexpr std::string_view kStart = "Document ";
    if (in_Text.substr(0, kStart.size()) != kStart) {
        return false;
    }
    std::size_t lAt = kStart.size();
    // Tells whether it moved, so a caller that ignores the result makes the run optional.
    const auto skip = [&](auto in_Predicate) {
        const std::size_t lFrom = lAt;
        while (lAt < in_Text.size() && in_Predicate(in_Text[lAt])) {
            ++lAt;
        }
        return lAt > lFrom;
    };
    if (!skip(IsDigit) || !skip(IsBlank) || lAt >= in_Text.size() || in_Text[lAt] != '(') {
        return false;
    }
    ++lAt;
    skip(IsBlank);
    return skip(IsDigit);
}

// Steps once for each matching line; other lines, or a control without a compiler, change nothing.
void OnIndexerStatus(KrdQryControlVerity& io_Control, std::string_view in_Status) {
    if (KrdCompiler* pCompiler = io_Control.GetCompiler();
        pCompiler != nullptr && IsDocumentStatusText(in_Status)) {
        pCompiler->StepProgress();
    }
}

plat::Result<std::string> KrdIndexGateway::ReadField(void* in_pContext, std::string_view in_Key,
                                                     std::string_view in_Field) {
    const std::uint32_t lID = KrdQryControlVerity::ParseDocumentKey(in_Key);
    if (in_pContext == nullptr || lID == 0) {
        return NoDocument(in_Key);
    }
    // The short fields of one document are asked one after another: they share one reader
    // (one read of the item), as one request for several fields would.
    if (m_pFieldsReader == nullptr || m_pFieldsContext != in_pContext || m_FieldsKey != in_Key) {
        m_pFieldsReader =
            std::make_unique<IndexDocumentReader>(static_cast<KrdBook*>(in_pContext), lID);
        m_pFieldsContext = in_pContext;
        m_FieldsKey = in_Key;
    }
    // Value gives the whole text without advancing the consumed position, so a stream later opened
    // on this reader still begins at the first byte.
    return m_pFieldsReader->Select(in_Field).Value();
}

plat::Result<std::unique_ptr<plat::fulltext::TextStream>> KrdIndexGateway::OpenText(
    void* in_pContext, std::string_view in_Key) {
    // The text of the document whose short fields were just read comes from the item that
    // reader holds: the item is read once per document. Either way the document's next
    // request starts afresh.
    std::unique_ptr<IndexDocumentReader> pFieldsReader = std::move(m_pFieldsReader);
    // A reader kept for another document is not used and is destroyed on return.
    if (pFieldsReader != nullptr && m_pFieldsContext == in_pContext && m_FieldsKey == in_Key) {
        return std::unique_ptr<plat::fulltext::TextStream>(
            std::make_unique<IndexTextStream>(std::move(pFieldsReader)));
    }
    std::unique_ptr<plat::fulltext::TextStream> pStream;
    if (OpenTextStream(in_pContext, in_Key, "TEXT", pStream) != 0) {
        return NoDocument(in_Key);
    }
    return pStream;
}

// Returns 0 with a stream, kNotAStream for a field other than "TEXT", or -1 for a null context or
// a key that parses to 0; on failure io_pStream is null. It builds its own reader and leaves the
// one ReadField keeps alone.
int KrdIndexGateway::OpenTextStream(void* in_pContext, std::string_view in_Key,
                                    std::string_view in_Field,
                                    std::unique_ptr<plat::fulltext::TextStream>& io_pStream) {
    io_pStream.reset();
    if (IndexFieldKindOf(in_Field) != IndexFieldKind::kText) {
        return kNotAStream;
    }
    const std::uint32_t lID = KrdQryControlVerity::ParseDocumentKey(in_Key);
    if (in_pContext == nullptr || lID == 0) {
        return -1;
    }
    io_pStream = std::make_unique<IndexTextStream>(
        std::make_unique<IndexDocumentReader>(static_cast<KrdBook*>(in_pContext), lID));
    return 0;
}
