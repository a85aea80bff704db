#include "Thing.h"

void Thing::HighWork() {
    m_High.Work();
}

void Thing::Both() {
    HighWork();
}

int Thing::Count() const {
    // m_High.Work() in a comment, or "m_High" in a text, reaches nothing.
    return Own() + 1;
}
