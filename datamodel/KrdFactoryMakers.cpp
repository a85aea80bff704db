#include "datamodel/KrdFactoryMakers.h"

#include <array>
#include <atomic>
#include <string>

#include "platform/Status.h"

namespace {

// One entry per key of a kind; an entry is null until a subsystem registers its maker.
template <class TMaker, unsigned N>
class MakerSlots {
public:
    void Set(long long in_lKey, TMaker in_Maker) {
        // Keys come from the program's own registrations: one out of range is a mistake in
        // the program, said in every build rather than a maker silently lost.
        if (in_lKey < 0 || in_lKey >= static_cast<long long>(N)) {
            throw plat::UsageError("a maker registered at key " + std::to_string(in_lKey) +
                                   ", beyond the bound " + std::to_string(N));
        }
        m_Slots[static_cast<std::size_t>(in_lKey)].store(in_Maker, std::memory_order_release);
    }
    TMaker Find(long long in_lKey) const {
        if (in_lKey < 0 || in_lKey >= static_cast<long long>(N)) {
            return nullptr;
        }
        return m_Slots[static_cast<std::size_t>(in_lKey)].load(std::memory_order_acquire);
    }

private:
    std::array<std::atomic<TMaker>, N> m_Slots{};
};

// Constant-initialised (the slots are null pointers), so the table is ready before any
// static constructor of the program runs.
MakerSlots<KrdFactoryMakers::DOMaker, KrdFactoryMakers::kDOTypes> g_DOMakers;
MakerSlots<KrdFactoryMakers::DOIDMaker, KrdFactoryMakers::kKinds> g_DOIDMakers;
MakerSlots<KrdFactoryMakers::BookMaker, KrdFactoryMakers::kKinds> g_BookMakers;
MakerSlots<KrdFactoryMakers::QryControlMaker, KrdFactoryMakers::kKinds> g_QryControlMakers;
MakerSlots<KrdFactoryMakers::QryHandlerMaker, KrdFactoryMakers::kKinds> g_QryHandlerMakers;
MakerSlots<KrdFactoryMakers::MetaDataMaker, KrdFactoryMakers::kKinds> g_MetaDataMakers;
MakerSlots<KrdFactoryMakers::BookContentMaker, KrdFactoryMakers::kKinds> g_BookContentMakers;
MakerSlots<KrdFactoryMakers::MediaUpdateMaker, 1> g_MediaUpdateMaker;

}  // namespace

void KrdFactoryMakers::SetDOMaker(unsigned in_lType, DOMaker in_Maker) {
    g_DOMakers.Set(in_lType, in_Maker);
}

void KrdFactoryMakers::SetDOIDMaker(unsigned in_lKind, DOIDMaker in_Maker) {
    g_DOIDMakers.Set(in_lKind, in_Maker);
}

void KrdFactoryMakers::SetBookMaker(int in_lKind, BookMaker in_Maker) {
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

KrdFactoryMakers::DOMaker KrdFactoryMakers::FindDOMaker(unsigned in_lType) {
    return g_DOMakers.Find(in_lType);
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
