// KrgShelfLoaderDialog: the choice dialog's model. Four rows (plat::ui::ChoiceDialogContent):
// 0 the default (each book's default), 1 every book in full, 2 every book in compact form, 3
// book by book.
//
// The frame gives the space each of the first three rows needs and the free space
// (SetSpace); the model works out the rows' size texts (string 42, whole megabytes), which
// rows fit (enabled), which are hidden and the initial selection. OnInitDialog gives what the
// dialog shows; DoModal shows it through the dialog installed for the process.
//
// Rules (SetSpace):
// - a row's megabytes are its bytes divided by 1,048,576, rounded to the nearest whole number
//   (as the book-by-book dialog rounds its totals to the nearest tenth), and 1 for 0;
// - a row fits by what it adds to what the books take now (the free space already excludes
//   that): when its bytes less the current bytes are none or fewer, or, in megabytes, strictly
//   less than the free megabytes; the book-by-book row is always enabled;
// - the initial selection is the first of rows 0, 1, 2 that fits, else row 3;
// - the full row is hidden when its megabytes equal the default row's; the compact row
//   likewise;
// - in CD-less mode the full and compact rows are hidden, the default row's size text shows
//   the full row's megabytes, its text is string 35 and it fits when the full row does (the
//   default row then records every book in full).
// Invariant: the selection names an enabled, shown row.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/ChoiceDialog.h"

class KrgStringTable;

class KrgShelfLoaderDialog {
public:
    // The bytes each row needs (KrdSwap::RequiredSize of levels 4, 2 and 3).
    struct Sizes {
        std::int64_t m_lDefault = 0;
        std::int64_t m_lFull = 0;
        std::int64_t m_lCompact = 0;
        // The bytes the books on the disks take now (each book's present size by its status).
        std::int64_t m_lCurrent = 0;
    };

    // in_Strings must outlive the model.
    KrgShelfLoaderDialog(const KrgStringTable& in_Strings, bool in_bCdless);

    // A row's whole megabytes (see the file comment).
    static std::int32_t RowMegabytes(std::int64_t in_lBytes);

    // The frame's space arithmetic (see the file comment).
    void SetSpace(const Sizes& in_Sizes, double in_dFreeMegabytes);
    // The picture beside the rows: a path of the system (code page 1252); a path that names no
    // host file leaves the picture empty.
    void SetPicturePath(const std::string& in_Path);

    // What the dialog shows when it opens.
    plat::ui::ChoiceDialogContent OnInitDialog() const;
    // Shows the dialog modally through plat::ui::ActiveChoiceDialog: true when it ended with
    // OK, the selection then being the row chosen.
    bool DoModal();

    bool DefaultFits() const { return m_bDefaultFits; }
    bool FullFits() const { return m_bFullFits; }
    bool CompactFits() const { return m_bCompactFits; }
    bool IsFullRowShown() const { return m_bFullRowShown; }
    bool IsCompactRowShown() const { return m_bCompactRowShown; }
    std::int32_t GetSelection() const { return m_lSelection; }
    const std::string& GetDefaultSizeText() const { return m_DefaultSizeText; }
    const std::string& GetFullSizeText() const { return m_FullSizeText; }
    const std::string& GetCompactSizeText() const { return m_CompactSizeText; }

private:
    const KrgStringTable& m_Strings;
    bool m_bCdless;
    bool m_bDefaultFits = false;
    bool m_bFullFits = false;
    bool m_bCompactFits = false;
    bool m_bFullRowShown = true;
    bool m_bCompactRowShown = true;
    std::int32_t m_lSelection = 0;
    std::string m_CompactSizeText;
    std::string m_FullSizeText;
    std::string m_DefaultSizeText;
    std::string m_PictureHostPath;
};
