#pragma once
#include <string>
#include <vector>

namespace engine {

class GameObject;

/// A loaded scene, as a small value: a handle plus what the scene manager knows.
struct Scene {
    int handle = 0;
    std::string name;
    bool isLoaded = false;
    int buildIndex = -1;
    bool IsValid() const { return handle != 0; }
    std::vector<GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene& o) const { return handle == o.handle; }
};

}  // namespace engine
