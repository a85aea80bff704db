// KrdIndexGateway: what the full-text kit reads the documents of a book's collection through,
// and where its status texts come back. Every control of the full-text search has one, given
// to the kit sessions it opens (KrdQryControlVerity::SetIndexing).
//
// The context of a collection is the book (or the library's briefcase) it was opened for. A
// document key names an item of it (KrdQryControlVerity::MakeDocumentKey), read through an
// IndexDocumentReader: TITLE and MEDIA whole (the short fields of one key asked one after
// another share one reader), TEXT as a stream of chunks of at most kTextChunk bytes (from the
// same reader when the key's short fields were the last read, else from a fresh one). Only "TEXT"
// is read as a stream: asking for another field's stream answers kNotAStream.
//
// Status: a per-document status text of the kit (IsDocumentStatusText) advances the progress
// of the control's compiler by one step (KrdCompiler::StepProgress); other texts are passed
// over.
//
// The kit calls the gateway on the thread that calls the kit; nothing is locked.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/fulltext/FullText.h"

class IndexDocumentReader;
class KrdQryControlVerity;

// Whether the text is a per-document status text: "Document ", one or more digits, blanks,
// a word that begins with "(", then after any blanks one or more digits
// ("Document 3 (17) indexed 0000000012001").
bool IsDocumentStatusText(std::string_view in_Text);

// Advances the control's compiler by one step for a per-document status text; nothing for a
// control without a compiler or another text.
void OnIndexerStatus(KrdQryControlVerity& io_Control, std::string_view in_Status);

class KrdIndexGateway : public plat::fulltext::Gateway, public plat::fulltext::StatusSink {
public:
    static constexpr std::size_t kTextChunk = 32768;
    static constexpr int kNotAStream = -2;

    // The control whose compiler the status texts advance (borrowed; it owns the gateway).
    explicit KrdIndexGateway(KrdQryControlVerity& io_Control);
    ~KrdIndexGateway() override;

    // "TITLE", "MEDIA" (any other field: empty) of the item that the key names in the book
    // in_pContext. InvalidName for a key that names no item id, or no book.
    plat::Result<std::string> ReadField(void* in_pContext, std::string_view in_Key,
                                        std::string_view in_Field) override;
    plat::Result<std::unique_ptr<plat::fulltext::TextStream>> OpenText(
        void* in_pContext, std::string_view in_Key) override;
    // The stream of the field: 0 and io_pStream set for "TEXT"; kNotAStream for any other
    // field; -1 for a key that names no item id, or no book.
    int OpenTextStream(void* in_pContext, std::string_view in_Key, std::string_view in_Field,
                       std::unique_ptr<plat::fulltext::TextStream>& io_pStream);

    void OnStatus(std::string_view in_Text) override { OnIndexerStatus(m_Control, in_Text); }

private:
    KrdQryControlVerity& m_Control;
    // The reader of the document whose short fields are being read; its text stream takes it
    // over when that document's text is opened, so that a document submitted again is read
    // again.
    std::unique_ptr<IndexDocumentReader> m_pFieldsReader;
    void* m_pFieldsContext = nullptr;
    std::string m_FieldsKey;
};
