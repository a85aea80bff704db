// A navigator type handed to a navigator's constructor.
class Lists {
    static constexpr int kShelvesList = 8;
    void Make() { m_pNav = std::make_unique<KrnDONav>(pTower, kShelvesList, nullptr, nullptr, 1); }
};
