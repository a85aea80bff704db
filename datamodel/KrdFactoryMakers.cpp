/*
 * Keeps one array of function pointers for each kind of product; a Set function stores at a key
 * and the matching Find reads the same index. The arrays are globals of this file, so all
 * KrdFactory objects of the program share them and see a registration at once. A key has to be set
 * before it is first looked up, because an earlier Find answers null.
 */
#include "datamodel/KrdFactoryMakers.h"

#include "foundation/KruMakerSlots.h"

namespace {

// Constant-initialised (the slots are null pointers), so the table is ready before any
// static constructor of the program runs.
KruMakerSlots<KrdFactoryMakers::DOMaker, KrdFactoryMakers::kDOTypes> g_DOMakers;
KruMakerSlots<KrdFactoryMakers::DOIDMaker, KrdFactoryMakers::kKinds> g_DOIDMakers;
KruMakerSlots<KrdFactoryMakers::BookMaker, KrdFactoryMakers::kKinds> g_BookMakers;
KruMakerSlots<KrdFactoryMakers::QryControlMaker, KrdFactoryMakers::kKinds> g_QryControlMakers;
KruMakerSlots<KrdFactoryMakers::QryHandlerMaker, KrdFactoryMakers::kKinds> g_QryHandlerMakers;
KruMakerSlots<KrdFactoryMakers::MetaDataMaker, KrdFactoryMakers::kKinds> g_MetaDataMakers;
KruMakerSlots<KrdFactoryMakers::BookContentMaker, KrdFactoryMakers::kKinds> g_BookContentMakers;
// This maker has no key, so the array has a single slot and both Set and Find use index 0.
KruMakerSlots<KrdFactoryMakers::MediaUpdateMaker, 1> g_MediaUpdateMaker;

}  // namespace

void KrdFactoryMakers::SetDOMaker(KrdDOType in_lType, DOMaker in_Maker) {
    // The number goes on at full width: 256 is refused as out of bounds and does not wrap round to
    // slot 0.
    g_DOMakers.Set(static_cast<unsigned>(KindNumber(in_lType)), in_Maker);
}

void KrdFactoryMakers::SetDOIDMaker(unsigned in_lKind, DOIDMaker in_Maker) {
    g_DOIDMakers.Set(in_lKind, in_Maker);
}

void KrdFactoryMakers::SetBookMaker(int in_lKind, BookMaker in_Maker) {
    // No range check is made here, the slots do it: 15 is the last key taken, while -1 and 16
    // throw.
    g_BookMakers.Set(in_lKind, in_Maker);
}

void KrdFactoryMakers::SetQryControlMaker(int in_lKind, QryControlMaker in_Maker) {
    g_QryControlMakers.Set(in_lKind, in_Maker);
}

void KrdFactoryMakers::SetQryHandlerMaker(int in_lKind, QryHandlerMaker in_Maker) {
    g_QryHandlerMakers.Set(in_lKind, in_Maker);
}

void KrdFactoryMakers::SetMetaDataMaker(int in_lFormat, MetaDataMaker in_Maker) {
    g_MetaDataMakers.Set(in_lFormat, in_Maker);
}

void KrdFactoryMakers::SetBookContentMaker(int in_lFormat, BookContentMaker in_Maker) {
    g_BookContentMakers.Set(in_lFormat, in_Maker);
}

void KrdFactoryMakers::SetMediaUpdateMaker(MediaUpdateMaker in_Maker) {
    g_MediaUpdateMaker.Set(0, in_Maker);
}

KrdFactoryMakers::DOMaker KrdFactoryMakers::FindDOMaker(KrdDOType in_lType) {
    // Null has two causes that the caller cannot tell apart: a key within the 256 slots that
    // nobody set, such as 21, and one beyond them, such as 256.
    return g_DOMakers.Find(static_cast<unsigned>(KindNumber(in_lType)));
}

KrdFactoryMakers::DOIDMaker KrdFactoryMakers::FindDOIDMaker(unsigned in_lKind) {
    return g_DOIDMakers.Find(in_lKind);
}

KrdFactoryMakers::BookMaker KrdFactoryMakers::FindBookMaker(int in_lKind) {
    return g_BookMakers.Find(in_lKind);
}

KrdFactoryMakers::QryControlMaker KrdFactoryMakers::FindQryControlMaker(int in_lKind) {
    return g_QryControlMakers.Find(in_lKind);
}

KrdFactoryMakers::QryHandlerMaker KrdFactoryMakers::FindQryHandlerMaker(int in_lKind) {
    return g_QryHandlerMakers.Find(in_lKind);
}

KrdFactoryMakers::MetaDataMaker KrdFactoryMakers::FindMetaDataMaker(int in_lFormat) {
    return g_MetaDataMakers.Find(in_lFormat);
}

KrdFactoryMakers::BookContentMaker KrdFactoryMakers::FindBookContentMaker(int in_lFormat) {
    return g_BookContentMakers.Find(in_lFormat);
}

KrdFactoryMakers::MediaUpdateMaker KrdFactoryMakers::FindMediaUpdateMaker() {
    return g_MediaUpdateMaker.Find(0);
}
