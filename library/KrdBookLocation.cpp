// The book operator's removable locations: where the user's books location puts a book.
#include "library/KrdBookOperator.h"

bool KrdBookOperator::SetRemovableLocation() {
    m_sBookFolder = m_sIsbn;
    m_sBookPath = m_sIsbn;
    return true;
}
