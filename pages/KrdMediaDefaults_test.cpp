// The default bodies of the media operations that the media classes share: every class keeps
// the stored flags and pointers of the media base, and the classes without page generation of
// their own keep its neutral answers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "pages/KrdAnnotationDO.h"
#include "pages/KrdQLMediaDO.h"
#include "pages/KrdUrlMediaDO.h"

namespace {

struct MediaClass {
    const char* m_pName;
    std::function<std::unique_ptr<KrdMediaDO>()> m_Make;
    bool m_bNeutralPages;  // keeps the base's page and disk answers too
};

const std::vector<MediaClass>& MediaClasses() {
    static const std::vector<MediaClass> classes = {
        {"annotation", [] { return std::make_unique<KrdAnnotationDO>(); }, true},
        {"url", [] { return std::make_unique<KrdUrlMediaDO>(); }, true},
        {"article", [] { return std::make_unique<KrdQLMediaDO>(); }, false},
    };
    return classes;
}

// A new object has no mark and no host object; what is stored comes back; a duplicate is of
// the object's own class.
TEST(MediaDefaultsTest, StoredValuesAndDuplicatesKeepTheirClass) {
    int host = 0;
    for (const MediaClass& media : MediaClasses()) {
        SCOPED_TRACE(media.m_pName);
        std::unique_ptr<KrdMediaDO> pMedia = media.m_Make();
        EXPECT_EQ(0, pMedia->GetScore());
        EXPECT_EQ(nullptr, pMedia->GetAssociatedObject());
        EXPECT_FALSE(pMedia->ReservedCheck(pMedia.get(), 0));
        pMedia->SetScore(87);
        pMedia->SetAssociatedObject(&host);
        pMedia->SetMediaSortMode(kMediaSortByScore);
        pMedia->SetNumberedTitles(true);
        pMedia->SetShowCopyright(false);
        EXPECT_EQ(87, pMedia->GetScore());
        EXPECT_EQ(&host, pMedia->GetAssociatedObject());
        EXPECT_EQ(kMediaSortByScore, pMedia->GetMediaSortMode());
        EXPECT_TRUE(pMedia->IsNumberedTitles());
        EXPECT_FALSE(pMedia->GetShowCopyright());

        std::unique_ptr<KrdDO> pDuplicate = pMedia->CloneObject();
        ASSERT_NE(nullptr, pDuplicate);
        const KrdDO& original = *pMedia;
        const KrdDO& duplicate = *pDuplicate;
        EXPECT_EQ(typeid(original), typeid(duplicate));
        EXPECT_EQ(87, static_cast<KrdMediaDO&>(*pDuplicate).GetScore());
    }
}

// The neutral answers of the classes that generate no pages of their own.
TEST(MediaDefaultsTest, ClassesWithoutPagesAnswerNothing) {
    for (const MediaClass& media : MediaClasses()) {
        if (!media.m_bNeutralPages) {
            continue;
        }
        SCOPED_TRACE(media.m_pName);
        std::unique_ptr<KrdMediaDO> pMedia = media.m_Make();
        wstring text = u"stale";
        std::int16_t sFormat = 0;
        EXPECT_FALSE(pMedia->GetMediaFilePath(u"C:\\Pages", text, &sFormat));
        EXPECT_FALSE(pMedia->CanShowFullScreen());
        EXPECT_FALSE(pMedia->IsMergedIntoParent());
        EXPECT_FALSE(pMedia->IsArticleType());
        EXPECT_FALSE(pMedia->SetOverridePlayable(2, true));
        EXPECT_EQ(u"", pMedia->GetInsertDiskText(text));
        EXPECT_FALSE(pMedia->CheckViewDataLocations());
        EXPECT_EQ(0, pMedia->GetNoteCount());
    }
}

}  // namespace
