#include "platform/xbase/CdxIndex.h"

#include <algorithm>

namespace plat::xbase {

namespace {

constexpr std::size_t kTagNameLength = 10;
constexpr std::uint32_t kFileHeader = 0;

std::string UpperName(std::string_view in_Name) {
    std::string name(in_Name);
    for (char& c : name) {
        c = static_cast<char>(UpperAscii(static_cast<std::uint8_t>(c)));
    }
    return name;
}

void CheckTagName(const std::string& in_Name) {
    bool bValid = !in_Name.empty() && in_Name.size() <= kTagNameLength;
    for (char c : in_Name) {
        bValid = bValid && ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    }
    if (!bValid) {
        throw CdxError("invalid tag name \"" + in_Name + "\": 1 to 10 letters, digits or '_'");
    }
}

std::string DirectoryKey(const std::string& in_Name) {
    std::string key = in_Name;
    key.resize(kTagNameLength, ' ');
    return key;
}

CdxNode EmptyRoot() {
    CdxNode root;
    root.m_wAttributes = CdxNode::kRoot | CdxNode::kLeaf;
    return root;
}

void WriteEmptyRoot(CdxFile& io_File, std::uint32_t in_lPage, std::size_t in_lKeyLength) {
    CdxPage page{};
    EncodeNode(EmptyRoot(), in_lKeyLength, page);
    io_File.WritePage(in_lPage, page);
}

}  // namespace

CdxRecordSource RecordsInMemory(const std::vector<std::vector<std::uint8_t>>& in_Records) {
    auto pNext = std::make_shared<std::size_t>(0);
    return [&in_Records, pNext](CdxRecord& io_Record) {
        if (*pNext == in_Records.size()) {
            return false;
        }
        io_Record.m_lRecord = static_cast<std::uint32_t>(*pNext + 1);
        io_Record.m_Bytes = in_Records[(*pNext)++];
        return true;
    };
}

std::unique_ptr<CdxIndex> CdxIndex::Create(const std::string& in_Path,
                                           const RecordLayout& in_Layout,
                                           const std::vector<CdxTagDefinition>& in_Tags,
                                           CdxCollation in_Collation) {
    // Everything is checked before the file is touched.
    std::vector<TagState> tags;
    for (const CdxTagDefinition& definition : in_Tags) {
        TagState tag{definition, KeyExpression::Compile(definition.m_Expression, in_Layout),
                     FilterExpression::Compile(definition.m_Filter, in_Layout), 0};
        tag.m_Definition.m_Name = UpperName(definition.m_Name);
        tag.m_Definition.m_Filter = tag.m_Filter.Text();
        CheckTagName(tag.m_Definition.m_Name);
        for (const TagState& other : tags) {
            if (other.m_Definition.m_Name == tag.m_Definition.m_Name) {
                throw CdxError("duplicate tag name \"" + tag.m_Definition.m_Name + "\"");
            }
        }
        if (definition.m_Expression.size() + tag.m_Definition.m_Filter.size() + 2 > 512) {
            throw ExpressionError("index expression and filter of tag " + tag.m_Definition.m_Name +
                                  " are longer than the expression pool");
        }
        tags.push_back(std::move(tag));
    }

    std::unique_ptr<CdxIndex> index(new CdxIndex(CdxFile::Create(in_Path), in_Collation));
    CdxFile& file = index->m_File;
    CdxHeader fileHeader;
    fileHeader.m_wKeyLength = kTagNameLength;
    fileHeader.m_Options = CdxHeader::kCompact | CdxHeader::kCompound | CdxHeader::kStructure;
    fileHeader.m_Collation = static_cast<std::uint8_t>(in_Collation);
    file.AppendSpace(static_cast<std::uint32_t>(kCdxHeaderSize));
    fileHeader.m_lRoot = file.AppendSpace(kCdxPageSize);
    file.WriteHeader(kFileHeader, fileHeader);
    WriteEmptyRoot(file, fileHeader.m_lRoot, kTagNameLength);

    CdxTree directory(file, kFileHeader, kTagNameLength);
    for (TagState& tag : tags) {
        tag.m_lHeader = file.AppendSpace(static_cast<std::uint32_t>(kCdxHeaderSize));
        CdxHeader header;
        header.m_lRoot = file.AppendSpace(kCdxPageSize);
        header.m_wKeyLength = static_cast<std::uint16_t>(tag.m_Key.Length());
        header.m_Options = CdxHeader::kCompact |
                           (tag.m_Definition.m_bUnique ? CdxHeader::kUnique : 0) |
                           (tag.m_Filter.IsEmpty() ? 0 : CdxHeader::kForFilter);
        header.m_Collation = static_cast<std::uint8_t>(in_Collation);
        header.m_bDescending = tag.m_Definition.m_bDescending;
        header.m_Expression = tag.m_Definition.m_Expression;
        header.m_Filter = tag.m_Definition.m_Filter;
        file.WriteHeader(tag.m_lHeader, header);
        WriteEmptyRoot(file, header.m_lRoot, tag.m_Key.Length());
        directory.Insert({DirectoryKey(tag.m_Definition.m_Name), tag.m_lHeader});
    }
    index->m_Tags = std::move(tags);
    return index;
}

std::unique_ptr<CdxIndex> CdxIndex::Open(const std::string& in_Path, const RecordLayout& in_Layout,
                                         bool in_bReadOnly) {
    CdxFile file = CdxFile::Open(in_Path, in_bReadOnly);
    CdxHeader fileHeader = file.ReadHeader(kFileHeader);
    if (fileHeader.m_wKeyLength != kTagNameLength ||
        (fileHeader.m_Options & CdxHeader::kCompound) == 0) {
        throw CdxError("index " + in_Path + " is not a compound index");
    }
    std::vector<CdxEntry> directory = CdxTree(file, kFileHeader, kTagNameLength).All();
    std::sort(directory.begin(), directory.end(),
              [](const CdxEntry& a, const CdxEntry& b) { return a.m_lRecord < b.m_lRecord; });

    std::unique_ptr<CdxIndex> index(
        new CdxIndex(std::move(file), static_cast<CdxCollation>(fileHeader.m_Collation)));
    for (const CdxEntry& entry : directory) {
        std::string name = entry.m_Key.substr(0, entry.m_Key.find_last_not_of(' ') + 1);
        CdxHeader header = index->m_File.ReadHeader(entry.m_lRecord);
        CdxTagDefinition definition{name, header.m_Expression, header.m_Filter,
                                    (header.m_Options & CdxHeader::kUnique) != 0,
                                    header.m_bDescending};
        try {
            TagState tag{definition, KeyExpression::Compile(header.m_Expression, in_Layout),
                         FilterExpression::Compile(header.m_Filter, in_Layout), entry.m_lRecord};
            if (tag.m_Key.Length() != header.m_wKeyLength) {
                throw CdxError("key length " + std::to_string(header.m_wKeyLength) +
                               " does not match its expression");
            }
            if (header.m_Collation != fileHeader.m_Collation) {
                throw CdxError("collation differs from the file's");
            }
            index->m_Tags.push_back(std::move(tag));
        } catch (const std::runtime_error& error) {
            throw CdxError("index " + in_Path + " tag " + name + ": " + error.what());
        }
    }
    return index;
}

std::optional<std::size_t> CdxIndex::FindTag(std::string_view in_Name) const {
    std::string name = UpperName(in_Name);
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        if (m_Tags[i].m_Definition.m_Name == name) {
            return i;
        }
    }
    return std::nullopt;
}

std::string CdxIndex::Fold(std::string in_Key) const {
    if (m_Collation == CdxCollation::kNoCase) {
        for (char& c : in_Key) {
            c = static_cast<char>(UpperAscii(static_cast<std::uint8_t>(c)));
        }
    }
    return in_Key;
}

std::string CdxIndex::KeyOf(std::size_t in_lTag, std::span<const std::uint8_t> in_Record) const {
    return Fold(m_Tags.at(in_lTag).m_Key.Evaluate(in_Record));
}

bool CdxIndex::Admits(std::size_t in_lTag, std::span<const std::uint8_t> in_Record) const {
    return m_Tags.at(in_lTag).m_Filter.Passes(in_Record);
}

std::string CdxIndex::SeekKey(std::size_t in_lTag, std::string_view in_Key) const {
    return Fold(std::string(in_Key.substr(0, KeyLength(in_lTag))));
}

CdxTree CdxIndex::Tree(std::size_t in_lTag) const {
    const TagState& tag = m_Tags.at(in_lTag);
    return CdxTree(m_File, tag.m_lHeader, tag.m_Key.Length());
}

std::vector<CdxEntry> CdxIndex::Entries(std::size_t in_lTag) const {
    return Tree(in_lTag).All();
}

bool CdxIndex::Holds(const CdxTree& in_Tree, const std::string& in_Key) const {
    std::optional<CdxEntry> found = in_Tree.LowerBound({in_Key, 0}, false);
    return found && found->m_Key == in_Key;
}

void CdxIndex::Insert(std::size_t in_lTag, const std::string& in_Key, std::uint32_t in_lRecord) {
    CdxTree tree = Tree(in_lTag);
    if (m_Tags[in_lTag].m_Definition.m_bUnique && Holds(tree, in_Key)) {
        return;  // a unique tag leaves a second record with the same key out
    }
    tree.Insert({in_Key, in_lRecord});
}

void CdxIndex::OnAppend(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_Record) {
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        if (Admits(i, in_Record)) {
            Insert(i, KeyOf(i, in_Record), in_lRecord);
        }
    }
}

void CdxIndex::OnWrite(std::uint32_t in_lRecord, std::span<const std::uint8_t> in_OldRecord,
                       std::span<const std::uint8_t> in_NewRecord) {
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        bool bWasIn = Admits(i, in_OldRecord);
        bool bIsIn = Admits(i, in_NewRecord);
        std::string oldKey = bWasIn ? KeyOf(i, in_OldRecord) : std::string();
        std::string newKey = bIsIn ? KeyOf(i, in_NewRecord) : std::string();
        if (bWasIn && bIsIn && oldKey == newKey) {
            continue;
        }
        if (bWasIn) {
            Tree(i).Remove({oldKey, in_lRecord});  // absent when a unique tag left it out
        }
        if (bIsIn) {
            Insert(i, newKey, in_lRecord);
        }
    }
}

void CdxIndex::Rebuild(const CdxRecordSource& in_Source) {
    std::vector<std::vector<CdxEntry>> entries(m_Tags.size());
    CdxRecord record;
    while (in_Source(record)) {
        for (std::size_t i = 0; i < m_Tags.size(); ++i) {
            if (Admits(i, record.m_Bytes)) {
                entries[i].push_back({KeyOf(i, record.m_Bytes), record.m_lRecord});
            }
        }
    }
    for (std::size_t i = 0; i < m_Tags.size(); ++i) {
        std::vector<CdxEntry>& tagEntries = entries[i];
        std::sort(tagEntries.begin(), tagEntries.end());
        if (m_Tags[i].m_Definition.m_bUnique) {
            // Sorted by key, then record number: the first of each key is the one kept.
            tagEntries.erase(std::unique(tagEntries.begin(), tagEntries.end(),
                                         [](const CdxEntry& a, const CdxEntry& b) {
                                             return a.m_Key == b.m_Key;
                                         }),
                             tagEntries.end());
        }
        Tree(i).Load(tagEntries);
    }
}

}  // namespace plat::xbase
