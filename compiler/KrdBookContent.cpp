/*
 * Supplies the defaults for a book source that holds no articles, and works out where the tree
 * file lies.
 */
#include "compiler/KrdBookContent.h"

KrdBookContent::KrdBookContent(std::int32_t in_lContentKind) : m_lContentKind(in_lContentKind) {}

KrdBookContent::~KrdBookContent() = default;

bool KrdBookContent::Open() {
    return false;
}

bool KrdBookContent::MoveNext() {
    return false;
}

bool KrdBookContent::GetNextFile(wstring&) {
    return false;
}

std::vector<KrdSourceMessage> KrdBookContent::GetMessages() const {
    return {};
}

bool KrdBookContent::HasSourceArticles() const {
    return true;
}

void KrdBookContent::GetTreeFilePath(wstring& io_Path) const {
    io_Path = m_SourceFolder;
    // An empty folder gets no separator, leaving the relative name "Tree.txt"; "C:\Book" gives
    // "C:\Book\Tree.txt".
    if (!io_Path.empty() && io_Path.back() != u'\\') {
        io_Path += u'\\';
    }
    io_Path += u"Tree.txt";
}
