/*
 * Resets the shared choice record, sized by game label, and stores choices in it by page.
 */
#include "game/stages/DataManager.h"

#include "game/core/RunGameDis.h"

namespace Tamsel::Dev {

void DataManager::Awake() {
    NowData = DataStructure{};
    if (RunGameDis::GameLabel == "lb_zebb") NowData.DataArr.assign(8, DataStructure::NONE);
    if (RunGameDis::GameLabel == "lb_tuvi") NowData.DataArr.assign(3, DataStructure::NONE);
}

void DataManager::DataUpdate(int32_t index, int32_t page) {
    auto& arr = NowData.DataArr;
    const int32_t length = static_cast<int32_t>(arr.size());
    if (page < 0 || page >= length) return;
    // With 5 entries, pages 3 and 4 toggle off on a repeat; pages 0 to 2 keep their choice.
    if (page > length - 3 && arr[page] == index) index = DataStructure::NONE;
    arr[page] = index;
}

}  // namespace Tamsel::Dev
