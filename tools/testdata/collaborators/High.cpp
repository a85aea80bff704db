#include "High.h"

#include "Thing.h"

void High::Work() {
    m_Low.Work();
    m_Thing.Own();
    m_Thing.LowWork();
}

void High::Again() {
    m_Thing.LowWork();
}
