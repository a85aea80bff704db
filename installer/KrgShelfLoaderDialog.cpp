#include "installer/KrgShelfLoaderDialog.h"

#include "installer/KrgStringTable.h"
#include "platform/fs/PathMap.h"

namespace {

constexpr int kSizeString = 42;
constexpr int kCdlessDefaultString = 35;
constexpr std::int64_t kBytesPerMegabyteWhole = 1048576;

}  // namespace

KrgShelfLoaderDialog::KrgShelfLoaderDialog(const KrgStringTable& in_Strings, bool in_bCdless)
    : m_Strings(in_Strings), m_bCdless(in_bCdless) {}

std::int32_t KrgShelfLoaderDialog::RowMegabytes(std::int64_t in_lBytes) {
    // Rounded to the nearest megabyte, as the book-by-book dialog rounds its totals (to the
    // nearest tenth): both dialogs then give the same books the same size.
    const std::int64_t lMegabytes =
        (in_lBytes + kBytesPerMegabyteWhole / 2) / kBytesPerMegabyteWhole;
    return lMegabytes == 0 ? 1 : static_cast<std::int32_t>(lMegabytes);
}

void KrgShelfLoaderDialog::SetSpace(const Sizes& in_Sizes, double in_dFreeMegabytes) {
    const std::int32_t lDefault = RowMegabytes(in_Sizes.m_lDefault);
    const std::int32_t lFull = RowMegabytes(in_Sizes.m_lFull);
    const std::int32_t lCompact = RowMegabytes(in_Sizes.m_lCompact);
    m_DefaultSizeText = m_Strings.Format(kSizeString, {lDefault});
    m_FullSizeText = m_Strings.Format(kSizeString, {lFull});
    m_CompactSizeText = m_Strings.Format(kSizeString, {lCompact});
    // The free space already excludes what the books take now: a row fits by what it adds.
    const auto fits = [&](std::int64_t in_lBytes) {
        const std::int64_t lAdded = in_lBytes - in_Sizes.m_lCurrent;
        return lAdded <= 0 ||
               static_cast<double>(lAdded) / kBytesPerMegabyteWhole < in_dFreeMegabytes;
    };
    m_bFullFits = fits(in_Sizes.m_lFull);
    m_bCompactFits = fits(in_Sizes.m_lCompact);
    // CD-less mode records every book in full for the default row: its fit is the full one's.
    m_bDefaultFits = m_bCdless ? m_bFullFits : fits(in_Sizes.m_lDefault);
    m_lSelection = m_bDefaultFits ? 0 : m_bFullFits ? 1 : m_bCompactFits ? 2 : 3;
    m_bFullRowShown = lFull != lDefault;
    m_bCompactRowShown = lCompact != lDefault;
    if (m_bCdless) {
        m_bFullRowShown = false;
        m_bCompactRowShown = false;
        m_DefaultSizeText = m_FullSizeText;
    }
    // A hidden row cannot stay selected. Only CD-less mode gets here (a row hidden for its size
    // fits exactly when the default row does), where the book-by-book row takes its place.
    if ((m_lSelection == 1 && !m_bFullRowShown) || (m_lSelection == 2 && !m_bCompactRowShown)) {
        m_lSelection = 3;
    }
}

void KrgShelfLoaderDialog::SetPicturePath(const std::string& in_Path) {
    plat::Result<std::string> host = plat::fs::ToHostPath(in_Path);
    m_PictureHostPath = host ? *host : std::string();
}

plat::ui::ChoiceDialogContent KrgShelfLoaderDialog::OnInitDialog() const {
    using Content = plat::ui::ChoiceDialogContent;
    Content content;
    content.m_Rows[Content::kDefaultRow] = {m_DefaultSizeText, m_bDefaultFits, true};
    content.m_Rows[Content::kFullRow] = {m_FullSizeText, m_bFullFits, m_bFullRowShown};
    content.m_Rows[Content::kCompactRow] = {m_CompactSizeText, m_bCompactFits, m_bCompactRowShown};
    content.m_Rows[Content::kBookByBookRow] = {std::string(), true, true};
    if (m_bCdless) {
        content.m_DefaultRowText = m_Strings.Format(kCdlessDefaultString, {});
    }
    content.m_lSelection = m_lSelection;
    content.m_PicturePath = m_PictureHostPath;
    return content;
}

bool KrgShelfLoaderDialog::DoModal() {
    const plat::ui::ChoiceDialogAnswer answer = plat::ui::ActiveChoiceDialog()->Run(OnInitDialog());
    if (answer.m_End != plat::ui::DialogEnd::Ok) {
        return false;
    }
    m_lSelection = answer.m_lSelection;
    return true;
}
