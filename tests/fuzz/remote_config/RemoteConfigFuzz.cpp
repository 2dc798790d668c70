// The remote config document as a fetch receives it: a document it takes must hold only text,
// number and boolean values, and read back the same after one more round through the parser; one it
// refuses must say why.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/firebase/FirebaseRemoteConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    auto values = engine::FirebaseRemoteConfig::ParseDocument(text, &why);
    if (!values) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (size > engine::FirebaseRemoteConfig::kMaxDocumentBytes) std::abort();
    engine::Json params = engine::Json::object();
    for (const auto& [key, value] : *values) {
        if (!(value.is_string() || value.is_number() || value.is_boolean())) std::abort();
        params[key] = value;
    }
    engine::Json doc;
    doc["parameters"] = params;
    auto again = engine::FirebaseRemoteConfig::ParseDocument(doc.dump(-1, ' ', false, engine::Json::error_handler_t::replace));
    if (!again || again->size() != values->size()) std::abort();
    return 0;
}
