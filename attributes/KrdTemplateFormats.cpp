/*
 * Finds a media format's built-in defaults by searching a small constant table for its code. The
 * codes have gaps, so the code cannot serve as an index. The result points into the table itself,
 * which lasts as long as the program: callers may keep it and must not free it.
 */
#include "attributes/KrdTemplateFormats.h"

namespace {

// The registry lookup of QuickTime's browser plug-ins, for movies and panoramas alike.
constexpr const char16_t* kQuickTimeLookup =
    u"hkey_local_machine;SOFTWARE\\Apple Computer, Inc.\\QuickTime\\Installed Plugins;Names";
constexpr const char16_t* kChimeFile = u"Plugins\\npchime.dll";
constexpr const char16_t* kFlashVersion = u"3.0.8.0";
constexpr const char16_t* kChimeVersion = u"0.9.0.1";

// Values go to the struct's fields by position. How the file column is read depends on the folder
// kind before it: a path for the browser folder, a registry lookup for kMediaDllRegistryLookup.
const KrdFormatDefaults kDefaults[] = {
    {4, u"mov", 181, kMediaDllRegistryLookup, kQuickTimeLookup, u""},      // QUICK
    {10, u"swf", 183, kMediaDllExtensionHandler, u"", kFlashVersion},      // FLASH
    {16, u"swf", 184, kMediaDllExtensionHandler, u"", kFlashVersion},      // FLASF
    {18, u"swf", 185, kMediaDllExtensionHandler, u"", kFlashVersion},      // FLAHL
    {19, u"pdb", 186, kMediaDllBrowserFolder, kChimeFile, kChimeVersion},  // CHIMEPDB
    {20, u"mol", 187, kMediaDllBrowserFolder, kChimeFile, kChimeVersion},  // CHIMEMOL
    {21, u"mov", 182, kMediaDllRegistryLookup, kQuickTimeLookup, u""},     // QUICKVR
    {22, u"rpm,ra", 188, kMediaDllRegistryLookup,                          // REALA
     u"hkey_classes_root;Software\\RealNetworks\\RealPlayer\\CurrentVersion;", u"5.0.0.102"},
    {23, u"dcr", 189, kMediaDllExtensionHandler, u"", u""},  // DSHOCK
    // The first format that the product's settings add.
    {24, u"zrp", 190, kMediaDllExtensionHandler, u"", u""},
};

}  // namespace

const KrdFormatDefaults* FormatDefaultsOf(std::size_t in_lFormat) {
    for (const KrdFormatDefaults& defaults : kDefaults) {
        if (defaults.m_Format == in_lFormat) {
            return &defaults;
        }
    }
    return nullptr;
}
