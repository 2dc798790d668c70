#pragma once
// Base of the clip-name tables: picking names out of a list by position or
// at random, with the log lines callers rely on for bad lists.
#include <string>
#include <vector>

namespace Tamsel::Util {

class SoundNames {
public:
    virtual ~SoundNames() = default;

    /// Derived tables that own a name list answer from it; the base has none and gives "".
    virtual std::string GetNameInList(int index);
    virtual std::string GetRandomName();
    virtual std::string GetRandomNameInRange(int start, int end);

protected:
    /// The name at `index`; "" with a log line for a missing or empty list or an index outside it.
    static std::string GetNameInList(const std::vector<std::string>* lstNames, int index);
    /// A uniformly drawn name of the whole list.
    static std::string GetRandomName(const std::vector<std::string>* lstNames);
    /// A name drawn from [start, end): start is clamped into the list, the end to [start, count].
    static std::string GetRandomNameInRange(const std::vector<std::string>* lstNames, int start, int end);
};

}  // namespace Tamsel::Util
