/*
 * Walks a package as a small state machine: MoveNext advances m_State, and the getters answer for
 * the article it stands on. For the title and the overview they give constants or texts of the
 * package, and for a converted article they forward to the converter. Open reads the package,
 * which MoveNext later hands to the converter, so the source and working folders have to be set
 * before these calls.
 */
#include "compiler/KrdOEBBookContent.h"

#include "compiler/KrdBookCompiler.h"
#include "compiler/KrdOEBPackage.h"
#include "compiler/KrdOEBParser.h"
#include "foundation/files/KruPathText.h"
#include "storage/KrdMediaCodes.h"
#include "storage/KrdMediaType.h"

namespace {

constexpr std::int32_t kTitleMOType = 1;
constexpr std::int32_t kOverviewMOType = 5;
constexpr std::int32_t kInRecord = 3;

}  // namespace

KrdOEBBookContent::KrdOEBBookContent() : KrdBookContent(kOpenEBookContent) {}

// Defined here, where both classes are complete: the header only forward-declares them, and
// unique_ptr needs the full type to delete its object.
KrdOEBBookContent::~KrdOEBBookContent() {
    m_pPackage.reset();
    m_pConverter.reset();
}

bool KrdOEBBookContent::Open() {
    if (GetSourceFolder().empty()) {
        m_OpenMessage = KrdSourceMessage{KrdBookCompiler::kFileMissingMessage, u"*.opf"};
        return false;
    }
    // A fresh package each time: a kept one would append a second file path.
    m_pPackage = std::make_unique<KrdOEBPackage>();
    m_pPackage->SetFolder(GetSourceFolder());
    if (!m_pPackage->Read()) {
        wstring path = GetSourceFolder();
        AppendBackslash(path);
        // A package file that was refused is named by its own path; for one that was not found
        // only the folder and pattern can be given.
        m_OpenMessage =
            m_pPackage->IsRefused()
                ? KrdSourceMessage{KrdBookCompiler::kOutsideSourceMessage,
                                   m_pPackage->GetFilePath()}
                : KrdSourceMessage{KrdBookCompiler::kFileMissingMessage, path + u"*.opf"};
        return false;
    }
    // Drops the failure of an earlier call, which GetMessages would otherwise still report.
    m_OpenMessage.reset();
    return true;
}

// With two converted articles and a description, five calls answer true four times (title, both
// articles, overview) and then false. Without a description the fourth call is already false, and
// so are later ones.
bool KrdOEBBookContent::MoveNext() {
    switch (m_State) {
        case kOverview:
            return false;
        case kNotStarted:
            m_State = kTitle;
            return true;
        case kTitle:
            // The call that leaves the title must also fetch the first converted article, hence
            // the fallthrough. The converter is made in that same call, so getters may use it
            // unchecked in this state.
            m_State = kConverted;
            [[fallthrough]];
        case kConverted:
            if (m_pConverter == nullptr) {
                m_pConverter = std::make_unique<KrdOEBParser>();
                // The walk also works without Open: an empty package stands in, since Init needs
                // an object.
                if (m_pPackage == nullptr) {
                    m_pPackage = std::make_unique<KrdOEBPackage>();
                }
                m_pConverter->Init(*m_pPackage, GetSourceFolder(), GetWorkingFolder());
            }
            if (m_pConverter->NextArticle()) {
                return true;
            }
            // Set before the description is tested, so the walk is over even when there is no
            // overview to show.
            m_State = kOverview;
            return m_pPackage != nullptr && !m_pPackage->GetDescription().empty();
    }
    return false;
}

// Answers false until the walk has moved past the title, as there is no converter before that.
bool KrdOEBBookContent::GetNextFile(wstring& io_Name) {
    return m_pConverter != nullptr && m_pConverter->GetNextFile(io_Name);
}

std::uint16_t KrdOEBBookContent::GetLevel() {
    switch (m_State) {
        case kTitle:
            return 0;
        case kOverview:
            return kOverviewLevel;
        case kConverted:
            // Type 3 is embedded media: converter level 1 becomes 2, one below its text article.
            return static_cast<std::uint16_t>(m_pConverter->GetLevel() +
                                              (m_pConverter->GetMOType() == 3 ? 1 : 0));
        default:
            return 0;
    }
}

std::uint32_t KrdOEBBookContent::GetID() {
    switch (m_State) {
        case kTitle:
            return 1;
        case kOverview:
            return kOverviewID;
        case kConverted:
            // Passed on unchecked, so the converter's numbers must stay clear of 1 and
            // kOverviewID.
            return m_pConverter->GetArticleID();
        default:
            return 0;
    }
}

std::int32_t KrdOEBBookContent::GetMOType() {
    switch (m_State) {
        case kTitle:
            return kTitleMOType;
        case kOverview:
            return kOverviewMOType;
        case kConverted:
            return m_pConverter->GetMOType();
        default:
            return 0;
    }
}

KrdMediaType KrdOEBBookContent::GetMediaType() {
    switch (m_State) {
        case kTitle:
            return KrdMediaType::kNone;
        case kOverview:
            return KrdMediaType::kText;
        case kConverted:
            return m_pConverter->GetMediaType();
        default:
            return KrdMediaType::kUndefined;
    }
}

std::uint8_t KrdOEBBookContent::GetFormat() {
    return m_State == kConverted ? m_pConverter->GetFormat() : kMediaFormatHtml;
}

wstring KrdOEBBookContent::GetName() {
    switch (m_State) {
        case kTitle:
            // The title can be reached without Open, when no package exists yet.
            return m_pPackage != nullptr ? KrdOEBParser::CollapseBlanks(m_pPackage->GetTitle())
                                         : wstring();
        case kOverview:
            return u"Overview";
        case kConverted:
            return m_pConverter->GetName();
        default:
            return wstring();
    }
}

wstring KrdOEBBookContent::GetCaption() {
    return m_State == kConverted ? m_pConverter->GetCaption() : wstring();
}

std::uint8_t KrdOEBBookContent::GetHtmlLevel() {
    return m_State == kConverted ? m_pConverter->GetHeadingLevel() : 1;
}

wstring KrdOEBBookContent::GetViewText() {
    switch (m_State) {
        case kOverview:
            // No null check is needed: MoveNext has made sure of a package before it enters this
            // state.
            return m_pPackage->GetDescription();
        case kConverted:
            return m_pConverter->GetView();
        default:
            return wstring();
    }
}

std::int32_t KrdOEBBookContent::GetLocation() {
    return m_State == kConverted ? m_pConverter->GetLocation() : kInRecord;
}

// For a converted article this is the same string as GetViewText; IsViewInFile tells whether to
// take it as a path or as HTML.
wstring KrdOEBBookContent::GetViewFile() {
    return m_State == kConverted ? m_pConverter->GetView() : wstring();
}

bool KrdOEBBookContent::IsViewInFile() {
    return m_State == kConverted && m_pConverter->IsViewInFile();
}

// Returns a copy, with the Open failure first. The converter adds its part only once the walk has
// passed the title, so ask after the walk.
std::vector<KrdSourceMessage> KrdOEBBookContent::GetMessages() const {
    std::vector<KrdSourceMessage> messages;
    if (m_OpenMessage) {
        messages.push_back(*m_OpenMessage);
    }
    if (m_pConverter != nullptr) {
        const std::vector<KrdSourceMessage>& refusals = m_pConverter->GetMessages();
        messages.insert(messages.end(), refusals.begin(), refusals.end());
    }
    return messages;
}

// Also false while the walk has not yet reached the documents, so it says nothing about them
// before then.
bool KrdOEBBookContent::HasSourceArticles() const {
    return m_pConverter != nullptr && m_pConverter->GetTextArticleCount() > 0;
}
