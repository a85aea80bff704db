#include "Low.h"

#include "High.h"
#include "Thing.h"

void Low::Work() {
    m_Thing.Own();
    m_Thing.Count();
    m_Thing.HighWork();
    m_Thing.Both();
}
