#pragma once
// Holds the running game's choice record; a new one is made whenever a game
// template's DataManager is created (5 lists for the hair game, 8 for the
// nail game, 3 for the face game).
#include <cstdint>

#include "game/stages/DataStructure.h"
#include "platform/Behaviour.h"

namespace Tamsel::Dev {

class DataManager : public engine::Behaviour {
public:
    /// The running game's choices.
    static inline DataStructure NowData;
    DataSave data;

    /// Records a choice; choosing the chosen item of an item list again takes it off.
    static void DataUpdate(int32_t index, int32_t page);

    void Awake() override;
};

}  // namespace Tamsel::Dev
