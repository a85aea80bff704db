#include "preferences/KrdUserPreferences.h"

const wstring AnnotationMyTitleKey = u"AnnotationMyTitle";
const wstring AnnotationMyTitleDefault = u"default";

KrdUserPreferences::KrdUserPreferences() : m_AnnotationMyTitle(AnnotationMyTitleDefault) {}

KrdUserPreferences::~KrdUserPreferences() = default;

wstring KrdUserPreferences::GetAnnotationMyTitle() const {
    return m_AnnotationMyTitle;
}

void KrdUserPreferences::SetAnnotationMyTitle(const wstring& in_Title) {
    m_AnnotationMyTitle = in_Title;
}
